#pragma once
// varnex-bridge running as its own process on a configuration file.

#include <QProcess>
#include <QString>

class BridgeProcess {
public:
    explicit BridgeProcess(const QString& configFile);
    ~BridgeProcess();

    // Ends it as systemctl stop would (SIGTERM); returns its exit code.
    int Stop();
    // Kills it outright (SIGKILL).
    void Kill();
    QString output();

private:
    QProcess m_process;
    QString m_output;
};
