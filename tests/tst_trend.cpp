// The trend: its history in bounded memory, thinned to the plot's columns,
// and the trend window attached to a console on a real pseudo-terminal,
// plotting exactly what the fields showed.

#include "console/ControlIds.h"
#include "support/TrendFixture.h"
#include "trend/TrendHistory.h"
#include "trend/TrendWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <algorithm>

namespace {

QList<double> Ys(const QList<QPointF>& points)
{
    QList<double> out;
    for (const QPointF& p : points)
        out.append(p.y());
    return out;
}

// A sample a fifth of a second, as status polling brings them.
void AddPolling(TrendHistory& history, int count, double from = 0)
{
    for (int i = 0; i < count; ++i)
        history.Add({from + i * 0.2, {i % 1000, (i * 7) % 4096, 200}});
}

// Plays each chunk as its own read, far enough apart to be plotted apart.
void ReceiveEach(ConsoleHarness& console, const QList<QByteArray>& chunks)
{
    for (const QByteArray& chunk : chunks)
        console.Receive(chunk);
}

QByteArray WithBadChecksum(QByteArray frame)
{
    frame[frame.size() - 1] = static_cast<char>(frame.back() ^ 0x5A);
    return frame;
}

TrendWindow& OpenWindow(TrendFixture& f)
{
    f.Choose(IDM_TREND);
    TrendWindow* window = f.trend().window();
    if (!window || !QTest::qWaitForWindowExposed(window))
        qFatal("the trend window did not open");
    return *window;
}

}  // namespace

class TrendTest : public QObject {
    Q_OBJECT

private slots:
    // History: bounded, thinned, and exact where the screen can show it all.

