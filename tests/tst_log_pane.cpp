// The log pane: how it wraps the log into lines, that growing the log or
// editing it wraps it exactly as wrapping it whole would, the operator's
// edits, and following the end of the log.

#include "console/LogPane.h"
#include "console/LogText.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

namespace {

QStringList Lines(console::LogPane& pane)
{
    QStringList lines;
    for (qsizetype i = 0; i < pane.lineCount(); ++i)
        lines.append(pane.lineText(i));
    return lines;
}

// A small random generator, the same sequence on every run.
class Random {
public:
    explicit Random(quint32 seed) : m_seed(seed) {}
    int Below(int n)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return int((m_seed >> 16) & 0x7FFF) % n;
    }
    QString Text(const QString& alphabet, int maxLength)
    {
        QString text;
        for (int i = Below(maxLength + 1); i > 0; --i)
            text.append(alphabet.at(Below(int(alphabet.size()))));
        return text;
    }

private:
    quint32 m_seed;
};

}  // namespace

class LogPaneTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_pane = std::make_unique<console::LogPane>();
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
        QTest::newRow("blanks take room like any character") << "0123456789   ab" << QStringList{"0123456789", "   ab"};
        QTest::newRow("a run of blanks wraps at the edge")
            << QString(25, QLatin1Char(' ')) << QStringList{QString(10, ' '), QString(10, ' '), QString(5, ' ')};
        QTest::newRow("a word moves down with the blanks after it")
            << "abc defghi   x" << QStringList{"abc ", "defghi   x"};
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

    void growingTheLogWrapsItAsWrappingItWholeDoes_data()
    {
        QTest::addColumn<QString>("alphabet");
        QTest::newRow("hex, characters, blanks, line feeds") << QStringLiteral("0123456789ABCDEF    \n中文");
        QTest::newRow("long runs of blanks") << QStringLiteral("           A");
    }
    void growingTheLogWrapsItAsWrappingItWholeDoes()
    {
        // Random pieces, shown after every piece, against the same text
        // wrapped in one go.
        QFETCH(QString, alphabet);
        Random random(12345);
        for (int piece = 0; piece < 400; ++piece) {
            m_log.Append(random.Text(alphabet, 6));
            m_pane->SetLog(&m_log);
            if (piece % 3 == 0)
                m_pane->lineCount();  // lays out what has come so far
        }
        const QStringList grown = Lines(*m_pane);
        QCOMPARE(grown, WrappedWhole(m_log.ToString()));
        QCOMPARE(grown.join(QString()), m_log.ToString());
    }

    void editingWrapsTheTextAsWrappingItWholeDoes_data()
    {
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("hex log") << QStringLiteral("0123456789ABCDEF ") << 7u;
        QTest::newRow("text with line feeds") << QStringLiteral("ab cd\n中文  ") << 11u;
        QTest::newRow("blanks only") << QStringLiteral(" ") << 13u;
        QTest::newRow("no break points") << QStringLiteral("x") << 17u;
    }
    void editingWrapsTheTextAsWrappingItWholeDoes()
    {
        // Typing, deleting and replacing selections anywhere in a log, each
        // edit against the edited text wrapped in one go.
        QFETCH(QString, alphabet);
        QFETCH(quint32, seed);
        QString typed;  // what the keys type: the alphabet's ASCII but line feeds
        for (QChar c : alphabet) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                typed.append(c);
        }
        Random random(seed);
        // Long enough that the lines after an edit near the start are
        // wrapped in more than one go.
        for (int i = 0; i < 600; ++i)
            m_log.Append(random.Text(alphabet, 12));
        m_pane->SetLog(&m_log);
        m_pane->setFocus();
        for (int edit = 0; edit < 40; ++edit) {
            QTest::keyClick(m_pane.get(), Qt::Key_Home);
            for (int step = random.Below(int(std::min<qsizetype>(m_pane->text().size(), 300)) + 1); step > 0; --step)
                QTest::keyClick(m_pane.get(), Qt::Key_Right);
            for (int step = random.Below(4); step > 0; --step)
                QTest::keyClick(m_pane.get(), Qt::Key_Right, Qt::ShiftModifier);
            switch (random.Below(3)) {
            case 0:
                QTest::keyClick(m_pane.get(), Qt::Key_Backspace);
                break;
            case 1:
                QTest::keyClick(m_pane.get(), Qt::Key_Delete);
                break;
            default:
                QTest::keyClicks(m_pane.get(), random.Text(typed, 3));
                break;
            }
            const QString shown = m_pane->text();
            QCOMPARE(Lines(*m_pane), WrappedWhole(shown));
        }
        QVERIFY(m_pane->isEdited());
        // The log is untouched, and the next refresh shows it again.
        const QString log = m_log.ToString();
        m_pane->SetLog(&m_log);
        QCOMPARE(m_pane->text(), log);
        QCOMPARE(Lines(*m_pane), WrappedWhole(log));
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

    void followingShowsTheEndAndKeepsTheSelection()
    {
        for (int i = 0; i < 100; ++i)
            m_log.Append(QStringLiteral("0A "));
        m_pane->SetFollowsEnd(true);
        m_pane->SetLog(&m_log);
        m_pane->lineCount();
        QVERIFY(m_pane->firstVisibleLine() > 0);
        QCOMPARE(m_pane->firstVisibleLine(), m_pane->verticalScrollBar()->maximum());

        // The operator selects "0A" at the start; the log grows after it.
        m_pane->setFocus();
        QTest::keyClick(m_pane.get(), Qt::Key_Home);
        QTest::keyClick(m_pane.get(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(m_pane.get(), Qt::Key_Right, Qt::ShiftModifier);
        for (int i = 0; i < 50; ++i) {
            m_log.Append(QStringLiteral("0B "));
            m_pane->SetLog(&m_log);
        }
        m_pane->lineCount();
        QCOMPARE(m_pane->selectionStart(), 0);
        QCOMPARE(m_pane->selectionEnd(), 2);
        QCOMPARE(m_pane->firstVisibleLine(), m_pane->verticalScrollBar()->maximum());

        // A cleared log takes the selection with it.
        m_log.Clear();
        m_log.Append(QStringLiteral("0C 0D "));
        m_pane->SetLog(&m_log);
        QCOMPARE(m_pane->selectionEnd(), 0);
    }

    void followingDropsAnEditAndItsSelection()
    {
        m_log.Append(QStringLiteral("01 02 03 "));
        m_pane->SetFollowsEnd(true);
        m_pane->SetLog(&m_log);
        m_pane->setFocus();
        QTest::keyClick(m_pane.get(), Qt::Key_End);
        QTest::keyClicks(m_pane.get(), QStringLiteral("xy"));
        QTest::keyClick(m_pane.get(), Qt::Key_Left, Qt::ShiftModifier);
        m_log.Append(QStringLiteral("04 "));
        m_pane->SetLog(&m_log);
        QCOMPARE(m_pane->text(), QStringLiteral("01 02 03 04 "));
        QCOMPARE(m_pane->selectionEnd(), 0);
    }

    void notFollowingEveryRefreshDropsTheSelection()
    {
        m_log.Append(QStringLiteral("01 02 03 "));
        m_pane->SetLog(&m_log);
        m_pane->setFocus();
        QTest::keyClick(m_pane.get(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(m_pane->selectionEnd(), 9);
        m_log.Append(QStringLiteral("04 "));
        m_pane->SetLog(&m_log);
        QCOMPARE(m_pane->selectionEnd(), 0);
        QCOMPARE(m_pane->firstVisibleLine(), 0);
    }

private:
    // `text` as a fresh pane of the same size and font wraps it.
    QStringList WrappedWhole(const QString& text)
    {
        console::LogText log;
        log.Append(text);
        console::LogPane whole;
        whole.setFont(m_pane->font());
        whole.resize(m_pane->size());
        whole.show();
        whole.SetLog(&log);
        return Lines(whole);
    }

    std::unique_ptr<console::LogPane> m_pane;
    console::LogText m_log;
};

QTEST_MAIN(LogPaneTest)
#include "tst_log_pane.moc"
