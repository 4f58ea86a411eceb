#pragma once
// The trend window: opening, strain and strain threshold against time, the
// opening limits as reference lines, and the line's counts underneath. It
// follows the newest data over a span the operator picks, or stands still
// while paused; the values under the mouse are shown beside the controls.
//
// The plot is redrawn on a timer, never per reply, and from the history
// reduced to the plot's pixel columns, so a flood of replies costs the
// window no more than a quiet line does.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;
class TrendData;

class TrendWindow : public QWidget {
    Q_OBJECT

public:
    // Redraws at most this often, and less often when a redraw costs more
    // than a tenth of the time between two.
    static constexpr int kRedrawMs = 100;

    explicit TrendWindow(TrendData& data, QWidget* parent = nullptr);

    // Spans offered, in seconds; 0 is the whole run.
    static const std::array<int, 5> kSpans;
    void SetSpan(int seconds);
    void SetPaused(bool paused);
    bool isPaused() const;
    // Writes the plot as a PNG file.
    bool SaveImage(const QString& path);

    // For tests and the benchmark: the plot and the count line as shown.
    QLineSeries* series(int channel) const { return m_series[channel]; }
    QLineSeries* maxLine() const { return m_maxLine; }
    QLineSeries* minLine() const { return m_minLine; }
    QValueAxis* timeAxis() const { return m_timeAxis; }
    QString countsText() const;
    QString hoverText() const;
    // The values at the time under a point of the plot, as shown when the
    // mouse is there.
    void ShowValuesAt(const QPoint& viewPos);

public slots:
    // Draws the newest data now.
    void Redraw();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildChart();
    QWidget* BuildControls();
    void DrawPlot();
    void DrawCounts();
    void ShowLimitLines(bool shown);
    void OnSaveClicked();
    void ScheduleNext(qint64 costNs);

    TrendData& m_data;
    int m_span = 30;
    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    std::array<QLineSeries*, 3> m_series{};
    QLineSeries* m_maxLine = nullptr;
    QLineSeries* m_minLine = nullptr;
    QValueAxis* m_timeAxis = nullptr;
    QValueAxis* m_openingAxis = nullptr;
    QValueAxis* m_strainAxis = nullptr;
    QComboBox* m_spanBox = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QLabel* m_hover = nullptr;
    QLabel* m_counts = nullptr;
    QTimer m_redrawTimer;
    QString m_lastImageFolder;
};
