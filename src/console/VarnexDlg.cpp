// The console dialog's frame: construction, the routing of clicks, ticks
// and serial events to their handlers, the start state, the data exchange
// and the ending.

#include "console/VarnexDlg.h"

#include "console/ControlIds.h"
#include "console/DialogTemplate.h"
#include "console/LogPane.h"
#include "console/PortProblemText.h"
#include "protocol/Protocol.h"
#include "console/VarnexIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

#include <cstring>
#include <utility>

namespace {

using Handler = void (CMainDlg::*)();

// Which handler each button's click runs.
const std::pair<int, Handler> kButtonRoutes[] = {
    {IDC_OPEN_PORT, &CMainDlg::OnOpenPort},  {IDC_CLEAR, &CMainDlg::OnClear},
    {IDC_DISPLAY, &CMainDlg::OnDisplay},     {IDC_RELEASE, &CMainDlg::OnRelease},
    {IDC_GRAB, &CMainDlg::OnGrab},           {IDC_POLL, &CMainDlg::OnPoll},
    {IDC_READ_OPENING, &CMainDlg::OnReadOpening}, {IDC_SET_OPENING, &CMainDlg::OnSetOpening},
    {IDC_SAVE_PARAMS, &CMainDlg::OnSaveParams},   {IDC_ESTOP, &CMainDlg::OnEStop},
    {IDC_ZERO_CAL, &CMainDlg::OnZeroCal},    {IDC_GRAB_HOLD, &CMainDlg::OnGrabHold},
    {IDOK, &CMainDlg::OnOK},
};

}  // namespace

CMainDlg::CMainDlg(QWidget* parent, MessagePresenter* presenter)
    : QDialog(parent),
      m_hIcon(VarnexIcon()),
      m_ownPresenter(presenter ? nullptr : std::make_unique<ModalMessagePresenter>()),
      m_presenter(presenter ? presenter : m_ownPresenter.get())
{
    m_controls = BuildDialog(*this, MainDialogTemplate(), m_hIcon);
    // A window of its own (with a task-bar entry), with a caption, the
    // window menu and a minimise box. It keeps its template size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_sysMenu = new SystemMenu(this);
    connect(m_sysMenu, &SystemMenu::Command, this,
            [this](unsigned id) { Dispatch([this, id] { OnSysCommand(id, 0); }); });
    m_edtLog = m_controls.ItemAs<LogPane>(IDC_RX_LOG);
    m_chkHex = m_controls.ItemAs<QCheckBox>(IDC_HEX_DISPLAY);
    m_cboPort = m_controls.ItemAs<QComboBox>(IDC_PORT);

    for (const auto& [id, handler] : kButtonRoutes) {
        connect(m_controls.ItemAs<QPushButton>(id), &QPushButton::clicked, this,
                [this, handler = handler] { Dispatch([this, handler] { (this->*handler)(); }); });
    }
    // A refusal while an event is handled ends that event's handling.
    connect(&m_comm, &CMSComm::OnComm, this, [this] {
        try {
            OnCommEvent();
        } catch (const serial::CommError&) {
        }
    });

    OnInitDialog();
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::OnInitDialog()
{
    UpdateData(false);
    m_portOpen = false;
    AddAboutEntry();
    AddLogFollowEntry();
    setWindowIcon(m_hIcon);
    FillPortList();
    m_strBoardId = QString::number(protocol::BOARD_ID_DEFAULT);
    SetDlgItemText(IDC_SPEED, QStringLiteral("500"));
    SetDlgItemText(IDC_FORCE_LIMIT, QStringLiteral("200"));
    m_polling = false;
    m_displayOn = false;
    m_rxAssembler.Reset();
    m_txLen = 0;
    std::memset(m_txBuf, 0, sizeof m_txBuf);
    UpdateData(false);
    GetDlgItem(IDOK)->setFocus();
}

// The two fields bound to members: the log pane and the board number.
void CMainDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strBoardId = GetDlgItemText(IDC_BOARD_ID);
        if (m_edtLog->isEdited()) {
            const QString shown = m_edtLog->text();
            m_strLog.Clear();
            m_strLog.Append(shown);
        }
        return;
    }
    SetDlgItemText(IDC_BOARD_ID, m_strBoardId);
    RefreshLog();
}

void CMainDlg::RefreshLog()
{
    m_edtLog->SetLog(&m_strLog);
}

QWidget* CMainDlg::GetDlgItem(int id) const
{
    return m_controls.Item(id);
}

QString CMainDlg::GetDlgItemText(int id)
{
    m_replyFields.Flush();
    QWidget* item = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(item))
        return combo->currentText();
    if (auto* pane = qobject_cast<LogPane*>(item))
        return pane->text();
    return QString();
}

void CMainDlg::SetDlgItemText(int id, const QString& text)
{
    QWidget* item = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        edit->setText(text);
        // Like an edit control given new text, show it from its beginning.
        edit->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        button->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(item)) {
        combo->setEditText(text);
    }
}

template <typename Handler>
void CMainDlg::Dispatch(Handler handler)
{
    try {
        handler();
    } catch (const serial::CommError& error) {
        // A lost port is reported once, by its own event.
        if (error.kind() != serial::CommError::Kind::PortLost)
            ShowBox(BoxStyle::Stop, QApplication::applicationName(), CommErrorText(error));
    }
}

void CMainDlg::ShowBox(BoxStyle style, const QString& title, const QString& text)
{
    m_presenter->Show(this, {style, title, text});
}

void CMainDlg::MessageBox(const QString& text)
{
    ShowBox(BoxStyle::Notice, QStringLiteral("温馨提示"), text);
}

void CMainDlg::SetTimer(int id, int periodMs)
{
    m_timers[id].start(periodMs, this);
}

void CMainDlg::KillTimer(int id)
{
    const auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second.stop();
}

bool CMainDlg::isTimerRunning(int id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.isActive();
}

void CMainDlg::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, timer] : m_timers) {
        if (timer.timerId() == event->timerId()) {
            const int tickId = id;
            Dispatch([this, tickId] { OnTimer(static_cast<unsigned>(tickId)); });
            return;
        }
    }
    QDialog::timerEvent(event);
}

void CMainDlg::OnOK()
{
    UpdateData(true);
    accept();
    StopAwaitingPort();
    KillTimer(TIMER_POLL);
    if (m_comm.GetPortOpen())
        m_comm.SetPortOpen(false);
    SetDlgItemText(IDC_OPEN_PORT, QStringLiteral("打开串口"));
}

// Only the exit button ends the console: Escape, the close box and Alt+F4
// are refused with a beep.
void CMainDlg::reject()
{
    QApplication::beep();
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    QApplication::beep();
}
