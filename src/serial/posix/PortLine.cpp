// The serial line on Linux: QSerialPort, opened as serial/posix/QtPortOpening.h
// says, and a loss told in the system's terms.

#include "serial/PortLine.h"

#include "serial/PortDiagnosis.h"
#include "serial/posix/QtPortOpening.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace serial {

struct PortLine::Device {
    QSerialPort port;
    QString device;  // as asked for (may be a link)
    QString target;  // the real device behind it: its lock is named after it
    QByteArray kept;  // bytes read out of a port that was lost, not yet taken
    PortProblem lostProblem;
    QString writeError;
};

PortLine::PortLine(QObject* parent) : QObject(parent), m_device(std::make_unique<Device>())
{
    QSerialPort& port = m_device->port;
    connect(&port, &QSerialPort::readyRead, this, &PortLine::readyRead);
    // An unplugged adapter shows as a resource error; the hung-up far side of
    // a pseudo-terminal as a read that keeps failing. Either way the port is
    // of no more use, and left open it would keep failing.
    connect(&port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        Device& d = *m_device;
        if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError
             && error != QSerialPort::WriteError)
            || !d.port.isOpen())
            return;
        d.kept += d.port.readAll();
        d.lostProblem = DiagnoseLoss(d.device, d.target, d.port.errorString());
        d.port.close();
        emit lost();
    });
}

PortLine::~PortLine()
{
    Close();
}

std::optional<PortProblem> PortLine::Open(const QString& device)
{
    Device& d = *m_device;
    d.device = device;
    if (auto refused = OpenThroughQt(d.port, device, &d.target))
        return refused;
    d.kept.clear();
    d.lostProblem = {};
    // A freshly opened port starts with no input, whatever the device kept.
    d.port.clear(QSerialPort::Input);
    return std::nullopt;
}

std::optional<QString> PortLine::Apply(const LineSettings& settings)
{
    return ApplyLineSettings(m_device->port, settings);
}

void PortLine::Close()
{
    if (m_device->port.isOpen())
        m_device->port.close();
    m_device->kept.clear();
}

bool PortLine::IsOpen() const
{
    return m_device->port.isOpen();
}

PortLine::WriteResult PortLine::Write(const QByteArray& bytes, int deadlineMs)
{
    QSerialPort& port = m_device->port;
    if (port.write(bytes) != bytes.size()) {
        m_device->writeError = port.errorString();
        return WriteResult::Refused;
    }
    const QDeadlineTimer deadline(deadlineMs);
    while (port.isOpen() && port.bytesToWrite() > 0 && !deadline.hasExpired())
        port.waitForBytesWritten(int(deadline.remainingTime()));
    if (!port.isOpen())
        return WriteResult::Lost;
    if (port.bytesToWrite() > 0) {
        // Bytes that could not go out now must never go out later.
        port.clear(QSerialPort::Output);
        return WriteResult::TimedOut;
    }
    return WriteResult::Written;
}

QString PortLine::WriteError() const
{
    return m_device->writeError;
}

qint64 PortLine::BytesAvailable() const
{
    const Device& d = *m_device;
    return d.kept.size() + (d.port.isOpen() ? d.port.bytesAvailable() : 0);
}

QByteArray PortLine::Read(qint64 count)
{
    Device& d = *m_device;
    if (!d.kept.isEmpty()) {
        QByteArray bytes = d.kept.left(count == 0 ? d.kept.size() : count);
        d.kept.remove(0, bytes.size());
        return bytes;
    }
    if (!d.port.isOpen())
        return {};
    return count == 0 ? d.port.readAll() : d.port.read(count);
}

PortProblem PortLine::LostProblem() const
{
    return m_device->lostProblem;
}

}  // namespace serial
