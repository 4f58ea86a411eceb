// The simulator as a user runs it: a real varnex-sim process, its published
// port opened as a console opens it.

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "support/PtyPair.h"
#include "portdir/PublishedPorts.h"
#include "sys/UserFolder.h"
#include "support/SimProcess.h"
#include "vectors/ExampleFrames.h"
#include "VarnexVersion.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A program's end of a published port, opened and set raw as a console does.
class PortReader {
public:
    explicit PortReader(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            qFatal("cannot open %s", qPrintable(path));
        termios raw{};
        ::tcgetattr(m_fd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_fd, TCSANOW, &raw);
    }
    ~PortReader() { ::close(m_fd); }
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    void Write(const QByteArray& bytes) { QCOMPARE(::write(m_fd, bytes.constData(), bytes.size()), ssize_t(bytes.size())); }

    // Waits until `count` bytes are in or `timeoutMs` passed; each chunk read
    // with the time it came, in ms after the call.
    QList<QPair<qint64, QByteArray>> Read(int count, int timeoutMs = 3000)
    {
        QList<QPair<qint64, QByteArray>> chunks;
        int got = 0;
        QElapsedTimer clock;
        clock.start();
        while (got < count && clock.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                chunks.append({clock.elapsed(), QByteArray(buf, int(n))});
                got += int(n);
            }
        }
        return chunks;
    }

    QByteArray ReadBytes(int count, int timeoutMs = 3000)
    {
        QByteArray all;
        for (const auto& chunk : Read(count, timeoutMs))
            all += chunk.second;
        return all;
    }

private:
    int m_fd = -1;
};

QByteArray AsBytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

const QByteArray kStatusRequest = AsBytes(vectors::CommandExamples()[0].frame);

QStringList ListedNames()
{
    QStringList names;
    for (const portdir::PublishedPort& port : portdir::ListPublishedPorts())
        names.append(QString::fromStdString(port.name));
    return names;
}

QString LinkPath(const QString& name)
{
    return QString::fromStdString(portdir::PublishedPortsFolder()) + QLatin1Char('/') + name;
}

