// Ports that another program has locked: the lock is read in each form that
// serial programs write, a live holder's port is refused by the console and
// by varnexctl without the lock being touched, only a dead or zombie
// holder's lock is stale and taken over, a lock that names no process (or is
// no plain file) is reported by name and left alone, our own lock is made
// so that a program locking beside us never loses its lock, and `varnexctl
// ports` lists a held port with its holder while the console's list leaves
// it out.

#include "link/SerialLink.h"
#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "serial/DevicePath.h"
#include "serial/PortDiscovery.h"
#include "serial/PortLocks.h"
#include "support/CtlProcess.h"
#include "support/PtyPair.h"
#include "support/SimProcess.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <memory>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The folder where serial programs, minicom and QSerialPort among them, keep
// their locks on Debian.
const QString kLockFolder = QStringLiteral("/run/lock");

// A program called minicom that does nothing for as long as the test needs:
// the system then names the lock's holder "minicom".
class Minicom {
public:
    Minicom()
    {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        m_program = m_dir.filePath(QStringLiteral("minicom"));
        if (sleep.isEmpty() || !QFile::copy(sleep, m_program))
            qFatal("no sleep program to run as minicom");
        m_process.start(m_program, {QStringLiteral("300")});
        if (!m_process.waitForStarted(5000))
            qFatal("minicom did not start: %s", qPrintable(m_process.errorString()));
    }
    ~Minicom()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QString m_program;
    QProcess m_process;
};

// The process id of a program that has ended.
qint64 DeadPid()
{
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    gone.waitForStarted(5000);
    const qint64 pid = gone.processId();
    gone.waitForFinished(5000);
    return pid;
}

// A lock file in one of the forms serial programs write.
QByteArray LockContent(const QString& form, qint64 pid)
{
    if (form == QLatin1String("uucp text"))
        return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
    if (form == QLatin1String("bare text"))
        return QByteArray::number(pid) + '\n';
    if (form == QLatin1String("text without a newline"))
        return QByteArray::number(pid);
    if (form == QLatin1String("text with the program and user"))
        return QByteArray::number(pid).rightJustified(10, ' ') + " minicom root\n";
    if (form == QLatin1String("Qt's lines"))
        return QByteArray::number(pid) + "\nminicom\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    if (form == QLatin1String("binary int")) {
        const int value = static_cast<int>(pid);
        return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
    }
    qFatal("no lock form %s", qPrintable(form));
}

const QStringList kForms = {QStringLiteral("uucp text"),
                            QStringLiteral("bare text"),
                            QStringLiteral("text without a newline"),
                            QStringLiteral("text with the program and user"),
                            QStringLiteral("Qt's lines"),
                            QStringLiteral("binary int")};

// The path of the lock on the device behind `device`.
QString LockPathOf(const QString& device)
{
    return kLockFolder + QStringLiteral("/LCK..")
           + serial::RealDevicePath(device).mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
}

// The lock in the form programs on this system write it: the process id in
// ten characters and a newline.
QByteArray UucpLockOf(qint64 pid)
{
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

// A lock file on a device in the lock folder, as another program keeps it,
// removed with the object.
class DeviceLock {
public:
    DeviceLock(const QString& device, const QByteArray& content) : m_path(LockPathOf(device)), m_content(content)
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(m_path));
    }
    ~DeviceLock() { QFile::remove(m_path); }

    // Dates the lock an hour back, as one left over from an earlier run.
    void MakeOld() const
    {
        const timespec hourAgo{::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), times, 0);
    }

    // The lock file is still there as it was written.
    bool Untouched() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == m_content;
    }

private:
    QString m_path;
    QByteArray m_content;
};

// Something that is no lock file under a device's lock name, as any user of
// the lock folder can leave there; removed with the object.
class NotALock {
public:
    NotALock(const QString& device, const QString& kind) : m_path(LockPathOf(device))
    {
        const QByteArray path = QFile::encodeName(m_path);
        bool made = false;
        if (kind == QLatin1String("FIFO"))
            made = ::mkfifo(path.constData(), 0644) == 0;
        else if (kind == QLatin1String("link to the device"))
            made = QFile::link(serial::RealDevicePath(device), m_path);
        else if (kind == QLatin1String("folder"))
            made = ::mkdir(path.constData(), 0755) == 0;
        if (!made)
            qFatal("cannot make %s at %s", qPrintable(kind), path.constData());
        ::lstat(path.constData(), &m_made);
    }
    ~NotALock()
    {
        const QByteArray path = QFile::encodeName(m_path);
        if (::unlink(path.constData()) != 0)
            ::rmdir(path.constData());
    }

