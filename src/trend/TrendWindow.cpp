/*
 * Shows the trend data as a chart of opening, strain and strain threshold over seconds, with the
 * opening limit lines, span, pause, clear and save controls, a hover readout and the link's
 * counts. Refresh draws only when the history revision, the limits, the span or the column count
 * differ from the last plot drawn, and then re-arms its own single-shot timer while the window is
 * visible. ShowBeside and showEvent start placing the window beside the console, and a periodic
 * timer places it again until the window manager's frame has held still over several looks. Saving
 * grabs the chart view, adds the caption when one is set, and writes it through WritePngFile.
 */
#include "trend/TrendWindow.h"

#include "trend/TrendAxisRange.h"
#include "trend/ImageCaption.h"
#include "trend/TrendData.h"
#include "trend/TrendImageFile.h"
#include "ui/BesideConsole.h"
#include "ui/VarnexIcon.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace trend {

// Seconds for each entry of the span box, in the order of kSpanNames; 0 stands for the whole run,
// which VisibleSpan handles apart.
const std::array<int, 5> TrendWindow::kSpans{10, 30, 120, 600, 0};

namespace {

// Indexed like kSpans: item i of the span box selects kSpans[i].
const char* const kSpanNames[] = {"10 秒", "30 秒", "2 分钟", "10 分钟", "全部"};
// Indexed by TrendChannel, so each name goes to the series of its channel.
const char* const kChannelNames[] = {"开口", "应变", "应变阈值"};

QLineSeries* NewSeries(const QString& name, const QColor& color, Qt::PenStyle style)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(color);
    pen.setWidthF(1.5);
    pen.setStyle(style);
    series->setPen(pen);
    return series;
}

// A frame as a window manager draws it: known, no edge negative. (Read
// while the manager is still taking a window on, Qt may give garbage.)
bool IsDrawnFrame(const QMargins& frame)
{
    // A null QMargins, all edges zero, counts as no frame, so a window without a manager's frame
    // never passes.
    return !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
}

// The window manager's frame round `window` as Qt last saw it (none without
// one).
QMargins FrameMargins(const QWidget& window)
{
    // Frame and client rectangles that coincide give zero margins, which is what a window without
    // a frame yields.
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void SetRange(QValueAxis* axis, const AxisRange& range)
{
    axis->setRange(range.low, range.high);
    axis->setTickCount(range.tickCount);
}

// The most steps a value axis of the plot can take with its labels whole:
// Qt Charts cuts a label to "…" where the labels stand closer than about
// twice their height.
int MostSteps(const QChart& chart, const QValueAxis& axis)
{
    const double labelHeight = QFontMetricsF(axis.labelsFont()).height();
    // Example: labels 16 high on a plot area 300 high fit 300 / 32 = 9 steps less one, 8; at 150
    // high it is 4 - 1 = 3.
    const int fitting = static_cast<int>(chart.plotArea().height() / (2 * labelHeight)) - 1;
    return std::clamp(fitting, 2, kUsualSteps);
}

}  // namespace

// Without a presenter the window makes a modal one of its own and routes its messages through it.
TrendWindow::TrendWindow(TrendData& data, QWidget* parent, ui::MessagePresenter* presenter)
    : QWidget(parent, Qt::Window),
      m_data(data),
      m_ownPresenter(presenter ? nullptr : std::make_unique<ui::ModalMessagePresenter>()),
      m_presenter(presenter ? *presenter : *m_ownPresenter)
{
    setWindowTitle(QStringLiteral("Varnex 状态曲线"));
    setWindowIcon(ui::VarnexIcon());
    BuildChart();
    m_counts = new QLabel(this);
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_counts->setWordWrap(true);  // a narrow window wraps the counts rather than growing
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildControls());
    layout->addWidget(m_view, 1);
    layout->addWidget(m_counts);
    // The layout puts the controls above the chart, which takes all the spare height, and the
    // counts below it.
    resize(kWantedSize);

    // Single shot, because Refresh re-arms it through ScheduleNext, so only one redraw is pending
    // at a time.
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, &TrendWindow::Refresh);
    m_placementTimer.setInterval(kFrameCheckMs);
    connect(&m_placementTimer, &QTimer::timeout, this, &TrendWindow::CheckPlacement);
}

void TrendWindow::ShowBeside(QWidget& console)
{
    m_console = &console;
    // The flag makes the next showEvent place the window; a window that is already visible gets no
    // show event, so it is placed at once.
    m_placeOnShow = true;
    if (isVisible())
        StartPlacing();
    else
        show();
}

