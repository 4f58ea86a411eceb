#pragma once
// What the application attaches beside the console: the trend window and
// recording, on the console's session and link, with their entries in the console's
// window menu (after the About entry) and the choices of those entries
// carried out. The console itself knows nothing of them.

#include "trend/TrendAttachment.h"

#include <QObject>

namespace console {
class CMainDlg;
}

namespace gripper {
class Session;
}

namespace app {

// Window-menu commands of the entries added here.
inline constexpr unsigned IDM_TREND = 0x0030;
inline constexpr unsigned IDM_RECORD = 0x0040;

class ConsoleAttachments : public QObject {
public:
    // `presenter` and `chooseBase` as for TrendAttachment.
    ConsoleAttachments(gripper::Session& session, console::CMainDlg& dlg, ui::MessagePresenter* presenter = nullptr,
                       trend::RecordingControl::ChooseBase chooseBase = {});

    trend::TrendAttachment& trend() { return m_trend; }

private:
    void AddMenuEntries();
    void OnSysCommand(unsigned id);
    void OnRecordingChanged(bool recording);

    console::CMainDlg& m_dlg;
    trend::TrendAttachment m_trend;
};

}  // namespace app
