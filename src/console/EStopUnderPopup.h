#pragma once
// A click on 急停 while a popup of the console is open: the window menu, a
// drop-down list, a file dialog's completion list.
//
// While a popup is open, Qt hands it every click wherever it lands, and a
// click outside it only closes it. A click on 急停 then closes the popups,
// as any click outside them does, and sends the stop at once, as it does
// with no popup open.

#include <QObject>

#include <functional>

class QWidget;

namespace console {

class EStopUnderPopup : public QObject {
public:
    // `control` is the console's 急停; `stop` sends the stop.
    EStopUnderPopup(QWidget& console, QWidget& control, std::function<void()> stop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOnControl(const QPoint& globalPos) const;

    QWidget& m_console;
    QWidget& m_control;
    std::function<void()> m_stop;
};

}  // namespace console