    void slowPollingIsKeptSampleForSample()
    {
        TrendHistory history;
        AddPolling(history, 50);
        const TrendHistory::ChannelPoints points = history.Plot(0, 10, 1000);
        QCOMPARE(points[kOpening].size(), 50);
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(points[kOpening][i], QPointF(i * 0.2, i));
            QCOMPARE(points[kStrain][i].y(), double((i * 7) % 4096));
        }
        // A flat line still reaches its last sample.
        QCOMPARE(points[kStrainThreshold].constLast(), QPointF(49 * 0.2, 200));
    }

    void floodIsThinnedToItsColumnsKeepingEveryPeak_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("columns");
        QTest::newRow("100000 replies in 10 s, 100 columns") << 100000 << 100;
        QTest::newRow("100000 replies in 10 s, 1500 columns") << 100000 << 1500;
        QTest::newRow("3000 replies in 10 s, 1500 columns") << 3000 << 1500;
    }
    void floodIsThinnedToItsColumnsKeepingEveryPeak()
    {
        QFETCH(int, samples);
        QFETCH(int, columns);
        TrendHistory history;
        const double step = 10.0 / samples;
        for (int i = 0; i < samples; ++i) {
            int opening = 500 + i % 50;
            if (i == samples / 3)
                opening = 9999;  // one reply with a spike
            if (i == samples / 2)
                opening = -3000;  // and one with a dip
            history.Add({i * step, {opening, i % 4096, 300}});
        }
        const TrendHistory::ChannelPoints points = history.Plot(0, 10, columns);
        for (const QList<QPointF>& channel : points)
            QVERIFY2(channel.size() <= 4 * columns, qPrintable(QString::number(channel.size())));
        const QList<double> openings = Ys(points[kOpening]);
        QVERIFY(openings.contains(9999));
        QVERIFY(openings.contains(-3000));
        QCOMPARE(openings.constFirst(), 500.0);
        QCOMPARE(openings.constLast(), double(500 + (samples - 1) % 50));
        QVERIFY(std::is_sorted(points[kOpening].begin(), points[kOpening].end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    }

    void aWeekOfPollingStaysWithinItsBound()
    {
        const int week = 7 * 24 * 3600 * 5;
        TrendHistory history;
        AddPolling(history, week);
        QVERIFY(history.HeldBytes() <= TrendHistory::CapacityBytes());
        QVERIFY(TrendHistory::CapacityBytes() < 8 * 1024 * 1024);

        // The whole week in 1920 columns, from its first reply to its last.
        const double last = (week - 1) * 0.2;
        const TrendHistory::ChannelPoints all = history.Plot(history.FirstTime(), last, 1920);
        QVERIFY(all[kOpening].size() <= 4 * 1920);
        QCOMPARE(all[kOpening].constFirst().x(), 0.0);
        QCOMPARE(all[kOpening].constLast().x(), last);
        const QList<double> openings = Ys(all[kOpening]);
        QCOMPARE(*std::min_element(openings.begin(), openings.end()), 0.0);
        QCOMPARE(*std::max_element(openings.begin(), openings.end()), 999.0);

        // The newest seconds are still there reply for reply.
        const TrendHistory::ChannelPoints recent = history.Plot(last - 9.9, last + 0.01, 1000);
        QCOMPARE(recent[kOpening].size(), 50);
        QCOMPARE(recent[kOpening].constLast(), QPointF(last, (week - 1) % 1000));
    }

    void nearestFindsTheReplyUnderTheMouse()
    {
        TrendHistory history;
        AddPolling(history, 50);
        const std::optional<TrendBucket> found = history.Nearest(4.03, 0.05);
        QVERIFY(found);
        QCOMPARE(found->tLast, 4.0);
        QCOMPARE(found->last[kOpening], 20);
        QVERIFY(!history.Nearest(4.1, 0.05));
        QVERIFY(!history.Nearest(30, 0.05));
    }

    // The window on the console.

    void menuOffersTrendAndRecordingAfterAbout()
    {
        TrendFixture f;
        const QList<QAction*> actions = f.console().dlg().systemMenu().menu().actions();
        const auto at = [&](unsigned id) { return actions.indexOf(f.MenuEntry(id)); };
        QVERIFY(at(IDM_ABOUTBOX) >= 0);
        QVERIFY(at(IDM_ABOUTBOX) < at(IDM_TREND));
        QVERIFY(at(IDM_TREND) < at(IDM_RECORD));
        QCOMPARE(f.MenuEntry(IDM_TREND)->text(), QStringLiteral("状态曲线(&T)..."));
        QCOMPARE(f.MenuEntry(IDM_RECORD)->text(), QStringLiteral("开始记录(&L)..."));
    }

    void trendWindowOpensOnceAndLeavesTheConsoleUsable()
    {
        TrendFixture f;
        f.OpenAndAddress();
        TrendWindow& window = OpenWindow(f);
        f.Choose(IDM_TREND);
        QCOMPARE(f.trend().window(), &window);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        // The console goes on: a button sends, a reply fills its fields.
        f.console().Click(IDC_READ_OPENING);
        QCOMPARE(f.console().pty().Read(6), Bytes({0xEB, 0x90, 0x01, 0x01, 0x13, 0x15}));
        f.console().Receive(StatusReply(1, 321, 45, 67));
        QCOMPARE(f.console().Text(IDC_OPENING), QStringLiteral("321"));
        QVERIFY(f.console().boxes().shown.isEmpty());
    }

    void trendPlotsExactlyWhatTheFieldsShowed_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<double>>("openings");  // as plotted, in order
        QTest::addColumn<QString>("field");           // what IDC_OPENING shows at the end
        QTest::addColumn<int>("decoded");             // replies counted as decoded
        QTest::addColumn<int>("badChecksum");         // frames counted as dropped for it
        QTest::addColumn<int>("otherAddress");

        const QByteArray first = StatusReply(1, 100, 10, 200);
        const QByteArray second = StatusReply(1, -250, 20, 200);
        QTest::newRow("replies in turn") << QList<QByteArray>{first, second} << QList<double>{100, -250} << "-250" << 2 << 0 << 0;
        QTest::newRow("one with a bad checksum between")
            << QList<QByteArray>{first, WithBadChecksum(StatusReply(1, 150, 15, 200)), second}
            << QList<double>{100, -250} << "-250" << 2 << 1 << 0;
        QTest::newRow("one for another board between")
            << QList<QByteArray>{first, StatusReply(2, 150, 15, 200), second} << QList<double>{100, -250} << "-250" << 2 << 0 << 1;
        QTest::newRow("split over reads, noise before")
            << QList<QByteArray>{Bytes({0x00, 0xEE, 0x07}) + first.left(5), first.mid(5), second}
            << QList<double>{100, -250} << "-250" << 2 << 0 << 0;
        QTest::newRow("only a bad checksum") << QList<QByteArray>{WithBadChecksum(first)} << QList<double>{} << "" << 0 << 1 << 0;
        QTest::newRow("opening limits are not status")
            << QList<QByteArray>{LimitsReply(1, 1000, -800), first} << QList<double>{100} << "100" << 2 << 0 << 0;
    }
    void trendPlotsExactlyWhatTheFieldsShowed()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<double>, openings);
        QFETCH(QString, field);
        QFETCH(int, decoded);
        QFETCH(int, badChecksum);
        QFETCH(int, otherAddress);
        TrendFixture f;
        f.OpenAndAddress();
        TrendWindow& window = OpenWindow(f);
        window.SetSpan(0);
        ReceiveEach(f.console(), chunks);
        window.Redraw();
        QCOMPARE(Ys(window.series(kOpening)->points()), openings);
        QCOMPARE(f.console().Text(IDC_OPENING), field);
        const LinkCounters& counts = f.trend().data().counts;
        QCOMPARE(counts.decoded(), qint64(decoded));
        QCOMPARE(counts.badChecksum(), qint64(badChecksum));
        QCOMPARE(counts.foreignAddress(), qint64(otherAddress));
    }

    void limitLinesAppearOnceLimitsAreKnown()
    {
        TrendFixture f;
        f.OpenAndAddress();
        TrendWindow& window = OpenWindow(f);
        f.console().Receive(StatusReply(1, 500, 100, 200));
        window.Redraw();
        QVERIFY(!window.maxLine()->isVisible());
        f.console().Receive(LimitsReply(1, 1000, -800));
        window.Redraw();
        QVERIFY(window.maxLine()->isVisible());
        QCOMPARE(Ys(window.maxLine()->points()), (QList<double>{1000, 1000}));
        QCOMPARE(Ys(window.minLine()->points()), (QList<double>{-800, -800}));
        QCOMPARE(window.maxLine()->points().constLast().x(), window.timeAxis()->max());
    }

    void pauseHoldsThePlotAndResumeCatchesUp()
    {
        TrendFixture f;
        f.OpenAndAddress();
        TrendWindow& window = OpenWindow(f);
        window.SetSpan(0);
        f.console().Receive(StatusReply(1, 100, 10, 200));
        window.Redraw();
        window.SetPaused(true);
        f.console().Receive(StatusReply(1, 200, 20, 200));
        window.Redraw();
        QCOMPARE(Ys(window.series(kOpening)->points()), QList<double>{100});
        QVERIFY(window.countsText().contains(QStringLiteral("已解码 2 帧")));  // the counts go on
        window.SetPaused(false);
        QCOMPARE(Ys(window.series(kOpening)->points()), (QList<double>{100, 200}));
    }

    void countsTellWhatFlowedSinceOpeningOrClearing()
    {
        TrendFixture f;
        f.OpenAndAddress();  // 6 bytes sent
        TrendWindow& window = OpenWindow(f);
        f.console().Receive(StatusReply(1, 100, 10, 200) + LimitsReply(1, 1000, 0));
        window.Redraw();
        QString counts = window.countsText();
        QVERIFY2(counts.contains(QStringLiteral("已解码 2 帧")), qPrintable(counts));
        QVERIFY2(counts.contains(QStringLiteral("接收 22 字节")), qPrintable(counts));
        QVERIFY2(counts.contains(QStringLiteral("发送 6 字节")), qPrintable(counts));
        QVERIFY2(counts.contains(QStringLiteral("上次解码：0.")), qPrintable(counts));

        const auto clear = window.findChildren<QAbstractButton*>();
        const auto it = std::find_if(clear.begin(), clear.end(),
                                     [](QAbstractButton* b) { return b->text() == QStringLiteral("清除(&C)"); });
        QVERIFY(it != clear.end());
        (*it)->click();
        counts = window.countsText();
        QVERIFY2(counts.contains(QStringLiteral("已解码 0 帧")), qPrintable(counts));
        QVERIFY2(counts.contains(QStringLiteral("上次解码：尚无")), qPrintable(counts));
        QVERIFY(window.series(kOpening)->points().isEmpty());

        // Opening the port again starts the counts afresh too.
        f.console().Click(IDC_READ_OPENING);
        f.console().Click(IDC_OPEN_PORT);
        f.console().Click(IDC_OPEN_PORT);
        window.Redraw();
        QVERIFY2(window.countsText().contains(QStringLiteral("发送 0 字节")), qPrintable(window.countsText()));
    }

    void hoverShowsTheValuesUnderTheMouseWhileTheConsoleRunsModally()
    {
        TrendFixture f;
        f.OpenAndAddress();
        // As its modal run shows it: input to any window not its own is held.
        f.console().dlg().setWindowModality(Qt::ApplicationModal);
        f.console().dlg().show();
        TrendWindow& window = OpenWindow(f);
        window.move(f.console().dlg().frameGeometry().bottomLeft() + QPoint(0, 10));  // not under the console
        window.SetSpan(10);
        f.console().Receive(StatusReply(1, 432, 1234, 2000));
        window.Redraw();
        QLineSeries* opening = window.series(kOpening);
        QCOMPARE(opening->points().size(), 1);
        QChart* chart = opening->chart();
        auto* view = window.findChild<QChartView*>();
        const QPoint at = view->mapFromScene(chart->mapToScene(chart->mapToPosition(opening->at(0), opening)));
        QTest::mouseMove(view->viewport(), at);
        QTRY_VERIFY2(window.hoverText().contains(QStringLiteral("开口 432，应变 1234，应变阈值 2000")),
                     qPrintable(window.hoverText()));
        window.ShowValuesAt(QPoint(1, 1));  // outside the plot
        QVERIFY(window.hoverText().isEmpty());
    }

    void plotSavesAsPng()
    {
        TrendFixture f;
        TrendWindow& window = OpenWindow(f);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trend.png"));
        QVERIFY(window.SaveImage(path));
        const QImage image(path);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 100 && image.height() > 100);
    }
};

QTEST_MAIN(TrendTest)
#include "tst_trend.moc"
