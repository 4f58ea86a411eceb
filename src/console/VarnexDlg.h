#pragma once
// The console dialog: every control of the console, the command side, the
// receive path, the port and the status polling.

#include "serial/CMSComm.h"
#include "protocol/CommandLimits.h"
#include "console/DialogBuilder.h"
#include "protocol/FrameAssembler.h"
#include "console/LogText.h"
#include "console/MessagePresenter.h"
#include "serial/PortDiscovery.h"
#include "serial/PortWatcher.h"
#include "console/ReceivedByteFormatter.h"
#include "console/ReplyFieldWriter.h"
#include "protocol/ResponseDecoder.h"
#include "console/SystemMenu.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class LogPane;
class PortListField;

class CMainDlg : public QDialog {
    Q_OBJECT

public:
    // `presenter` shows every message box; the console's own modal boxes
    // when none is given.
    explicit CMainDlg(QWidget* parent = nullptr, MessagePresenter* presenter = nullptr);
    ~CMainDlg() override;

    // Control access by id.
    QWidget* GetDlgItem(int id) const;
    // Shows, and reads, the newest decoded value in a reply's field.
    QString GetDlgItemText(int id);
    void SetDlgItemText(int id, const QString& text);

    // Commands: each builds its frame and sends it, after its checks.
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
    void OnCommEvent();
    void OnClear();
    void OnDisplay();

    // Ending through the exit button.
    void OnOK();

    // A choice from the window menu: the About entry opens the About box,
    // everything else is the window's default processing.
    void OnSysCommand(unsigned nID, long lParam);
    SystemMenu& systemMenu() { return *m_sysMenu; }

    std::uint8_t GetBoardId();
    void SendFrame(std::uint32_t count);
    // Takes one received byte; decodes the frame it completes when its
    // checksum matches, and says what became of the byte.
    protocol::FeedResult FeedRxByte(std::uint8_t b);
    void HandleResponse();
    // Starts the reply assembler afresh: no frame spans two openings.
    void ResetRxAssembler();

    // State, for the tests and the benchmark to look at.
    int boardId() const { return m_boardId; }
    bool isPolling() const { return m_polling; }
    bool isTimerRunning(int id) const;
    const LogText& logText() const { return m_strLog; }
    CMSComm& comm() { return m_comm; }

signals:
    // What goes over the line and what comes of it, for whoever watches the
    // console from beside it: each chunk of bytes written and read, what
    // became of each frame, each verified reply with the values shown from
    // it, each opening of the port.
    void BytesSent(const QByteArray& bytes);
    void BytesReceived(const QByteArray& bytes);
    void FrameEnded(protocol::FeedResult fate);
    void ReplyDecoded(int address, int code, const protocol::DecodedResponse& values);
    void PortOpened();

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    void AddAboutEntry();
    void AddLogFollowEntry();
    void DefaultSysCommand(unsigned nID);
    void UpdateData(bool saveAndValidate);
    void RefreshLog();
    void FillPortList();
    // Lists the ports found now, keeping what the operator typed or picked;
    // reopens a lost port that has come back.
    void RefreshPortList();

    void SendCommand(std::uint8_t code, std::initializer_list<int> payload);
    void SendGrab(std::uint8_t code);
    void SendStatusRequest();
    bool ReadChecked(int id, protocol::ValueRange range, const char* message, int* value);
    void MessageBox(const QString& text);
    void ShowBox(BoxStyle style, const QString& title, const QString& text);
    void OnPortLost();
    void ApplyOpeningSettings();
    void ReopenAwaitedPort();
    void StopAwaitingPort();

    void SetTimer(int id, int periodMs);
    void KillTimer(int id);

    // Runs a handler; a refusal of the serial control ends it and is shown
    // in a stop box.
    template <typename Handler>
    void Dispatch(Handler handler);

    // Members, in the order the rest of the console knows them.
    std::uint8_t m_txBuf[protocol::kFrameBufferSize];
    bool m_portOpen = false;
    int m_boardId = -1;  // no command sent yet: matches no address byte
    QByteArray m_txBytes;
    // The reply assembler with all its state (s_rxState, s_rxIndex,
    // m_rxBuf, m_rxLen, m_rxSum): replies longer than any the console
    // decodes are refused at their LEN byte.
    protocol::FrameAssembler m_rxAssembler{protocol::kResponseHeader, protocol::kLongestReplyLen};
    std::uint32_t m_txLen = 0;
    bool m_displayOn = false;
    bool m_polling = false;
    LogPane* m_edtLog = nullptr;
    QCheckBox* m_chkHex = nullptr;
    QComboBox* m_cboPort = nullptr;
    CMSComm m_comm;
    LogText m_strLog;
    QString m_strBoardId;
    QIcon m_hIcon;

    DialogControls m_controls;
    SystemMenu* m_sysMenu = nullptr;
    PortListField* m_portField = nullptr;
    serial::PortWatcher m_portWatcher;
    serial::PortEntry m_openedPort;  // the port the console opened last
    // A port that went away under the open console, awaited until it comes
    // back or the operator closes it; polling resumes if it was on.
    std::optional<serial::PortEntry> m_awaitedPort;
    bool m_pollWhenBack = false;
    QTimer m_awaitTimer;
    QString m_title;
    ReceivedByteFormatter m_formatter;
    ReplyFieldWriter m_replyFields{[this](int id, int value) { SetDlgItemText(id, QString::number(value)); }};
    std::map<int, QBasicTimer> m_timers;
    std::unique_ptr<MessagePresenter> m_ownPresenter;
    MessagePresenter* m_presenter;
};
