#pragma once
// Attaches the trend window and recording to a console dialog from outside:
// adds their entries to the console's window menu, and follows the
// console's traffic and decoded replies through its signals. The console
// itself knows nothing of them.

#include "trend/RecordingControl.h"
#include "trend/TrendData.h"

#include <QObject>
#include <QPointer>

#include <memory>

class CMainDlg;
class MessagePresenter;
class TrendWindow;

// Window-menu commands of the entries added here.
inline constexpr unsigned IDM_TREND = 0x0030;
inline constexpr unsigned IDM_RECORD = 0x0040;

class TrendAttachment : public QObject {
    Q_OBJECT

public:
    // `presenter` shows the recording's messages (modal boxes when none is
    // given); `chooseBase` asks for a recording's name (the file dialog
    // when none is given).
    explicit TrendAttachment(CMainDlg& dlg, MessagePresenter* presenter = nullptr,
                             RecordingControl::ChooseBase chooseBase = {});
    ~TrendAttachment() override;

    // Opens the trend window, or raises it when it is open.
    void OpenTrendWindow();

    TrendData& data() { return m_data; }
    RecordingControl& recording() { return m_recording; }
    // The trend window, once opened.
    TrendWindow* window() const;

private:
    void AddMenuEntries();
    void OnSysCommand(unsigned nID);
    void OnRecordingChanged(bool recording);
    void OnSent(const QByteArray& bytes);
    void OnReceived(const QByteArray& bytes);
    void OnFrameEnded(protocol::FeedResult fate);
    void OnReplyDecoded(int address, int code, const protocol::DecodedResponse& values);

    CMainDlg& m_dlg;
    std::unique_ptr<MessagePresenter> m_ownPresenter;
    TrendData m_data;
    RecordingControl m_recording;
    // A window of the console's own: the console runs modally, and would
    // otherwise keep every input from it.
    QPointer<TrendWindow> m_window;
};
