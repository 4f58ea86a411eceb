#include "support/ConsoleHarness.h"

#include "console/ControlIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

ConsoleHarness::ConsoleHarness(Boxes boxes)
    : m_link(std::make_unique<gripper::SerialLink>()),
      m_session(std::make_unique<gripper::Session>(*m_link)),
      m_dlg(std::make_unique<console::CMainDlg>(*m_session, nullptr, boxes == Boxes::Recorded ? &m_boxes : nullptr))
{
}

void ConsoleHarness::Click(int id)
{
    qobject_cast<QAbstractButton*>(m_dlg->GetDlgItem(id))->click();
}

void ConsoleHarness::SetText(int id, const QString& text)
{
    m_dlg->SetDlgItemText(id, text);
}

QString ConsoleHarness::Text(int id)
{
    return m_dlg->GetDlgItemText(id);
}

void ConsoleHarness::OpenPort()
{
    SetText(console::IDC_PORT, m_pty.slavePath());
    Click(console::IDC_OPEN_PORT);
    if (Text(console::IDC_OPEN_PORT) != QStringLiteral("关闭串口"))
        qFatal("the port did not open: %s", qPrintable(m_boxes.texts().join(QLatin1Char('|'))));
}

void ConsoleHarness::Receive(const QByteArray& bytes)
{
    m_pty.Write(bytes);
    Settle();
}

void ConsoleHarness::Settle()
{
    // The console takes every waiting byte in the event that tells it of
    // them, so an empty queue means they have all been handled. The kernel
    // hands written bytes to the reader's queue a moment later, so the queue
    // must stay empty over a few looks.
    int emptyLooks = 0;
    const bool taken = QTest::qWaitFor(
        [&] {
            emptyLooks = m_pty.Pending() == 0 ? emptyLooks + 1 : 0;
            return emptyLooks >= 3;
        },
        5000);
    if (!taken)
        qFatal("the console did not take the %d bytes waiting on its port", m_pty.Pending());
}
