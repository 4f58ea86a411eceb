#pragma once
// F12 sends the emergency stop from anywhere in the console: the dialog,
// any box it has open, the windows it owns (the trend window), the popups
// open over any of them (the window menu, a drop-down list, a completion
// list), whichever control has the focus there.

#include <QObject>

#include <functional>

class QWidget;

namespace console {

class EStopKey : public QObject {
public:
    EStopKey(QWidget& console, std::function<void()> stop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_console;
    std::function<void()> m_stop;
};

}  // namespace console
