#include "console/LogScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace console {

LogScrollBar::LogScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

LogScrollBar::Look LogScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            minimum() != maximum()};
}

void LogScrollBar::sliderChange(SliderChange change)
{
    // A style whose scroll bars fade in and out restarts the fading on any
    // change of the numbers, so it sees every change.
    const bool numbersOnly =
        change != SliderOrientationChange && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    if (numbersOnly && m_painted && *m_painted == CurrentLook())
        return;
    QScrollBar::sliderChange(change);
}

void LogScrollBar::paintEvent(QPaintEvent* event)
{
    m_painted = CurrentLook();
    QScrollBar::paintEvent(event);
}

}  // namespace console
