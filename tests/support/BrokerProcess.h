#pragma once
// Debian's Mosquitto broker as its own process, for the bridge's suites and
// benchmark: started on a configuration file, killed and started again.

#include <QProcess>
#include <QString>

// A TCP port on 127.0.0.1 that nothing listens on now.
int FreeLocalPort();

class BrokerProcess {
public:
    // Starts mosquitto -c `configFile`; waits until `port` takes connections.
    BrokerProcess(const QString& configFile, int port);
    ~BrokerProcess();

    // Kills it outright (SIGKILL), as a broker that crashed.
    void Kill();
    // Stops it (SIGSTOP) without closing anything: connections stand, and
    // nothing sent to it is read, as a broker whose machine hangs.
    void Freeze();
    // Starts it again on the same file.
    void Start();
    QString output();

private:
    QString m_configFile;
    int m_port;
    QProcess m_process;
    QString m_output;
};
