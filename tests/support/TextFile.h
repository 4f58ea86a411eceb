#pragma once
// Files a suite writes for the programs it runs: configurations, password
// files, access lists.

#include <QFile>
#include <QString>

// Writes `text` to `path` (replacing what was there), then gives it
// `permissions` when any are given; a file that cannot be written ends the
// suite.
void WriteTextFile(const QString& path, const QString& text, QFile::Permissions permissions = {});
