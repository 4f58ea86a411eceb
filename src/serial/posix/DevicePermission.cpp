#include "serial/DevicePermission.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace {

QString GroupName(gid_t gid)
{
    if (const group* g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

}  // namespace

// A group is worth joining only when it can both read and write the device
// and is not root's.
std::optional<PermissionDenial> DiagnosePermission(const QString& target)
{
    const QByteArray path = QFile::encodeName(target);
    if (::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return std::nullopt;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    const bool groupCanUse = (info.st_mode & kGroupReadWrite) == kGroupReadWrite && info.st_gid != 0;
    return PermissionDenial{groupCanUse ? PortProblem::Kind::NoPermission : PortProblem::Kind::NotAccessible,
                            GroupName(info.st_gid)};
}

}  // namespace serial