QMargins TrendWindow::OwnFrame() const
{
    // Only an exposed window reports its manager's frame; before that the margins are empty, which
    // IsDrawnFrame rejects.
    const QWindow* window = windowHandle();
    return window && window->isExposed() ? window->frameMargins() : QMargins();
}

bool TrendWindow::StandsClearOfConsole() const
{
    const QRect frame = frameGeometry();
    // Clear when the frame lies at least partly on the console's screen and does not overlap the
    // console's frame.
    return m_console->screen()->availableGeometry().intersects(frame) && !frame.intersects(m_console->frameGeometry());
}

void TrendWindow::StartPlacing()
{
    // Placed before it is mapped with its own frame where an earlier showing
    // read it, else with the console's.
    PlaceBeside(*m_console, IsDrawnFrame(m_checkedFrame) ? m_checkedFrame : FrameMargins(*m_console));
    // Each placing restarts both counts, so a new showing gets the full budget of looks.
    m_checksLeft = kFrameChecks;
    m_steadyChecks = 0;
    m_placementTimer.start();
}

void TrendWindow::CheckPlacement()
{
    const QMargins own = OwnFrame();
    // The count is decremented on every tick, so at most kFrameChecks - 1 ticks get past this
    // before the timer stops.
    if (!m_console || !isVisible() || --m_checksLeft <= 0) {
        m_placementTimer.stop();
        return;
    }
    if (!IsDrawnFrame(own))
        return;  // not yet, or no window manager at all
    // Steady once the same frame stood where the placement wants it at
    // several looks in a row; a frame that changed, or a window the manager
    // put elsewhere, is placed again.
    const bool moved = PlaceBeside(*m_console, own);
    // A move or a changed frame resets the run to zero; only unmoved looks at an unchanged frame
    // count toward kSteadyChecks.
    m_steadyChecks = !moved && own == m_checkedFrame ? m_steadyChecks + 1 : 0;
    m_checkedFrame = own;
    if (m_steadyChecks >= kSteadyChecks)
        m_placementTimer.stop();
}

bool TrendWindow::PlaceBeside(QWidget& console, const QMargins& frame)
{
    const QRect consoleFrame = console.frameGeometry();
    // Sizes are grown by the frame because the placement works on outer rectangles; the inner
    // geometry is its result with the frame removed.
    const ui::BesidePlacement placed = ui::PlaceBesideConsole(console.screen()->availableGeometry(), consoleFrame,
                                                          kWantedSize.grownBy(frame), kLeastSize.grownBy(frame));
    const QRect wanted = placed.window.marginsRemoved(frame);
    // Returns whether anything moved, which CheckPlacement uses to judge steadiness; nothing is
    // touched when both already stand where wanted.
    if (placed.console == consoleFrame && geometry() == wanted)
        return false;
    // The console is moved by its top-left corner only when the placement shifted it, so its size
    // stays.
    if (placed.console != consoleFrame)
        console.move(placed.console.topLeft());
    setGeometry(wanted);
    return true;
}

void TrendWindow::BuildChart()
{
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);

    m_timeAxis = new QValueAxis;
    m_timeAxis->setTitleText(QStringLiteral("时间（秒）"));
    // Ticks at round seconds that stay put while the plot moves on.
    m_timeAxis->setTickType(QValueAxis::TicksDynamic);
    m_timeAxis->setTickAnchor(0);
    m_openingAxis = new QValueAxis;
    m_openingAxis->setTitleText(QStringLiteral("开口"));
    m_openingAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_strainAxis = new QValueAxis;
    m_strainAxis->setTitleText(QStringLiteral("应变"));
    m_strainAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_openingAxis, Qt::AlignLeft);
    m_chart->addAxis(m_strainAxis, Qt::AlignRight);

    // Each channel's series sits in m_series at its TrendChannel index, which DrawPlot relies on
    // when it fills them from Plot's points.
    m_series[kOpening] = NewSeries(QString::fromUtf8(kChannelNames[kOpening]), QColor(0x1f, 0x5f, 0xbf), Qt::SolidLine);
    m_series[kStrain] = NewSeries(QString::fromUtf8(kChannelNames[kStrain]), QColor(0xc8, 0x2a, 0x2a), Qt::SolidLine);
    // A broad pale band beneath the strain line, so that a strain held at
    // the threshold still shows on it.
    m_series[kStrainThreshold] =
        NewSeries(QString::fromUtf8(kChannelNames[kStrainThreshold]), QColor(0xf0, 0xb0, 0x40), Qt::DashLine);
    QPen band = m_series[kStrainThreshold]->pen();
    band.setWidthF(4);
    m_series[kStrainThreshold]->setPen(band);
    m_maxLine = NewSeries(QStringLiteral("开口上限 MAX"), QColor(0x55, 0x55, 0x55), Qt::DotLine);
    m_minLine = NewSeries(QStringLiteral("开口下限 MIN"), QColor(0x99, 0x99, 0x99), Qt::DotLine);
    // Added in this order so that the strain line lands above the threshold band; the two strain
    // series use the right-hand axis, all others the left.
    for (QLineSeries* series : {m_series[kOpening], m_maxLine, m_minLine, m_series[kStrainThreshold], m_series[kStrain]}) {
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        const bool strain = series == m_series[kStrain] || series == m_series[kStrainThreshold];
        series->attachAxis(strain ? m_strainAxis : m_openingAxis);
    }

    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing, false);
    // Tracking on the viewport, with this window filtering its events, delivers moves without a
    // button held, and those drive the hover readout.
    m_view->setMouseTracking(true);
    m_view->viewport()->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
}

