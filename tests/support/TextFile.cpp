#include "support/TextFile.h"

// The permissions are applied after the write and close, and only when a non-empty set is given.
void WriteTextFile(const QString& path, const QString& text, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}
