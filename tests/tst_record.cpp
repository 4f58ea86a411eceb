// Recording: the CSV of decoded replies and the traffic capture, written
// while a console on a real pseudo-terminal runs, and what happens when a
// file cannot be written.

#include "console/ControlIds.h"
#include "trend/Recording.h"
#include "support/TrendFixture.h"
#include "trend/WallClockStamp.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 WallMs(const QString& stamp)
{
    return QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toMSecsSinceEpoch();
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
        f.Choose(IDM_RECORD);
        const qint64 started = QDateTime::currentMSecsSinceEpoch();

        const Played status = Play(f, StatusReply(1, -123, 2048, 3000));
        QTest::qWait(300);  // the two replies a clear time apart
        const Played limits = Play(f, LimitsReply(1, 1000, -800));
        Play(f, StatusReply(2, 7, 7, 7));                  // another board: not shown, not recorded
        Play(f, WithBadChecksum(StatusReply(1, 8, 8, 8)));  // not shown, not recorded
        f.Choose(IDM_RECORD);

        const QStringList lines = Lines(dir.filePath(QStringLiteral("grip.csv")));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("time,seconds,address,code,opening,strain,strain_threshold,max,min"));
        const QStringList first = lines[1].split(QLatin1Char(','));
        const QStringList second = lines[2].split(QLatin1Char(','));
        QCOMPARE(first.mid(2), (QStringList{"1", "0x14", "-123", "2048", "3000", "", ""}));
        QCOMPARE(second.mid(2), (QStringList{"1", "0x15", "", "", "", "1000", "-800"}));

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

        const QStringList lines = Lines(dir.filePath(QStringLiteral("line-traffic.txt")));
        const QRegularExpression shape(
            QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}) (TX|RX) ([0-9A-F]{2}(?: [0-9A-F]{2})*)$"));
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
        QTest::addColumn<QString>("fullFile");  // the file that lands on a full disk, if any
        QTest::addColumn<QString>("named");     // the file the message names
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder gone") << "" << "gone/run.csv" << "文件夹不存在";
        QTest::newRow("capture on a full disk") << "run-traffic.txt" << "run-traffic.txt" << "磁盘已满";
        QTest::newRow("CSV on a full disk") << "run.csv" << "run.csv" << "磁盘已满";
    }
    void unwritableFileStopsWithOneMessage()
    {
        QFETCH(QString, fullFile);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        if (!fullFile.isEmpty())
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir.filePath(fullFile)));
        TrendFixture f;
        f.OpenAndAddress();
        f.nextBase = dir.filePath(fullFile.isEmpty() ? QStringLiteral("gone/run") : QStringLiteral("run"));
        f.Choose(IDM_RECORD);
        f.console().Receive(StatusReply(1, 10, 20, 30));

        RecordingPresenter& boxes = f.console().boxes();
        QTRY_COMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(dir.filePath(named)), qPrintable(boxes.shown[0].text));
        QVERIFY2(boxes.shown[0].text.contains(reason), qPrintable(boxes.shown[0].text));
        QCOMPARE(boxes.shown[0].style, BoxStyle::Warning);
        QCOMPARE(f.trend().recording().active(), nullptr);
        QCOMPARE(f.MenuEntry(IDM_RECORD)->text(), QStringLiteral("开始记录(&L)..."));

        // Nothing else is touched: the console and the trend go on, and no
        // second message follows.
        f.console().Click(IDC_READ_OPENING);
        QCOMPARE(f.console().pty().Read(6).size(), 6);
        f.console().Receive(StatusReply(1, 11, 21, 31));
        QTest::qWait(2 * Recording::kFlushMs);  // a flush is due meanwhile
        QCOMPARE(f.console().Text(IDC_OPENING), QStringLiteral("11"));
        const TrendHistory& history = f.trend().data().history;
        QCOMPARE(history.Nearest(history.LastTime(), 0)->last[kOpening], 11);
        QCOMPARE(boxes.shown.size(), 1);
    }

    void menuEntryStartsAndStopsInTheFolderLastUsed()
    {
        TrendFixture f;
        QTemporaryDir dir;
        QAction* entry = f.MenuEntry(IDM_RECORD);

        f.nextBase.clear();  // the operator cancels
        f.Choose(IDM_RECORD);
        QCOMPARE(f.suggested.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^%1/varnex-\\d{8}-\\d{6}$").arg(QRegularExpression::escape(QDir::homePath())))
                     .match(f.suggested[0])
                     .hasMatch(),
                 qPrintable(f.suggested[0]));
        QCOMPARE(f.trend().recording().active(), nullptr);
        QCOMPARE(entry->text(), QStringLiteral("开始记录(&L)..."));

        f.nextBase = dir.filePath(QStringLiteral("first"));
        f.Choose(IDM_RECORD);
        QCOMPARE(entry->text(), QStringLiteral("停止记录(&L)"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("first.csv"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("first-traffic.txt"))));
        f.Choose(IDM_RECORD);
        QCOMPARE(entry->text(), QStringLiteral("开始记录(&L)..."));
        QCOMPARE(f.suggested.size(), 2);  // stopping asks nothing

        f.Choose(IDM_RECORD);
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
        QTRY_COMPARE_WITH_TIMEOUT(Lines(csv).size(), 2, 10 * Recording::kFlushMs);  // without being stopped

        f.console().Receive(StatusReply(1, 4, 5, 6));
        f.Detach();  // the console ends
        const QStringList lines = Lines(csv);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].endsWith(QStringLiteral(",4,5,6,,")));
        QCOMPARE(Lines(dir.filePath(QStringLiteral("run-traffic.txt"))).size(), 2);
    }

    void wallClockStampsAreLocalIsoWithMilliseconds_data()
    {
        QTest::addColumn<double>("seconds");  // after the start
        QTest::newRow("at the start") << 0.0;
        QTest::newRow("5 ms") << 0.005;
        QTest::newRow("last millisecond of a second") << 0.999;
        QTest::newRow("next second") << 1.0;
        QTest::newRow("a day later") << 86400.042;
    }
    void wallClockStampsAreLocalIsoWithMilliseconds()
    {
        QFETCH(double, seconds);
        const qint64 start = QDateTime(QDate(2026, 12, 16), QTime(10, 11, 12, 345)).toMSecsSinceEpoch();
        WallClockStamp stamp(start, 100.0);
        stamp.Format(100.0);  // a second cached beforehand must not leak into another
        const qint64 expected = start + std::llround(seconds * 1000);
        QCOMPARE(QString::fromLatin1(stamp.Format(100.0 + seconds)),
                 QDateTime::fromMSecsSinceEpoch(expected).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    }
};

QTEST_MAIN(RecordTest)
#include "tst_record.moc"
