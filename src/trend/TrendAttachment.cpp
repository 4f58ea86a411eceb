/*
 * Connects a Link to the trend data. Every chunk sent or received, every dropped frame and every
 * decoded reply updates the counters in m_data, and decoded replies also update the history and
 * opening limits; each event is passed to the active recording, if there is one. The attachment
 * also owns the trend window, which is created over that data on first request. It owns the
 * RecordingControl too, whose recorded times come from the same m_data.Now() clock.
 */
#include "trend/TrendAttachment.h"

#include "link/Link.h"
#include "trend/TrendWindow.h"
#include "ui/MessagePresenter.h"

#include <variant>

namespace trend {

TrendAttachment::TrendAttachment(gripper::Link& link, QWidget& console, ui::MessagePresenter* presenter,
                                 RecordingControl::ChooseBase chooseBase)
    : m_console(console),
      m_ownPresenter(presenter ? nullptr : std::make_unique<ui::ModalMessagePresenter>()),
      m_presenter(presenter ? presenter : m_ownPresenter.get()),
      m_recording(&console, *m_presenter, std::move(chooseBase), [this] { return m_data.Now(); })
{
    connect(&link, &gripper::Link::BytesSent, this, &TrendAttachment::OnSent);
    connect(&link, &gripper::Link::BytesReceived, this, &TrendAttachment::OnReceived);
    connect(&link, &gripper::Link::FrameEnded, this, &TrendAttachment::OnFrameEnded);
    connect(&link, &gripper::Link::ReplyDecoded, this, &TrendAttachment::OnReplyDecoded);
    // Each opening, by hand or by itself, counts afresh.
    connect(&link, &gripper::Link::Opened, this, [this] { m_data.counts.Reset(); });
    connect(&link, &gripper::Link::Back, this, [this] { m_data.counts.Reset(); });
}

// The window reads this attachment's data: it goes with it.
TrendAttachment::~TrendAttachment()
{
    delete m_window;
}

TrendWindow* TrendAttachment::window() const
{
    return m_window;
}

void TrendAttachment::OpenTrendWindow()
{
    if (!m_window) {
        m_window = new TrendWindow(m_data, &m_console, m_presenter);
        m_window->SetCaption(m_imageCaption);
        // The window is placed beside the console only when first made; later calls leave it where
        // it is and bring it to the front.
        m_window->ShowBeside(m_console);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TrendAttachment::SetImageCaption(std::function<QString()> caption)
{
    // Stored so that a window opened later gets the caption too.
    m_imageCaption = std::move(caption);
    if (m_window)
        m_window->SetCaption(m_imageCaption);
}

void TrendAttachment::OnSent(const QByteArray& bytes)
{
    // Counted whether or not a recording runs.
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
    case protocol::FeedResult::ImpossibleValue:
        m_data.counts.AddImpossibleValue();
        break;
    case protocol::FeedResult::OtherAddress:
        m_data.counts.AddForeignAddress();
        break;
    case protocol::FeedResult::Overlong:
        m_data.counts.AddOverlong();
        break;
    // Other fates, including a frame that decoded, are not drops; decoded replies are counted in
    // OnReplyDecoded.
    default:
        break;
    }
}

void TrendAttachment::OnReplyDecoded(int address, int code, const protocol::DecodedResponse& values)
{
    // One time serves the history, the count and the recording, so all three agree.
    const double t = m_data.Now();
    if (const auto* status = std::get_if<protocol::GripperStatus>(&values)) {
        m_data.history.Add({t, {status->opening, status->strain, status->strainThreshold}});
        m_data.counts.AddDecoded(t);
    } else if (const auto* limits = std::get_if<protocol::OpeningLimits>(&values)) {
        // A limits reply replaces the previous limits.
        m_data.limits = OpeningLimitLines{limits->max, limits->min};
        m_data.counts.AddDecoded(t);
    }
    // Every decoded reply is passed on; rows for replies that are neither status nor limits come
    // out empty and are skipped.
    if (Recording* recording = m_recording.active())
        recording->AddReply(t, address, code, values);
}

}  // namespace trend
