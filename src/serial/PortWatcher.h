#pragma once
// Tells when serial ports may have come or gone: a serial device added or
// removed by the system, a port published or withdrawn (the published-ports
// folder). It only says that something changed; DiscoverPorts says what.

#include "serial/DeviceWatch.h"

#include <QFileSystemWatcher>
#include <QObject>

namespace serial {

class PortWatcher : public QObject {
    Q_OBJECT

public:
    explicit PortWatcher(QObject* parent = nullptr);

signals:
    void PortsChanged();

private:
    DeviceWatch m_devices;
    QFileSystemWatcher m_folder;
};

}  // namespace serial
