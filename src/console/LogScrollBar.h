#pragma once
// The log pane's scroll bar. A log that grows moves the bar's range at every
// refresh, and a scroll bar repaints on every change of its range, value or
// steps; yet while the view stays where it is, the slider of a long log
// keeps its place and size for thousands of lines. This one repaints only
// when what the style draws from those numbers changed: the slider's place
// and size, and whether there is anything to scroll at all.

#include <QRect>
#include <QScrollBar>

#include <optional>

namespace console {

class LogScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit LogScrollBar(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect slider;
        bool scrolls;
        bool operator==(const Look& other) const { return slider == other.slider && scrolls == other.scrolls; }
    };
    Look CurrentLook() const;

    std::optional<Look> m_painted;
};

}  // namespace console