    QString path() const { return m_path; }
    bool Untouched() const
    {
        struct stat now {};
        return ::lstat(QFile::encodeName(m_path).constData(), &now) == 0 && now.st_ino == m_made.st_ino;
    }

private:
    QString m_path;
    struct stat m_made {};
};

// A process that has ended and that its parent has not collected: a
// zombie. Collected with the object.
class Zombie {
public:
    Zombie()
    {
        m_pid = ::fork();
        if (m_pid == 0)
            ::_exit(0);
        const QString stat = QStringLiteral("/proc/%1/stat").arg(m_pid);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(stat) || State(stat) == 'Z', 5000);
    }
    ~Zombie() { ::waitpid(m_pid, nullptr, 0); }
    qint64 pid() const { return m_pid; }

private:
    static char State(const QString& stat)
    {
        QFile file(stat);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
    }

    pid_t m_pid = -1;
};

// Another program locking the device the way UUCP programs do, in a process
// of its own: its lock made whole under a name of its own and linked to the
// lock's name, held for a moment, checked to be still its own, removed,
// again and again for `seconds`. What it saw is read with Finish().
class LinkingHolder {
public:
    LinkingHolder(const QString& device, double seconds)
    {
        if (::pipe(m_report) != 0)
            qFatal("no pipe");
        const QByteArray lock = QFile::encodeName(LockPathOf(device));
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_report[0]);
            Run(lock, seconds, m_report[1]);
        }
        ::close(m_report[1]);
    }
    ~LinkingHolder() { Finish(); }

    struct Seen {
        int held = 0;  // times it held the lock
        int lost = 0;  // times its lock was removed or replaced while it held it
    };
    Seen Finish()
    {
        if (m_pid > 0) {
            if (::read(m_report[0], &m_seen, sizeof m_seen) != sizeof m_seen)
                m_seen = {0, -1};
            ::close(m_report[0]);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        return m_seen;
    }
    qint64 pid() const { return m_pid; }

private:
    [[noreturn]] static void Run(const QByteArray& lock, double seconds, int report)
    {
        char content[16];
        std::snprintf(content, sizeof content, "%10d\n", int(::getpid()));
        char temporary[256];
        std::snprintf(temporary, sizeof temporary, "%s.holder%d", lock.constData(), int(::getpid()));
        const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, content, 11) != 11)
            ::_exit(1);
        ::close(fd);
        // Made long ago, as by a program that has run for a while: a lock
        // is never judged by its age.
        const timespec hourAgo{::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ::utimensat(AT_FDCWD, temporary, times, 0);
        Seen seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (::link(temporary, lock.constData()) == 0) {
                struct stat mine {};
                ::lstat(lock.constData(), &mine);
                ::usleep(300);
                struct stat now {};
                if (::lstat(lock.constData(), &now) != 0 || now.st_ino != mine.st_ino)
                    ++seen.lost;
                else
                    ::unlink(lock.constData());
                ++seen.held;
            }
            ::usleep(100);
        }
        ::unlink(temporary);
        (void)!::write(report, &seen, sizeof seen);
        ::_exit(0);
    }

    int m_report[2] = {-1, -1};
    pid_t m_pid = -1;
    Seen m_seen;
};

QByteArray FileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RequireLockFolder()
{
    if (!QFileInfo(kLockFolder).isDir() || !QFileInfo(kLockFolder).isWritable())
        QSKIP("the lock folder /run/lock cannot be written here");
}

void AddFormRows()
{
    QTest::addColumn<QString>("form");
    for (const QString& form : kForms)
        QTest::newRow(qPrintable(form)) << form;
}

}  // namespace

