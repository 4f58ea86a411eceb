#pragma once
// The UUCP lock files of serial devices on Linux as files: where they are,
// what they are named, and reading one safely. The lock folders are open to
// every user, so what lies there under a lock's name may be anything: only a
// plain file is ever opened, and nothing there can make a read wait.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace serial {

// The folder where locks are made, and the first one read: /run/lock.
QString UucpLockFolder();

// Every folder where serial programs keep their locks, the first one first.
QStringList LockFolders();

// LCK..ttyUSB0 for /dev/ttyUSB0, LCK..pts_4 for /dev/pts/4.
QString LockName(const QString& devicePath);

// What lies at a lock's path.
struct LockFile {
    enum class Kind {
        Absent,    // nothing
        Plain,     // a plain file: `content` holds its start
        NotPlain,  // a link, a FIFO, a device, a folder...: never opened
    };
    Kind kind = Kind::Absent;
    QByteArray content;
    dev_t dev = 0;  // which file it was, for the plain file
    ino_t ino = 0;
};

// The name of process `pid`'s program as the system gives it, anything
// unprintable in it shown as '?'; empty when the system does not say.
QString ProgramOfProcess(qint64 pid);

// Reads the lock at `path`: a link is not followed, and only a file that is
// plain both before and after opening it is read.
LockFile ReadLockFile(const QString& path);

}  // namespace serial
