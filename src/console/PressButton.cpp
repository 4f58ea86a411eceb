#include "console/PressButton.h"

namespace console {

PressButton::PressButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (!m_sameHold)
            emit PressedDown();
    });
}

// The button goes down again when the held mouse comes back onto it: that
// is the press it already acted on.
void PressButton::mouseMoveEvent(QMouseEvent* event)
{
    m_sameHold = true;
    QPushButton::mouseMoveEvent(event);
    m_sameHold = false;
}

}  // namespace console
