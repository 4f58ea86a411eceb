#pragma once
// Tells when serial ports may have come or gone: a tty device added or
// removed (udev), a port published or withdrawn (the published-ports
// folder). It only says that something changed; DiscoverPorts says what.

#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

struct udev;
struct udev_monitor;

namespace serial {

class PortWatcher : public QObject {
    Q_OBJECT

public:
    explicit PortWatcher(QObject* parent = nullptr);
    ~PortWatcher() override;

signals:
    void PortsChanged();

private:
    void WatchUdev();
    void OnUdevEvent();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QFileSystemWatcher m_folder;
};

}  // namespace serial
