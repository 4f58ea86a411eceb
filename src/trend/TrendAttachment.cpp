#include "trend/TrendAttachment.h"

#include "trend/TrendWindow.h"
#include "console/VarnexDlg.h"

#include <QAction>

#include <variant>

TrendAttachment::TrendAttachment(CMainDlg& dlg, MessagePresenter* presenter, RecordingControl::ChooseBase chooseBase)
    : m_dlg(dlg),
      m_ownPresenter(presenter ? nullptr : std::make_unique<ModalMessagePresenter>()),
      m_recording(&dlg, presenter ? *presenter : *m_ownPresenter, std::move(chooseBase), [this] { return m_data.Now(); })
{
    m_recording.SetLineDescription([&dlg] { return RecordingControl::LineOf(dlg); });
    AddMenuEntries();
    connect(&dlg.systemMenu(), &SystemMenu::Command, this, &TrendAttachment::OnSysCommand);
    connect(&m_recording, &RecordingControl::RecordingChanged, this, &TrendAttachment::OnRecordingChanged);
    connect(&dlg, &CMainDlg::BytesSent, this, &TrendAttachment::OnSent);
    connect(&dlg, &CMainDlg::BytesReceived, this, &TrendAttachment::OnReceived);
    connect(&dlg, &CMainDlg::FrameEnded, this, &TrendAttachment::OnFrameEnded);
    connect(&dlg, &CMainDlg::ReplyDecoded, this, &TrendAttachment::OnReplyDecoded);
    connect(&dlg, &CMainDlg::PortOpened, this, [this] { m_data.counts.Reset(); });
}

// The window reads this attachment's data: it goes with it.
TrendAttachment::~TrendAttachment()
{
    delete m_window;
}

void TrendAttachment::AddMenuEntries()
{
    SystemMenu& menu = m_dlg.systemMenu();
    menu.AppendSeparator();
    menu.AppendItem(IDM_TREND, QStringLiteral("状态曲线(&T)..."));
    menu.AppendItem(IDM_RECORD, QStringLiteral("开始记录(&L)..."));
}

void TrendAttachment::OnSysCommand(unsigned nID)
{
    switch (nID & 0xFFF0) {
    case IDM_TREND:
        OpenTrendWindow();
        break;
    case IDM_RECORD:
        m_recording.Toggle();
        break;
    default:
        break;
    }
}

TrendWindow* TrendAttachment::window() const
{
    return m_window;
}

void TrendAttachment::OpenTrendWindow()
{
    if (!m_window)
        m_window = new TrendWindow(m_data, &m_dlg);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TrendAttachment::OnRecordingChanged(bool recording)
{
    for (QAction* action : m_dlg.systemMenu().menu().actions()) {
        if (action->data().toUInt() == IDM_RECORD)
            action->setText(recording ? QStringLiteral("停止记录(&L)") : QStringLiteral("开始记录(&L)..."));
    }
}

void TrendAttachment::OnSent(const QByteArray& bytes)
{
    m_data.counts.AddSent(bytes.size());
    if (Recording* recording = m_recording.active())
        recording->AddSent(m_data.Now(), bytes);
}

void TrendAttachment::OnReceived(const QByteArray& bytes)
{
    m_data.counts.AddReceived(bytes.size());
    if (Recording* recording = m_recording.active())
        recording->AddReceived(m_data.Now(), bytes);
}

void TrendAttachment::OnFrameEnded(protocol::FeedResult fate)
{
    switch (fate) {
    case protocol::FeedResult::FrameBad:
        m_data.counts.AddBadChecksum();
        break;
    case protocol::FeedResult::OtherAddress:
        m_data.counts.AddForeignAddress();
        break;
    case protocol::FeedResult::Overlong:
        m_data.counts.AddOverlong();
        break;
    default:
        break;
    }
}

void TrendAttachment::OnReplyDecoded(int address, int code, const protocol::DecodedResponse& values)
{
    const double t = m_data.Now();
    if (const auto* status = std::get_if<protocol::GripperStatus>(&values)) {
        m_data.history.Add({t, {status->opening, status->strain, status->strainThreshold}});
        m_data.counts.AddDecoded(t);
    } else if (const auto* limits = std::get_if<protocol::OpeningLimits>(&values)) {
        m_data.limits = OpeningLimitLines{limits->max, limits->min};
        m_data.counts.AddDecoded(t);
    }
    if (Recording* recording = m_recording.active())
        recording->AddReply(t, address, code, values);
}
