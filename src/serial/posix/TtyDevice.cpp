#include "serial/posix/TtyDevice.h"

#include "serial/DevicePath.h"
#include "serial/PortDiagnosis.h"
#include "sys/ErrorText.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace {

std::optional<speed_t> Speed(qint32 baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return std::nullopt;
    }
}

tcflag_t CharacterSize(QSerialPort::DataBits bits)
{
    switch (bits) {
    case QSerialPort::Data5: return CS5;
    case QSerialPort::Data6: return CS6;
    case QSerialPort::Data7: return CS7;
    case QSerialPort::Data8: break;
    }
    return CS8;
}

}  // namespace

TtyDevice::~TtyDevice()
{
    Close();
}

std::optional<PortProblem> TtyDevice::Open(const QString& device)
{
    Close();
    m_device = device;
    // The real device, not a link to it: its name is short and the same
    // whichever link led to it, which is what its lock is named after.
    m_target = RealDevicePath(device);
    const QByteArray path = QFile::encodeName(m_target);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return DiagnoseOpenFailure(m_device, m_target, errno);
    // Held in any of the folders where serial programs keep their locks.
    if (auto held = DiagnoseLock(m_device, m_target))
        return held;
    if (auto refused = m_lock.Take(m_device, m_target))
        return refused;

    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        m_lock.Release();
        return DiagnoseOpenFailure(m_device, m_target, error);
    }
    termios line {};
    if (::tcgetattr(fd, &line) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        const PortProblem problem{PortProblem::Kind::Other, m_device, sys::ErrorText(errno), QString(), m_target};
        ::close(fd);
        m_lock.Release();
        return problem;
    }
    m_found = line;
    m_fd = fd;
    ::cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    // Reads never wait (the descriptor does not block); with one byte as the
    // least a read takes, a read of nothing fails with EAGAIN, and only a
    // hung-up device reads as the end of the input.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &line);
    // A freshly opened port starts with no input, whatever the device kept.
    ::tcflush(fd, TCIFLUSH);
    return std::nullopt;
}

std::optional<QString> TtyDevice::Apply(const LineSettings& settings)
{
    termios line {};
    if (::tcgetattr(m_fd, &line) != 0)
        return sys::ErrorText(errno);
    const std::optional<speed_t> speed = Speed(settings.baudRate);
    if (!speed)
        return QStringLiteral("the speed %1 is not one of the system's").arg(settings.baudRate);
    if (settings.stopBits == QSerialPort::OneAndHalfStop)
        return QStringLiteral("1.5 stop bits are not supported");
    ::cfsetispeed(&line, *speed);
    ::cfsetospeed(&line, *speed);
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    line.c_cflag |= CharacterSize(settings.dataBits) | CLOCAL | CREAD;
    switch (settings.parity) {
    case QSerialPort::NoParity: break;
    case QSerialPort::EvenParity: line.c_cflag |= PARENB; break;
    case QSerialPort::OddParity: line.c_cflag |= PARENB | PARODD; break;
    case QSerialPort::SpaceParity: line.c_cflag |= PARENB | CMSPAR; break;
    case QSerialPort::MarkParity: line.c_cflag |= PARENB | CMSPAR | PARODD; break;
    }
    if (settings.stopBits == QSerialPort::TwoStop)
        line.c_cflag |= CSTOPB;
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (settings.parity != QSerialPort::NoParity)
        line.c_iflag |= INPCK;
    if (::tcsetattr(m_fd, TCSANOW, &line) != 0)
        return sys::ErrorText(errno);
    return std::nullopt;
}

void TtyDevice::Close()
{
    if (m_fd >= 0) {
        // The line goes back as it was found, and others may open it again.
        ::tcsetattr(m_fd, TCSANOW, &m_found);
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    m_lock.Release();
}

}  // namespace serial
