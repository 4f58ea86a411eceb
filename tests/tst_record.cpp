// Recording: the CSV of decoded replies and commands and the traffic
// capture, written while a console on a real pseudo-terminal runs, read back
// as the simulator replays it, and what happens when a file cannot be
// written.

#include "sim/CaptureFile.h"
#include "console/ControlIds.h"
#include "record/UtcTime.h"
#include "record/WallClock.h"
#include "trend/Recording.h"
#include "support/TrendFixture.h"
#include "VarnexVersion.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace console;

namespace {

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A recorded time: UTC with milliseconds and a Z, as varnexctl writes it;
// -1 for any other form.
qint64 WallMs(const QString& stamp)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    if (!shape.match(stamp).hasMatch())
        return -1;
    return QDateTime::fromString(stamp, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Files may grow to `bytes` while it lives; a write beyond fails with EFBIG
// rather than ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
};

// Run in a child before it starts a program: the signals of failed writes
// back to ending the program, as a shell starts it, whatever this suite set.
void SignalsAsAShellLeavesThem()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
}

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray WithBadChecksum(QByteArray frame)
{
    frame[frame.size() - 1] = static_cast<char>(frame.back() ^ 0x5A);
    return frame;
}

// A reply played from the board, and the wall clock just before it was
// written and just after the console took it.
struct Played {
    qint64 before;
    qint64 after;
};

Played Play(TrendFixture& f, const QByteArray& reply)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    f.console().Receive(reply);
    return {before, QDateTime::currentMSecsSinceEpoch()};
}

}  // namespace

class RecordTest : public QObject {
    Q_OBJECT

private slots:
    void csvRowsMatchTheRepliesSent()
    {
        TrendFixture f;
        f.OpenAndAddress();
        QTemporaryDir dir;
        f.nextBase = dir.filePath(QStringLiteral("grip"));
        f.Choose(app::IDM_RECORD);
        const qint64 started = QDateTime::currentMSecsSinceEpoch();

        const Played status = Play(f, StatusReply(1, -123, 2048, 3000));
        QTest::qWait(300);  // the two replies a clear time apart
        const Played limits = Play(f, LimitsReply(1, 1000, -800));
        Play(f, StatusReply(2, 7, 7, 7));                  // another board: not shown, not recorded
        Play(f, WithBadChecksum(StatusReply(1, 8, 8, 8)));  // not shown, not recorded
        f.Choose(app::IDM_RECORD);

        const QStringList lines = Lines(dir.filePath(QStringLiteral("grip.csv")));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("time,seconds,address,code,opening,strain,strain_threshold,max,min,direction,"
                                          "speed,force"));
        const QStringList first = lines[1].split(QLatin1Char(','));
        const QStringList second = lines[2].split(QLatin1Char(','));
        QCOMPARE(first.mid(2), (QStringList{"1", "0x14", "-123", "2048", "3000", "", "", "RX", "", ""}));
        QCOMPARE(second.mid(2), (QStringList{"1", "0x15", "", "", "", "1000", "-800", "RX", "", ""}));

