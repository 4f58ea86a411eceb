/*
 * Turns udev's netlink monitor for the tty subsystem into a Qt signal. A socket notifier on the
 * monitor's descriptor wakes the event loop, one queued device is taken and dropped per wake, and
 * DevicesChanged fires without detail. If the context or monitor cannot be set up, no notifier
 * exists and the watch stays silent.
 */
#include "serial/DeviceWatch.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace serial {

// udev's events after it has run its rules, for tty devices.
struct DeviceWatch::Source {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Source()
    {
        // The notifier goes first, before the monitor whose descriptor it watches is freed.
        notifier.reset();
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

DeviceWatch::DeviceWatch(QObject* parent) : QObject(parent), m_source(std::make_unique<Source>())
{
    Source& source = *m_source;
    source.context = udev_new();
    if (!source.context)
        return;
    source.monitor = udev_monitor_new_from_netlink(source.context, "udev");
    if (!source.monitor || udev_monitor_filter_add_match_subsystem_devtype(source.monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(source.monitor) < 0)
        return;
    source.notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(source.monitor), QSocketNotifier::Read);
    connect(source.notifier.get(), &QSocketNotifier::activated, this, [this] {
        // Receiving drains the event so the descriptor stops reading as ready.
        if (udev_device* device = udev_monitor_receive_device(m_source->monitor))
            udev_device_unref(device);
        emit DevicesChanged();
    });
}

DeviceWatch::~DeviceWatch() = default;

}  // namespace serial
