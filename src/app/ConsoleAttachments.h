#pragma once
// What the application attaches beside the console: the trend window and
// recording, and the grip test, on the console's session and link, with their entries in the console's
// window menu (after the About entry) and the choices of those entries
// carried out. The console itself knows nothing of them.

#include "trend/TrendAttachment.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace console {
class CMainDlg;
}

namespace gripper {
class Session;
}

namespace gripwin {
class GripTestWindow;
}

namespace app {

// Window-menu commands of the entries added here.
inline constexpr unsigned IDM_TREND = 0x0030;
inline constexpr unsigned IDM_RECORD = 0x0040;
inline constexpr unsigned IDM_GRIPTEST = 0x0050;

class ConsoleAttachments : public QObject {
public:
    // `presenter` and `chooseBase` as for TrendAttachment.
    ConsoleAttachments(gripper::Session& session, console::CMainDlg& dlg, ui::MessagePresenter* presenter = nullptr,
                       trend::RecordingControl::ChooseBase chooseBase = {});

    ~ConsoleAttachments() override;

    trend::TrendAttachment& trend() { return m_trend; }
    // Opens the grip-test window, or raises it when it is open.
    void OpenGripTest();
    gripwin::GripTestWindow* gripTest() const;

private:
    void AddMenuEntries();
    void OnSysCommand(unsigned id);
    void OnRecordingChanged(bool recording);

    gripper::Session& m_session;
    console::CMainDlg& m_dlg;
    std::unique_ptr<ui::MessagePresenter> m_ownPresenter;
    ui::MessagePresenter* m_presenter;
    trend::TrendAttachment m_trend;
    // A window of the console's own, as the trend window is.
    QPointer<gripwin::GripTestWindow> m_gripTest;
};

}  // namespace app
