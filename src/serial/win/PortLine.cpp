// The serial line on Windows: the Win32 line (Win32SerialLine.h), whose
// received bytes are gathered here until read. Windows keeps no lock files:
// a port that another program holds does not open (access denied).

#include "serial/PortLine.h"

#include "serial/win/Win32SerialLine.h"

namespace serial {

struct PortLine::Device {
    Win32SerialLine line;
    QByteArray received;  // bytes the line handed over, not yet taken
    QString writeError;

    // Gathers what the line holds; a loss found meanwhile is signalled.
    void Gather() { received += line.ReadAll(); }
};

PortLine::PortLine(QObject* parent) : QObject(parent), m_device(std::make_unique<Device>())
{
    connect(&m_device->line, &Win32SerialLine::readyRead, this, [this] {
        m_device->Gather();
        emit readyRead();
    });
    connect(&m_device->line, &Win32SerialLine::lost, this, &PortLine::lost);
}

PortLine::~PortLine() = default;

// Opened at the settings' defaults; the control applies its own next.
std::optional<PortProblem> PortLine::Open(const QString& device)
{
    auto problem = m_device->line.Open(device, LineSettings{});
    if (!problem)
        m_device->received.clear();
    return problem;
}

std::optional<QString> PortLine::Apply(const LineSettings& settings)
{
    return m_device->line.Apply(settings);
}

void PortLine::Close()
{
    m_device->line.Close();
    m_device->received.clear();
}

bool PortLine::IsOpen() const
{
    return m_device->line.IsOpen();
}

PortLine::WriteResult PortLine::Write(const QByteArray& bytes, int deadlineMs)
{
    switch (m_device->line.Write(bytes, deadlineMs)) {
    case Win32SerialLine::WriteResult::Written:
        return WriteResult::Written;
    case Win32SerialLine::WriteResult::TimedOut:
        return WriteResult::TimedOut;
    case Win32SerialLine::WriteResult::NotOpen:
        m_device->writeError = QStringLiteral("the port is not open");
        return WriteResult::Refused;
    case Win32SerialLine::WriteResult::Lost:
        break;
    }
    return WriteResult::Lost;
}

QString PortLine::WriteError() const
{
    return m_device->writeError;
}

qint64 PortLine::BytesAvailable() const
{
    return m_device->received.size();
}

QByteArray PortLine::Read(qint64 count)
{
    Device& d = *m_device;
    d.Gather();
    QByteArray bytes = d.received.left(count == 0 ? d.received.size() : count);
    d.received.remove(0, bytes.size());
    return bytes;
}

PortProblem PortLine::LostProblem() const
{
    return m_device->line.LostProblem();
}

}  // namespace serial
