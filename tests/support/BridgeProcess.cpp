/*
 * Starts the bridge with a config file for a test, merging its two output channels, stops it by
 * SIGTERM or a kill, and gathers everything it printed into one string.
 */
#include "support/BridgeProcess.h"

#include <csignal>

BridgeProcess::BridgeProcess(const QString& configFile)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(VARNEX_BRIDGE_PATH), {QStringLiteral("--config"), configFile});
    // A start that fails within five seconds aborts the whole test run.
    if (!m_process.waitForStarted(5000))
        qFatal("varnex-bridge did not start: %s", qPrintable(m_process.errorString()));
}

BridgeProcess::~BridgeProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        Kill();
}

int BridgeProcess::Stop()
{
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    output();
    return m_process.exitCode();
}

void BridgeProcess::Kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
    output();
}

QString BridgeProcess::output()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}
