#include "trend/TrendWindow.h"

#include "trend/TrendData.h"
#include "console/VarnexIcon.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

const std::array<int, 5> TrendWindow::kSpans{10, 30, 120, 600, 0};

namespace {

const char* const kSpanNames[] = {"10 秒", "30 秒", "2 分钟", "10 分钟", "全部"};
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

// The lowest and highest value of some series' points.
struct ValueRange {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();

    void Take(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    void Take(const QList<QPointF>& points)
    {
        for (const QPointF& p : points)
            Take(p.y());
    }
    bool empty() const { return low > high; }
};

// The step of 1, 2 or 5 times a power of ten nearest above `rough`.
double NiceStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough)
            return factor * power;
    }
    return 10 * power;
}

// A range from `low` to `high` widened to whole steps of about an eighth.
void SetNiceRange(QValueAxis* axis, double low, double high)
{
    const double step = NiceStep((high - low) / 8);
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    axis->setRange(low, high);
    axis->setTickCount(static_cast<int>(std::lround((high - low) / step)) + 1);
}

}  // namespace

TrendWindow::TrendWindow(TrendData& data, QWidget* parent) : QWidget(parent, Qt::Window), m_data(data)
{
    setWindowTitle(QStringLiteral("Varnex 状态曲线"));
    setWindowIcon(VarnexIcon());
    BuildChart();
    m_counts = new QLabel(this);
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildControls());
    layout->addWidget(m_view, 1);
    layout->addWidget(m_counts);
    resize(900, 520);

    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, &TrendWindow::Redraw);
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

    m_series[kOpening] = NewSeries(QString::fromUtf8(kChannelNames[kOpening]), QColor(0x1f, 0x5f, 0xbf), Qt::SolidLine);
    m_series[kStrain] = NewSeries(QString::fromUtf8(kChannelNames[kStrain]), QColor(0xc8, 0x2a, 0x2a), Qt::SolidLine);
    m_series[kStrainThreshold] =
        NewSeries(QString::fromUtf8(kChannelNames[kStrainThreshold]), QColor(0xe0, 0x8a, 0x00), Qt::DashLine);
    m_maxLine = NewSeries(QStringLiteral("开口上限 MAX"), QColor(0x55, 0x55, 0x55), Qt::DotLine);
    m_minLine = NewSeries(QStringLiteral("开口下限 MIN"), QColor(0x99, 0x99, 0x99), Qt::DotLine);
    for (QLineSeries* series : {m_series[kOpening], m_maxLine, m_minLine, m_series[kStrain], m_series[kStrainThreshold]}) {
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        const bool strain = series == m_series[kStrain] || series == m_series[kStrainThreshold];
        series->attachAxis(strain ? m_strainAxis : m_openingAxis);
    }

    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing, false);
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
    m_spanBox->setCurrentIndex(1);
    connect(m_spanBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            SetSpan(kSpans[static_cast<std::size_t>(index)]);
    });
    m_pauseButton = new QPushButton(QStringLiteral("暂停(&P)"), bar);
    m_pauseButton->setCheckable(true);
    connect(m_pauseButton, &QPushButton::toggled, this, &TrendWindow::SetPaused);
    auto* clear = new QPushButton(QStringLiteral("清除(&C)"), bar);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_data.Clear();
        Redraw();
    });
    auto* save = new QPushButton(QStringLiteral("保存图片(&S)..."), bar);
    connect(save, &QPushButton::clicked, this, &TrendWindow::OnSaveClicked);
    m_hover = new QLabel(bar);

    auto* spanLabel = new QLabel(QStringLiteral("时间跨度(&Z)："), bar);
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
    if (it != kSpans.end())
        m_spanBox->setCurrentIndex(static_cast<int>(it - kSpans.begin()));
    Redraw();
}

void TrendWindow::SetPaused(bool paused)
{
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
    QElapsedTimer cost;
    cost.start();
    if (!isPaused())
        DrawPlot();
    DrawCounts();
    ScheduleNext(cost.nsecsElapsed());
}

