// The trend: its history in bounded memory, thinned to the plot's columns,
// and the trend window attached to a console on a real pseudo-terminal,
// plotting exactly what the fields showed, opening beside the console,
// drawing only what changed and saving its image whole or not at all.
//
// On the offscreen platform the suite runs on a 1024x768 screen whose
// windows have frames, as under a window manager.

#include "console/ControlIds.h"
#include "support/SimProcess.h"
#include "support/TrendFixture.h"
#include "trend/ImageCaption.h"
#include "trend/TrendAxisRange.h"
#include "trend/TrendData.h"
#include "trend/TrendHistory.h"
#include "trend/TrendImageFile.h"
#include "ui/BesideConsole.h"
#include "trend/TrendWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace console;
using namespace trend;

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

// The box of type T that is up, if any. The console's boxes hold input
// back themselves rather than through Qt's modality, so they are found
// among the visible windows.
template <typename T>
T* BoxUp()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<T*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Acts on the next box of type T (a file dialog, a question) as soon as it
// is up, as the operator would.
template <typename T>
void WhenUp(std::function<void(T*)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* window = BoxUp<T>()) {
            poll->stop();
            poll->deleteLater();
            act(window);
        }
    });
    poll->start(20);
}

QAbstractButton* ButtonLabelled(QWidget& window, const QString& text)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    qFatal("no button %s", qPrintable(text));
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A device like /dev/full (every write fails: no space left). Root, who may
// replace anything in /dev, gets a node of its own in `folder`.
QString FullDevice(const QString& folder)
{
    if (::getuid() != 0)
        return QStringLiteral("/dev/full");
    const QString node = folder + QStringLiteral("/full");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        qFatal("mknod %s failed", qPrintable(node));
    return node;
}

// What a failed image write must be tried against.
enum class Obstacle { DeviceThatIsFull, DiskFullMidway, DiskFullAlready, FolderNotWritable, Pipe };

// Lets the file-size limit stand for a disk that fills up while the image
// is written: the write fails half-way with the system's reason.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int);
};

// Checks on the files as an unprivileged user, also when the suite runs as
// root (who may write anywhere).
class UnprivilegedFiles {
public:
    UnprivilegedFiles() : m_before(setfsuid(::getuid() == 0 ? getpwnam("nobody")->pw_uid : ::getuid())) {}
    ~UnprivilegedFiles() { setfsuid(m_before); }

private:
    int m_before;
};

TrendWindow& OpenWindow(TrendFixture& f)
{
    f.Choose(app::IDM_TREND);
    TrendWindow* window = f.trend().window();
    if (!window || !QTest::qWaitForWindowExposed(window))
        qFatal("the trend window did not open");
    return *window;
}

