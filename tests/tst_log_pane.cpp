// The log pane: how it wraps the log into lines, that growing the log
// wraps it exactly as wrapping it whole would, and the operator's edits.

#include "LogPane.h"
#include "LogText.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

namespace {

QStringList Lines(LogPane& pane)
{
    QStringList lines;
    for (qsizetype i = 0; i < pane.lineCount(); ++i)
        lines.append(pane.lineText(i));
    return lines;
}

}  // namespace

class LogPaneTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_pane = std::make_unique<LogPane>();
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(12);
        m_pane->setFont(font);
        // Room for ten characters of the monospaced face.
        const int charWidth = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
        m_pane->resize(10 * charWidth + 4 + m_pane->verticalScrollBar()->sizeHint().width() + 2 * m_pane->frameWidth(),
                       200);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        m_log.Clear();
        m_pane->SetLog(&m_log);
    }

    void wrapsAtBlanksInsideLongWordsAndAtLineFeeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("hex bytes break after a blank")
            << "EE 16 01 05 13 " << QStringList{"EE 16 01 ", "05 13 "};
        QTest::newRow("blanks may run past the edge") << "0123456789   ab" << QStringList{"0123456789   ", "ab"};
        QTest::newRow("a word wider than the pane breaks inside")
            << "abcdefghijklmnopqrstuvwxyz" << QStringList{"abcdefghij", "klmnopqrst", "uvwxyz"};
        QTest::newRow("line feeds") << "ab\ncd\n\nef" << QStringList{"ab\n", "cd\n", "\n", "ef"};
        QTest::newRow("empty") << "" << QStringList{""};
    }
    void wrapsAtBlanksInsideLongWordsAndAtLineFeeds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        m_log.Append(text);
        m_pane->SetLog(&m_log);
        QCOMPARE(Lines(*m_pane), lines);
    }

    void growingTheLogWrapsItAsWrappingItWholeDoes()
    {
        // Random pieces of hex, characters, blanks and line feeds, shown
        // after every piece, against the same text wrapped in one go.
        const QString alphabet = QStringLiteral("0123456789ABCDEF    \n中文");
        quint32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        for (int piece = 0; piece < 400; ++piece) {
            QString text;
            const int length = int(next() % 7);
            for (int i = 0; i < length; ++i)
                text.append(alphabet.at(int(next() % alphabet.size())));
            m_log.Append(text);
            m_pane->SetLog(&m_log);
            if (piece % 3 == 0)
                m_pane->lineCount();  // lays out what has come so far
        }
        const QStringList grown = Lines(*m_pane);

        LogPane whole;
        whole.setFont(m_pane->font());
        whole.resize(m_pane->size());
        whole.show();
        QVERIFY(QTest::qWaitForWindowExposed(&whole));
        whole.SetLog(&m_log);
        QCOMPARE(grown, Lines(whole));
        QCOMPARE(grown.join(QString()), m_log.ToString());
    }

    void everyRefreshShowsTheLogFromItsBeginning()
    {
        for (int i = 0; i < 100; ++i)
            m_log.Append(QStringLiteral("0A "));
        m_pane->SetLog(&m_log);
        m_pane->lineCount();
        m_pane->verticalScrollBar()->setValue(5);
        m_log.Append(QStringLiteral("0B "));
        m_pane->SetLog(&m_log);
        QCOMPARE(m_pane->firstVisibleLine(), 0);
    }

    void clearingTheLogEmptiesThePane()
    {
        m_log.Append(QStringLiteral("EE 16 01 05 13 E8 03"));
        m_pane->SetLog(&m_log);
        QVERIFY(m_pane->lineCount() > 1);
        m_log.Clear();
        m_pane->SetLog(&m_log);
        QCOMPARE(Lines(*m_pane), QStringList{QString()});
    }

    void operatorEditsUntilTheNextRefresh()
    {
        m_log.Append(QStringLiteral("01 02 "));
        m_pane->SetLog(&m_log);
        QTest::keyClick(m_pane.get(), Qt::Key_End);
        QTest::keyClick(m_pane.get(), Qt::Key_Backspace);
        QTest::keyClicks(m_pane.get(), QStringLiteral("x"));
        QCOMPARE(m_pane->text(), QStringLiteral("01 02x"));
        QVERIFY(m_pane->isEdited());
        // The log itself is untouched, and the next refresh shows it again.
        QCOMPARE(m_log.ToString(), QStringLiteral("01 02 "));
        m_pane->SetLog(&m_log);
        QCOMPARE(m_pane->text(), QStringLiteral("01 02 "));
    }

private:
    std::unique_ptr<LogPane> m_pane;
    LogText m_log;
};

QTEST_MAIN(LogPaneTest)
#include "tst_log_pane.moc"
