#include "CMSComm.h"

#include <QFileInfo>
#include <QMetaObject>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using serial::CommError;

namespace {

const QString kNotOpen = QStringLiteral("Operation valid only when the port is open");
const QString kInvalidValue = QStringLiteral("Invalid property value");

CommError Refused(const QString& description)
{
    return CommError(CommError::Kind::Refused, description);
}

// The group that owns the device, for the advice on a denied opening.
QString OwningGroup(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("dialout");
    if (const group* g = ::getgrgid(info.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(info.st_gid);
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
    m_port.setPortName(m_device);
    if (!m_port.open(QIODevice::ReadWrite))
        throw Refused(DescribeOpenFailure());
    m_lostReason.clear();
    m_keptInput.clear();
    // A freshly opened port starts with no input, whatever the device kept.
    m_port.clear(QSerialPort::Input);
    ApplySettings();
}

void CMSComm::Close()
{
    m_port.close();
    m_lostReason.clear();
    m_keptInput.clear();
}

QString CMSComm::DescribeOpenFailure() const
{
    const QString path = m_port.portName().startsWith(QLatin1Char('/'))
                             ? m_port.portName()
                             : QStringLiteral("/dev/") + m_port.portName();
    const QString reason = m_port.errorString();
    const QByteArray native = QFile::encodeName(path);
    if (m_port.error() == QSerialPort::PermissionError && ::access(native.constData(), R_OK | W_OK) != 0
        && errno == EACCES) {
        const QString group = OwningGroup(path);
        return QStringLiteral("%1: %2\n\n没有使用该串口的权限。请把当前用户加入用户组 %3"
                              "（sudo usermod -aG %3 $USER），重新登录后再打开串口。")
            .arg(path, reason, group);
    }
    if (m_port.error() == QSerialPort::PermissionError)
        return QStringLiteral("%1: %2\n\n串口可能正被其他程序占用。").arg(path, reason);
    return QStringLiteral("%1: %2").arg(path, reason);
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

void CMSComm::SetInputMode(int mode)
{
    if (mode != 0 && mode != 1)
        throw Refused(kInvalidValue);
    m_inputMode = mode;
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

void CMSComm::SetOutput(const QByteArray& bytes)
{
    if (!m_port.isOpen()) {
        if (!m_lostReason.isEmpty())
            throw CommError(CommError::Kind::PortLost, m_lostReason);
        throw Refused(kNotOpen);
    }
    if (m_port.write(bytes) != bytes.size())
        throw Refused(m_port.errorString());
    m_port.flush();
    if (!m_lostReason.isEmpty())
        throw CommError(CommError::Kind::PortLost, m_lostReason);
}

int CMSComm::GetCommEvent() const
{
    return m_commEvent;
}

QString CMSComm::GetLostDescription() const
{
    return m_lostReason;
}

void CMSComm::RaiseEvent(int event)
{
    m_commEvent = event;
    emit OnComm();
}

void CMSComm::OnReadyRead()
{
    if (m_rThreshold > 0 && m_port.bytesAvailable() >= m_rThreshold)
        RaiseEvent(comEvReceive);
}

// An unplugged adapter shows as a resource error; the hung-up far side of a
// pseudo-terminal as a read that keeps failing. Either way the port is of no
// more use, and left open it would keep failing.
void CMSComm::OnPortError(QSerialPort::SerialPortError error)
{
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && m_port.isOpen())
        MarkLost(m_port.errorString());
}

void CMSComm::MarkLost(const QString& reason)
{
    // Bytes that arrived before the device went away are kept for GetInput.
    m_keptInput += m_port.readAll();
    m_port.close();
    m_lostReason = QStringLiteral("%1: %2").arg(m_device, reason);
    // Reported from the event loop, never from inside the access that found
    // the loss, so that the handler running then is not interrupted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_keptInput.isEmpty())
                RaiseEvent(comEvReceive);
            if (!m_lostReason.isEmpty()) {
                RaiseEvent(comEventPortLost);
                // Reported: from now on the port is simply closed.
                m_lostReason.clear();
            }
        },
        Qt::QueuedConnection);
}
