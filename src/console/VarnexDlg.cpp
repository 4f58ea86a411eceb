// The console dialog's frame: construction, the routing of clicks, ticks
// and the link's reports to their handlers, the start state and the ending.

#include "console/VarnexDlg.h"

#include "console/BoxModality.h"
#include "console/ControlIds.h"
#include "console/EStopKey.h"
#include "console/EStopUnderPopup.h"
#include "console/DialogTemplate.h"
#include "console/LogPane.h"
#include "console/PortProblemText.h"
#include "console/PressButton.h"
#include "protocol/LineConstants.h"
#include "protocol/Protocol.h"
#include "ui/VarnexIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace console {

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

CMainDlg::CMainDlg(gripper::Session& session, QWidget* parent, ui::MessagePresenter* presenter)
    : QDialog(parent),
      m_session(session),
      m_link(session.link()),
      m_hIcon(ui::VarnexIcon()),
      m_ownPresenter(presenter ? nullptr : std::make_unique<ui::ModalMessagePresenter>()),
      m_presenter(presenter ? presenter : m_ownPresenter.get())
{
    m_controls = BuildDialog(*this, MainDialogTemplate(), m_hIcon);
    // A window of its own (with a task-bar entry), with a caption, the
    // window menu and a minimise box. It keeps its template size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_sysMenu = new SystemMenu(this);
    connect(m_sysMenu, &SystemMenu::Command, this,
            [this](unsigned id) { Dispatch([this, id] { OnSysCommand(id); }); });
    m_edtLog = m_controls.ItemAs<LogPane>(IDC_RX_LOG);
    m_chkHex = m_controls.ItemAs<QCheckBox>(IDC_HEX_DISPLAY);
    m_cboPort = m_controls.ItemAs<QComboBox>(IDC_PORT);

    // A button acts when it is clicked; one that acts as it goes down (the
    // emergency stop) acts on the press.
    for (const auto& [id, handler] : kButtonRoutes) {
        const auto run = [this, handler = handler] { Dispatch([this, handler] { (this->*handler)(); }); };
        if (auto* press = m_controls.ItemAs<PressButton>(id))
            connect(press, &PressButton::PressedDown, this, run);
        else
            connect(m_controls.ItemAs<QPushButton>(id), &QPushButton::clicked, this, run);
    }
    // The emergency stop stays in reach while a box or a popup is open, and
    // F12 sends it from anywhere in the console, the way the button does.
    // Both are watched after the boxes, so that they are seen before the
    // boxes hold them back.
    QWidget* stop = GetDlgItem(IDC_ESTOP);
    const auto sendStop = [this] { Dispatch([this] { OnEStop(); }); };
    new BoxModality(*this, *stop);
    new EStopUnderPopup(*this, *stop, sendStop);
    new EStopKey(*this, sendStop);
    connect(&m_link, &gripper::Link::BytesTaken, this, &CMainDlg::OnBytesTaken);
    m_statusFields = std::make_unique<StaleFields>(
        QList<QWidget*>{GetDlgItem(IDC_OPENING), GetDlgItem(IDC_STRAIN), GetDlgItem(IDC_STRAIN_LIMIT)});
    connect(&m_session, &gripper::Session::ReplyDecoded, this,
            [this](int, int, const protocol::DecodedResponse& values) {
                HandleResponse(values);
                if (std::holds_alternative<protocol::GripperStatus>(values))
                    m_statusFields->Refreshed();
            });
    connect(&m_session, &gripper::Session::PollDue, this,
            [this] { Dispatch([this] { OnTimer(TIMER_POLL); }); });
    connect(&m_session, &gripper::Session::PollingChanged, this, &CMainDlg::UpdateTitle);
    connect(&m_session, &gripper::Session::SilenceChanged, this, &CMainDlg::UpdateTitle);
    connect(&m_link, &gripper::Link::Lost, this, &CMainDlg::OnPortLost);
    connect(&m_link, &gripper::Link::Back, this, &CMainDlg::OnPortBack);
    // The session keeps the address as entered, for what describes the line
    // before any command was sent.
    connect(m_controls.ItemAs<QLineEdit>(IDC_BOARD_ID), &QLineEdit::textChanged, &m_session,
            &gripper::Session::SetEnteredBoard);

    OnInitDialog();
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::OnInitDialog()
{
    AddAboutEntry();
    AddLogFollowEntry();
    setWindowIcon(m_hIcon);
    FillPortList();
    SetDlgItemText(IDC_BOARD_ID, QString::number(protocol::BOARD_ID_DEFAULT));
    SetDlgItemText(IDC_SPEED, QString::number(protocol::kDefaultSpeed));
    SetDlgItemText(IDC_FORCE_LIMIT, QString::number(protocol::kDefaultForce));
    m_displayOn = false;
    RefreshLog();
    GetDlgItem(IDOK)->setFocus();
}

void CMainDlg::KeepEditedLog()
{
    if (!m_edtLog->isEdited())
        return;
    const QString shown = m_edtLog->text();
    m_strLog.Clear();
    m_strLog.Append(shown);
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
            ShowBox(ui::BoxStyle::Stop, QApplication::applicationName(), CommErrorText(error));
    }
}

void CMainDlg::ShowBox(ui::BoxStyle style, const QString& title, const QString& text)
{
    m_boxes.Show(this, {style, title, text});
}

void CMainDlg::MessageBox(const QString& text)
{
    ShowBox(ui::BoxStyle::Notice, QStringLiteral("温馨提示"), text);
}

bool CMainDlg::isTimerRunning(int id) const
{
    return id == TIMER_POLL && m_session.polling() == gripper::Session::Polling::On;
}

void CMainDlg::OnOK()
{
    KeepEditedLog();
    accept();
    m_session.Close();
    UpdateTitle();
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

}  // namespace console
