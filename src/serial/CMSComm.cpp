#include "serial/CMSComm.h"

#include "serial/DevicePath.h"
#include "serial/PortDiagnosis.h"

#include <QDeadlineTimer>
#include <QMetaObject>

using serial::CommError;

namespace {

const QString kNotOpen = QStringLiteral("Operation valid only when the port is open");
const QString kInvalidValue = QStringLiteral("Invalid property value");
const QString kOutputTimeout = QStringLiteral("Timeout while sending: the device took no bytes");

CommError Refused(const QString& description)
{
    return CommError(CommError::Kind::Refused, description);
}

}  // namespace

CMSComm::CMSComm(QObject* parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &CMSComm::OnReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &CMSComm::OnPortError);
}

CMSComm::~CMSComm()
{
    if (m_port.isOpen())
        m_port.close();
}

void CMSComm::SetCommPort(const QString& device)
{
    if (m_port.isOpen())
        throw Refused(QStringLiteral("Port already open"));
    if (device.isEmpty())
        throw Refused(kInvalidValue);
    m_device = device;
}

QString CMSComm::GetCommPort() const
{
    return m_device;
}

bool CMSComm::GetPortOpen() const
{
    return m_port.isOpen();
}

void CMSComm::SetPortOpen(bool open)
{
    if (open == m_port.isOpen())
        return;
    if (open)
        Open();
    else
        Close();
}

void CMSComm::Open()
{
    if (m_device.isEmpty())
        throw Refused(kInvalidValue);
    // The real device, not a link to it: its name is short and the same
    // whichever link led to it, which is what the lock beside it is named
    // after.
    m_target = serial::RealDevicePath(m_device);
    // QSerialPort would take over a lock it cannot read as its own, even one
    // whose program still runs, so another program's lock is honoured here.
    if (const auto held = serial::DiagnoseLock(m_device, m_target))
        throw CommError(CommError::Kind::Refused, *held);
    m_port.setPortName(m_target);
    if (!m_port.open(QIODevice::ReadWrite)) {
        throw CommError(CommError::Kind::Refused,
                        serial::DiagnoseOpenFailure(m_device, m_target, m_port.error(), m_port.errorString()));
    }
    m_lost.reset();
    m_keptInput.clear();
    // A freshly opened port starts with no input, whatever the device kept.
    m_port.clear(QSerialPort::Input);
    try {
        ApplySettings();
    } catch (const CommError&) {
        // A refused opening leaves the port closed.
        m_port.close();
        throw;
    }
}

void CMSComm::Close()
{
    m_port.close();
    m_lost.reset();
    m_keptInput.clear();
}

void CMSComm::SetSettings(const QString& settings)
{
    const auto parsed = serial::ParseLineSettings(settings);
    if (!parsed)
        throw Refused(kInvalidValue);
    m_settingsText = settings;
    m_settings = *parsed;
    if (m_port.isOpen())
        ApplySettings();
}

QString CMSComm::GetSettings() const
{
    return m_settingsText;
}

void CMSComm::ApplySettings()
{
    const bool ok = m_port.setBaudRate(m_settings.baudRate) && m_port.setParity(m_settings.parity)
                    && m_port.setDataBits(m_settings.dataBits) && m_port.setStopBits(m_settings.stopBits)
                    && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok)
        throw Refused(m_port.errorString());
}

// Input is always handed over as bytes, which is what binary mode (1) asks
// for; text mode (0) is taken too and hands over the same bytes.
void CMSComm::SetInputMode(int mode)
{
    if (mode != 0 && mode != 1)
        throw Refused(kInvalidValue);
}

void CMSComm::SetRThreshold(int threshold)
{
    if (threshold < 0)
        throw Refused(kInvalidValue);
    m_rThreshold = threshold;
}

void CMSComm::SetInputLen(int length)
{
    if (length < 0)
        throw Refused(kInvalidValue);
    m_inputLen = length;
}

QByteArray CMSComm::GetInput()
{
    if (!m_keptInput.isEmpty()) {
        const qsizetype count = m_inputLen == 0 ? m_keptInput.size() : m_inputLen;
        QByteArray bytes = m_keptInput.left(count);
        m_keptInput.remove(0, bytes.size());
        return bytes;
    }
    if (!m_port.isOpen())
        throw Refused(kNotOpen);
    return m_inputLen == 0 ? m_port.readAll() : m_port.read(m_inputLen);
}

void CMSComm::ThrowLostOrNotOpen() const
{
    if (m_lost)
        throw CommError(CommError::Kind::PortLost, *m_lost);
    throw Refused(kNotOpen);
}

void CMSComm::SetOutput(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        ThrowLostOrNotOpen();
    if (m_port.write(bytes) != bytes.size())
        throw Refused(m_port.errorString());

    // Waiting for the device also reads what it sends meanwhile; the receive
    // event for that comes after this output, from the event loop.
    m_sending = true;
    const QDeadlineTimer deadline(kOutputDeadlineMs);
    while (m_port.isOpen() && m_port.bytesToWrite() > 0 && !deadline.hasExpired())
        m_port.waitForBytesWritten(int(deadline.remainingTime()));
    m_sending = false;
    if (m_port.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CMSComm::OnReadyRead, Qt::QueuedConnection);

    if (!m_port.isOpen())
        ThrowLostOrNotOpen();
    if (m_port.bytesToWrite() > 0) {
        // A command that could not go out now must never go out later.
        m_port.clear(QSerialPort::Output);
        throw Refused(kOutputTimeout);
    }
}

CMSComm::CommEvent CMSComm::GetCommEvent() const
{
    return m_commEvent;
}

serial::PortProblem CMSComm::GetLostProblem() const
{
    return m_lost.value_or(serial::PortProblem{});
}

void CMSComm::RaiseEvent(CommEvent event)
{
    m_commEvent = event;
    emit OnComm();
}

void CMSComm::OnReadyRead()
{
    if (m_sending || !m_port.isOpen())
        return;
    if (m_rThreshold > 0 && m_port.bytesAvailable() >= m_rThreshold)
        RaiseEvent(CommEvent::Receive);
}

// An unplugged adapter shows as a resource error; the hung-up far side of a
// pseudo-terminal as a read that keeps failing. Either way the port is of no
// more use, and left open it would keep failing.
void CMSComm::OnPortError(QSerialPort::SerialPortError error)
{
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError
         || error == QSerialPort::WriteError)
        && m_port.isOpen())
        MarkLost(m_port.errorString());
}

void CMSComm::MarkLost(const QString& reason)
{
    // Bytes that arrived before the device went away are kept for GetInput.
    m_keptInput += m_port.readAll();
    m_port.close();
    m_lost = serial::DiagnoseLoss(m_device, m_target, reason);
    // Reported from the event loop, never from inside the access that found
    // the loss, so that the handler running then is not interrupted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_keptInput.isEmpty())
                RaiseEvent(CommEvent::Receive);
            if (m_lost) {
                RaiseEvent(CommEvent::PortLost);
                // Reported: from now on the port is simply closed.
                m_lost.reset();
            }
        },
        Qt::QueuedConnection);
}