void TrendWindow::ScheduleNext(qint64 costNs)
{
    if (!isVisible())
        return;
    const qint64 interval = std::max<qint64>(kRedrawMs, costNs * 10 / 1000000);
    m_redrawTimer.start(static_cast<int>(std::min<qint64>(interval, 2000)));
}

void TrendWindow::DrawPlot()
{
    const TrendHistory& history = m_data.history;
    // A span that reaches back before the first data shows its beginning,
    // filling from the left.
    const double origin = history.empty() ? 0 : std::min(0.0, history.FirstTime());
    double start = std::max(m_data.Now() - m_span, origin);
    double end = start + m_span;
    if (m_span == 0) {
        end = m_data.Now();
        start = history.empty() ? 0 : std::min(history.FirstTime(), end - 1);
    }
    const int columns = std::max(1, static_cast<int>(m_chart->plotArea().width()));
    const TrendHistory::ChannelPoints points = history.Plot(start, end, columns);
    for (int c = 0; c < kChannelCount; ++c)
        m_series[c]->replace(points[c]);

    ValueRange opening;
    opening.Take(points[kOpening]);
    ShowLimitLines(m_data.limits.has_value());
    if (m_data.limits) {
        m_maxLine->replace({QPointF(start, m_data.limits->max), QPointF(end, m_data.limits->max)});
        m_minLine->replace({QPointF(start, m_data.limits->min), QPointF(end, m_data.limits->min)});
        opening.Take(m_data.limits->max);
        opening.Take(m_data.limits->min);
    }
    if (opening.empty()) {
        opening.Take(0);
        opening.Take(1000);
    }
    const double margin = std::max(10.0, (opening.high - opening.low) * 0.05);
    SetNiceRange(m_openingAxis, opening.low - margin, opening.high + margin);

    ValueRange strain;
    strain.Take(0);
    strain.Take(100);
    strain.Take(points[kStrain]);
    strain.Take(points[kStrainThreshold]);
    SetNiceRange(m_strainAxis, 0, strain.high * 1.05);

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
        for (QLegendMarker* marker : m_chart->legend()->markers(line))
            marker->setVisible(shown);
    }
}

void TrendWindow::DrawCounts()
{
    m_counts->setText(m_data.counts.Text(m_data.Now()));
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
    const QPointF chartPos = m_chart->mapFromScene(m_view->mapToScene(viewPos));
    const QRectF area = m_chart->plotArea();
    std::optional<TrendBucket> found;
    if (area.contains(chartPos)) {
        const double t = m_chart->mapToValue(chartPos, m_series[kOpening]).x();
        const double secondsPerPixel = (m_timeAxis->max() - m_timeAxis->min()) / std::max(1.0, area.width());
        found = m_data.history.Nearest(t, 4 * secondsPerPixel);
    }
    if (!found) {
        m_hover->clear();
        return;
    }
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
    return QWidget::eventFilter(watched, event);
}

void TrendWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Redraw();
}

void TrendWindow::hideEvent(QHideEvent* event)
{
    m_redrawTimer.stop();
    QWidget::hideEvent(event);
}

void TrendWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        Redraw();
}

bool TrendWindow::SaveImage(const QString& path)
{
    QImageWriter writer(path, "png");
    if (writer.write(m_view->grab().toImage()))
        return true;
    QMessageBox::warning(this, QStringLiteral("Varnex"),
                         QStringLiteral("无法保存图片：\n%1\n\n原因：%2").arg(path, writer.errorString()));
    return false;
}

void TrendWindow::OnSaveClicked()
{
    if (m_lastImageFolder.isEmpty())
        m_lastImageFolder = QDir::homePath();
    const QString suggested = QStringLiteral("varnex-trend-%1.png")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存曲线图片"),
                                                QDir(m_lastImageFolder).filePath(suggested),
                                                QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    m_lastImageFolder = QFileInfo(path).absolutePath();
    SaveImage(path);
}
