/*
 * Runs mosquitto as a child process for tests and holds the test until the broker's port accepts
 * TCP connections on the loopback address. The constructor starts it at once. Kill and Freeze
 * simulate a crash or a hang, and Start can run it again on the same configuration and port. Both
 * output channels are merged, and each call to output appends what is new to m_output, so text
 * read before a kill stays available afterwards.
 */
#include "support/BrokerProcess.h"

#include <signal.h>

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in LocalAddress(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LocalAddress(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// Binding to port 0 lets the kernel pick an unused port, which getsockname reads back. The socket
// is closed before returning, so the port is free but not reserved for the caller.
int FreeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LocalAddress(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

BrokerProcess::BrokerProcess(const QString& configFile, int port) : m_configFile(configFile), m_port(port)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    Start();
}

BrokerProcess::~BrokerProcess()
{
    Kill();
}

void BrokerProcess::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
    // Gathers the last output before the process object is started again or destroyed.
    output();
}

void BrokerProcess::Freeze()
{
    ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void BrokerProcess::Start()
{
    m_process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_configFile});
    if (!m_process.waitForStarted(5000))
        qFatal("mosquitto did not start: %s", qPrintable(m_process.errorString()));
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms. The wait ends fatally after 5 s, or as soon as mosquitto has exited, and
    // the message carries its output.
    while (!Accepts(m_port)) {
        if (waited.elapsed() > 5000 || m_process.state() == QProcess::NotRunning)
            qFatal("mosquitto takes no connections on port %d: %s", m_port, qPrintable(output()));
        QThread::msleep(20);
    }
}

QString BrokerProcess::output()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}
