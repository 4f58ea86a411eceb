#pragma once
// The one way the console and the windows beside it show a message box.
// Their boxes go through here, so that a test can stand in for the operator
// who reads and dismisses them.

#include <QString>

class QWidget;

namespace ui {

enum class BoxStyle {
    Notice,   // no icon, captioned "温馨提示"
    Warning,  // warning icon, titled with the application's name
    Stop,     // stop icon, titled with the application's name
};

struct BoxRequest {
    BoxStyle style;
    QString title;
    QString text;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Returns when the operator has dismissed the box.
    virtual void Show(QWidget* owner, const BoxRequest& request) = 0;
};

// A modal box with one "确定" button; its own event loop keeps timers and
// serial events running underneath.
class ModalMessagePresenter final : public MessagePresenter {
public:
    void Show(QWidget* owner, const BoxRequest& request) override;
};

}  // namespace ui
