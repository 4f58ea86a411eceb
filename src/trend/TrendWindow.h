#pragma once
// The trend window: opening, strain and strain threshold against time, the
// opening limits as reference lines, and the line's counts underneath. It
// follows the newest data over a span the operator picks, or stands still
// while paused; the values under the mouse are shown beside the controls.
//
// The window looks for changes on a timer, never per reply, and redraws the
// plot only when its data changed or time moved it by a pixel column (by a
// tick of the time axis while no data is in view), from the history reduced
// to the plot's pixel columns: a flood of replies costs the window no more
// than a quiet line does, and a quiet line next to nothing.

#include "ui/MessagePresenter.h"

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace trend {

class TrendData;

class TrendWindow : public QWidget {
    Q_OBJECT

public:
    // Looks for changes this often, and less often when a redraw costs more
    // than a tenth of the time between two.
    static constexpr int kRedrawMs = 200;
    // The size it opens with where the screen has room, and the least.
    static constexpr QSize kWantedSize{900, 520};
    static constexpr QSize kLeastSize{480, 300};

    // `presenter` shows the window's messages (modal boxes when none is given).
    explicit TrendWindow(TrendData& data, QWidget* parent = nullptr, ui::MessagePresenter* presenter = nullptr);

    // Shows the window for the first time beside `console`, without covering
    // it (see ui/BesideConsole.h); the console moves if the two must share the
    // screen. Shown again later, it opens where it was left, unless that
    // place now covers the console or lies off the screen (a screen made
    // smaller): then beside the console again.
    //
    // The window manager's frame round this window is known only some time
    // after it is shown, and may change while the manager takes the window
    // on: the window is placed with the console's frame first, then with its
    // own as it is read, until its own frame has stood where the placement
    // wants it for a few looks in a row.
    void ShowBeside(QWidget& console);
    // How often, and for how long at most, the window looks at its frame
    // while it settles beside the console.
    static constexpr int kFrameCheckMs = 50;
    static constexpr int kFrameChecks = 40;
    static constexpr int kSteadyChecks = 6;

    // Spans offered, in seconds; 0 is the whole run.
    static const std::array<int, 5> kSpans;
    void SetSpan(int seconds);
    void SetPaused(bool paused);
    bool isPaused() const;
    // The line written above the plot in a saved picture (see
    // ImageCaption.h), asked for at each saving; none by default.
    void SetCaption(std::function<QString()> caption) { m_caption = std::move(caption); }
    QString caption() const { return m_caption ? m_caption() : QString(); }
    // Writes the plot, below its caption, as a PNG file; says why not in a
    // box when it cannot.
    bool SaveImage(const QString& path);
    // Asks for the image's name; ".png" is added before the question whether
    // to replace a file of that name. Empty when the operator cancels.
    QString AskImagePath();

    // For tests and the benchmark: the plot and the count line as shown.
    QLineSeries* series(int channel) const { return m_series[channel]; }
    QLineSeries* maxLine() const { return m_maxLine; }
    QLineSeries* minLine() const { return m_minLine; }
    QValueAxis* timeAxis() const { return m_timeAxis; }
    QString countsText() const;
    QString hoverText() const;
    QValueAxis* openingAxis() const { return m_openingAxis; }
    QValueAxis* strainAxis() const { return m_strainAxis; }
    // How many times the plot has been drawn.
    int plotsDrawn() const { return m_plotsDrawn; }
    // The values at the time under a point of the plot, as shown when the
    // mouse is there.
    void ShowValuesAt(const QPoint& viewPos);

public slots:
    // Draws the newest data now, changed or not.
    void Redraw();

protected:
    // The frame the window manager draws round this window, as far as it is
    // known; none (null) before it is.
    virtual QMargins OwnFrame() const;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TimeSpan {
        double start;
        double end;
    };
    // What a drawing of the plot was made from.
    struct PlotState {
        std::uint64_t revision;
        bool limitsKnown;
        int limitMax;
        int limitMin;
        double start;
        double end;
        int columns;
        auto Tie() const { return std::tie(revision, limitsKnown, limitMax, limitMin, start, end, columns); }
        bool operator==(const PlotState& other) const { return Tie() == other.Tie(); }
    };

    // Places the window beside the console with `frame` as its frame; false
    // when both already stood where the placement wants them.
    bool PlaceBeside(QWidget& console, const QMargins& frame);
    void StartPlacing();
    void CheckPlacement();
    bool StandsClearOfConsole() const;
    void BuildChart();
    QWidget* BuildControls();
    // Draws what changed since the last look.
    void Refresh();
    TimeSpan VisibleSpan(double now, int columns) const;
    void DrawPlot(const TimeSpan& span, int columns);
    void DrawCounts();
    void ShowLimitLines(bool shown);
    void OnSaveClicked();
    void ScheduleNext(qint64 costNs);

    TrendData& m_data;
    std::unique_ptr<ui::MessagePresenter> m_ownPresenter;
    ui::MessagePresenter& m_presenter;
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
    std::function<QString()> m_caption;
    QTimer m_redrawTimer;
    std::optional<PlotState> m_drawn;
    int m_plotsDrawn = 0;
    QString m_lastImageFolder;
    QPointer<QWidget> m_console;  // beside which the window opens
    QTimer m_placementTimer;
    bool m_placeOnShow = false;
    int m_checksLeft = 0;
    int m_steadyChecks = 0;
    QMargins m_checkedFrame;  // its own frame as last read
};

}  // namespace trend
