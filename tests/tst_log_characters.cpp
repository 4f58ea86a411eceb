// The log's character form, byte by byte as the line delivers them: the
// same bytes read the same on every system, whichever converter decodes them.

#include "console/LogText.h"
#include "console/ReceivedByteFormatter.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using console::LogText;
using console::ReceivedByteFormatter;

namespace {

// Whether this system's converter knows GB18030's four-byte forms (Wine's
// knows only code page 936).
bool FourByteFormsKnown()
{
#ifdef Q_OS_WIN
    return IsValidCodePage(54936);
#else
    return true;
#endif
}

// The log after `bytes` arrive one at a time; "|" in `hexAt` marks the
// bytes logged in hexadecimal instead (the operator ticked the box).
QString LogAfter(const QByteArray& bytes, const QByteArray& hexAt = {})
{
    LogText log;
    ReceivedByteFormatter formatter;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (i < hexAt.size() && hexAt[i] == '|')
            formatter.AppendHex(log, b);
        else
            formatter.AppendCharacter(log, b);
    }
    return log.ToString();
}

}  // namespace

class LogCharactersTest : public QObject {
    Q_OBJECT

private slots:
    // Pieces of every size land whole and in order across the log's pieces
    // of storage: a piece that fills one exactly, one that spans two, one
    // longer than a whole piece of storage.
    void textSurvivesItsStorage()
    {
        LogText log;
        QString expected;
        int next = 0;
        for (qsizetype size : {qsizetype{1}, qsizetype{65534}, qsizetype{1}, qsizetype{3}, qsizetype{200000}, qsizetype{7}}) {
            QString piece(size, Qt::Uninitialized);
            for (QChar& c : piece)
                c = QChar(u'0' + next++ % 40);
            log.Append(piece);
            expected += piece;
        }
        log.Append(QChar(u'中'));
        expected += QChar(u'中');
        QCOMPARE(log.size(), expected.size());
        QVERIFY(log.ToString() == expected);
        QCOMPARE(log.Mid(65530, 12), expected.mid(65530, 12));
        QCOMPARE(log.at(expected.size() - 1), QChar(u'中'));
    }

    void bytesReadAsChineseText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fourByte");
        QTest::newRow("ASCII and line ends") << QByteArray("OK 12\r\n") << QStringLiteral("OK 12\r\n") << false;
        QTest::newRow("two-byte characters") << QByteArray::fromHex("d6d0cec4") << QStringLiteral("中文") << false;
        QTest::newRow("a zero byte adds nothing")
            << QByteArray::fromHex("41004200") << QStringLiteral("AB") << false;
        QTest::newRow("zero bytes between characters")
            << QByteArray::fromHex("c4e30000bac3") << QStringLiteral("你好") << false;
        QTest::newRow("ASCII between characters")
            << QByteArray::fromHex("c4e33dbac3") << QStringLiteral("你=好") << false;
        QTest::newRow("a lead byte before a line end")
            << QByteArray::fromHex("d60a41") << QStringLiteral("\uFFFD\nA") << false;
        QTest::newRow("a four-byte character") << QByteArray::fromHex("8130 8a31 41") << QStringLiteral("äA") << true;
    }

    void bytesReadAsChineseText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, fourByte);
        if (fourByte && !FourByteFormsKnown())
            QSKIP("this system's converter has no GB18030 four-byte forms");
        QCOMPARE(LogAfter(bytes), shown);
    }

    void aCharacterCutByAHexByteIsDropped()
    {
        // The first half of 你, then a byte logged in hexadecimal: the half
        // is forgotten, and the next character reads whole.
        QCOMPARE(LogAfter(QByteArray::fromHex("c401bac3"), QByteArray(" |  ")), QStringLiteral("01 好"));
    }
};

QTEST_GUILESS_MAIN(LogCharactersTest)
#include "tst_log_characters.moc"