// A trend window whose frame, as the window manager draws it, comes the way
// a manager takes a window on: read as `readings` one after the other, each
// for 150 ms from the first look, the last for good.
class FrameSettlingWindow : public TrendWindow {
public:
    FrameSettlingWindow(TrendData& data, QWidget& console, QList<QMargins> readings)
        : TrendWindow(data, &console), m_readings(std::move(readings))
    {
    }

protected:
    QMargins OwnFrame() const override
    {
        if (!m_since.isValid())
            m_since.start();
        const qsizetype at = std::min<qsizetype>(m_since.elapsed() / 150, m_readings.size() - 1);
        return m_readings[at];
    }

private:
    QList<QMargins> m_readings;
    mutable QElapsedTimer m_since;
};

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
            QVERIFY2(channel.size() <= 2 * columns + 2, qPrintable(QString::number(channel.size())));
        const QList<double> openings = Ys(points[kOpening]);
        QVERIFY(openings.contains(9999));
        QVERIFY(openings.contains(-3000));
        QCOMPARE(openings.constFirst(), 500.0);
        QCOMPARE(openings.constLast(), double(500 + (samples - 1) % 50));
        QVERIFY(std::is_sorted(points[kOpening].begin(), points[kOpening].end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    }

    // A level stretch is one line however many columns it spans, and a
    // column's range is crossed once, from its end nearer the line: a signal
    // swinging across its range within every column costs one stroke of that
    // range a column, not one down and one up again.
    void levelStretchesAreOneLineAndColumnsAreCrossedOnce()
    {
        TrendHistory history;
        // 10 s of replies 1 ms apart: the opening held, the strain swinging
        // between 4000 and 0 every 10 ms, the threshold held but for one
        // reply.
        const int samples = 10000;
        for (int i = 0; i < samples; ++i)
            history.Add({i * 0.001, {700, i % 10 < 5 ? 4000 : 0, i == 5000 ? 301 : 300}});
        const int columns = 100;
        const TrendHistory::ChannelPoints points = history.Plot(0, 10, columns);
        const double last = (samples - 1) * 0.001;
        QCOMPARE(points[kOpening], (QList<QPointF>{{0, 700}, {last, 700}}));
        const QList<double> thresholds = Ys(points[kStrainThreshold]);
        QVERIFY2(thresholds.contains(301) && thresholds.size() <= 6, qPrintable(QString::number(thresholds.size())));
        QCOMPARE(points[kStrainThreshold].constLast(), QPointF(last, 300));

        const QList<QPointF>& strain = points[kStrain];
        QVERIFY(strain.size() <= 2 * columns + 2);
        QCOMPARE(strain.constFirst(), QPointF(0, 4000));
        QCOMPARE(strain.constLast(), QPointF(last, 0));
        double travelled = 0;
        for (qsizetype i = 1; i < strain.size(); ++i)
            travelled += std::abs(strain[i].y() - strain[i - 1].y());
        QVERIFY2(travelled <= 4000.0 * (columns + 1), qPrintable(QString::number(travelled)));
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

    // Where the trend window opens: frames (title bar included) on screens
    // of the usual sizes, the console at various places. The frame adds
    // 2 px at the sides, 24 above and 4 below.

    void trendWindowOpensBesideTheConsole_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("console");
        QTest::addColumn<QRect>("trend");          // expected
        QTest::addColumn<QRect>("consoleAfter");   // expected

        const QSize console(915, 420);
        const QRect big(0, 0, 1280, 1024);
        const QRect medium(0, 0, 1024, 768);
        QTest::newRow("1280x1024, console top-left: below it")
            << big << QRect({0, 0}, console) << QRect(0, 420, 904, 548) << QRect({0, 0}, console);
        QTest::newRow("1280x1024, console bottom-right: above it")
            << big << QRect({365, 604}, console) << QRect(365, 56, 904, 548) << QRect({365, 604}, console);
        QTest::newRow("1280x1024, console centred: console to the top, trend below")
            << big << QRect({182, 302}, console) << QRect(182, 420, 904, 548) << QRect({182, 0}, console);
        QTest::newRow("1280x1024, console half off the screen: brought on, trend below")
            << big << QRect({-100, 900}, console) << QRect(0, 420, 904, 548) << QRect({0, 0}, console);
        QTest::newRow("1280x1024 under a top panel, console at the panel: below it")
            << QRect(0, 30, 1280, 994) << QRect({0, 30}, console) << QRect(0, 450, 904, 548)
            << QRect({0, 30}, console);
        QTest::newRow("1920x1080, console top-left: to its right")
            << QRect(0, 0, 1920, 1080) << QRect({0, 0}, console) << QRect(915, 0, 904, 548)
            << QRect({0, 0}, console);
        QTest::newRow("second screen to the right, console at its left edge: to its right")
            << QRect(1280, 0, 1920, 1080) << QRect({1280, 100}, console) << QRect(2195, 100, 904, 548)
            << QRect({1280, 100}, console);
        QTest::newRow("1024x768, console top-left: below it, shorter")
            << medium << QRect({0, 0}, console) << QRect(0, 420, 904, 348) << QRect({0, 0}, console);
        QTest::newRow("1024x768, console centred: console to the top, trend below")
            << medium << QRect({54, 174}, console) << QRect(54, 420, 904, 348) << QRect({54, 0}, console);
        QTest::newRow("1024x768, console at the bottom: above it, shorter")
            << medium << QRect({0, 348}, console) << QRect(0, 0, 904, 348) << QRect({0, 348}, console);
        QTest::newRow("800x600, console wider than the screen: smallest trend in the corner")
            << QRect(0, 0, 800, 600) << QRect({40, 50}, console) << QRect(0, 272, 484, 328) << QRect({0, 0}, console);
    }
    void trendWindowOpensBesideTheConsole()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, console);
        QFETCH(QRect, trend);
        QFETCH(QRect, consoleAfter);
        const QMargins frame(2, 24, 2, 4);
        const QSize least = TrendWindow::kLeastSize.grownBy(frame);
        const ui::BesidePlacement placed =
            ui::PlaceBesideConsole(screen, console, TrendWindow::kWantedSize.grownBy(frame), least);
        QCOMPARE(placed.window, trend);
        QCOMPARE(placed.console, consoleAfter);
        QVERIFY(screen.contains(placed.window));
        QVERIFY(placed.window.width() >= least.width() && placed.window.height() >= least.height());
        if (screen.contains(QRect(screen.topLeft(), console.size()))) {  // the console fits on the screen
            QVERIFY(screen.contains(placed.console));
            QVERIFY(!placed.window.intersects(placed.console));
        }
    }

    // The value axes: round bounds with room round the lines, below zero
    // only when a value is.

    void axesSuitTheData_data()
    {
        QTest::addColumn<bool>("strain");          // else the opening axis
        QTest::addColumn<QList<double>>("values");  // shown on the axis
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");

        QTest::newRow("opening: nothing yet") << false << QList<double>{} << 0.0 << 1200.0;
        QTest::newRow("opening: 0 to 1000") << false << QList<double>{0, 500, 1000} << 0.0 << 1200.0;
        QTest::newRow("opening: 400 to 600") << false << QList<double>{400, 600} << 350.0 << 650.0;
        QTest::newRow("opening: held at 500") << false << QList<double>{500} << 490.0 << 510.0;
        QTest::newRow("opening: one below zero") << false << QList<double>{-30, 1000} << -200.0 << 1200.0;
        QTest::newRow("opening: limits 1000 and -800") << false << QList<double>{0, 1000, -800} << -1000.0 << 1500.0;
        QTest::newRow("strain: nothing yet") << true << QList<double>{} << 0.0 << 120.0;
        QTest::newRow("strain: held at its threshold 200") << true << QList<double>{0, 200, 200} << 0.0 << 250.0;
        QTest::newRow("strain: held at its threshold 1000") << true << QList<double>{1000, 1000} << 0.0 << 1200.0;
        QTest::newRow("strain: 4095, the most") << true << QList<double>{4095, 3000} << 0.0 << 5000.0;
    }
    void axesSuitTheData()
    {
        QFETCH(bool, strain);
        QFETCH(QList<double>, values);
        QFETCH(double, low);
        QFETCH(double, high);
        ValueRange shown;
        for (const double v : values)
            shown.Take(v);
        const AxisRange range = strain ? StrainAxisRange(shown) : OpeningAxisRange(shown);
        QCOMPARE(range.low, low);
        QCOMPARE(range.high, high);
        QVERIFY(range.tickCount >= 3 && range.tickCount <= 11);
        // No line runs along the plot's border, but for zero at the bottom.
        for (const double v : values)
            QVERIFY(v < range.high && (v > range.low || v == 0));
    }

    // A short plot gets fewer, wider steps, still round and still around
    // every value shown.
    void shortPlotsTakeFewerSteps()
    {
        const QList<QList<double>> cases{{0, 1000}, {300, 1000}, {-800, 1000}, {4095}};
        for (const QList<double>& values : cases) {
            ValueRange shown;
            for (const double v : values)
                shown.Take(v);
            int previousSteps = std::numeric_limits<int>::max();
            for (int most = kUsualSteps; most >= 2; --most) {
                const AxisRange range = OpeningAxisRange(shown, most);
                const int steps = range.tickCount - 1;
                QVERIFY2(steps <= most + 1, qPrintable(QStringLiteral("%1 steps for at most %2").arg(steps).arg(most)));
                QVERIFY(steps <= previousSteps);
                previousSteps = steps;
                for (const double v : values)
                    QVERIFY(v < range.high && (v > range.low || v == 0));
            }
        }
        QCOMPARE(OpeningAxisRange(ValueRange{0, 1000}, 4).high, 1500.0);
    }

    // The image file: whole or not at all, and the system's reason.

    void imageThatCannotBeWrittenSaysWhyAndLeavesNoCutFile_data()
    {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a full device (/dev/full)") << Obstacle::DeviceThatIsFull << "这不是一个普通文件";
        QTest::newRow("the disk fills up half-way") << Obstacle::DiskFullMidway << "文件超过了允许的大小（File too large）";
        // A small picture, all of it written only as the file closes.
        QTest::newRow("the disk is full already") << Obstacle::DiskFullAlready << "文件超过了允许的大小（File too large）";
        QTest::newRow("a folder not writable") << Obstacle::FolderNotWritable << "没有写入权限（Permission denied）";
        QTest::newRow("a named pipe") << Obstacle::Pipe << "这不是一个普通文件";
    }
    void imageThatCannotBeWrittenSaysWhyAndLeavesNoCutFile()
    {
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, reason);
        QImage image(800, 500, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {  // noise does not compress: a file of some size
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 + y * 13, (x * y) % 251, (x ^ y) * 3));
        }
        if (obstacle == Obstacle::DiskFullAlready) {
            image = QImage(200, 100, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("images"));
        QVERIFY(QDir().mkdir(folder));
        QString path = folder + QStringLiteral("/plot.png");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the plot saved before");
        }
        QString written;
        switch (obstacle) {
        case Obstacle::DeviceThatIsFull:
            path = FullDevice(folder);
            written = WritePngFile(image, path);
            QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());  // still the device
            break;
        case Obstacle::DiskFullMidway: {
            const FileSizeLimit full(64 * 1024);
            written = WritePngFile(image, path);
            break;
        }
        case Obstacle::DiskFullAlready: {
            const FileSizeLimit full(0);
            written = WritePngFile(image, path);
            break;
        }
        case Obstacle::FolderNotWritable: {
            const QFile::Permissions readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
            QVERIFY(QFile::setPermissions(dir.path(), readable | QFile::WriteOwner));
            QVERIFY(QFile::setPermissions(folder, readable));
            const UnprivilegedFiles nobody;
            written = WritePngFile(image, path);
            break;
        }
        case Obstacle::Pipe:
            path = folder + QStringLiteral("/pipe.png");
            QVERIFY(::mkfifo(qPrintable(path), 0600) == 0);
            written = WritePngFile(image, path);  // returns: nothing opens the pipe
            break;
        }
        QVERIFY2(written.contains(reason), qPrintable(written));
        QVERIFY(!written.contains(QStringLiteral("Unknown error")));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The file that was there is as it was, and nothing else was left.
        QCOMPARE(Contents(folder + QStringLiteral("/plot.png")), QByteArray("the plot saved before"));
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral("pipe.png"));
        left.removeAll(QStringLiteral("full"));
        QCOMPARE(left, QStringList{QStringLiteral("plot.png")});
    }

    void imageReplacesAFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plot.png"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1 << 20, 'x'));  // longer than the image
        old.close();
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QCOMPARE(WritePngFile(image, path), QString());
        QCOMPARE(QImage(path), image);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plot.png")});
    }

    // The window on the console.

    void menuOffersTrendAndRecordingAfterAbout()
    {
        TrendFixture f;
        const QList<QAction*> actions = f.console().dlg().systemMenu().menu().actions();
        const auto at = [&](unsigned id) { return actions.indexOf(f.MenuEntry(id)); };
        QVERIFY(at(IDM_ABOUTBOX) >= 0);
        QVERIFY(at(IDM_ABOUTBOX) < at(app::IDM_TREND));
        QVERIFY(at(app::IDM_TREND) < at(app::IDM_RECORD));
        QCOMPARE(f.MenuEntry(app::IDM_TREND)->text(), QStringLiteral("状态曲线(&T)..."));
        QCOMPARE(f.MenuEntry(app::IDM_RECORD)->text(), QStringLiteral("开始记录(&L)..."));
    }

    void trendWindowOpensOnceAndLeavesTheConsoleUsable()
    {
        TrendFixture f;
        f.OpenAndAddress();
        TrendWindow& window = OpenWindow(f);
        f.Choose(app::IDM_TREND);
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
        QTest::addColumn<int>("impossible");          // frames dropped for a value no board sends

        const QByteArray first = StatusReply(1, 100, 10, 200);
        const QByteArray second = StatusReply(1, -250, 20, 200);
        QTest::newRow("replies in turn") << QList<QByteArray>{first, second} << QList<double>{100, -250} << "-250" << 2 << 0 << 0 << 0;
        QTest::newRow("one with a bad checksum between")
            << QList<QByteArray>{first, WithBadChecksum(StatusReply(1, 150, 15, 200)), second}
            << QList<double>{100, -250} << "-250" << 2 << 1 << 0 << 0;
        QTest::newRow("one for another board between")
            << QList<QByteArray>{first, StatusReply(2, 150, 15, 200), second} << QList<double>{100, -250} << "-250" << 2 << 0 << 1 << 0;
        QTest::newRow("split over reads, noise before")
            << QList<QByteArray>{Bytes({0x00, 0xEE, 0x07}) + first.left(5), first.mid(5), second}
            << QList<double>{100, -250} << "-250" << 2 << 0 << 0 << 0;
        QTest::newRow("only a bad checksum") << QList<QByteArray>{WithBadChecksum(first)} << QList<double>{} << "" << 0 << 1 << 0 << 0;
        QTest::newRow("opening limits are not status")
            << QList<QByteArray>{LimitsReply(1, 1000, -800), first} << QList<double>{100} << "100" << 2 << 0 << 0 << 0;
        // Cut short on the line and run into by the next reply: the bytes
        // dropped as a bad frame (or, where the checksum happens to pass, for
        // a value no board sends), the next reply found inside them.
        QTest::newRow("a reply cut short, then whole ones")
            << QList<QByteArray>{first, Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, 0x10, 0x27}), second}
            << QList<double>{100, -250} << "-250" << 2 << 1 << 0 << 0;
        QTest::newRow("a cut reply whose mix passes its checksum")
            << QList<QByteArray>{Bytes({0xEE, 0x16, 0x01, 0x07, 0x14, 0xEC, 0x00}), second}
            << QList<double>{-250} << "-250" << 1 << 0 << 0 << 1;
        QTest::newRow("strain 4096") << QList<QByteArray>{StatusReply(1, 300, 4096, 200), second}
                                     << QList<double>{-250} << "-250" << 1 << 0 << 0 << 1;
    }
    void trendPlotsExactlyWhatTheFieldsShowed()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<double>, openings);
        QFETCH(QString, field);
        QFETCH(int, decoded);
        QFETCH(int, badChecksum);
        QFETCH(int, otherAddress);
        QFETCH(int, impossible);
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
        QCOMPARE(counts.impossibleValue(), qint64(impossible));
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

    // A clean flood from the simulated board, polled as an operator polls it
    // (a moment after opening the port), loses nothing: the replies that
    // came before the first command are not another board's.
    void cleanFloodDropsNothing()
    {
        const QString port = QStringLiteral("SIMFLOOD");
        SimProcess sim(port, {"--flood", "--quiet"});
        TrendFixture f;
        f.console().SetText(IDC_PORT, port);
        f.console().Click(IDC_OPEN_PORT);
        QTest::qWait(300);
        f.console().Click(IDC_POLL);
        QTest::qWait(2000);
        f.console().Click(IDC_POLL);
        const LinkCounters& counts = f.trend().data().counts;
        QVERIFY2(counts.decoded() > 100, qPrintable(counts.Text(0)));
        QCOMPARE(counts.foreignAddress(), qint64(0));
        QCOMPARE(counts.badChecksum(), qint64(0));
        QCOMPARE(counts.overlong(), qint64(0));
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

    // The picture is the plot below a caption line written on white, which
    // the console's attachments fill with the port and the board: the strip
    // above the plot holds dark text, the plot follows unchanged.
    void plotSavesAsPngBelowItsCaption()
    {
        TrendFixture f;
        f.OpenAndAddress(7);
        TrendWindow& window = OpenWindow(f);
        const QString caption = window.caption();
        QVERIFY2(caption.contains(QStringLiteral("串口 %1　电路板 7").arg(f.console().link().openDevice())),
                 qPrintable(caption));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trend.png"));
        QVERIFY(window.SaveImage(path));
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        const QImage plot = window.findChild<QChartView*>()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.width(), plot.width());
        const int strip = image.height() - plot.height();
        QVERIFY2(strip > 8, qPrintable(QString::number(strip)));
        QCOMPARE(image.copy(0, strip, plot.width(), plot.height()), plot);
        int dark = 0;
        for (int y = 0; y < strip; ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY2(dark > 20, "no text in the caption line");
    }

    void captionSaysWhenWhereAndWhichBoard_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("boardId");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open, board addressed") << "/dev/ttyUSB0" << 7 << "3"
                                                << "2026-12-16 08:09:10　串口 /dev/ttyUSB0　电路板 7";
        QTest::newRow("open, no command yet") << "/dev/pts/4" << -1 << "3"
                                              << "2026-12-16 08:09:10　串口 /dev/pts/4　电路板 3（尚未发送命令）";
        QTest::newRow("closed") << "" << 1 << "1" << "2026-12-16 08:09:10　串口未打开　电路板 1";
    }
    void captionSaysWhenWhereAndWhichBoard()
    {
        QFETCH(QString, device);
        QFETCH(int, boardId);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2026, 12, 16), QTime(8, 9, 10));
        QCOMPARE(trend::ImageCaption(when, device, boardId, field), expected);
    }

    void openedBesideTheConsoleAndReopenedWhereItWas_data()
    {
        QTest::addColumn<bool>("centred");  // else at the top-left
        QTest::newRow("console at the top-left: room below it") << false;
        QTest::newRow("console in the middle: the two share the screen") << true;
    }
    void openedBesideTheConsoleAndReopenedWhereItWas()
    {
        QFETCH(bool, centred);
        TrendFixture f;
        CMainDlg& console = f.console().dlg();
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        const QRect screen = console.screen()->availableGeometry();
        QRect at(screen.topLeft(), console.frameGeometry().size());
        if (centred)
            at.moveCenter(screen.center());
        console.move(at.topLeft());
        QTRY_COMPARE(console.frameGeometry(), at);
        const QRect consoleBefore = console.frameGeometry();
        TrendWindow& window = OpenWindow(f);
        QTRY_VERIFY(!window.frameGeometry().intersects(console.frameGeometry()));
        QVERIFY2(screen.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(window.frameGeometry().x())
                                                                       .arg(window.frameGeometry().y())
                                                                       .arg(window.frameGeometry().width())
                                                                       .arg(window.frameGeometry().height())));
        QVERIFY(screen.contains(console.frameGeometry()));
        QVERIFY(window.width() >= TrendWindow::kLeastSize.width());
        QVERIFY(window.height() >= TrendWindow::kLeastSize.height());
        QCOMPARE(console.frameGeometry() != consoleBefore, centred);

        // Moved and resized by the operator, closed and opened again: where it was.
        window.setGeometry(QRect(window.geometry().topLeft() + QPoint(20, 10), QSize(640, 400)));
        QTRY_COMPARE(window.size(), QSize(640, 400));
        const QRect left = window.frameGeometry();
        window.close();
        QVERIFY(!window.isVisible());
        OpenWindow(f);
        QCOMPARE(f.trend().window(), &window);
        QTRY_COMPARE(window.frameGeometry(), left);
    }

    // The window manager's frame round the trend window, read before it is
    // whole: not there yet, without the resize handle the manager adds
    // later, garbage while the manager sizes the window. The window settles
    // where the frame really drawn puts it: wholly on the screen, clear of
    // the console. A console 900x400 at the top of the 1024x768 screen
    // leaves the trend window the height below it and no more.
    void trendWindowSettlesWithTheFrameReallyDrawn_data()
    {
        const QMargins drawn(1, 20, 1, 5);
        QTest::addColumn<QList<QMargins>>("readings");
        QTest::newRow("known only after a while") << QList<QMargins>{{}, {}, drawn};
        QTest::newRow("first read without the resize handle") << QList<QMargins>{{1, 20, 1, 1}, drawn};
        QTest::newRow("first read without the title bar") << QList<QMargins>{{1, 1, 1, 1}, {}, drawn};
        QTest::newRow("garbage while the manager sizes the window") << QList<QMargins>{{0, 0, 0, -10}, {}, drawn};
        QTest::newRow("known at once") << QList<QMargins>{drawn};
    }
    void trendWindowSettlesWithTheFrameReallyDrawn()
    {
        QFETCH(QList<QMargins>, readings);
        const QMargins drawn = readings.constLast();
        QWidget console;
        console.resize(900, 400);
        console.move(0, 0);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        const QRect screen = console.screen()->availableGeometry();
        QTRY_COMPARE(console.frameGeometry().topLeft(), screen.topLeft());

        TrendData data;
        FrameSettlingWindow window(data, console, readings);
        window.ShowBeside(console);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const ui::BesidePlacement expected =
            ui::PlaceBesideConsole(screen, console.frameGeometry(), TrendWindow::kWantedSize.grownBy(drawn),
                                    TrendWindow::kLeastSize.grownBy(drawn));
        QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), expected.window.marginsRemoved(drawn), 3000);
        const QRect frame = window.geometry().marginsAdded(drawn);
        QVERIFY(screen.contains(frame));
        QCOMPARE(frame.bottom(), screen.bottom());  // the height there is, to the pixel
        QVERIFY(!frame.intersects(console.frameGeometry()));
        // And it stays there.
        QTest::qWait(TrendWindow::kFrameCheckMs * (TrendWindow::kSteadyChecks + 2));
        QCOMPARE(window.geometry(), expected.window.marginsRemoved(drawn));
    }

    // Closed, then the console moved to where the trend window was (or the
    // trend window left off the screen, as after the screen was made
    // smaller): opened again, it goes beside the console, not over it.
    void reopenedBesideTheConsoleWhereItsOldPlaceNoLongerFits_data()
    {
        QTest::addColumn<bool>("consoleMoved");  // else the trend window left off the screen
        QTest::newRow("console moved to the bottom, over the trend window's place") << true;
        QTest::newRow("trend window left off the screen") << false;
    }
    void reopenedBesideTheConsoleWhereItsOldPlaceNoLongerFits()
    {
        QFETCH(bool, consoleMoved);
        TrendFixture f;
        CMainDlg& console = f.console().dlg();
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        const QRect screen = console.screen()->availableGeometry();
        console.move(screen.topLeft());
        QTRY_COMPARE(console.frameGeometry().topLeft(), screen.topLeft());
        TrendWindow& window = OpenWindow(f);
        QTRY_VERIFY(!window.frameGeometry().intersects(console.frameGeometry()));
        QTest::qWait(TrendWindow::kFrameCheckMs * (TrendWindow::kSteadyChecks + 2));  // settled

        if (!consoleMoved) {
            window.move(screen.topRight() + QPoint(40, 0));
            QTRY_VERIFY(!screen.intersects(window.frameGeometry()));
        }
        const QRect left = window.frameGeometry();
        window.close();
        if (consoleMoved) {
            console.move(screen.left(), screen.bottom() + 1 - console.frameGeometry().height());
            QTRY_VERIFY(screen.contains(console.frameGeometry()) && console.frameGeometry().intersects(left));
        }
        const QRect consoleBefore = console.frameGeometry();
        OpenWindow(f);
        QTRY_VERIFY(!window.frameGeometry().intersects(console.frameGeometry()));
        QVERIFY(screen.contains(window.frameGeometry()));
        QCOMPARE(console.frameGeometry(), consoleBefore);  // room beside it: the console stays
    }

    void idleWindowDrawsNothingNewAndAReplyRedrawsIt()
    {
        TrendFixture f;
        f.OpenAndAddress();
        TrendWindow& window = OpenWindow(f);
        QTest::qWait(300);  // shown and laid out
        const int drawn = window.plotsDrawn();
        QTest::qWait(1000);
        QCOMPARE(window.plotsDrawn(), drawn);  // nothing arrived, no data in view moved

        f.console().Receive(StatusReply(1, 300, 40, 200));
        QTRY_VERIFY(window.plotsDrawn() > drawn);
        QTRY_COMPARE(window.series(kOpening)->count(), 1);

        // Data in view: the plot moves on with time, a column at a time.
        window.SetSpan(0);
        const int moved = window.plotsDrawn();
        QTRY_VERIFY(window.plotsDrawn() > moved + 2);
    }

    void strainHeldAtItsThresholdShowsAboveIt()
    {
        TrendFixture f;
        f.OpenAndAddress();
        TrendWindow& window = OpenWindow(f);
        f.console().Receive(StatusReply(1, 300, 200, 200) + StatusReply(1, 300, 200, 200));
        window.Redraw();
        QVERIFY(window.strainAxis()->max() > 200);
        QCOMPARE(window.strainAxis()->min(), 0.0);
        QVERIFY(window.openingAxis()->min() >= 0);  // no opening below zero has come
        // The strain line is drawn after (over) the threshold's band.
        const QList<QAbstractSeries*> order = window.series(kStrain)->chart()->series();
        QVERIFY(order.indexOf(window.series(kStrain)) > order.indexOf(window.series(kStrainThreshold)));
        QVERIFY(window.series(kStrainThreshold)->pen().widthF() > window.series(kStrain)->pen().widthF());
    }

    void savingABareNameAsksAboutThePngItWouldReplace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");
        QTest::newRow("plot, not replaced") << "plot" << false;
        QTest::newRow("plot, replaced") << "plot" << true;
        QTest::newRow("plot.png, not replaced") << "plot.png" << false;
    }
    void savingABareNameAsksAboutThePngItWouldReplace()
    {
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        TrendFixture f;
        TrendWindow& window = OpenWindow(f);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("plot.png"));
        QFile old(png);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the plot saved before");
        old.close();

        QString asked;
        WhenUp<QFileDialog>([&](QFileDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(typed));
            QMetaObject::invokeMethod(dialog, "accept");
            WhenUp<QMessageBox>([&](QMessageBox* question) {
                asked = question->text();
                question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                if (!replace)  // the dialog is offered again: cancelled
                    WhenUp<QFileDialog>([](QFileDialog* again) { again->reject(); });
            });
        });
        ButtonLabelled(window, QStringLiteral("保存图片(&S)..."))->click();

        QVERIFY2(asked.contains(png), qPrintable(asked));
        if (replace)
            QVERIFY(!QImage(png).isNull());
        else
            QCOMPARE(Contents(png), QByteArray("the plot saved before"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plot.png")});
        QVERIFY(f.console().boxes().shown.isEmpty());
    }

    void imageThatCannotBeSavedSaysWhy()
    {
        TrendFixture f;
        TrendWindow& window = OpenWindow(f);
        QVERIFY(!window.SaveImage(QStringLiteral("/nonexistent-folder/plot.png")));
        QCOMPARE(f.console().boxes().shown.size(), 1);
        const ui::BoxRequest box = f.console().boxes().shown.constFirst();
        QCOMPARE(box.style, ui::BoxStyle::Warning);
        QCOMPARE(box.text, QStringLiteral("无法保存图片：\n/nonexistent-folder/plot.png\n\n原因：文件夹不存在（No such file or directory）"));
    }
};

// On the offscreen platform: a 1024x768 screen whose windows have frames.
int main(int argc, char** argv)
{
    QTemporaryDir configDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = configDir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(R"({"windowFrameMargins": true,
                      "screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 768,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    TrendTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trend.moc"
