#include "app/ConsoleAttachments.h"

#include "console/VarnexDlg.h"
#include "gripwin/GripTestWindow.h"
#include "session/Session.h"
#include "trend/ImageCaption.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>

namespace app {

ConsoleAttachments::ConsoleAttachments(gripper::Session& session, console::CMainDlg& dlg,
                                       ui::MessagePresenter* presenter, trend::RecordingControl::ChooseBase chooseBase)
    : m_session(session),
      m_dlg(dlg),
      m_ownPresenter(presenter ? nullptr : std::make_unique<ui::ModalMessagePresenter>()),
      m_presenter(presenter ? presenter : m_ownPresenter.get()),
      m_trend(session.link(), dlg, presenter, std::move(chooseBase))
{
    // A recording names the link's port, and the board the replies are
    // taken from: before any command was sent, the one entered.
    m_trend.recording().SetLineDescription(
        [&session] { return trend::RecordingControl::LineOf(session.link(), session.enteredBoard()); });
    // A saved picture of the plot says when, on which port and from which board.
    m_trend.SetImageCaption([&session] {
        const gripper::Link& link = session.link();
        return trend::ImageCaption(QDateTime::currentDateTime(), link.openDevice(), link.boardId(),
                                   session.enteredBoard());
    });
    AddMenuEntries();
    connect(&dlg.systemMenu(), &console::SystemMenu::Command, this, &ConsoleAttachments::OnSysCommand);
    connect(&m_trend.recording(), &trend::RecordingControl::RecordingChanged, this,
            &ConsoleAttachments::OnRecordingChanged);
}

void ConsoleAttachments::AddMenuEntries()
{
    console::SystemMenu& menu = m_dlg.systemMenu();
    menu.AppendSeparator();
    menu.AppendItem(IDM_TREND, QStringLiteral("状态曲线(&T)..."));
    menu.AppendItem(IDM_RECORD, QStringLiteral("开始记录(&L)..."));
    menu.AppendItem(IDM_GRIPTEST, QStringLiteral("夹持测试(&G)..."));
}

ConsoleAttachments::~ConsoleAttachments() = default;

void ConsoleAttachments::OpenGripTest()
{
    if (!m_gripTest) {
        m_gripTest = new gripwin::GripTestWindow(m_session, &m_dlg, *m_presenter);
        m_gripTest->ShowBeside(m_dlg);
    }
    m_gripTest->show();
    m_gripTest->raise();
    m_gripTest->activateWindow();
}

gripwin::GripTestWindow* ConsoleAttachments::gripTest() const
{
    return m_gripTest;
}

void ConsoleAttachments::OnSysCommand(unsigned id)
{
    if (id == IDM_TREND)
        m_trend.OpenTrendWindow();
    else if (id == IDM_RECORD)
        m_trend.recording().Toggle();
    else if (id == IDM_GRIPTEST)
        OpenGripTest();
}

// The window menu's entry says what its next choice does; the title says
// that a recording runs and into which files, where the operator sees it
// whatever the console shows (and on the task bar, minimised).
void ConsoleAttachments::OnRecordingChanged(bool recording)
{
    m_dlg.systemMenu().Item(IDM_RECORD)->setText(recording ? QStringLiteral("停止记录(&L)")
                                                           : QStringLiteral("开始记录(&L)..."));
    const trend::Recording* active = m_trend.recording().active();
    m_dlg.SetTitleNote(recording && active ? QStringLiteral("记录中：%1").arg(QFileInfo(active->base()).fileName())
                                           : QString());
}

}  // namespace app
