/*
 * Joins udev's tty events and changes in the published-ports folder into one PortsChanged signal
 * that carries no detail.
 */
#include "serial/PortWatcher.h"

#include "portdir/PublishedPorts.h"

namespace serial {

PortWatcher::PortWatcher(QObject* parent) : QObject(parent)
{
    connect(&m_devices, &DeviceWatch::DevicesChanged, this, &PortWatcher::PortsChanged);
    std::string error;
    // A folder that cannot be made, or is not this user's, goes unwatched.
    if (portdir::EnsurePublishedPortsFolder(&error))
        m_folder.addPath(QString::fromStdString(portdir::PublishedPortsFolder()));
    connect(&m_folder, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::PortsChanged);
}

}  // namespace serial