class PortLocksTest : public QObject {
    Q_OBJECT

private slots:
    void lockFormsNameALiveHolderOnly_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("live");
        for (const QString& form : kForms) {
            QTest::newRow(qPrintable(form + QStringLiteral(", live"))) << form << true;
            QTest::newRow(qPrintable(form + QStringLiteral(", dead"))) << form << false;
        }
    }
    void lockFormsNameALiveHolderOnly()
    {
        QFETCH(QString, form);
        QFETCH(bool, live);
        Minicom minicom;
        const qint64 pid = live ? minicom.pid() : DeadPid();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LCK..ttyUSB0"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(LockContent(form, pid));
        file.close();

        const auto holder = serial::LockFileHolder(path);
        QCOMPARE(holder.has_value(), live);
        if (live) {
            QCOMPARE(holder->pid, pid);
            QCOMPARE(holder->program, QStringLiteral("minicom"));
        }
    }

    void contentThatNamesNoProcessHoldsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("words") << QByteArray("minicom\n");
        QTest::newRow("digits run into words") << QByteArray("1x\n");
        QTest::newRow("zero") << QByteArray("0\n");
        QTest::newRow("negative") << QByteArray("-1\n");
        QTest::newRow("beyond any process id") << QByteArray("99999999999\n");
        QTest::newRow("binary zero") << QByteArray(4, '\0');
    }
    void contentThatNamesNoProcessHoldsNothing()
    {
        QFETCH(QByteArray, content);
        QVERIFY(!serial::LockFilePid(content).has_value());
    }

    // A native int whose first bytes read as a digit and a blank ("8\n" and
    // two zero bytes for 2616) is a binary lock, not a text one; four bytes
    // of digits and blanks are text.
    void fourByteLocksAreReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("pid");
        for (const int pid : {2616, 8241, 3381, 2352, 12593}) {
            const QByteArray binary(reinterpret_cast<const char*>(&pid), sizeof pid);
            QTest::newRow(qPrintable(QStringLiteral("binary %1").arg(pid))) << binary << qint64(pid);
        }
        QTest::newRow("text without a newline") << QByteArray("1234") << qint64(1234);
        QTest::newRow("text with a newline") << QByteArray("123\n") << qint64(123);
        QTest::newRow("padded text") << QByteArray("  42") << qint64(42);
    }
    void fourByteLocksAreReadAsWritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, pid);
        QCOMPARE(serial::LockFilePid(content), std::optional<qint64>(pid));
    }

    // The lock folders are open to every user: a FIFO under a lock's name
    // must not hold up the reading.
    void aFifoInTheLockFolderIsNoLock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LCK..ttyUSB0"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(!serial::LockFileHolder(path).has_value());
    }

    void consoleRefusesALivelyLockedPortAndLeavesTheLock_data() { AddFormRows(); }
    void consoleRefusesALivelyLockedPortAndLeavesTheLock()
    {
        RequireLockFolder();
        QFETCH(QString, form);
        Minicom minicom;
        ConsoleHarness h;
        DeviceLock lock(h.pty().slavePath(), LockContent(form, minicom.pid()));

        h.SetText(console::IDC_PORT, h.pty().slavePath());
        h.Click(console::IDC_OPEN_PORT);
        QCOMPARE(h.boxes().shown.size(), 1);
        QCOMPARE(h.boxes().shown[0].style, ui::BoxStyle::Stop);
        const QString text = h.boxes().shown[0].text;
        QVERIFY2(text.startsWith(h.pty().slavePath()), qPrintable(text));
        const QString holder = QStringLiteral("被 minicom（进程 %1）占用").arg(minicom.pid());
        QVERIFY2(text.contains(holder), qPrintable(text));
        QCOMPARE(h.Text(console::IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QVERIFY(h.link().openDevice().isEmpty());
        QVERIFY(lock.Untouched());
    }

    void controlRefusalNamesTheHolder()
    {
        RequireLockFolder();
        Minicom minicom;
        PtyPair pty;
        DeviceLock lock(pty.slavePath(), LockContent(QStringLiteral("uucp text"), minicom.pid()));
        gripper::SerialLink ours;
        try {
            ours.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
            QFAIL("the opening was not refused");
        } catch (const serial::CommError& error) {
            QVERIFY(error.problem().has_value());
            QCOMPARE(error.problem()->kind, serial::PortProblem::Kind::Held);
            QCOMPARE(error.problem()->holder, QStringLiteral("minicom"));
            QCOMPARE(error.problem()->holderPid, minicom.pid());
        }
        QVERIFY(ours.openDevice().isEmpty());
        QVERIFY(lock.Untouched());
    }

    // A lock left by a program that has ended is stale: the port opens.
    void deadHoldersLockDoesNotKeepThePort_data() { AddFormRows(); }
    void deadHoldersLockDoesNotKeepThePort()
    {
        RequireLockFolder();
        QFETCH(QString, form);
        PtyPair pty;
        DeviceLock lock(pty.slavePath(), LockContent(form, DeadPid()));
        lock.MakeOld();
        gripper::SerialLink ours;
        ours.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
        QVERIFY(!ours.openDevice().isEmpty());
    }

    // A lock whose process has ended, or has ended and not been collected
    // (a zombie), is taken over: the port opens, the lock names this
    // program in the usual form while the port is open, and goes with it.
    void staleLockIsTakenOverAndOursIsInTheUsualForm_data()
    {
        QTest::addColumn<bool>("zombie");
        QTest::newRow("dead holder") << false;
        QTest::newRow("zombie holder") << true;
    }
    void staleLockIsTakenOverAndOursIsInTheUsualForm()
    {
        RequireLockFolder();
        QFETCH(bool, zombie);
        std::unique_ptr<Zombie> undead;
        qint64 pid = DeadPid();
        if (zombie) {
            undead = std::make_unique<Zombie>();
            pid = undead->pid();
        }
        PtyPair pty;
        DeviceLock stale(pty.slavePath(), UucpLockOf(pid));
        const QString lock = LockPathOf(pty.slavePath());
        {
            gripper::SerialLink ours;
            ours.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
            QVERIFY(!ours.openDevice().isEmpty());
            QCOMPARE(FileContent(lock), UucpLockOf(QCoreApplication::applicationPid()));
            ours.Close();
            QVERIFY(!QFileInfo::exists(lock));
        }
        // Nothing of ours is left in the lock folder.
        const QStringList left = QDir(kLockFolder).entryList({QStringLiteral("LTMP.%1.*").arg(QCoreApplication::applicationPid())});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }

    // Empty or garbage locks, and things that are no lock file at all,
    // name no holder: the console and varnexctl refuse the port at once,
    // saying which file is in the way, and leave it as it is, however old.
    void lockThatNamesNoProcessIsNamedAndLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty file";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("link to the device") << "link to the device";
        QTest::newRow("folder") << "folder";
    }
    void lockThatNamesNoProcessIsNamedAndLeftAlone()
    {
        RequireLockFolder();
        QFETCH(QString, kind);
        ConsoleHarness h;
        const QString device = h.pty().slavePath();
        std::unique_ptr<DeviceLock> file;
        std::unique_ptr<NotALock> other;
        if (kind == QLatin1String("empty file"))
            file = std::make_unique<DeviceLock>(device, QByteArray());
        else if (kind == QLatin1String("garbage"))
            file = std::make_unique<DeviceLock>(device, QByteArray("minicom was here\n"));
        else
            other = std::make_unique<NotALock>(device, kind);
        if (file)
            file->MakeOld();
        const QString lock = LockPathOf(device);
        auto untouched = [&] { return file ? file->Untouched() : other->Untouched(); };

        h.SetText(console::IDC_PORT, device);
        h.Click(console::IDC_OPEN_PORT);
        QCOMPARE(h.boxes().shown.size(), 1);
        const QString text = h.boxes().shown[0].text;
        QVERIFY2(text.startsWith(device) && text.contains(QStringLiteral("锁文件 ") + lock), qPrintable(text));
        QVERIFY(h.link().openDevice().isEmpty());
        QVERIFY(untouched());

        const CtlRun run = RunCtl({QStringLiteral("status"), QStringLiteral("--port"), device});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("the lock file %1 does not name a process").arg(lock)), qPrintable(run.err));
        QCOMPARE(h.pty().Drain(), QByteArray());
        QVERIFY(untouched());
    }

    // A program that locks the device with link() beside us, again and
    // again, never has its lock removed or replaced by our openings: each
    // opening either takes the free lock or is refused with the holder's
    // name.
    void programLockingBesideUsNeverLosesItsLock()
    {
        RequireLockFolder();
        PtyPair pty;
        LinkingHolder holder(pty.slavePath(), 2.0);
        const qint64 holderPid = holder.pid();
        int opened = 0;
        int refused = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
        while (std::chrono::steady_clock::now() < end) {
            gripper::SerialLink ours;
            try {
                ours.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
                ++opened;
            } catch (const serial::CommError& error) {
                QVERIFY(error.problem().has_value());
                QCOMPARE(error.problem()->kind, serial::PortProblem::Kind::Held);
                QCOMPARE(error.problem()->holderPid, holderPid);
                ++refused;
            }
        }
        const LinkingHolder::Seen seen = holder.Finish();
        QVERIFY(seen.held > 0);
        QVERIFY(refused > 0);
        QCOMPARE(seen.lost, 0);
        qInfo("holder held %d times; we opened %d times and were refused %d times", seen.held, opened, refused);
    }

    void varnexctlRefusesALivelyLockedPortAndLeavesTheLock_data() { AddFormRows(); }
    void varnexctlRefusesALivelyLockedPortAndLeavesTheLock()
    {
        RequireLockFolder();
        QFETCH(QString, form);
        Minicom minicom;
        PtyPair pty;
        DeviceLock lock(pty.slavePath(), LockContent(form, minicom.pid()));

        const CtlRun run = RunCtl({QStringLiteral("status"), QStringLiteral("--port"), pty.slavePath()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("held by minicom (pid %1)").arg(minicom.pid())), qPrintable(run.err));
        QCOMPARE(pty.Drain(), QByteArray());  // nothing was sent to the other program's board
        QVERIFY(lock.Untouched());
    }

    // A simulator's port that another program holds is left out of the
    // console's list, but typed by its name it is still that port: the
    // refusal names the holder as for its path, and once the lock is gone
    // the name opens it.
    void heldSimulatorPortTypedByNameNamesTheHolderAndOpensOnceFree()
    {
        RequireLockFolder();
        SimProcess sim(QStringLiteral("SIMTYPED"), {QStringLiteral("--quiet")});
        Minicom minicom;
        auto lock = std::make_unique<DeviceLock>(sim.linkPath(), UucpLockOf(minicom.pid()));
        ConsoleHarness h;
        h.SetText(console::IDC_PORT, QStringLiteral("SIMTYPED"));
        h.Click(console::IDC_OPEN_PORT);
        QCOMPARE(h.boxes().shown.size(), 1);
        const QString text = h.boxes().shown[0].text;
        QVERIFY2(text.startsWith(sim.linkPath()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("被 minicom（进程 %1）占用").arg(minicom.pid())), qPrintable(text));
        QVERIFY(lock->Untouched());

        const CtlRun held = RunCtl({QStringLiteral("status"), QStringLiteral("--port"), QStringLiteral("SIMTYPED")});
        QCOMPARE(held.exitCode, 1);
        QVERIFY2(held.err.contains(QStringLiteral("held by minicom (pid %1)").arg(minicom.pid())), qPrintable(held.err));

        lock.reset();
        h.Click(console::IDC_OPEN_PORT);
        QCOMPARE(h.boxes().shown.size(), 1);
        QVERIFY(!h.link().openDevice().isEmpty());
        QCOMPARE(h.Text(console::IDC_OPEN_PORT), QStringLiteral("关闭串口"));
    }

    void heldPortIsListedByVarnexctlWithItsHolderAndLeftOutByTheConsole_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("text") << "text";
        QTest::newRow("json") << "json";
        QTest::newRow("csv") << "csv";
    }
    void heldPortIsListedByVarnexctlWithItsHolderAndLeftOutByTheConsole()
    {
        RequireLockFolder();
        QFETCH(QString, format);
        SimProcess sim(QStringLiteral("SIMHELD"), {QStringLiteral("--quiet")});
        Minicom minicom;
        DeviceLock lock(sim.linkPath(), LockContent(QStringLiteral("uucp text"), minicom.pid()));
        const QString holder = QStringLiteral("minicom (pid %1)").arg(minicom.pid());

        const CtlRun run = RunCtl({QStringLiteral("ports"), QStringLiteral("--format"), format});
        QCOMPARE(run.exitCode, 0);
        QString line;
        for (const QString& each : run.out.split(QLatin1Char('\n'))) {
            if (each.contains(QStringLiteral("SIMHELD")))
                line = each;
        }
        if (format == QLatin1String("json")) {
            const QJsonObject port = QJsonDocument::fromJson(line.toUtf8()).object();
            QCOMPARE(port.value("name").toString(), QStringLiteral("SIMHELD"));
            QCOMPARE(port.value("held_by").toString(), holder);
        } else if (format == QLatin1String("csv")) {
            const QStringList columns = run.out.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(','));
            const int column = columns.indexOf(QStringLiteral("held_by"));
            QVERIFY2(column >= 0, qPrintable(run.out));
            QCOMPARE(line.split(QLatin1Char(',')).value(column), holder);
        } else {
            QVERIFY2(line.startsWith(QStringLiteral("SIMHELD")) && line.contains(QStringLiteral("held by ") + holder),
                     qPrintable(run.out));
        }

        ConsoleHarness h;
        auto* field = qobject_cast<QComboBox*>(h.dlg().GetDlgItem(console::IDC_PORT));
        QCOMPARE(field->findText(QStringLiteral("SIMHELD"), Qt::MatchExactly), -1);
        QVERIFY(lock.Untouched());
    }
};

QTEST_MAIN(PortLocksTest)
#include "tst_port_locks.moc"
