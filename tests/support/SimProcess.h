#pragma once
// The simulated gripper board running as its own process, as a user runs it.

#include <QProcess>
#include <QStringList>

class SimProcess {
public:
    // Starts varnex-sim publishing its port under `name`; waits until the
    // port is there.
    explicit SimProcess(const QString& name, const QStringList& options = {});
    ~SimProcess();

    QString linkPath() const;
    // Stops it as Ctrl+C would, if it still runs; returns its exit code.
    int Stop();
    QString output();

private:
    QString m_name;
    QProcess m_process;
    QString m_output;
};
