#pragma once
// Attaches the trend window and recording to a gripper link: follows the
// link's traffic and decoded replies, and opens the trend window beside the
// console. Neither the link nor the console knows of it.

#include "trend/RecordingControl.h"
#include "trend/TrendData.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace gripper {
class Link;
}

namespace ui {
class MessagePresenter;
}

namespace trend {

class TrendWindow;

class TrendAttachment : public QObject {
    Q_OBJECT

public:
    // `console` is the window the trend window opens beside, and owns it
    // and the recording's boxes; `presenter` shows the recording's and the
    // trend window's messages (modal boxes when none is given);
    // `chooseBase` asks for a recording's name (the file dialog when none is
    // given).
    TrendAttachment(gripper::Link& link, QWidget& console, ui::MessagePresenter* presenter = nullptr,
                    RecordingControl::ChooseBase chooseBase = {});
    ~TrendAttachment() override;

    // Opens the trend window, or raises it when it is open.
    void OpenTrendWindow();
    // The caption of the trend window's saved pictures.
    void SetImageCaption(std::function<QString()> caption);

    TrendData& data() { return m_data; }
    RecordingControl& recording() { return m_recording; }
    // The trend window, once opened.
    TrendWindow* window() const;

private:
    void OnSent(const QByteArray& bytes);
    void OnReceived(const QByteArray& bytes);
    void OnFrameEnded(protocol::FeedResult fate);
    void OnReplyDecoded(int address, int code, const protocol::DecodedResponse& values);

    QWidget& m_console;
    std::unique_ptr<ui::MessagePresenter> m_ownPresenter;
    ui::MessagePresenter* m_presenter;
    TrendData m_data;
    RecordingControl m_recording;
    // A window of the console's own: the console runs modally, and would
    // otherwise keep every input from it; F12 reaches the console from it.
    QPointer<TrendWindow> m_window;
    std::function<QString()> m_imageCaption;
};

}  // namespace trend
