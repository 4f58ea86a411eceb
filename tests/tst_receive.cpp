// Replies from the board over a real pseudo-terminal: assembled, checked,
// decoded into the fields, and shown in the traffic log.

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "protocol/FrameCodec.h"
#include "console/LogPane.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace console;

namespace {

// A limits reply for board 1 with code 0x13 and LEN 5 (the code plus four data bytes); the rows
// expect it to fill MAX with "1000" and MIN with "-800" and leave the other fields empty.
const QByteArray kLimits = Bytes({0xEE, 0x16, 0x01, 0x05, 0x13, 0xE8, 0x03, 0xE0, 0xFC, 0xE0});
// A status reply for board 1 with code 0x14 and LEN 7 (the code plus six data bytes); the rows
// expect opening "500", strain "2048" and threshold "3000".
const QByteArray kStatus = Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, 0xF4, 0x01, 0x00, 0x08, 0xB8, 0x0B, 0xDC});

// Sends one command to each board in turn, so that the last one's address
// is the one replies must carry.
void AddressBoards(ConsoleHarness& h, const QStringList& boards)
{
    for (const QString& board : boards) {
        h.SetText(IDC_BOARD_ID, board);
        h.Click(IDC_READ_OPENING);
    }
    h.pty().Drain(5);
}

// MAX, MIN, opening, strain, strain threshold, as shown.
QStringList Fields(ConsoleHarness& h)
{
    // The order matches the "fields" column of the data table, so one QStringList comparison
    // checks all five fields at once.
    return {h.Text(IDC_OPEN_MAX), h.Text(IDC_OPEN_MIN), h.Text(IDC_OPENING), h.Text(IDC_STRAIN),
            h.Text(IDC_STRAIN_LIMIT)};
}

QByteArray Frame(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QCheckBox* HexBox(ConsoleHarness& h)
{
    return qobject_cast<QCheckBox*>(h.dlg().GetDlgItem(IDC_HEX_DISPLAY));
}

}  // namespace

class ReceiveTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and before each data row, so every row starts
    // with a new harness whose port is already open.
    void init()
    {
        m_h = std::make_unique<ConsoleHarness>();
        m_h->OpenPort();
    }
    void cleanup() { m_h.reset(); }

    void streamsLeaveTheirValuesInTheFields_data()
    {
        QTest::addColumn<QStringList>("boards");
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QStringList>("fields");  // MAX, MIN, opening, strain, strain threshold

        const QStringList limitsOnly{"1000", "-800", "", "", ""};
        const QStringList nothing{"", "", "", "", ""};
        // kLimits is split into events of 2, 5 and 3 bytes, so the frame has to be assembled
        // across separate reads.
        QTest::newRow("split across events") << QStringList{"1"}
                                             << QList<QByteArray>{kLimits.left(2), kLimits.mid(2, 5), kLimits.mid(7)}
                                             << limitsOnly;
        // A doubled EE in front of the header: the second EE must still start the frame.
        QTest::newRow("EE EE 16 ...") << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE}) + kLimits} << limitsOnly;
        // EE 16 02 looks like a header for board 2, but the last command went to board 1, so it is
        // skipped and the frame behind it is taken.
        QTest::newRow("foreign address then a good frame")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x02}) + kLimits} << limitsOnly;
        // Body bytes equal to the header bytes are taken as data, because LEN (5) decides where
        // the frame ends.
        QTest::newRow("EE and 16 inside the body")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x05, 0x13, 0xEE, 0x16, 0xEE, 0x00, 0x0B})}
            << QStringList{"5870", "238", "", "", ""};
        // The checksum is good, yet one value is out of range, so the whole reply is rejected and
        // MAX stays empty as well.
        QTest::newRow("MIN -4586 is a value no board sends")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x05, 0x13, 0xEE, 0x16, 0x16, 0xEE, 0x21})}
            << nothing;
        // Built with the encoder so that framing and checksum are correct; only the out-of-range
        // strain value rejects it.
        QTest::newRow("strain 4096 is a value no board sends")
            << QStringList{"1"}
            << QList<QByteArray>{Frame(protocol::EncodeFrame(protocol::kResponseHeader, 1, 0x14, {500, 4096, 200}))}
            << nothing;
        // The first event announces LEN 7 but carries only two data bytes; kStatus and kLimits
        // after it must still both be taken, filling all five fields.
        QTest::newRow("a reply cut short on the line costs no reply behind it")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, 0x10, 0x27}), kStatus, kLimits}
            << QStringList{"1000", "-800", "500", "2048", "3000"};
        // The fragment and the first three bytes of kStatus arrive in one event; no values come
        // from the mixed bytes, while kStatus, finished in the second event, still fills its three
        // fields.
        QTest::newRow("a cut reply run into by the next shows no made-up value")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, 0xEC, 0x00}) + kStatus.left(3),
                                                     kStatus.mid(3)}
            << QStringList{"", "", "500", "2048", "3000"};
        // EE 16 01 01 announces LEN 1, and its body would reach into kLimits; kLimits must still
        // be found behind it.
        QTest::newRow("a header as noise costs no reply behind it")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0xEE, 0x16, 0x01, 0x01}) + kLimits}
            << limitsOnly;
        // With LEN 0 the byte after LEN is the checksum, here 0x01 (address 0x01 plus LEN 0), and
        // it stands where the code belongs.
        QTest::newRow("LEN 0: its checksum is read as the code")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x00, 0x01})} << nothing;
        // The checksum 0x16 is 0x01+0x01+0x14, so the frame is well formed, but a status code with
        // no data bytes fills nothing.
        QTest::newRow("status without data is not decoded")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x01, 0x14, 0x16})} << nothing;
        QTest::newRow("two frames back to back")
            << QStringList{"1"} << QList<QByteArray>{kLimits + kStatus} << QStringList{"1000", "-800", "500", "2048", "3000"};
        // The same reply with its last byte changed from E0 to E1.
        QTest::newRow("wrong checksum") << QStringList{"1"} << QList<QByteArray>{kLimits.left(9) + Bytes({0xE1})}
                                        << nothing;
        // The reply carries address 1, but the last command went to board 2.
        QTest::newRow("reply to an earlier command's address")
            << QStringList{"1", "2"} << QList<QByteArray>{kLimits} << nothing;
        QTest::newRow("same reply once the address is back")
            << QStringList{"2", "1"} << QList<QByteArray>{kLimits} << limitsOnly;
        // LEN 252 is refused outright rather than awaited, which would swallow kStatus as body
        // bytes.
        QTest::newRow("LEN 252 is dropped; the frame behind it is taken")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 252}) + kStatus}
            << QStringList{"", "", "500", "2048", "3000"};
        // A header with nothing after it: the EE of kStatus lands where LEN belongs, yet both
        // replies behind it are still taken.
        QTest::newRow("a stray EE 16 01 costs no reply behind it")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01}) + kStatus + kLimits}
            << QStringList{"1000", "-800", "500", "2048", "3000"};
        // Same data as kLimits under code 0x15; its checksum E2 is two more than kLimits' E0
        // because the code is two higher.
        QTest::newRow("opening limits reply (0x15)")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x05, 0x15, 0xE8, 0x03, 0xE0, 0xFC, 0xE2})}
            << limitsOnly;
        QTest::newRow("unknown code changes nothing")
            << QStringList{"1"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x05, 0x11, 0xE8, 0x03, 0xE0, 0xFC, 0xE0})}
            << nothing;
        // Address FF is 0x01 minus 2 modulo 256, so the checksum DE is kLimits' E0 minus 2.
        QTest::newRow("broadcast replies carry FF")
            << QStringList{"255"} << QList<QByteArray>{Bytes({0xEE, 0x16, 0xFF, 0x05, 0x13, 0xE8, 0x03, 0xE0, 0xFC, 0xDE})}
            << limitsOnly;
    }
    void streamsLeaveTheirValuesInTheFields()
    {
        QFETCH(QStringList, boards);
        QFETCH(QList<QByteArray>, events);
        QFETCH(QStringList, fields);
        // Addressing comes first, because a reply is taken only for the address of the most recent
        // command.
        AddressBoards(*m_h, boards);
        for (const QByteArray& event : events)
            m_h->Receive(event);
        QCOMPARE(Fields(*m_h), fields);
        // Leave the broadcast warning armed for the next row.
        AddressBoards(*m_h, {"1"});
    }

    void aBurstOfRepliesEndsWithTheNewestOnScreen()
    {
        AddressBoards(*m_h, {"1"});
        QByteArray burst;
        // Fifty status frames that differ only in their first value, running from 1 to 50, and in
        // their checksum.
        for (int opening = 1; opening <= 50; ++opening) {
            // The checksum is the low byte of the sum of address, LEN, code and data bytes; for
            // opening 1 that is 1+7+20+1+8+184+11 = 232 = 0xE8.
            burst.append(Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, opening, 0x00, 0x00, 0x08, 0xB8, 0x0B,
                                (0x01 + 0x07 + 0x14 + opening + 0x08 + 0xB8 + 0x0B) & 0xFF}));
        }
        m_h->pty().Write(burst);
        // Nobody reads through the dialog here: the field itself must come
        // to show the last reply.
        auto* opening = qobject_cast<QLineEdit*>(m_h->dlg().GetDlgItem(IDC_OPENING));
        // QTRY_COMPARE keeps the event loop running until the text matches or time runs out, since
        // the bytes written to the pseudo-terminal are read asynchronously.
        QTRY_COMPARE(opening->text(), QStringLiteral("50"));
    }

    // A reply too short for its code's values changes no field, whatever
    // an earlier reply left behind it; the frames are otherwise good.
    void replyShorterThanItsCodesValuesChangesNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("len");
        // Each code with the LEN its values need; the loop adds one row for each shorter LEN, 5 +
        // 5 + 7 = 17 rows in all.
        const std::pair<int, int> needs[] = {{0x13, 5}, {0x15, 5}, {0x14, 7}};
        for (const auto& [code, needed] : needs) {
            for (int len = 0; len < needed; ++len)
                QTest::addRow("code %02X, LEN %d", code, len) << code << len;
        }
    }
    void replyShorterThanItsCodesValuesChangesNothing()
    {
        QFETCH(int, code);
        QFETCH(int, len);
        // Addressed to the board whose number is the code, so that with LEN
        // 0 the checksum, which then equals the address, stands where the
        // code belongs.
        const std::uint8_t board = static_cast<std::uint8_t>(code);
        AddressBoards(*m_h, {QString::number(board)});
        // A full, valid reply fills the fields first, so "unchanged" below means the short reply
        // was ignored, not that the fields were empty.
        const std::vector<int> full = code == 0x14 ? std::vector<int>{-100, 4000, 300} : std::vector<int>{1200, -300};
        m_h->Receive(Frame(protocol::EncodeFrame(protocol::kResponseHeader, board, std::uint8_t(code), full)));
        const QStringList before = Fields(*m_h);

        // Header, address and LEN; with LEN 0 no code byte follows, and otherwise the code comes
        // first, followed by filler data bytes 0x21, 0x22 and so on.
        std::vector<std::uint8_t> shortReply{0xEE, 0x16, board, std::uint8_t(len)};
        if (len > 0)
            shortReply.push_back(std::uint8_t(code));
        for (int i = 1; i < len; ++i)
            shortReply.push_back(std::uint8_t(0x20 + i));
        // A zero checksum slot; a separate assembler below must report this sealed frame as
        // FrameGood.
        shortReply.push_back(0);
        protocol::SealFrame(shortReply.data(), shortReply.size());
        // It confirms that the frame itself is well formed, so that only its shortness can account
        // for the fields staying unchanged.
        protocol::FrameAssembler check(protocol::kResponseHeader);
        protocol::FeedResult last = protocol::FeedResult::Pending;
        for (std::uint8_t b : shortReply)
            check.Feed(board, b, [&](const protocol::FrameEnd& end) { last = end.fate; });
        QCOMPARE(last, protocol::FeedResult::FrameGood);
        m_h->Receive(Frame(shortReply));
        QCOMPARE(Fields(*m_h), before);
        AddressBoards(*m_h, {"1"});
    }

    // A reply cut off when the port closes is not joined to the bytes that
    // come after it opens again.
    void eachOpeningStartsTheAssemblerAfresh()
    {
        AddressBoards(*m_h, {"1"});
        // Six bytes of kStatus leave a partial frame pending.
        m_h->Receive(kStatus.left(6));
        // The port is open from init, so this click closes it.
        m_h->Click(IDC_OPEN_PORT);
        m_h->OpenPort();
        // Had the six old bytes been kept, this kStatus would be read as the rest of that frame,
        // and opening would not read "500".
        m_h->Receive(kStatus);
        QCOMPARE(m_h->Text(IDC_OPENING), QStringLiteral("500"));
    }

    // The console hears what became of each frame, so that it can count them.
    void feedingSaysWhatBecameOfEachFrame()
    {
        AddressBoards(*m_h, {"1"});
        QByteArray wrong = kStatus;
        // Zeroing the checksum turns kStatus into a bad frame.
        wrong[wrong.size() - 1] = char(0x00);
        // The expected fates in order: EE 16 02 is for another board, "wrong" fails its checksum,
        // EE 16 01 40 announces LEN 64 (too long), and kStatus is good.
        const QByteArray stream = Bytes({0xEE, 0x16, 0x02}) + wrong + Bytes({0xEE, 0x16, 0x01, 0x40}) + kStatus;
        QList<protocol::FeedResult> results;
        for (char c : stream) {
            // FeedRxByte returns a list for each byte, because one byte can settle more than one
            // frame; every result is collected in order.
            for (protocol::FeedResult result : m_h->link().FeedRxByte(std::uint8_t(c)))
                results.append(result);
        }
        QCOMPARE(results, (QList<protocol::FeedResult>{protocol::FeedResult::OtherAddress, protocol::FeedResult::FrameBad,
                                                        protocol::FeedResult::Overlong, protocol::FeedResult::FrameGood}));
        QCOMPARE(m_h->Text(IDC_OPENING), QStringLiteral("500"));

        // A reply cut short and run into by the next: the mixed bytes are
        // dropped for their values, the next reply is found inside them.
        const QByteArray cut = Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, 0xEC, 0x00});
        const QByteArray next = Frame(protocol::EncodeFrame(protocol::kResponseHeader, 1, 0x14, {600, 100, 200}));
        results.clear();
        for (char c : cut + next) {
            for (protocol::FeedResult result : m_h->link().FeedRxByte(std::uint8_t(c)))
                results.append(result);
        }
        QCOMPARE(results, (QList<protocol::FeedResult>{protocol::FeedResult::ImpossibleValue,
                                                        protocol::FeedResult::FrameGood}));
        // "600" comes from the encoded reply, so none of the cut bytes reached the field.
        QCOMPARE(m_h->Text(IDC_OPENING), QStringLiteral("600"));
    }

    void noReplyIsTakenBeforeTheFirstCommand()
    {
        // No AddressBoards here, so no command has gone out and the reply must be ignored.
        m_h->Receive(kLimits);
        QCOMPARE(m_h->Text(IDC_OPEN_MAX), QString());
    }

    void hexLogShowsEachByteAsTwoDigitsAndABlank()
    {
        // The first click turns the display on, which is what the button's new text shows.
        m_h->Click(IDC_DISPLAY);
        QCOMPARE(m_h->Text(IDC_DISPLAY), QStringLiteral("显示屏蔽"));
        HexBox(*m_h)->setChecked(true);
        m_h->Receive(Bytes({0xEE, 0x16, 0x01, 0x0A, 0x00}));
        // Each byte is logged as two uppercase hex digits and a blank, with the trailing blank
        // included.
        QCOMPARE(m_h->Text(IDC_RX_LOG), QStringLiteral("EE 16 01 0A 00 "));
    }

    void characterLogShowsCharactersAndSkipsZeroBytes()
    {
        m_h->Click(IDC_DISPLAY);
        m_h->Receive(Bytes({0x41, 0x00, 0x42}));
        QCOMPARE(m_h->Text(IDC_RX_LOG), QStringLiteral("AB"));
        // A GB18030 character whose two bytes arrive in two events.
        m_h->Receive(Bytes({0xC4}));
        m_h->Receive(Bytes({0xE3}));
        QCOMPARE(m_h->Text(IDC_RX_LOG), QStringLiteral("AB你"));
    }

    void switchingToHexInsideAnEventChangesTheFormFromTheNextByte()
    {
        AddressBoards(*m_h, {"1"});
        m_h->Click(IDC_DISPLAY);
        // The operator ticks the box at the moment the reply is decoded:
        // that byte and the ones after it are logged in hexadecimal.
        auto* max = qobject_cast<QLineEdit*>(m_h->dlg().GetDlgItem(IDC_OPEN_MAX));
        // MAX changes while kLimits is being decoded, so the box gets ticked partway through this
        // single event.
        connect(max, &QLineEdit::textChanged, this, [this] { HexBox(*m_h)->setChecked(true); });
        m_h->Receive(Bytes({0x41, 0x42}) + kLimits + Bytes({0x43}));
        const QString log = m_h->Text(IDC_RX_LOG);
        QVERIFY2(log.startsWith(QStringLiteral("AB")), qPrintable(log));
        QVERIFY2(log.endsWith(QStringLiteral("E0 43 ")), qPrintable(log));
        // Only "E0 " and "43 " end in a blank, so only the checksum byte and the byte after it
        // were logged in hex.
        QCOMPARE(log.count(QLatin1Char(' ')), 2);
    }

    void displayOffStillDecodesAndLogsNothing()
    {
        AddressBoards(*m_h, {"1"});
        m_h->Receive(kStatus);
        // The display starts off: replies are decoded, but nothing is logged.
        QCOMPARE(m_h->Text(IDC_OPENING), QStringLiteral("500"));
        QCOMPARE(m_h->Text(IDC_RX_LOG), QString());

        // Two clicks turn the display on and then off again.
        m_h->Click(IDC_DISPLAY);
        m_h->Click(IDC_DISPLAY);
        QCOMPARE(m_h->Text(IDC_DISPLAY), QStringLiteral("显示打开"));
        m_h->Receive(kStatus);
        QCOMPARE(m_h->Text(IDC_RX_LOG), QString());
    }

    void clearEmptiesTheLogAndLaterBytesStartAfresh()
    {
        m_h->Click(IDC_DISPLAY);
        HexBox(*m_h)->setChecked(true);
        m_h->Receive(Bytes({0x01, 0x02}));
        m_h->Click(IDC_CLEAR);
        QCOMPARE(m_h->Text(IDC_RX_LOG), QString());
        m_h->Receive(Bytes({0x03}));
        // After the clear, the log holds only the new byte.
        QCOMPARE(m_h->Text(IDC_RX_LOG), QStringLiteral("03 "));
    }

    void refreshReplacesWhatTheOperatorTypedButNotTheBoardNumber()
    {
        m_h->Click(IDC_DISPLAY);
        HexBox(*m_h)->setChecked(true);
        m_h->Receive(Bytes({0x01}));
        m_h->SetText(IDC_BOARD_ID, QStringLiteral("7"));
        auto* pane = qobject_cast<LogPane*>(m_h->dlg().GetDlgItem(IDC_RX_LOG));
        pane->setFocus();
        QTest::keyClicks(pane, QStringLiteral("typed"));
        // The typed letters are inserted ahead of the logged text.
        QCOMPARE(pane->text(), QStringLiteral("typed01 "));
        m_h->Receive(Bytes({0x02}));
        // The next byte rewrites the whole pane from the log, which drops the typed letters.
        QCOMPARE(pane->text(), QStringLiteral("01 02 "));
        QCOMPARE(m_h->Text(IDC_BOARD_ID), QStringLiteral("7"));
    }

    void aLargeReadIsTakenWhole()
    {
        AddressBoards(*m_h, {"1"});
        m_h->Click(IDC_DISPLAY);
        HexBox(*m_h)->setChecked(true);
        QByteArray flood(20000, '\x00');
        flood.append(kStatus);
        m_h->pty().Write(flood);
        // In hex each byte takes three characters, so the log must reach 3 × 20012 = 60036
        // characters; the wait is allowed up to 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->dlg().logText().size(), qsizetype{3 * flood.size()}, 5000);
        QCOMPARE(m_h->Text(IDC_OPENING), QStringLiteral("500"));
    }

    void bytesSentBeforeTheOpeningAreNeverTaken()
    {
        // A local harness whose port is not opened yet, unlike m_h, which init has already opened.
        ConsoleHarness h;
        h.Click(IDC_DISPLAY);
        AddressBoards(h, {});
        h.pty().Write(Bytes({0x41, 0x42}));
        h.OpenPort();
        // Lets pending events run, so any bytes the console did take would show in the log before
        // the comparison.
        h.Settle();
        QCOMPARE(h.Text(IDC_RX_LOG), QString());
        h.Receive(Bytes({0x43}));
        // The display is in character mode, so only the byte written after the opening appears, as
        // "C".
        QCOMPARE(h.Text(IDC_RX_LOG), QStringLiteral("C"));
    }

private:
    std::unique_ptr<ConsoleHarness> m_h;
};

QTEST_MAIN(ReceiveTest)
#include "tst_receive.moc"
