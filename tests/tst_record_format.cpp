// The record formats on their own: the times, the traffic lines a recording
// writes and the replay reads back, and the CSV rows of the console's
// recordings and of varnexctl, byte for byte.

#include "ctl/TimeStamp.h"
#include "record/Cells.h"
#include "record/RecordingRows.h"
#include "record/StatusColumns.h"
#include "record/TrafficLine.h"
#include "record/UtcTime.h"
#include "record/WallClock.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>

#include <string>

namespace {

// Milliseconds in one day (86400 s × 1000). It shifts times by whole days: ±400 days around k2026
// in varnexctlTimes, and one day plus a millisecond before the epoch in the traffic rows.
constexpr qint64 kDay = 86400000;
// A fixed UTC instant in milliseconds since the epoch. Many rows below expect its text,
// "…T02:11:12.345Z", so this value and those literals must change together.
const qint64 k2026 = QDateTime(QDate(2026, 12, 16), QTime(2, 11, 12, 345), Qt::UTC).toMSecsSinceEpoch();

// Qt's rendering of an instant as UTC with three millisecond digits, plus a 'Z' appended after the
// formatted text. This is the reference the stamp writers are compared against. Negative inputs
// give times before the epoch.
QString UtcText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + 'Z';
}

// Turns bytes into upper-case hex pairs separated by single blanks, e.g. {0xEB, 0x90} becomes "EB
// 90". This matches both the form of a traffic line and QByteArray::toHex(' ').toUpper(), so
// parsed chunks can be compared with the input bytes.
QByteArray Hex(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex(' ').toUpper();
}

}  // namespace

