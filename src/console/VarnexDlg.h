#pragma once
// The console dialog: every control of the console, its checks, messages and
// boxes, the command side and the log. The session with the board is the
// gripper session's (the address in use, the frames, the polling and the
// watch for silence): the dialog asks it to act, and shows what it and its
// link report.

#include "console/DialogBuilder.h"
#include "console/LogText.h"
#include "console/ReceivedByteFormatter.h"
#include "console/ReplyFieldWriter.h"
#include "console/StaleFields.h"
#include "console/SystemMenu.h"
#include "session/Session.h"
#include "protocol/ResponseDecoder.h"
#include "ui/MessagePresenter.h"
#include "ui/UnrepeatedBoxes.h"

#include <QByteArrayView>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <vector>
#include <memory>

class QCheckBox;
class QComboBox;

namespace console {

class LogPane;
class PortListField;

class CMainDlg : public QDialog {
    Q_OBJECT

public:
    // `session` is the session with the board the console works;
    // `presenter` shows every message box (the console's own modal boxes
    // when none is given).
    explicit CMainDlg(gripper::Session& session, QWidget* parent = nullptr,
                      ui::MessagePresenter* presenter = nullptr);
    ~CMainDlg() override;

    // Control access by id.
    QWidget* GetDlgItem(int id) const;
    // Shows, and reads, the newest decoded value in a reply's field.
    QString GetDlgItemText(int id);
    void SetDlgItemText(int id, const QString& text);

    // Commands: each has the session send its command, after its checks.
    void OnRelease();
    void OnGrab();
    void OnGrabHold();
    void OnSetOpening();
    void OnReadOpening();
    void OnSaveParams();
    void OnEStop();
    void OnZeroCal();

    // Status polling.
    void OnPoll();
    void OnTimer(unsigned id);

    // Port, receive path and log.
    void OnOpenPort();
    // Received bytes as the link takes them: into the log while it is shown.
    void OnBytesTaken(QByteArrayView input);
    void OnClear();
    void OnDisplay();

    // Ending through the exit button.
    void OnOK();

    // A choice from the window menu: the About entry opens the About box,
    // everything else is the window's default processing.
    void OnSysCommand(unsigned nID);
    SystemMenu& systemMenu() { return *m_sysMenu; }
    // A note that what is attached beside the console adds to the end of
    // the window title, whatever state the title shows (a recording in
    // progress); empty for none.
    void SetTitleNote(const QString& note);

    std::uint8_t GetBoardId();
    // Shows a decoded reply's values in their fields.
    void HandleResponse(const protocol::DecodedResponse& response);

    // State, for the tests and the benchmark to look at.
    bool isPolling() const { return m_session.polling() != gripper::Session::Polling::Off; }
    bool isTimerRunning(int id) const;
    const LogText& logText() const { return m_strLog; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void OnInitDialog();
    void AddAboutEntry();
    void AddLogFollowEntry();
    void DefaultSysCommand(unsigned nID);
    // Text the operator typed into the log pane becomes the log.
    void KeepEditedLog();
    void RefreshLog();
    void FillPortList();

    // The board address by its rule, with the warning it calls for (none
    // when it calls for none); the warning is the caller's to show.
    struct BoardAddress {
        std::uint8_t id;
        QString warning;
    };
    BoardAddress ReadBoardId();
    void WarnAbout(const BoardAddress& address);
    void SendCommand(std::uint8_t code, const std::vector<int>& payload);
    void SendGrab(std::uint8_t code);
    void SendStatusRequest();
    bool ReadChecked(int id, protocol::ValueRange range, const char* message, int* value);
    void MessageBox(const QString& text);
    void ShowBox(ui::BoxStyle style, const QString& title, const QString& text);
    void OnPortLost(const serial::PortProblem& problem, bool awaited);
    void OnPortBack();
    // The window title says when the port is lost and awaited, or else when
    // the polled board has stopped answering, or else when polling is held
    // (switched on, its ticks stopped by the port's closing or loss).
    void UpdateTitle();

    // Runs a handler; a refusal of the serial control ends it and is shown
    // in a stop box.
    template <typename Handler>
    void Dispatch(Handler handler);

    // Members, in the order the rest of the console knows them.
    bool m_displayOn = false;
    LogPane* m_edtLog = nullptr;
    QCheckBox* m_chkHex = nullptr;
    QComboBox* m_cboPort = nullptr;
    gripper::Session& m_session;
    gripper::Link& m_link;
    LogText m_strLog;
    QIcon m_hIcon;

    DialogControls m_controls;
    SystemMenu* m_sysMenu = nullptr;
    PortListField* m_portField = nullptr;
    // True while the broadcast warning has been shown and no other valid
    // address has been used since.
    bool m_broadcastWarned = false;
    // The fields status replies fill, grey once no status reply refreshes them.
    std::unique_ptr<StaleFields> m_statusFields;
    QString m_title;
    QString m_titleNote;
    ReceivedByteFormatter m_formatter;
    ReplyFieldWriter m_replyFields{[this](int id, int value) { SetDlgItemText(id, QString::number(value)); }};
    std::unique_ptr<ui::MessagePresenter> m_ownPresenter;
    ui::MessagePresenter* m_presenter;
    ui::UnrepeatedBoxes m_boxes{*m_presenter};
};

}  // namespace console
