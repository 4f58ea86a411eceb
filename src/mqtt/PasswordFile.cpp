/*
 * Reads the broker password from a file, refusing the file before reading unless it exists, is a
 * plain file and gives no right to its group or to others; only the first line counts.
 */
#include "mqtt/PasswordFile.h"

#include "mqtt/IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace mqtt {

QString ReadPasswordFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ConfigError(QStringLiteral("password_file %1 does not exist").arg(path).toStdString());
    if (!info.isFile())
        throw ConfigError(QStringLiteral("password_file %1 is no plain file").arg(path).toStdString());
    // Any one of these bits is enough to refuse: mode 0640 fails on ReadGroup, 0600 passes.
    constexpr QFile::Permissions kOthersRights = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (info.permissions() & kOthersRights) {
        throw ConfigError(QStringLiteral("password_file %1 may be read by others than its owner; "
                                         "make it so with chmod 600")
                              .arg(path)
                              .toStdString());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(QStringLiteral("cannot read password_file %1: %2").arg(path, file.errorString()).toStdString());
    // Reading stops at the first newline or at the size cap, so a longer first line is cut short
    // and later lines are never read.
    const QByteArray firstLine = file.readLine(4096);
    QByteArray password = firstLine;
    // Both kinds of line end are stripped, so "pw\r\n" gives "pw"; a first line holding only a
    // line end leaves nothing and is refused.
    while (password.endsWith('\n') || password.endsWith('\r'))
        password.chop(1);
    if (password.isEmpty())
        throw ConfigError(QStringLiteral("password_file %1 holds no password on its first line").arg(path).toStdString());
    return QString::fromUtf8(password);
}

}  // namespace mqtt
