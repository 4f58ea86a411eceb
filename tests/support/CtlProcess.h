#pragma once
// varnexctl run as a user runs it, to its end.

#include <QString>
#include <QStringList>

struct CtlRun {
    int exitCode = -1;  // -1 when it did not end by itself within 15 s (it is killed) or crashed
    QString out;
    QString err;
};

CtlRun RunCtl(const QStringList& arguments);
