#pragma once
// The console on a real pseudo-terminal with the trend window and recording
// attached, as the application attaches them (their window-menu entries
// too), and the board's replies to play into it.

#include "support/ConsoleHarness.h"
#include "app/ConsoleAttachments.h"

#include <QStringList>

class QAction;

class TrendFixture {
public:
    TrendFixture();

    ConsoleHarness& console() { return m_console; }
    trend::TrendAttachment& trend() { return m_attachments->trend(); }
    // Ends the attachments, as the console's exit does.
    void Detach() { m_attachments.reset(); }

    // Opens the port and sends one command to `board`, so that its replies
    // are the ones taken.
    void OpenAndAddress(int board = 1);
    // The window-menu entry with `id`, or null.
    QAction* MenuEntry(unsigned id);
    // Chooses an entry of the window menu as the operator would.
    void Choose(unsigned id);

    // What the next request for a recording's name answers, and the names
    // suggested so far.
    QString nextBase;
    QStringList suggested;

private:
    ConsoleHarness m_console;
    std::unique_ptr<app::ConsoleAttachments> m_attachments;
};

QByteArray StatusReply(int address, int opening, int strain, int threshold);
QByteArray LimitsReply(int address, int max, int min);