QWidget* TrendWindow::BuildControls()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    m_spanBox = new QComboBox(bar);
    for (const char* name : kSpanNames)
        m_spanBox->addItem(QString::fromUtf8(name));
    // Set before the connection below, so this choice of the 30-second entry calls no SetSpan.
    m_spanBox->setCurrentIndex(1);
    connect(m_spanBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the box has no current item; the guard keeps kSpans from being read
        // there.
        if (index >= 0)
            SetSpan(kSpans[static_cast<std::size_t>(index)]);
    });
    m_pauseButton = new QPushButton(QStringLiteral("暂停(&P)"), bar);
    m_pauseButton->setCheckable(true);
    connect(m_pauseButton, &QPushButton::toggled, this, &TrendWindow::SetPaused);
    auto* clear = new QPushButton(QStringLiteral("清除(&C)"), bar);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clears the shared TrendData, not just this view: history and counts empty for every
        // reader, while the limit lines stay.
        m_data.Clear();
        Redraw();
    });
    auto* save = new QPushButton(QStringLiteral("保存图片(&S)..."), bar);
    connect(save, &QPushButton::clicked, this, &TrendWindow::OnSaveClicked);
    m_hover = new QLabel(bar);
    m_hover->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // never widens the window

    auto* spanLabel = new QLabel(QStringLiteral("时间跨度(&Z)："), bar);
    // The buddy lets the &Z mnemonic move the focus to the span box.
    spanLabel->setBuddy(m_spanBox);
    row->addWidget(spanLabel);
    row->addWidget(m_spanBox);
    row->addWidget(m_pauseButton);
    row->addWidget(clear);
    row->addWidget(save);
    row->addSpacing(12);
    row->addWidget(m_hover, 1);
    return bar;
}

void TrendWindow::SetSpan(int seconds)
{
    m_span = seconds;
    const auto it = std::find(kSpans.begin(), kSpans.end(), seconds);
    // A span not in kSpans leaves the box unchanged; a changed index re-enters SetSpan once
    // through the signal with the same value.
    if (it != kSpans.end())
        m_spanBox->setCurrentIndex(static_cast<int>(it - kSpans.begin()));
    Redraw();
}

void TrendWindow::SetPaused(bool paused)
{
    // The pause state lives only in the button; setChecked emits toggled only on a change, so a
    // call from outside re-enters this once at most.
    m_pauseButton->setChecked(paused);
    m_pauseButton->setText(paused ? QStringLiteral("继续(&P)") : QStringLiteral("暂停(&P)"));
    Redraw();
}

bool TrendWindow::isPaused() const
{
    return m_pauseButton->isChecked();
}

void TrendWindow::Redraw()
{
    // Forgetting the drawn state makes Refresh draw even when nothing it compares has changed.
    m_drawn.reset();
    Refresh();
}

void TrendWindow::Refresh()
{
    QElapsedTimer cost;
    cost.start();
    if (!isPaused()) {
        // One column per pixel of the plot area's width, at least one while layout has given it no
        // width yet.
        const int columns = std::max(1, static_cast<int>(m_chart->plotArea().width()));
        const TimeSpan span = VisibleSpan(m_data.Now(), columns);
        const std::optional<OpeningLimitLines>& limits = m_data.limits;
        // Everything the plot depends on; an equal state leaves the chart untouched, so an idle
        // window does not replace its series on each tick.
        const PlotState state{m_data.history.revision(), limits.has_value(), limits ? limits->max : 0,
                              limits ? limits->min : 0, span.start, span.end, columns};
        if (!(m_drawn && *m_drawn == state)) {
            DrawPlot(span, columns);
            m_drawn = state;
            ++m_plotsDrawn;
        }
    }
    // The counts go on updating while the plot is paused.
    DrawCounts();
    ScheduleNext(cost.nsecsElapsed());
}

