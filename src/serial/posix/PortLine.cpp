// The serial line on Linux: the device opened as serial/posix/TtyDevice.h
// says, read when the event loop sees bytes waiting on its descriptor, and
// a loss told in the system's terms.

#include "serial/PortLine.h"

#include "serial/PortDiagnosis.h"
#include "serial/posix/TtyDevice.h"
#include "sys/ErrorText.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

namespace {

// Received bytes kept at most. While this many wait to be taken the device
// is not read: a device that sends faster than its bytes are taken waits in
// the system's buffer rather than in memory, and a device that never stops
// sending cannot hold the event loop. Reading goes on once some are taken.
constexpr qsizetype kKeptMost = 64 * 1024;

}  // namespace

struct PortLine::Device {
    explicit Device(PortLine* owner) : line(owner) {}

    // Moves the bytes waiting on the device into `input`; true when there
    // were any. A device that fails is lost.
    bool ReadWaiting()
    {
        const qsizetype before = input.size();
        char chunk[4096];
        while (tty.IsOpen() && input.size() < kKeptMost) {
            const ssize_t n = ::read(tty.Handle(), chunk, sizeof chunk);
            if (n > 0) {
                input.append(chunk, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            // The end of the input, or a read that fails: an unplugged
            // adapter, the hung-up far side of a pseudo-terminal. Left open,
            // the port would keep failing.
            Lose(n == 0 ? QStringLiteral("end of file") : sys::ErrorText(errno));
        }
        ResumeReadingBelowBound();
        return input.size() > before;
    }

    void ResumeReadingBelowBound()
    {
        if (readable)
            readable->setEnabled(input.size() < kKeptMost);
    }

    // The device failed for good with `reason`: the port closes, and what
    // was read from it can still be taken.
    void Lose(const QString& reason)
    {
        lostProblem = DiagnoseLoss(tty.device(), tty.target(), reason);
        StopWatching();
        tty.Close();
        emit line->lost();
    }

    // The notifier may be the one whose signal runs now: it goes once the
    // event loop is back.
    void StopWatching()
    {
        if (readable) {
            readable->setEnabled(false);
            readable.release()->deleteLater();
        }
    }

    PortLine* line;
    TtyDevice tty;
    std::unique_ptr<QSocketNotifier> readable;  // while open
    QByteArray input;  // read from the device, not yet taken
    PortProblem lostProblem;
};

PortLine::PortLine(QObject* parent) : QObject(parent), m_device(std::make_unique<Device>(this)) {}

PortLine::~PortLine()
{
    Close();
}

std::optional<PortProblem> PortLine::Open(const QString& device)
{
    Close();
    Device& d = *m_device;
    if (auto refused = d.tty.Open(device))
        return refused;
    d.lostProblem = {};
    d.readable = std::make_unique<QSocketNotifier>(d.tty.Handle(), QSocketNotifier::Read);
    connect(d.readable.get(), &QSocketNotifier::activated, this, [this] {
        if (m_device->ReadWaiting())
            emit readyRead();
    });
    return std::nullopt;
}

std::optional<QString> PortLine::Apply(const LineSettings& settings)
{
    return m_device->tty.Apply(settings);
}

void PortLine::Close()
{
    Device& d = *m_device;
    d.StopWatching();
    d.tty.Close();
    d.input.clear();
}

bool PortLine::IsOpen() const
{
    return m_device->tty.IsOpen();
}

PortLine::WriteResult PortLine::Write(const QByteArray& bytes, int deadlineMs)
{
    Device& d = *m_device;
    const QDeadlineTimer deadline(deadlineMs);
    qsizetype done = 0;
    while (d.tty.IsOpen() && done < bytes.size()) {
        const ssize_t n = ::write(d.tty.Handle(), bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            const QString reason = sys::ErrorText(errno);
            // What came in before the device failed can still be taken.
            d.ReadWaiting();
            if (d.tty.IsOpen())
                d.Lose(reason);
            return WriteResult::Lost;
        }
        if (deadline.hasExpired()) {
            // Bytes that could not go out now must never go out later.
            ::tcflush(d.tty.Handle(), TCOFLUSH);
            return WriteResult::TimedOut;
        }
        pollfd wait{d.tty.Handle(), POLLOUT, 0};
        ::poll(&wait, 1, int(deadline.remainingTime()));
    }
    return d.tty.IsOpen() ? WriteResult::Written : WriteResult::Lost;
}

// Every failed write loses the device here.
QString PortLine::WriteError() const
{
    return QString();
}

qint64 PortLine::BytesAvailable() const
{
    return m_device->input.size();
}

QByteArray PortLine::Read(qint64 count)
{
    Device& d = *m_device;
    QByteArray bytes = d.input.left(count == 0 ? d.input.size() : count);
    d.input.remove(0, bytes.size());
    d.ResumeReadingBelowBound();
    return bytes;
}

PortProblem PortLine::LostProblem() const
{
    return m_device->lostProblem;
}

}  // namespace serial
