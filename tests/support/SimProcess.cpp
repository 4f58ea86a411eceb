/*
 * Runs varnex-sim under a given name and waits, polling every 10 ms for up to about 5 s, until its
 * port link appears in the published-ports folder. Stop sends SIGINT, as Ctrl+C does, and kills
 * the process if it has not ended within 5 s. The output method gathers its merged channels.
 */
#include "support/SimProcess.h"

#include "portdir/PublishedPorts.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>

SimProcess::SimProcess(const QString& name, const QStringList& options) : m_name(name)
{
    m_process.setProgram(QStringLiteral(VARNEX_SIM_PATH));
    m_process.setArguments(QStringList{QStringLiteral("--name"), name} + options);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        qFatal("varnex-sim did not start: %s", qPrintable(m_process.errorString()));
    // The link appearing is the sign of readiness. A sim that never publishes one ends the run,
    // with its output in the message.
    for (int i = 0; i < 500 && !QFileInfo::exists(linkPath()); ++i)
        QTest::qWait(10);
    if (!QFileInfo::exists(linkPath()))
        qFatal("varnex-sim published no port: %s", qPrintable(output()));
}

SimProcess::~SimProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        Stop();
}

QString SimProcess::linkPath() const
{
    return QString::fromStdString(portdir::PublishedPortsFolder()) + QLatin1Char('/') + m_name;
}

int SimProcess::Stop()
{
    // A process that ended has no id: kill(0) would stop the whole group.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitCode();
    ::kill(static_cast<pid_t>(m_process.processId()), SIGINT);
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    output();
    return m_process.exitCode();
}

QString SimProcess::output()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}
