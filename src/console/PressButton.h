#pragma once
// A push button that acts as it goes down, not when it is let go: once per
// press, whether the mouse, a touch, the space bar on the focused button or
// a click() pressed it. Letting go does nothing, wherever the mouse is then;
// moving off the held button and back onto it is still the same press.

#include <QPushButton>

namespace console {

class PressButton : public QPushButton {
    Q_OBJECT

public:
    PressButton(const QString& text, QWidget* parent);

signals:
    void PressedDown();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_sameHold = false;
};

}  // namespace console