// A traffic capture in `dir` holding `text`; its path.
QString WriteCapture(const QTemporaryDir& dir, const char* text)
{
    const QString path = dir.filePath(QStringLiteral("capture-traffic.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != qint64(qstrlen(text)))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Starts varnex-sim; fails the test at once when it does not start.
std::unique_ptr<QProcess> StartSim(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(VARNEX_SIM_PATH));
    process->setArguments(arguments);
    process->start();
    if (!process->waitForStarted(5000))
        qFatal("varnex-sim did not start");
    return process;
}

}  // namespace

class SimProcessTest : public QObject {
    Q_OBJECT

private slots:
    // Asked for its help or version, it prints them on stdout and ends with
    // 0, as help2man and a packager expect; a wrong option ends with 2.
    void helpAndVersionEndWith0_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("start");  // of stdout
        QTest::newRow("--help") << "--help" << 0 << "Usage: varnex-sim [OPTIONS]\n";
        QTest::newRow("-h") << "-h" << 0 << "Usage: varnex-sim [OPTIONS]\n";
        QTest::newRow("--version") << "--version" << 0 << QStringLiteral("varnex-sim %1\n").arg(QLatin1String(kVarnexVersion));
        QTest::newRow("unknown") << "--colour" << 2 << QString();
    }
    void helpAndVersionEndWith0()
    {
        QFETCH(QString, argument);
        QFETCH(int, exitCode);
        QFETCH(QString, start);
        const std::unique_ptr<QProcess> sim = StartSim({argument});
        QVERIFY(sim->waitForFinished(5000));
        QCOMPARE(sim->exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim->exitCode(), exitCode);
        const QString out = QString::fromLocal8Bit(sim->readAllStandardOutput());
        QVERIFY2(out.startsWith(start), qPrintable(out));
        if (argument == QLatin1String("--version"))
            QCOMPARE(out, start);
    }

    // A board ignores a frame it cannot use and answers the next request.
    void keepsAnsweringAfterCommandsThatDoNotFit()
    {
        SimProcess sim(QStringLiteral("SIMFIT"));
        PortReader port(sim.linkPath());
        port.Write(QByteArray::fromHex("EB9001011012"));  // a grab with LEN 1
        port.Write(QByteArray::fromHex("EB900107110102030405061F"));  // a release with LEN 7
        port.Write(QByteArray::fromHex("EB900102140118"));  // a status request with LEN 2
        port.Write(kStatusRequest);
        const QByteArray reply = port.ReadBytes(12);
        QCOMPARE(reply.size(), 12);
        QCOMPARE(reply.left(5), QByteArray::fromHex("EE16010714"));
        port.Write(kStatusRequest);
        QCOMPARE(port.ReadBytes(12).size(), 12);
        QTRY_VERIFY2_WITH_TIMEOUT(sim.output().contains(QStringLiteral("ignored command 0x10 with LEN 1")),
                                  qPrintable(sim.output()), 3000);
        QCOMPARE(sim.Stop(), 0);
    }

    void badOptionsEndWith2AndPublishNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("a board twice") << QStringList{"--boards", "1,1", "--name", "SIMBAD"} << "names board 1 twice";
        QTest::newRow("an empty board") << QStringList{"--boards", "1,", "--name", "SIMBAD"} << "empty address";
        QTest::newRow("a name above the folder") << QStringList{"--name", ".."} << "letters, digits";
        QTest::newRow("a name with a blank") << QStringList{"--name", "SIM BAD"} << "letters, digits";
    }
    void badOptionsEndWith2AndPublishNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QStringList before = ListedNames();
        before.sort();
        auto sim = StartSim(arguments);
        QVERIFY(sim->waitForFinished(5000));
        QCOMPARE(sim->exitCode(), 2);
        const QString said = QString::fromLocal8Bit(sim->readAllStandardError());
        QVERIFY2(said.contains(message), qPrintable(said));
        QStringList after = ListedNames();
        after.sort();
        QCOMPARE(after, before);
    }

    void aSecondSimulatorDoesNotTakeALiveName()
    {
        SimProcess first(QStringLiteral("SIMTWICE"));
        auto second = StartSim({QStringLiteral("--name"), QStringLiteral("SIMTWICE")});
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitCode(), 1);
        const QString said = QString::fromLocal8Bit(second->readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("SIMTWICE is published by a running simulator")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("process ")), qPrintable(said));

        // The first one's port is still there and still answers.
        QVERIFY(ListedNames().contains(QStringLiteral("SIMTWICE")));
        PortReader port(first.linkPath());
        port.Write(kStatusRequest);
        QCOMPARE(port.ReadBytes(12).size(), 12);
    }

    // A simulator killed outright leaves its link; the link is known to be
    // dead, also when its pty number has been given to someone else since,
    // and the next simulator takes the name over.
    void aKilledSimulatorsLinkIsNotListed()
    {
        const QString name = QStringLiteral("SIMKILLED");
        auto killed = StartSim({QStringLiteral("--name"), name});
        QTRY_VERIFY_WITH_TIMEOUT(ListedNames().contains(name), 5000);
        const QString device = QFile::symLinkTarget(LinkPath(name));
        ::kill(pid_t(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished(5000));
        QVERIFY(QFileInfo(LinkPath(name)).isSymLink());
        QVERIFY(!ListedNames().contains(name));

        // pty numbers are handed out lowest first: one of a few new ptys
        // takes the dead one's number once that is free.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(device), 5000);
        std::vector<std::unique_ptr<PtyPair>> others;
        while (others.size() < 16 && QFileInfo::exists(device) == false)
            others.push_back(std::make_unique<PtyPair>());
        QVERIFY2(QFileInfo::exists(device), qPrintable(device));
        QVERIFY(!ListedNames().contains(name));

        // The dead link already leads somewhere: wait for the new one.
        SimProcess next(name);
        QTRY_VERIFY_WITH_TIMEOUT(ListedNames().contains(name), 5000);
        QVERIFY(QFile::symLinkTarget(LinkPath(name)) != device);
        PortReader port(next.linkPath());
        port.Write(kStatusRequest);
        QCOMPARE(port.ReadBytes(12).size(), 12);
        QCOMPARE(next.Stop(), 0);
        QVERIFY(!QFileInfo(LinkPath(name)).isSymLink());
    }

    // A publisher taking a name over holds its record before its link is in
    // place: until the record names a running process, the name's old link
    // (here to a pty someone else has) is not listed.
    void aNameBeingTakenOverIsListedOnlyOnceItsPublisherIsNamed_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("listed");
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("the pid of the one that left it") << QByteArray::number(gone) + '\n' << false;
        QTest::newRow("a running publisher") << QByteArray::number(::getpid()) + '\n' << true;
    }

    void aNameBeingTakenOverIsListedOnlyOnceItsPublisherIsNamed()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, listed);
        const QString name = QStringLiteral("SIMTAKEOVER");
        PtyPair someoneElses;
        QFile::remove(LinkPath(name));
        QVERIFY(QFile::link(someoneElses.slavePath(), LinkPath(name)));
        const std::string recordPath = portdir::PublishedPortLockPath(name.toStdString());
        std::string error;
        QVERIFY2(sys::EnsureFolderOfThisUser(portdir::PublishedPortLockFolder(), &error), error.c_str());
        const int fd = ::open(recordPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(LinkPath(name));
            ::unlink(recordPath.c_str());
            ::close(fd);
        });
        flock take{};
        take.l_type = F_WRLCK;
        take.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &take), 0);
        QCOMPARE(::write(fd, record.constData(), size_t(record.size())), ssize_t(record.size()));

        QCOMPARE(ListedNames().contains(name), listed);
    }

    // The received bytes of a capture come out in order, none before its
    // time, once a program has opened the port and sent a command; sent
    // bytes and lines of another form are left out.
    void replayPlaysTheReceivedBytesWithTheirTiming()
    {
        QTemporaryDir dir;
        const QString capture = WriteCapture(dir, "# Varnex 1.0.0.1, port /dev/pts/9, board 1\n"
                                                  "2026-12-16T10:11:12.000Z TX EB 90 01 01 14 16\n"
                                                  "2026-12-16T10:11:12.010Z RX EE 16 01 07 14 F4 01 00 08 B8 0B DC\n"
                                                  "not a capture line\n"
                                                  "2026-12-16T11:11:12.300+01:00 RX EE 16 01\n"
                                                  "2026-12-16T10:11:12.305Z TX EB 90 01 01 14 16\n"
                                                  "2026-12-16T10:11:12.310Z RX 07 14 F4 01 00 08 B8 0B DC\n"
                                                  "2026-12-16T10:11:12.700 RX 41 42\n"
                                                  "\n");
        SimProcess sim(QStringLiteral("SIMREPLAY"), {QStringLiteral("--replay"), capture});

        PortReader port(sim.linkPath());
        QVERIFY(port.Read(1, 600).isEmpty());  // nothing before a command
        port.Write(QByteArray::fromHex("EB9001011417"));  // a wrong checksum starts nothing
        QVERIFY(port.Read(1, 600).isEmpty());
        port.Write(kStatusRequest);
        const auto chunks = port.Read(30, 5000);
        QByteArray all;
        for (const auto& chunk : chunks)
            all += chunk.second;
        QCOMPARE(all, QByteArray::fromHex("EE16010714F4010008B80BDC" "EE1601" "0714F4010008B80BDC" "4142"));

        // When each chunk's first byte arrived, in ms after the command.
        auto arrival = [&](int offset) {
            int seen = 0;
            for (const auto& chunk : chunks) {
                if (seen + chunk.second.size() > offset)
                    return chunk.first;
                seen += int(chunk.second.size());
            }
            return qint64(-1);
        };
        // Never early; the margin is for a reader that is slow to take the
        // earlier chunk.
        QVERIFY(arrival(12) - arrival(0) >= 200);
        QVERIFY(arrival(15) >= arrival(12));
        QVERIFY(arrival(24) - arrival(12) >= 300);

        QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("replay: finished, 26 bytes sent")), 3000);
        QVERIFY2(sim.output().contains(QStringLiteral("skipped 2 lines")), qPrintable(sim.output()));
        QCOMPARE(sim.Stop(), 0);
    }

    // Each opening of the port plays the capture from its start again, at
    // the first command of the program that opened it.
    void replayStartsOverAtEachOpening()
    {
        QTemporaryDir dir;
        const QString capture = WriteCapture(dir, "2026-12-16T10:11:12.000 RX 01 02\n"
                                                  "2026-12-16T10:11:12.100 RX 03\n"
                                                  "2026-12-16T10:11:12.200 RX 04 05 06\n");
        SimProcess sim(QStringLiteral("SIMREPLAYTWICE"), {QStringLiteral("--replay"), capture});
        {
            PortReader port(sim.linkPath());
            port.Write(kStatusRequest);
            QCOMPARE(port.ReadBytes(3), QByteArray::fromHex("010203"));  // closed while playing
        }
        for (int opening = 0; opening < 2; ++opening) {
            PortReader port(sim.linkPath());
            QVERIFY(port.Read(1, 500).isEmpty());
            port.Write(kStatusRequest);
            QCOMPARE(port.ReadBytes(6), QByteArray::fromHex("010203040506"));
        }
        QCOMPARE(sim.Stop(), 0);
    }

    // A console opened well before its first command takes every reply the
    // capture holds, the first one included.
    void replayDrivesTheConsolesFields()
    {
        QTemporaryDir dir;
        const QString capture = WriteCapture(dir, "2026-12-16T10:11:12.000 TX EB 90 01 01 14 16\n"
                                                  "2026-12-16T10:11:12.004 RX EE 16 01 07 14 F4 01 00 08 B8 0B DC\n"
                                                  "2026-12-16T10:11:14.000 TX EB 90 01 01 14 16\n"
                                                  "2026-12-16T10:11:14.004 RX EE 16 01 07 14 2C 01 C8 00 C8 00 D9\n");
        SimProcess sim(QStringLiteral("SIMREPLAYUI"), {QStringLiteral("--replay"), capture});
        ConsoleHarness h;
        h.SetText(console::IDC_PORT, sim.linkPath());
        h.Click(console::IDC_OPEN_PORT);
        QTest::qWait(600);
        h.Click(console::IDC_READ_OPENING);
        auto* opening = qobject_cast<QLineEdit*>(h.dlg().GetDlgItem(console::IDC_OPENING));
        QTRY_COMPARE_WITH_TIMEOUT(opening->text(), QStringLiteral("500"), 1800);
        QCOMPARE(h.Text(console::IDC_STRAIN), QStringLiteral("2048"));
        QTRY_COMPARE_WITH_TIMEOUT(opening->text(), QStringLiteral("300"), 5000);
        QCOMPARE(h.Text(console::IDC_STRAIN), QStringLiteral("200"));
        QCOMPARE(h.Text(console::IDC_STRAIN_LIMIT), QStringLiteral("200"));
        QVERIFY(h.boxes().shown.isEmpty());
    }

    // A stamp years ahead is a long wait, said on stderr, not a burst.
    void replayWaitsAtAFarStamp()
    {
        QTemporaryDir dir;
        const QString capture = WriteCapture(dir, "2026-12-16T10:11:12.000 RX 01\n"
                                                  "2400-12-16T10:11:12.000 RX 02\n");
        SimProcess sim(QStringLiteral("SIMREPLAYFAR"), {QStringLiteral("--replay"), capture});
        PortReader port(sim.linkPath());
        port.Write(kStatusRequest);
        QCOMPARE(port.ReadBytes(1), QByteArray::fromHex("01"));
        QVERIFY(port.Read(1, 1500).isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(sim.output().contains(QStringLiteral("line 2: the time goes ahead by 136601 days; "
                                                                       "played 60.000 s after the line before")),
                                  qPrintable(sim.output()), 3000);
        QCOMPARE(sim.Stop(), 0);
    }

    void anUnreadableCaptureIsRefused_data()
    {
        QTest::addColumn<QString>("capture");  // "FOLDER": a folder made for the test
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "/nonexistent/capture.txt" << "cannot read /nonexistent/capture.txt";
        QTest::newRow("a folder") << "FOLDER" << "FOLDER is a folder, not a traffic capture";
    }
    void anUnreadableCaptureIsRefused()
    {
        QFETCH(QString, capture);
        QFETCH(QString, message);
        QTemporaryDir dir;
        if (capture == QLatin1String("FOLDER")) {
            capture = dir.path();
            message.replace(QStringLiteral("FOLDER"), dir.path());
        }
        auto sim = StartSim({QStringLiteral("--name"), QStringLiteral("SIMNOFILE"), QStringLiteral("--replay"), capture});
        QVERIFY(sim->waitForFinished(5000));
        QCOMPARE(sim->exitCode(), 1);
        const QString said = QString::fromLocal8Bit(sim->readAllStandardError());
        QVERIFY2(said.contains(message), qPrintable(said));
        QVERIFY(!ListedNames().contains(QStringLiteral("SIMNOFILE")));
    }
};

QTEST_MAIN(SimProcessTest)
#include "tst_sim_process.moc"
