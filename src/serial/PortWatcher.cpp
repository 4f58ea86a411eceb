#include "serial/PortWatcher.h"

#include "serial/PublishedPorts.h"

#include <libudev.h>

namespace serial {

PortWatcher::PortWatcher(QObject* parent) : QObject(parent)
{
    WatchUdev();
    std::string error;
    if (EnsurePublishedPortsFolder(&error))
        m_folder.addPath(QString::fromStdString(PublishedPortsFolder()));
    connect(&m_folder, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::PortsChanged);
}

PortWatcher::~PortWatcher()
{
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

// Events after udev has run its rules, so that a device that is announced
// has its final permissions and links.
void PortWatcher::WatchUdev()
{
    m_udev = udev_new();
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PortWatcher::OnUdevEvent);
}

void PortWatcher::OnUdevEvent()
{
    if (udev_device* device = udev_monitor_receive_device(m_monitor))
        udev_device_unref(device);
    emit PortsChanged();
}

}  // namespace serial