// Runs without a display. Each slot checks one writer or reader from record/ or ctl/ against
// pinned rows or against Qt's own date handling.
class RecordFormatTest : public QObject {
    Q_OBJECT

private slots:
    // The boundaries a hand-written calendar can get wrong. One millisecond before the epoch must
    // borrow into the previous day and give .999. The leap-day rows cover the three leap-year
    // rules: 2024 divides by 4, 2100 is a century without a leap day, and 2000 divides by 400.
    void utcStampsAreIsoWithMillisecondsAndZ_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
        QTest::newRow("a millisecond before it") << qint64(-1) << "1969-12-31T23:59:59.999Z";
        QTest::newRow("a day of 2026") << k2026 << "2026-12-16T02:11:12.345Z";
        QTest::newRow("last millisecond of a year")
            << QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - 1 << "2025-12-31T23:59:59.999Z";
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(23, 0), Qt::UTC).toMSecsSinceEpoch()
                                  << "2024-02-29T23:00:00.000Z";
        QTest::newRow("no leap day in 2100") << QDateTime(QDate(2100, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()
                                             << "2100-03-01T00:00:00.000Z";
        QTest::newRow("2000 has one") << QDateTime(QDate(2000, 2, 29), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()
                                      << "2000-02-29T12:00:00.000Z";
    }
    // Writes each stamp and parses it back. The reported length is 24 characters: ten for the
    // date, one for 'T', twelve for the time with milliseconds, and one for 'Z'.
    void utcStampsAreIsoWithMillisecondsAndZ()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(record::UtcStamp(ms)), expected);
        const auto read = record::ReadUtcStamp(record::UtcStamp(ms));
        QVERIFY(read);
        QCOMPARE(read->msSinceEpoch, ms);
        QCOMPARE(read->length, std::size_t(24));
    }

    // Any time of four centuries, as Qt writes it, and read back.
    void utcStampsAgreeWithQt()
    {
        // The fixed seed makes the 20000 instants the same on every run, so a failure can be
        // reproduced. The range starts before the epoch and spans the centuries 2000, 2100 and
        // 2200, where the leap-year rules differ.
        QRandomGenerator random(16);
        const qint64 from = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 to = QDateTime(QDate(2300, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        for (int i = 0; i < 20000; ++i) {
            const qint64 ms = random.bounded(from, to);
            const std::string stamp = record::UtcStamp(ms);
            QCOMPARE(QString::fromStdString(stamp), UtcText(ms));
            // The writer and reader must agree over the whole range, not only at the pinned rows
            // above.
            QCOMPARE(record::ReadUtcStamp(stamp)->msSinceEpoch, ms);
        }
    }

    // varnexctl's times: local time of day for text, the UTC stamp for JSON
    // and CSV, the one before and after each turn of a second among them.
    void varnexctlTimes()
    {
        // A fixed seed again, with instants within 400 days either side of k2026.
        QRandomGenerator random(12);
        QList<qint64> times;
        for (int i = 0; i < 2000; ++i) {
            const qint64 ms = random.bounded(k2026 - 400 * kDay, k2026 + 400 * kDay);
            // For each random instant, five times are checked: the instant, the next millisecond,
            // the last millisecond of the previous second, the first of its own second, and one
            // second later. For example, ms = 5250 gives 5250, 5251, 4999, 5000 and 6250. The
            // range lies after the epoch, so ms % 1000 is never negative here.
            times << ms << ms + 1 << ms - ms % 1000 - 1 << ms - ms % 1000 << ms + 1000;
        }
        for (const qint64 ms : times) {
            const std::chrono::system_clock::time_point when{std::chrono::milliseconds(ms)};
            // fromMSecsSinceEpoch without a time spec gives local time. Text output is therefore
            // compared with the zone of the machine running the test, while JSON and CSV below
            // must be zone-independent UTC.
            QCOMPARE(QString::fromStdString(ctl::FormatTime(ctl::OutputFormat::Text, when)),
                     QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz")));
            for (const auto format : {ctl::OutputFormat::Json, ctl::OutputFormat::Csv})
                QCOMPARE(QString::fromStdString(ctl::FormatTime(format, when)), UtcText(ms));
        }
    }

    void wallClockFollowsTheMonotonicClock_data()
    {
        QTest::addColumn<double>("seconds");  // after the start
        QTest::newRow("at the start") << 0.0;
        QTest::newRow("5 ms") << 0.005;
        QTest::newRow("last millisecond of a second") << 0.999;
        QTest::newRow("half a millisecond rounds up") << 1.0005;
        QTest::newRow("a day later") << 86400.042;
    }
    // The clock pairs wall time k2026 with monotonic second 100.0, so MsAt(100.0 + s) must equal
    // k2026 + llround(s × 1000). For example, 100.005 gives k2026 + 5. The "half a millisecond"
    // row pins rounding to the nearest millisecond rather than truncation, using the same product
    // the expectation uses.
    void wallClockFollowsTheMonotonicClock()
    {
        QFETCH(double, seconds);
        const record::WallClock clock(k2026, 100.0);
        QCOMPARE(clock.MsAt(100.0 + seconds), k2026 + std::llround(seconds * 1000));
    }

    // A stamp read with its UTC offset: the offset is taken off, so that
    // the same moment reads alike in every form.
    void stampsAreReadWithTheirOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");  // -1: not a stamp
        // The number of characters the reader consumed. Zero marks a row that must not parse, and
        // for those rows ms is never compared. The "before 1970" row parses: its ms of -1 is the
        // real reading, one millisecond before the epoch.
        QTest::addColumn<int>("length");
        // The 24 characters of the stamp as written. Rows with an offset consume 29, which is 23
        // characters plus six for "+HH:MM".
        QTest::newRow("Z") << "2026-12-16T02:11:12.345Z" << k2026 << 24;
        QTest::newRow("no offset, read as UTC") << "2026-12-16T02:11:12.345" << k2026 << 23;
        // The offset is subtracted: 10:11 at +08:00 is 02:11 UTC. Likewise 20:41 at -05:30 becomes
        // 02:11 on the next day, and 02:10 at +23:59 becomes 02:11 on the previous day.
        QTest::newRow("east of UTC") << "2026-12-16T10:11:12.345+08:00" << k2026 << 29;
        QTest::newRow("west of UTC, across midnight") << "2026-12-15T20:41:12.345-05:30" << k2026 << 29;
        QTest::newRow("zero offset") << "2026-12-16T02:11:12.345+00:00" << k2026 << 29;
        QTest::newRow("farthest offset") << "2026-12-17T02:10:12.345+23:59" << k2026 << 29;
        // Second 60 is accepted and read as the first second of the following minute, which here
        // is the next day and year.
        QTest::newRow("leap second as the next") << "2016-12-31T23:59:60.000Z"
                                                 << QDateTime(QDate(2017, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()
                                                 << 24;
        QTest::newRow("before 1970") << "1969-12-31T23:59:59.999Z" << qint64(-1) << 24;
        // Offsets must have a two-digit hour of at most 23, minutes of at most 59, a colon, and
        // both digits of each part.
        QTest::newRow("offset hours out of range") << "2026-12-16T02:11:12.345+24:00" << qint64(-1) << 0;
        QTest::newRow("offset minutes out of range") << "2026-12-16T02:11:12.345+01:60" << qint64(-1) << 0;
        QTest::newRow("offset without colon") << "2026-12-16T02:11:12.345+0100" << qint64(-1) << 0;
        QTest::newRow("offset cut short") << "2026-12-16T02:11:12.345+01:0" << qint64(-1) << 0;
        // Milliseconds are required; a stamp with whole seconds does not parse.
        QTest::newRow("no milliseconds") << "2026-12-16T02:11:12Z" << qint64(-1) << 0;
        QTest::newRow("blank for T") << "2026-12-16 02:11:12.345Z" << qint64(-1) << 0;
        QTest::newRow("month 13") << "2026-13-16T02:11:12.345Z" << qint64(-1) << 0;
        QTest::newRow("day 0") << "2026-12-00T02:11:12.345Z" << qint64(-1) << 0;
        QTest::newRow("hour 24") << "2026-12-16T24:11:12.345Z" << qint64(-1) << 0;
        QTest::newRow("minute 60") << "2026-12-16T02:60:12.345Z" << qint64(-1) << 0;
        QTest::newRow("second 61") << "2026-12-16T02:11:61.345Z" << qint64(-1) << 0;
        QTest::newRow("a letter among the digits") << "2026-12-1xT02:11:12.345Z" << qint64(-1) << 0;
        QTest::newRow("empty") << "" << qint64(-1) << 0;
    }
    // Failing rows only check that nothing is returned. Passing rows check both the instant and
    // how much of the text was consumed.
    void stampsAreReadWithTheirOffset()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QFETCH(int, length);
        const auto read = record::ReadUtcStamp(text.toStdString());
        if (length == 0) {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        QCOMPARE(read->msSinceEpoch, ms);
        QCOMPARE(int(read->length), length);
    }

    // What the recording writes, the replay reads back as it was.
    void trafficLinesReadBackAsWritten_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("received");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");  // as written, without its break; empty: not pinned
        // fromHex skips characters that are not hex digits, so the blank inside the literal is
        // ignored and the frame is six bytes.
        QTest::newRow("a command") << k2026 << false << QByteArray::fromHex("EB90010114 16")
                                   << "2026-12-16T02:11:12.345Z TX EB 90 01 01 14 16";
        QTest::newRow("one byte received") << k2026 + 1 << true << QByteArray(1, '\0')
                                           << "2026-12-16T02:11:12.346Z RX 00";
        // Line-break bytes are written as hex, which keeps the chunk on a single line.
        QTest::newRow("a new line byte and a carriage return") << k2026 << true << QByteArray("\n\r")
                                                              << "2026-12-16T02:11:12.345Z RX 0A 0D";
        QByteArray every;
        for (int i = 0; i < 256; ++i)
            every.append(char(i));
        // All 256 byte values are checked for round trip only, so no written text is pinned.
        QTest::newRow("every byte value") << qint64(0) << true << every << "";
        // Two days minus one millisecond before the epoch, checking that negative instants are
        // written as well as read.
        QTest::newRow("before 1970") << qint64(-kDay - 1) << false << QByteArray("\xff", 1)
                                     << "1969-12-30T23:59:59.999Z TX FF";
    }
    void trafficLinesReadBackAsWritten()
    {
        QFETCH(qint64, ms);
        QFETCH(bool, received);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        const auto direction = received ? record::Direction::Received : record::Direction::Sent;
        // QByteArray::toStdString keeps embedded zero bytes, so the "every byte value" row really
        // passes 256 bytes.
        const std::string written = record::TrafficLine(ms, direction, bytes.toStdString());
        QVERIFY(written.back() == '\n');
        // Exactly one line break, and it is the last character.
        QCOMPARE(written.find('\n'), written.size() - 1);
        if (!line.isEmpty())
            QCOMPARE(QString::fromStdString(written), line + '\n');
        // The reader is given the line without its '\n', then again with a trailing '\r' as left
        // by CRLF endings. Both must yield the same chunk.
        for (const char* lineBreak : {"", "\r"}) {  // as written, and after a round through Windows
            const auto chunk = record::ReadTrafficLine(written.substr(0, written.size() - 1) + lineBreak);
            QVERIFY(chunk);
            QCOMPARE(chunk->wallMs, ms);
            QVERIFY(chunk->direction == direction);
            QCOMPARE(Hex(chunk->bytes), bytes.toHex(' ').toUpper());
        }
        // A chunk line is never mistaken for the opening line.
        QVERIFY(!record::IsTrafficHeader(written));
    }

    // Lines of other captures: older ones with an offset or none, and lines
    // that are no chunk's line at all.
    void otherLinesAreReadAsTheyStand_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("ms");  // -1: not a chunk
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QByteArray>("bytes");
        // Stamps with an offset or none are converted to the same instant as in
        // stampsAreReadWithTheirOffset.
        QTest::newRow("offset") << "2026-12-16T10:11:12.345+08:00 RX 01 02" << k2026 << "RX" << QByteArray("01 02");
        QTest::newRow("no offset") << "2026-12-16T02:11:12.345 TX FF" << k2026 << "TX" << QByteArray("FF");
        QTest::newRow("the opening line") << "# Varnex 1.0.0.1, port /dev/ttyUSB0, board 1" << qint64(-1) << "" << QByteArray();
        // The rows below pin a strict form: upper-case hex, exactly one blank between bytes, at
        // least one byte, only TX or RX, an upper-case Z, a blank after the time, a two-digit
        // offset hour, and at most one trailing carriage return.
        QTest::newRow("lower-case hex") << "2026-12-16T02:11:12.345Z RX eb" << qint64(-1) << "" << QByteArray();
        QTest::newRow("two blanks") << "2026-12-16T02:11:12.345Z RX EB  90" << qint64(-1) << "" << QByteArray();
        QTest::newRow("a blank at the end") << "2026-12-16T02:11:12.345Z RX EB " << qint64(-1) << "" << QByteArray();
        QTest::newRow("a digit short") << "2026-12-16T02:11:12.345Z RX EB 9" << qint64(-1) << "" << QByteArray();
        QTest::newRow("no bytes") << "2026-12-16T02:11:12.345Z RX" << qint64(-1) << "" << QByteArray();
        QTest::newRow("no bytes, a blank") << "2026-12-16T02:11:12.345Z RX " << qint64(-1) << "" << QByteArray();
        QTest::newRow("another direction") << "2026-12-16T02:11:12.345Z XX 01" << qint64(-1) << "" << QByteArray();
        QTest::newRow("lower-case direction") << "2026-12-16T02:11:12.345Z rx 01" << qint64(-1) << "" << QByteArray();
        QTest::newRow("lower-case z") << "2026-12-16T02:11:12.345z RX 01" << qint64(-1) << "" << QByteArray();
        QTest::newRow("no blank after the time") << "2026-12-16T02:11:12.345ZRX 01" << qint64(-1) << "" << QByteArray();
        QTest::newRow("bad offset") << "2026-12-16T02:11:12.345+8:00 RX 01" << qint64(-1) << "" << QByteArray();
        QTest::newRow("two carriage returns") << "2026-12-16T02:11:12.345Z RX 01\r\r" << qint64(-1) << "" << QByteArray();
        QTest::newRow("empty") << "" << qint64(-1) << "" << QByteArray();
    }
    void otherLinesAreReadAsTheyStand()
    {
        QFETCH(QString, line);
        QFETCH(qint64, ms);
        QFETCH(QString, direction);
        QFETCH(QByteArray, bytes);
        // Lines reach the reader whole, with no line break stripped by the test.
        const auto chunk = record::ReadTrafficLine(line.toStdString());
        if (ms == -1) {
            QVERIFY(!chunk);
            return;
        }
        QVERIFY(chunk);
        QCOMPARE(chunk->wallMs, ms);
        QCOMPARE(QString::fromLatin1(chunk->direction == record::Direction::Received ? "RX" : "TX"), direction);
        QCOMPARE(Hex(chunk->bytes), bytes);
    }

    // The opening line is one line whatever the operator typed into the
    // fields it names, each run of white space one blank as Qt's
    // simplified() makes it, and the replay knows it for what it is.
    void trafficHeaderIsOneLine_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("board");
        QTest::newRow("plain") << "/dev/ttyUSB0" << "1";
        QTest::newRow("line breaks") << "/dev/pts/4\n" << "\r\n 2 \n(no command sent yet)";
        QTest::newRow("tabs and form feeds") << "\tSIM1\v" << "3\f\f4";
        QTest::newRow("ideographic space") << QString::fromUtf8("串口\u3000一") << QString::fromUtf8("\u3000 5");
        QTest::newRow("no-break and thin spaces") << QString::fromUtf8("a\u00A0b\u2009c\u202Fd") << "6";
        QTest::newRow("line and paragraph separators, NEL")
            << QString::fromUtf8("x\u2028y\u2029z") << QString::fromUtf8("7\u0085");
        // A zero width space is not white space to simplified() and stays. The leading U+1680
        // before the 8 is white space, so it is trimmed.
        QTest::newRow("zero width space is no space") << QString::fromUtf8("p\u200Bq") << QString::fromUtf8("\u1680""8");
        // An empty port and an all-blank board leave both fields empty after their names.
        QTest::newRow("empty") << "" << "   ";
    }
    void trafficHeaderIsOneLine()
    {
        QFETCH(QString, port);
        QFETCH(QString, board);
        const std::string header = record::TrafficHeader("1.0.0.1", port.toStdString(), board.toStdString());
        // The expectation applies QString::simplified() and then UTF-8 encoding. TrafficHeader,
        // given UTF-8 bytes, must therefore collapse and trim white space by the same Unicode
        // classes, including ideographic and no-break spaces.
        QCOMPARE(QByteArray::fromStdString(header), "# Varnex 1.0.0.1, port " + port.simplified().toUtf8() + ", board "
                                                        + board.simplified().toUtf8() + '\n');
        // Without its break, the header is recognised as the opening line and rejected as a chunk,
        // so the replay can skip it.
        QVERIFY(record::IsTrafficHeader(header.substr(0, header.size() - 1)));
        QVERIFY(!record::ReadTrafficLine(header.substr(0, header.size() - 1)));
    }

    void recordingHeaderNamesEveryColumn()
    {
        // The same twelve columns that the console's CSV test in tst_record.cpp expects as its
        // first line.
        QCOMPARE(QByteArray::fromStdString(record::RecordingHeader()),
                 "time,seconds,address,code,opening,strain,strain_threshold,max,min,direction,speed,force\n");
    }

    void replyRows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");  // 0 none, 1 status, 2 limits
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QByteArray>("row");
        // Status values fill opening, strain and strain_threshold. Limits fill max and min. A
        // reply always has direction RX, and its speed and force stay empty.
        QTest::newRow("status") << 0x14 << 1 << QList<int>{300, 200, 200}
                                << QByteArray("2026-12-16T02:11:12.345Z,0.205,1,0x14,300,200,200,,,RX,,\n");
        QTest::newRow("negative status") << 0x14 << 1 << QList<int>{-123, 2048, -3000}
                                         << QByteArray("2026-12-16T02:11:12.345Z,0.205,1,0x14,-123,2048,-3000,,,RX,,\n");
        QTest::newRow("limits") << 0x15 << 2 << QList<int>{1000, -800}
                                << QByteArray("2026-12-16T02:11:12.345Z,0.205,1,0x15,,,,1000,-800,RX,,\n");
        // A reply without decoded values produces no row at all, so the expected bytes are empty.
        QTest::newRow("no values") << 0x13 << 0 << QList<int>{} << QByteArray();
        // The code is written as two hex digits after 0x, so 5 becomes 0x05.
        QTest::newRow("a one-digit code") << 0x5 << 1 << QList<int>{1, 2, 3}
                                          << QByteArray("2026-12-16T02:11:12.345Z,0.205,1,0x05,1,2,3,,,RX,,\n");
    }
    void replyRows()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(QList<int>, values);
        QFETCH(QByteArray, row);
        // Left default-constructed for kind 0, which stands for a reply with no values.
        protocol::DecodedResponse decoded;
        if (kind == 1)
            decoded = protocol::GripperStatus{values[0], values[1], values[2]};
        else if (kind == 2)
            decoded = protocol::OpeningLimits{values[0], values[1]};
        // The seconds column has three decimals, so 0.205 is written as "0.205".
        QCOMPARE(QByteArray::fromStdString(record::ReplyRow(k2026, 0.205, 1, code, decoded)), row);
    }

    void commandRows_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QByteArray>("row");  // after the time; empty: no row
        // Seconds are written with three decimals, so 0.26 becomes "0.260".
        QTest::newRow("grab") << QByteArray::fromHex("EB90010510F401C800D3") << 0.26 << QByteArray("0.260,1,0x10,,,,,,TX,500,200");
        // The expected row shows speed and force read as unsigned numbers, and a board address of
        // 254.
        QTest::newRow("grab and hold, unsigned")
            << QByteArray::fromHex("EB90FE0518FFFF008099") << 1.0 << QByteArray("1.000,254,0x18,,,,,,TX,65535,32768");
        // A shorter frame fills only speed, leaving the force cell empty.
        QTest::newRow("grab with speed only")
            << QByteArray::fromHex("EB90010310F40109") << 2.5 << QByteArray("2.500,1,0x10,,,,,,TX,500,");
        // Here the values come out signed and go into the max and min columns.
        QTest::newRow("set opening, signed, under max and min")
            << QByteArray::fromHex("EB90030512E803E0FCE1") << 0.0 << QByteArray("0.000,3,0x12,,,,1000,-800,TX,,");
        QTest::newRow("emergency stop") << QByteArray::fromHex("EB90010116 18") << 12.0 << QByteArray("12.000,1,0x16,,,,,,TX,,");
        // The rows from here on produce no row: a reply's frame, a length that claims more bytes
        // than the frame holds, a cut frame, and a frame with no body.
        QTest::newRow("a reply's header") << QByteArray::fromHex("EE16010116 18") << 0.0 << QByteArray();
        QTest::newRow("LEN longer than the frame") << QByteArray::fromHex("EB90010516 18") << 0.0 << QByteArray();
        QTest::newRow("a part of a frame") << QByteArray::fromHex("EB9001") << 0.0 << QByteArray();
        QTest::newRow("no body") << QByteArray::fromHex("EB90000001") << 0.0 << QByteArray();
    }
    void commandRows()
    {
        QFETCH(QByteArray, frame);
        QFETCH(double, seconds);
        QFETCH(QByteArray, row);
        // CommandRow returns an empty string when the bytes do not form a command it writes.
        const QByteArray written = QByteArray::fromStdString(record::CommandRow(k2026, seconds, frame.toStdString()));
        // Pinned rows omit the time prefix. This line adds the prefix and the break, so every row
        // shares k2026's text.
        QCOMPARE(written, row.isEmpty() ? row : "2026-12-16T02:11:12.345Z," + row + '\n');
    }

    // The three columns of a status reading are named alike wherever one
    // is written.
    void statusColumnsInOrder()
    {
        // Each cell carries its column name and value. Their order must match the header's
        // opening, strain, strain_threshold.
        const auto cells = record::StatusCells(protocol::GripperStatus{1, -2, 3});
        QCOMPARE(QByteArray(cells[0].column) + ',' + cells[1].column + ',' + cells[2].column,
                 QByteArray("opening,strain,strain_threshold"));
        QCOMPARE((QList<long long>{cells[0].value, cells[1].value, cells[2].value}), (QList<long long>{1, -2, 3}));
    }

    void cells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain text") << "text" << "SIM1" << "SIM1";
        QTest::newRow("comma") << "text" << "held by a, b" << "\"held by a, b\"";
        // The field is quoted when it holds a comma, quote, '\n' or '\r', and an inner quote is
        // doubled, as in RFC 4180.
        QTest::newRow("quote") << "text" << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break") << "text" << "a\nb" << "\"a\nb\"";
        QTest::newRow("carriage return") << "text" << "a\rb" << "\"a\rb\"";
        // Empty text is written as nothing, without quotes.
        QTest::newRow("empty text") << "text" << "" << "";
        QTest::newRow("integer") << "integer" << "-32768" << "-32768";
        QTest::newRow("largest integer") << "integer" << "9223372036854775807" << "9223372036854775807";
        // Decimals keep three places, rounded: 0.2056 gives 0.206, and 1e20 is written out without
        // an exponent.
        QTest::newRow("decimal") << "decimal" << "100.3674" << "100.367";
        QTest::newRow("decimal rounds") << "decimal" << "0.2056" << "0.206";
        QTest::newRow("decimal zero") << "decimal" << "0" << "0.000";
        QTest::newRow("negative decimal") << "decimal" << "-1.5" << "-1.500";
        QTest::newRow("large decimal") << "decimal" << "1e20" << "100000000000000000000.000";
    }
    void cells()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, written);
        // The row starts as "x," so the test can check that each Append function adds to the end
        // of the row rather than replacing it.
        std::string row = "x,";
        if (kind == QStringLiteral("text"))
            record::AppendCsvText(row, input.toStdString());
        else if (kind == QStringLiteral("integer"))
            record::AppendInteger(row, input.toLongLong());
        else
            record::AppendDecimal(row, input.toDouble());
        QCOMPARE(QString::fromStdString(row), "x," + written);
    }
};

// Nothing here needs a window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(RecordFormatTest)
#include "tst_record_format.moc"