        // Each row's wall time lies between the writing of its reply and the
        // console taking it; its seconds count from the start of the recording.
        const Played played[] = {status, limits};
        for (int row = 0; row < 2; ++row) {
            const QStringList fields = row == 0 ? first : second;
            const qint64 wall = WallMs(fields[0]);
            QVERIFY2(wall >= played[row].before - 2 && wall <= played[row].after + 2, qPrintable(lines[row + 1]));
            const double seconds = fields[1].toDouble();
            QVERIFY2(seconds >= 0 && seconds * 1000 <= played[row].after - started + 2, qPrintable(lines[row + 1]));
        }
        const double apart = second[1].toDouble() - first[1].toDouble();
        QVERIFY2(std::abs(apart * 1000 - (WallMs(second[0]) - WallMs(first[0]))) <= 1.5, qPrintable(lines.join('\n')));
        QVERIFY(apart >= 0.3);
    }

    void trafficHasSentAndReceivedInOrder()
    {
        TrendFixture f;
        f.OpenAndAddress();
        QTemporaryDir dir;
        QVERIFY(f.trend().recording().Start(dir.filePath(QStringLiteral("line"))));

        f.console().Click(IDC_READ_OPENING);
        const QByteArray command = f.console().pty().Read(6);
        const QByteArray reply = LimitsReply(1, 1000, -800);
        f.console().Receive(reply.left(4));
        f.console().Receive(reply.mid(4));
        f.console().SetText(IDC_BOARD_ID, QStringLiteral("2"));
        f.console().Click(IDC_READ_OPENING);
        const QByteArray second = f.console().pty().Read(6);
        f.trend().recording().Stop();

        QStringList lines = Lines(dir.filePath(QStringLiteral("line-traffic.txt")));
        QCOMPARE(lines.takeFirst(), QStringLiteral("# Varnex %1, port %2, board 1")
                                        .arg(QLatin1String(kVarnexVersion), f.console().link().openDevice()));
        const QRegularExpression shape(
            QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z) (TX|RX) ([0-9A-F]{2}(?: [0-9A-F]{2})*)$"));
        const QStringList expected{"TX " + Hex(command), "RX " + Hex(reply.left(4)), "RX " + Hex(reply.mid(4)),
                                   "TX " + Hex(second)};
        QCOMPARE(lines.size(), expected.size());
        qint64 previous = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = shape.match(lines[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
            QCOMPARE(match.captured(2) + ' ' + match.captured(3), expected[i]);
            QVERIFY(WallMs(match.captured(1)) >= previous);
            previous = WallMs(match.captured(1));
        }
        QCOMPARE(Hex(command), QStringLiteral("EB 90 01 01 13 15"));
    }

    void unwritableFileStopsWithOneMessage_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QByteArray>("played");  // from the board, once recording
        QTest::addColumn<QString>("named");      // the file the message names
        QTest::addColumn<QString>("reason");
        const QByteArray reply = StatusReply(1, 10, 20, 30);
        QTest::newRow("folder gone") << "gone/run" << reply << "gone/run.csv" << "文件夹不存在";
        QTest::newRow("capture over the size limit") << "run" << QByteArray("noise") << "run-traffic.txt"
                                                     << "文件超过了允许的大小";
        QTest::newRow("CSV over the size limit") << "run" << reply << "run.csv" << "文件超过了允许的大小";
        QTest::newRow("folder removed") << "sub/run" << reply << "sub/run.csv" << "文件已不在原处";
        QTest::newRow("CSV removed") << "run" << QByteArray("noise") << "run.csv" << "文件已不在原处";
        QTest::newRow("capture replaced") << "run" << reply << "run-traffic.txt" << "文件已不在原处";
    }
    void unwritableFileStopsWithOneMessage()
    {
        QFETCH(QString, base);
        QFETCH(QByteArray, played);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        TrendFixture f;
        f.OpenAndAddress();
        f.nextBase = dir.filePath(base);
        f.Choose(app::IDM_RECORD);
        std::unique_ptr<FileSizeLimit> limit;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag.contains(QStringLiteral("size limit")))
            limit = std::make_unique<FileSizeLimit>(1);
        else if (tag == QStringLiteral("folder removed"))
            QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).removeRecursively());
        else if (tag == QStringLiteral("CSV removed"))
            QVERIFY(QFile::remove(dir.filePath(named)));
        else if (tag == QStringLiteral("capture replaced"))
            QVERIFY(QFile::remove(dir.filePath(named)) && WriteFile(dir.filePath(named), "another\n"));
        f.console().Receive(played);

        RecordingPresenter& boxes = f.console().boxes();
        QTRY_COMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(dir.filePath(named)), qPrintable(boxes.shown[0].text));
        QVERIFY2(boxes.shown[0].text.contains(reason), qPrintable(boxes.shown[0].text));
        QCOMPARE(boxes.shown[0].style, ui::BoxStyle::Warning);
        QCOMPARE(f.trend().recording().active(), nullptr);
        QCOMPARE(f.MenuEntry(app::IDM_RECORD)->text(), QStringLiteral("开始记录(&L)..."));
        QCOMPARE(f.console().dlg().windowTitle(), QStringLiteral("Varnex上位机软件"));

        // Nothing else is touched: the console and the trend go on, and no
        // second message follows.
        f.console().Click(IDC_READ_OPENING);
        QCOMPARE(f.console().pty().Read(6).size(), 6);
        f.console().Receive(StatusReply(1, 11, 21, 31));
        QTest::qWait(2 * trend::Recording::kFlushMs);  // a flush is due meanwhile
        QCOMPARE(f.console().Text(IDC_OPENING), QStringLiteral("11"));
        const trend::TrendHistory& history = f.trend().data().history;
        QCOMPARE(history.Nearest(history.LastTime(), 0)->last[trend::kOpening], 11);
        QCOMPARE(boxes.shown.size(), 1);
    }

    void menuEntryStartsAndStopsInTheFolderLastUsed()
    {
        TrendFixture f;
        QTemporaryDir dir;
        QAction* entry = f.MenuEntry(app::IDM_RECORD);

        f.nextBase.clear();  // the operator cancels
        f.Choose(app::IDM_RECORD);
        QCOMPARE(f.suggested.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^%1/varnex-\\d{8}-\\d{6}$").arg(QRegularExpression::escape(QDir::homePath())))
                     .match(f.suggested[0])
                     .hasMatch(),
                 qPrintable(f.suggested[0]));
        QCOMPARE(f.trend().recording().active(), nullptr);
        QCOMPARE(entry->text(), QStringLiteral("开始记录(&L)..."));

        QCOMPARE(f.console().dlg().windowTitle(), QStringLiteral("Varnex上位机软件"));

        f.nextBase = dir.filePath(QStringLiteral("first"));
        f.Choose(app::IDM_RECORD);
        QCOMPARE(entry->text(), QStringLiteral("停止记录(&L)"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("first.csv"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("first-traffic.txt"))));
        // The recording shows in the console's title, after any state it shows.
        QCOMPARE(f.console().dlg().windowTitle(), QStringLiteral("Varnex上位机软件 - 记录中：first"));
        f.console().OpenPort();
        f.console().Click(IDC_POLL);
        f.console().Click(IDC_OPEN_PORT);
        QCOMPARE(f.console().dlg().windowTitle(), QStringLiteral("Varnex上位机软件 - 周期状态已暂停 - 记录中：first"));
        f.console().OpenPort();
        f.console().Click(IDC_POLL);
        f.Choose(app::IDM_RECORD);
        QCOMPARE(entry->text(), QStringLiteral("开始记录(&L)..."));
        QCOMPARE(f.console().dlg().windowTitle(), QStringLiteral("Varnex上位机软件"));
        QCOMPARE(f.suggested.size(), 2);  // stopping asks nothing

        f.Choose(app::IDM_RECORD);
        QCOMPARE(QFileInfo(f.suggested[2]).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY(f.console().boxes().shown.isEmpty());
    }

    void repliesReachTheDiskWhileRecordingAndAtExit()
    {
        TrendFixture f;
        f.OpenAndAddress();
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("run.csv"));
        QVERIFY(f.trend().recording().Start(dir.filePath(QStringLiteral("run"))));

        f.console().Receive(StatusReply(1, 1, 2, 3));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(csv).size(), 2, 10 * trend::Recording::kFlushMs);  // without being stopped

        f.console().Receive(StatusReply(1, 4, 5, 6));
        f.Detach();  // the console ends
        const QStringList lines = Lines(csv);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].endsWith(QStringLiteral(",4,5,6,,,RX,,")));
        QCOMPARE(Lines(dir.filePath(QStringLiteral("run-traffic.txt"))).size(), 3);  // the opening line and two
    }

    // A start that cannot use one of its two files leaves both as they
    // were, and says which and why at once: a pipe or a device under the
    // name is not opened for writing (a pipe would hold the console until
    // someone reads it).
    void aStartThatFailsChangesNothing_data()
    {
        QTest::addColumn<QString>("bad");     // the file that cannot be used
        QTest::addColumn<QString>("kind");    // what is there under its name
        QTest::addColumn<bool>("otherThere");  // the other file is there beforehand
        QTest::addColumn<QString>("reason");
        for (const char* bad : {"run.csv", "run-traffic.txt"}) {
            for (const bool otherThere : {true, false}) {
                const QByteArray other = otherThere ? "other there" : "no other";
                QTest::addRow("%s a folder, %s", bad, other.constData()) << bad << "folder" << otherThere << "这是一个文件夹";
                QTest::addRow("%s a pipe, %s", bad, other.constData()) << bad << "pipe" << otherThere << "管道";
            }
            QTest::addRow("%s a pipe being read", bad) << bad << "pipe being read" << true << "管道";
            QTest::addRow("%s a link to a device", bad) << bad << "device" << true << "设备";
        }
    }
    void aStartThatFailsChangesNothing()
    {
        QFETCH(QString, bad);
        QFETCH(QString, kind);
        QFETCH(bool, otherThere);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString badPath = dir.filePath(bad);
        const QString otherPath = dir.filePath(bad.endsWith(QStringLiteral(".csv")) ? QStringLiteral("run-traffic.txt")
                                                                                     : QStringLiteral("run.csv"));
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir(dir.path()).mkdir(bad));
        else if (kind == QStringLiteral("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), badPath));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(badPath).constData(), 0600), 0);
        const int reader = kind == QStringLiteral("pipe being read")
                               ? ::open(QFile::encodeName(badPath).constData(), O_RDONLY | O_NONBLOCK)
                               : -1;
        if (otherThere)
            QVERIFY(WriteFile(otherPath, "an earlier recording\n"));

        TrendFixture f;
        f.OpenAndAddress();
        f.nextBase = dir.filePath(QStringLiteral("run"));
        f.Choose(app::IDM_RECORD);  // returns: no open() waits on the pipe

        RecordingPresenter& boxes = f.console().boxes();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("无法开始记录")), qPrintable(boxes.shown[0].text));
        QVERIFY2(boxes.shown[0].text.contains(badPath), qPrintable(boxes.shown[0].text));
        QVERIFY2(boxes.shown[0].text.contains(reason), qPrintable(boxes.shown[0].text));
        QCOMPARE(f.trend().recording().active(), nullptr);
        QCOMPARE(f.MenuEntry(app::IDM_RECORD)->text(), QStringLiteral("开始记录(&L)..."));
        QCOMPARE(f.console().dlg().windowTitle(), QStringLiteral("Varnex上位机软件"));
        if (otherThere)
            QCOMPARE(Content(otherPath), QByteArray("an earlier recording\n"));
        else
            QVERIFY(!QFileInfo::exists(otherPath));
        if (reader >= 0) {
            char byte;
            QCOMPARE(::read(reader, &byte, 1), ssize_t(0));  // nothing was written into it
            ::close(reader);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
                 otherThere ? 2 : 1);
    }

    // What a recording writes, the simulator's replay reads: every chunk
    // in order with its time, the opening line naming the program, the port
    // and the board, and no line skipped; and the CSV has a row for each
    // command sent among the replies.
    void recordingsReadBackAsTheyWereWritten()
    {
        TrendFixture f;
        f.OpenAndAddress(3);
        QTemporaryDir dir;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(f.trend().recording().Start(dir.filePath(QStringLiteral("round"))));
        f.console().SetText(IDC_SPEED, QStringLiteral("800"));
        f.console().SetText(IDC_FORCE_LIMIT, QStringLiteral("300"));
        f.console().Click(IDC_GRAB);
        QByteArray sent = f.console().pty().AwaitWhileRunning(10);
        f.console().Receive(StatusReply(3, 420, 300, 300));
        f.console().SetText(IDC_OPEN_MAX, QStringLiteral("1000"));
        f.console().SetText(IDC_OPEN_MIN, QStringLiteral("-800"));
        f.console().Click(IDC_SET_OPENING);
        sent += f.console().pty().AwaitWhileRunning(10);
        f.console().Click(IDC_RELEASE);
        sent += f.console().pty().AwaitWhileRunning(8);
        f.console().Click(IDC_ESTOP);
        sent += f.console().pty().AwaitWhileRunning(6);
        f.trend().recording().Stop();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QStringList rows = Lines(dir.filePath(QStringLiteral("round.csv")));
        QStringList fields;
        for (const QString& row : rows.mid(1))
            fields.append(row.section(QLatin1Char(','), 2));
        QCOMPARE(fields, (QStringList{"3,0x10,,,,,,TX,800,300", "3,0x14,420,300,300,,,RX,,",
                                      "3,0x12,,,,1000,-800,TX,,", "3,0x11,,,,,,TX,800,", "3,0x16,,,,,,TX,,"}));
        for (const QString& row : rows.mid(1)) {
            const qint64 wall = WallMs(row.section(QLatin1Char(','), 0, 0));
            QVERIFY2(wall >= before && wall <= after, qPrintable(row));
        }

        const QString traffic = dir.filePath(QStringLiteral("round-traffic.txt"));
        QVERIFY2(Lines(traffic).value(0).startsWith(QStringLiteral("# Varnex %1, port %2, board 3")
                                                        .arg(QLatin1String(kVarnexVersion),
                                                             f.console().link().openDevice())),
                 qPrintable(Lines(traffic).value(0)));
        std::ifstream in(QFile::encodeName(traffic).constData());
        CaptureReader reader(in);
        QByteArray tx;
        QByteArray rx;
        qint64 previous = before;
        while (auto chunk = reader.Next()) {
            (chunk->received ? rx : tx)
                .append(reinterpret_cast<const char*>(chunk->bytes.data()), qsizetype(chunk->bytes.size()));
            QVERIFY(chunk->stampMs >= previous && chunk->stampMs <= after);
            previous = chunk->stampMs;
        }
        QCOMPARE(reader.skipped(), 0);
        QCOMPARE(tx, sent);
        QCOMPARE(rx, StatusReply(3, 420, 300, 300));
    }

    // A reader of the recording's pipe that goes away, or a recording that
    // reaches the file-size limit of `ulimit -f`, must not end the console:
    // it ignores SIGPIPE and SIGXFSZ from its start, so that the write fails
    // and the recording says why. The console starts with both signals as a
    // shell leaves them.
    void theConsoleIgnoresTheSignalsOfFailedWrites_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGPIPE") << SIGPIPE;
        QTest::newRow("SIGXFSZ") << SIGXFSZ;
    }
    void theConsoleIgnoresTheSignalsOfFailedWrites()
    {
        QFETCH(int, signal);
        QProcess console;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        console.setProcessEnvironment(environment);
        console.setChildProcessModifier(SignalsAsAShellLeavesThem);
        console.start(QStringLiteral(VARNEX_PATH), {});
        QVERIFY(console.waitForStarted(5000));
        const QString status = QStringLiteral("/proc/%1/status").arg(console.processId());
        auto ignored = [&] {
            QFile file(status);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QString text = QString::fromLatin1(file.readAll());
            const QRegularExpressionMatch mask = QRegularExpression(QStringLiteral("SigIgn:\\s*([0-9a-f]+)")).match(text);
            return mask.hasMatch() && (mask.captured(1).toULongLong(nullptr, 16) & (1ULL << (signal - 1))) != 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ignored(), 10000);
        console.kill();
        console.waitForFinished(5000);
    }

    // The console itself under a file-size limit that its output reaches at
    // once: the write fails, and the console ends by itself.
    void theConsoleOutlivesAWritePastTheFileSizeLimit()
    {
        QTemporaryDir dir;
        QProcess console;
        console.setStandardOutputFile(dir.filePath(QStringLiteral("help.txt")));
        console.setChildProcessModifier([] {
            SignalsAsAShellLeavesThem();
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 16;  // less than the help's first line
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        console.start(QStringLiteral(VARNEX_PATH), {QStringLiteral("--help")});
        QVERIFY(console.waitForFinished(10000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Content(dir.filePath(QStringLiteral("help.txt"))).size(), 16);
    }

    void wallClockStampsAreUtcIsoWithMilliseconds_data()
    {
        QTest::addColumn<double>("seconds");  // after the start
        QTest::newRow("at the start") << 0.0;
        QTest::newRow("5 ms") << 0.005;
        QTest::newRow("last millisecond of a second") << 0.999;
        QTest::newRow("next second") << 1.0;
        QTest::newRow("a day later") << 86400.042;
    }
    void wallClockStampsAreUtcIsoWithMilliseconds()
    {
        QFETCH(double, seconds);
        const qint64 start = QDateTime(QDate(2026, 12, 16), QTime(10, 11, 12, 345), Qt::UTC).toMSecsSinceEpoch();
        const record::WallClock clock(start, 100.0);
        const qint64 expected = start + std::llround(seconds * 1000);
        const QString stamp = QString::fromStdString(record::UtcStamp(clock.MsAt(100.0 + seconds)));
        QCOMPARE(stamp,
                 QDateTime::fromMSecsSinceEpoch(expected, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
        QCOMPARE(WallMs(stamp), expected);
    }
};

QTEST_MAIN(RecordTest)
#include "tst_record.moc"
