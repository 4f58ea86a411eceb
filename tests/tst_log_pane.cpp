// The log pane: how it wraps the log into lines, that growing the log or
// editing it wraps it exactly as wrapping it whole would, the operator's
// edits, following the end of the log, and that a refresh paints only what
// it changed and shows what painting the pane whole shows.

#include "console/LogPane.h"
#include "console/LogText.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QScreen>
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

// The regions painted on the widgets it watches.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    QRegion painted(QWidget* widget) const { return m_painted.value(widget); }
    void Clear() { m_painted.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted[static_cast<QWidget*>(watched)] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QHash<QWidget*, QRegion> m_painted;
};

// The pane's pending refresh laid out and painted, as the event loop does it.
void Settle(console::LogPane& pane)
{
    pane.lineCount();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// The text area as the pane has put it on the screen.
QImage Shown(console::LogPane& pane)
{
    QWidget* area = pane.viewport();
    const QPoint at = area->mapTo(area->window(), QPoint());
    return area->screen()
        ->grabWindow(area->window()->winId(), at.x(), at.y(), area->width(), area->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The text area painted whole, as it stands.
QImage PaintedWhole(console::LogPane& pane)
{
    return pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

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

    // Refreshes paint only the lines they change and move the rest as
    // pixels, so what the pane shows after each must be what painting it
    // whole shows: a log growing in the view and below it, a following pane
    // moved by a few lines and by more than a view, with a selection and a
    // caret, and a view sent back to the start.
    void refreshesShowWhatPaintingTheWholePaneShows_data()
    {
        QTest::addColumn<int>("startBytes");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("follows");
        QTest::addColumn<int>("scrolledTo");
        QTest::newRow("growing within the view, a byte at a time") << 0 << "0A " << false << 0;
        QTest::newRow("growing within the view, by line feeds") << 0 << "0A\n" << false << 0;
        QTest::newRow("growing below the view") << 200 << "0B 0C " << false << 0;
        QTest::newRow("following, a line at a time") << 200 << "0B 0C 0D " << true << 0;
        QTest::newRow("following, by short lines") << 200 << "中\n0A\n" << true << 0;
        QTest::newRow("following, more than a view at once") << 200 << QString("0E ").repeated(80) << true << 0;
        QTest::newRow("sent back to the start from a few lines down") << 200 << "0F " << false << 3;
        QTest::newRow("sent back to the start from far down") << 200 << "0F " << false << 40;
    }
    void refreshesShowWhatPaintingTheWholePaneShows()
    {
        QFETCH(int, startBytes);
        QFETCH(QString, piece);
        QFETCH(bool, follows);
        QFETCH(int, scrolledTo);
        for (int i = 0; i < startBytes; ++i)
            m_log.Append(QStringLiteral("%1 ").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper());
        m_pane->SetFollowsEnd(follows);
        m_pane->SetLog(&m_log);
        m_pane->setFocus();
        QTest::keyClick(m_pane.get(), Qt::Key_Home);
        QTest::keyClick(m_pane.get(), Qt::Key_End, Qt::ShiftModifier);  // kept while following
        Settle(*m_pane);
        for (int refresh = 0; refresh < 12; ++refresh) {
            if (scrolledTo > 0)
                m_pane->verticalScrollBar()->setValue(scrolledTo);
            Settle(*m_pane);
            m_log.Append(piece);
            m_pane->SetLog(&m_log);
            Settle(*m_pane);
            const QImage shown = Shown(*m_pane);
            QVERIFY(!shown.isNull());
            QVERIFY2(shown == PaintedWhole(*m_pane), qPrintable(QStringLiteral("refresh %1").arg(refresh)));
        }
    }

    // A log growing below the view changes nothing the pane shows: neither
    // the text area nor the scroll bar, whose slider stands still, is painted.
    void aLogGrownBelowTheViewPaintsNothing()
    {
        for (int i = 0; i < 2000; ++i)
            m_log.Append(QStringLiteral("0A "));
        m_pane->SetLog(&m_log);
        Settle(*m_pane);
        PaintWatch watch{m_pane->viewport(), m_pane->verticalScrollBar()};
        for (int refresh = 0; refresh < 5; ++refresh) {
            m_log.Append(QStringLiteral("0B 0C 0D 0E "));
            m_pane->SetLog(&m_log);
            Settle(*m_pane);
        }
        QVERIFY(watch.painted(m_pane->viewport()).isEmpty());
        QVERIFY(watch.painted(m_pane->verticalScrollBar()).isEmpty());
        // A log grown within the view paints its last line on.
        m_log.Clear();
        m_log.Append(QStringLiteral("01 02 03 04 05 06 "));
        m_pane->SetLog(&m_log);
        Settle(*m_pane);
        watch.Clear();
        m_log.Append(QStringLiteral("07 "));
        m_pane->SetLog(&m_log);
        Settle(*m_pane);
        const QRect painted = watch.painted(m_pane->viewport()).boundingRect();
        QVERIFY(!painted.isEmpty());
        QVERIFY2(painted.height() < m_pane->viewport()->height() / 2, qPrintable(QString::number(painted.height())));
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
