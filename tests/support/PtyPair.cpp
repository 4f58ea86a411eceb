/*
 * Owns a raw pseudo-terminal pair for tests. The master descriptor is non-blocking and plays the
 * device. The slave stays open in the test, and its path is handed to the console. Read polls
 * without running the event loop, while AwaitWhileRunning and Write let Qt events run so that the
 * console can react. Pending asks the kernel how many bytes wait unread on the slave side.
 */
#include "support/PtyPair.h"

#include "sim/port/RawPty.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    const simport::RawPty pty = simport::OpenRawPty();
    m_master = pty.master;
    m_slave = pty.slave;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Programs the test starts must not hold the device open behind its back.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromStdString(pty.slavePath);
}

PtyPair::~PtyPair()
{
    CloseMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

QByteArray PtyPair::Read(int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        pollfd p{m_master, POLLIN, 0};
        // poll waits at most 10 ms, so the timeout is checked at least that often; partial reads
        // accumulate until `count` is reached.
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
    }
    return got;
}

QByteArray PtyPair::AwaitWhileRunning(int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        // Events run between reads so that the console's timers fire and its writes reach the
        // master; Drain(1) then takes whatever is already there.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        got += Drain(1);
    }
    return got;
}

int PtyPair::Pending() const
{
    int waiting = 0;
    // FIONREAD on the slave counts bytes written on the master that no reader has taken yet. A
    // failing ioctl reads as 0.
    if (::ioctl(m_slave, FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

QByteArray PtyPair::Drain(int quietMs)
{
    QByteArray got;
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        // Returns once no byte arrives within quietMs, or when a read fails or reaches the end.
        if (::poll(&p, 1, quietMs) <= 0)
            return got;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            return got;
        got.append(buf, n);
    }
}

void PtyPair::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The master is non-blocking, so a full pty gives EAGAIN instead of blocking the test; any
        // other error throws.
        const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
        } else if (errno == EAGAIN) {
            // The console has not taken what is there yet: let it.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else {
            throw std::runtime_error("write to pty master failed");
        }
    }
}

void PtyPair::CloseMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // Setting -1 makes a second call, and the destructor after a CloseMaster, skip the close.
    m_master = -1;
}
