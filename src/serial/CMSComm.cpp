#include "serial/CMSComm.h"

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
    connect(&m_line, &serial::PortLine::readyRead, this, &CMSComm::OnReadyRead);
    connect(&m_line, &serial::PortLine::lost, this, &CMSComm::MarkLost);
}

CMSComm::~CMSComm() = default;

void CMSComm::SetCommPort(const QString& device)
{
    if (m_line.IsOpen())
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
    return m_line.IsOpen();
}

void CMSComm::SetPortOpen(bool open)
{
    if (open == m_line.IsOpen())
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
    if (const auto refused = m_line.Open(m_device))
        throw CommError(CommError::Kind::Refused, *refused);
    m_lost.reset();
    if (const auto refused = m_line.Apply(m_settings)) {
        // A refused opening leaves the port closed.
        m_line.Close();
        throw Refused(*refused);
    }
}

void CMSComm::Close()
{
    m_line.Close();
    m_lost.reset();
}

void CMSComm::SetSettings(const QString& settings)
{
    const auto parsed = serial::ParseLineSettings(settings);
    if (!parsed)
        throw Refused(kInvalidValue);
    m_settingsText = settings;
    m_settings = *parsed;
    if (!m_line.IsOpen())
        return;
    if (const auto refused = m_line.Apply(m_settings))
        throw Refused(*refused);
}

QString CMSComm::GetSettings() const
{
    return m_settingsText;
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
    // Bytes that came before the device went away are still handed over.
    if (!m_line.IsOpen() && m_line.BytesAvailable() == 0)
        throw Refused(kNotOpen);
    return m_line.Read(m_inputLen);
}

void CMSComm::ThrowLostOrNotOpen() const
{
    if (m_lost)
        throw CommError(CommError::Kind::PortLost, *m_lost);
    throw Refused(kNotOpen);
}

int CMSComm::GetInBufferCount() const
{
    return static_cast<int>(m_line.BytesAvailable());
}

void CMSComm::SetOutput(const QByteArray& bytes)
{
    if (!m_line.IsOpen())
        ThrowLostOrNotOpen();

    // Waiting for the device also reads what it sends meanwhile; the receive
    // event for that comes after this output, from the event loop.
    m_sending = true;
    const serial::PortLine::WriteResult result = m_line.Write(bytes, kOutputDeadlineMs);
    m_sending = false;
    if (m_line.BytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CMSComm::OnReadyRead, Qt::QueuedConnection);

    switch (result) {
    case serial::PortLine::WriteResult::Written:
        return;
    case serial::PortLine::WriteResult::Refused:
        throw Refused(m_line.WriteError());
    case serial::PortLine::WriteResult::TimedOut:
        // A command that could not go out now never goes out later.
        throw Refused(kOutputTimeout);
    case serial::PortLine::WriteResult::Lost:
        break;
    }
    ThrowLostOrNotOpen();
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
    if (m_sending || !m_line.IsOpen())
        return;
    if (m_rThreshold > 0 && m_line.BytesAvailable() >= m_rThreshold)
        RaiseEvent(CommEvent::Receive);
}

void CMSComm::MarkLost()
{
    m_lost = m_line.LostProblem();
    // Reported from the event loop, never from inside the access that found
    // the loss, so that the handler running then is not interrupted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_line.BytesAvailable() > 0)
                RaiseEvent(CommEvent::Receive);
            if (m_lost) {
                RaiseEvent(CommEvent::PortLost);
                // Reported: from now on the port is simply closed.
                m_lost.reset();
            }
        },
        Qt::QueuedConnection);
}
