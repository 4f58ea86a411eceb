/*
 * Builds the console harness with the application's attachments on it and offers helpers to open
 * the port, address a board and use the window menu. StatusReply and LimitsReply encode board
 * replies with the protocol's frame encoder, so tests can write them to the pty like real device
 * bytes.
 */
#include "support/TrendFixture.h"

#include "console/ControlIds.h"
#include "protocol/FrameCodec.h"
#include "protocol/Protocol.h"

#include <QAction>

TrendFixture::TrendFixture()
    : m_attachments(std::make_unique<app::ConsoleAttachments>(m_console.session(), m_console.dlg(), &m_console.boxes(),
                                                         [this](QWidget*, const QString& offered) {
                                                             // Each offered name is recorded, and the answer is
                                                             // nextBase, so a test sets nextBase before a
                                                             // recording starts and reads suggested afterwards.
                                                             suggested.append(offered);
                                                             return nextBase;
                                                         }))
{
}

void TrendFixture::OpenAndAddress(int board)
{
    m_console.OpenPort();
    m_console.SetText(console::IDC_BOARD_ID, QString::number(board));
    m_console.Click(console::IDC_READ_OPENING);
    // Drains the command that the click sent from the master, so later reads see only what
    // follows.
    m_console.pty().Drain(5);
}

QAction* TrendFixture::MenuEntry(unsigned id)
{
    for (QAction* action : m_console.dlg().systemMenu().menu().actions()) {
        // Separators are skipped, and entries are matched by the id stored in the action's data.
        if (!action->isSeparator() && action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

void TrendFixture::Choose(unsigned id)
{
    MenuEntry(id)->trigger();
}

namespace {

QByteArray Reply(int address, std::uint8_t code, const std::vector<int>& values)
{
    const auto frame = protocol::EncodeFrame(protocol::kResponseHeader, static_cast<std::uint8_t>(address), code, values);
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

}  // namespace

QByteArray StatusReply(int address, int opening, int strain, int threshold)
{
    return Reply(address, protocol::CMD_READ_STATUS, {opening, strain, threshold});
}

QByteArray LimitsReply(int address, int max, int min)
{
    return Reply(address, protocol::RSP_OPENING_LIMITS, {max, min});
}
