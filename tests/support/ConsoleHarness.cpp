#include "ConsoleHarness.h"

#include "ControlIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>

ConsoleHarness::ConsoleHarness() : m_dlg(std::make_unique<CMainDlg>(nullptr, &m_boxes))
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
    SetText(IDC_PORT, m_pty.slavePath());
    Click(IDC_OPEN_PORT);
    if (Text(IDC_OPEN_PORT) != QStringLiteral("关闭串口"))
        qFatal("the port did not open: %s", qPrintable(m_boxes.texts().join(QLatin1Char('|'))));
}

void ConsoleHarness::Receive(const QByteArray& bytes)
{
    m_pty.Write(bytes);
    Settle();
}

void ConsoleHarness::Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QTest::qWait(5);
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}