void TrendWindow::ScheduleNext(qint64 costNs)
{
    // A hidden window schedules nothing; the Redraw in showEvent starts the cycle again.
    if (!isVisible())
        return;
    // Waits at least kRedrawMs and ten times this refresh's cost, capped at 2 s: a refresh costing
    // 30 ms waits 300 ms.
    const qint64 interval = std::max<qint64>(kRedrawMs, costNs * 10 / 1000000);
    m_redrawTimer.start(static_cast<int>(std::min<qint64>(interval, 2000)));
}

// The newest `m_span` seconds (the whole run when 0) at `now`, a span that
// reaches back before the first data showing its beginning. Its end moves on
// a pixel column at a time while data is in view, and a tick of the time
// axis at a time while none is.
TrendWindow::TimeSpan TrendWindow::VisibleSpan(double now, int columns) const
{
    const TrendHistory& history = m_data.history;
    const auto spanAt = [&](double t) -> TimeSpan {
        // The whole run reaches from the first sample, or from one second before t when that is
        // earlier, to t; with no history it starts at 0.
        if (m_span == 0)
            return {history.empty() ? 0 : std::min(history.FirstTime(), t - 1), t};
        const double origin = history.empty() ? 0 : std::min(0.0, history.FirstTime());
        // Not before the origin, so early on the plot shows m_span seconds from the start: with
        // m_span 30 and t 12 the span is 0 to 30.
        const double start = std::max(t - m_span, origin);
        return {start, start + m_span};
    };
    const TimeSpan rough = spanAt(now);
    const double length = rough.end - rough.start;
    const bool dataInView = !history.empty() && history.LastTime() >= rough.start;
    const double step = dataInView ? length / columns : NiceStep(length / 6);
    // The time is rounded up to a multiple of step: at 100.31 s with 30 s over 600 columns step is
    // 0.05, giving 70.35 to 100.35; with no data in view NiceStep(5) = 5 gives 75 to 105. A span
    // of no length gives step 0 and keeps the rough span.
    return step > 0 ? spanAt(std::ceil(now / step) * step) : rough;
}

void TrendWindow::DrawPlot(const TimeSpan& span, int columns)
{
    const auto [start, end] = span;
    const TrendHistory::ChannelPoints points = m_data.history.Plot(start, end, columns);
    for (int c = 0; c < kChannelCount; ++c)
        m_series[c]->replace(points[c]);

    ValueRange opening;
    opening.Take(points[kOpening]);
    ShowLimitLines(m_data.limits.has_value());
    if (m_data.limits) {
        m_maxLine->replace({QPointF(start, m_data.limits->max), QPointF(end, m_data.limits->max)});
        m_minLine->replace({QPointF(start, m_data.limits->min), QPointF(end, m_data.limits->min)});
        // The limits join the opening range, so both lines stay inside the axis even when the
        // opening never reaches them.
        opening.Take(m_data.limits->max);
        opening.Take(m_data.limits->min);
    }
    SetRange(m_openingAxis, OpeningAxisRange(opening, MostSteps(*m_chart, *m_openingAxis)));

    ValueRange strain;
    strain.Take(points[kStrain]);
    strain.Take(points[kStrainThreshold]);
    SetRange(m_strainAxis, StrainAxisRange(strain, MostSteps(*m_chart, *m_strainAxis)));

    // Ticks at about a sixth of the span: 30 s gives NiceStep(5) = 5 with whole-second labels,
    // while 2 s gives 0.5 with one decimal.
    const double tick = NiceStep((end - start) / 6);
    m_timeAxis->setTickInterval(tick);
    m_timeAxis->setLabelFormat(tick < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    m_timeAxis->setRange(start, end);
}

// The limit lines and their legend entries appear once limits are known.
void TrendWindow::ShowLimitLines(bool shown)
{
    for (QLineSeries* line : {m_maxLine, m_minLine}) {
        line->setVisible(shown);
        // Each line's legend markers follow it, so the legend lists the limits exactly while the
        // lines show.
        for (QLegendMarker* marker : m_chart->legend()->markers(line))
            marker->setVisible(shown);
    }
}

void TrendWindow::DrawCounts()
{
    const QString text = m_data.counts.Text(m_data.Now());
    // The label is set only when the text changed, so an unchanged count leaves it untouched.
    if (text != m_counts->text())
        m_counts->setText(text);
}

QString TrendWindow::countsText() const
{
    return m_counts->text();
}

QString TrendWindow::hoverText() const
{
    return m_hover->text();
}

void TrendWindow::ShowValuesAt(const QPoint& viewPos)
{
    // View coordinates go through the scene to the chart's own, the system plotArea is given in.
    const QPointF chartPos = m_chart->mapFromScene(m_view->mapToScene(viewPos));
    const QRectF area = m_chart->plotArea();
    std::optional<TrendBucket> found;
    if (area.contains(chartPos)) {
        const double t = m_chart->mapToValue(chartPos, m_series[kOpening]).x();
        // The reach is four pixel columns in seconds: 30 s across 600 px is 0.05 s a pixel, so 0.2
        // s.
        const double secondsPerPixel = (m_timeAxis->max() - m_timeAxis->min()) / std::max(1.0, area.width());
        found = m_data.history.Nearest(t, 4 * secondsPerPixel);
    }
    if (!found) {
        m_hover->clear();
        return;
    }
    // Shows the bucket's last time and last values, not its min or max.
    m_hover->setText(QStringLiteral("%1 秒：开口 %2，应变 %3，应变阈值 %4")
                         .arg(found->tLast, 0, 'f', 3)
                         .arg(found->last[kOpening])
                         .arg(found->last[kStrain])
                         .arg(found->last[kStrainThreshold]));
}

bool TrendWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseMove)
            ShowValuesAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            m_hover->clear();
    }
    // Events pass on unfiltered, so the viewport still gets every mouse event.
    return QWidget::eventFilter(watched, event);
}

void TrendWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before the window is mapped: the first showing, and one whose place
    // would cover the console or lie off the screen, open beside the console.
    if (m_console && !event->spontaneous() && (m_placeOnShow || !StandsClearOfConsole()))
        StartPlacing();
    // Cleared after every show, spontaneous ones too, so later showings are placed only when their
    // old place covers the console or lies off the screen.
    m_placeOnShow = false;
    Redraw();
}

void TrendWindow::hideEvent(QHideEvent* event)
{
    // Both timers stop while hidden; showEvent starts them again through StartPlacing and Redraw.
    m_redrawTimer.stop();
    m_placementTimer.stop();
    QWidget::hideEvent(event);
}

void TrendWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The plot-area width sets the column count, so a resize draws at once instead of waiting for
    // the timer.
    if (isVisible())
        Redraw();
}

bool TrendWindow::SaveImage(const QString& path)
{
    // Only the chart view is grabbed, as it shows on screen, without the controls or the counts.
    const QImage plot = m_view->grab().toImage();
    const QString reason = WritePngFile(m_caption ? WithCaption(plot, m_caption()) : plot, path);
    if (reason.isEmpty())
        return true;
    // The failure is reported through the presenter; the caller learns only whether the save
    // succeeded.
    m_presenter.Show(this, {ui::BoxStyle::Warning, QApplication::applicationName(),
                            QStringLiteral("无法保存图片：\n%1\n\n原因：%2").arg(QDir::toNativeSeparators(path), reason)});
    return false;
}

QString TrendWindow::AskImagePath()
{
    if (m_lastImageFolder.isEmpty())
        m_lastImageFolder = QDir::homePath();
    QString offered = QDir(m_lastImageFolder)
                          .filePath(QStringLiteral("varnex-trend-%1.png")
                                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // The question is asked here, about the name with its suffix; a "no"
    // offers the dialog again.
    for (;;) {
        const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("保存曲线图片"), offered,
                                                            QStringLiteral("PNG 图片 (*.png)"), nullptr,
                                                            QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return chosen;
        // The suffix is added before the existence check, so the question is asked about the name
        // that is actually written.
        const QString path = WithPngSuffix(chosen);
        // The folder is remembered even when the replace question is then answered no.
        m_lastImageFolder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(path)
            || QMessageBox::question(this, QApplication::applicationName(),
                                     QStringLiteral("%1 已存在，要替换吗？").arg(QDir::toNativeSeparators(path)))
                   == QMessageBox::Yes)
            return path;
        // A "no" reopens the dialog on the refused path.
        offered = path;
    }
}

void TrendWindow::OnSaveClicked()
{
    const QString path = AskImagePath();
    // An empty path means the dialog was cancelled, and nothing is saved.
    if (!path.isEmpty())
        SaveImage(path);
}

}  // namespace trend
