#include "serial/SystemPorts.h"

#include <QByteArray>
#include <QStringList>

#include <libudev.h>
#include <memory>

namespace serial {

namespace {

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

QString Property(udev_device* device, const char* key)
{
    return QString::fromUtf8(udev_device_get_property_value(device, key));
}

// The first property of `keys` that is set; udev's hardware database names
// come first, since they are what people know the device by.
QString FirstProperty(udev_device* device, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        QString value = Property(device, key);
        if (!value.isEmpty())
            return value.replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    return QString();
}

QString ByIdPath(udev_device* device)
{
    const QStringList links = Property(device, "DEVLINKS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& link : links) {
        if (link.startsWith(QLatin1String("/dev/serial/by-id/")))
            return link;
    }
    return QString();
}

// Virtual terminals and pseudo-terminals have no parent device; a UART of
// the 8250 driver is listed for every possible port, and its type tells
// (without opening it) whether one is fitted.
bool IsHardware(udev_device* device)
{
    udev_device* parent = udev_device_get_parent(device);
    if (!parent || !udev_device_get_driver(parent))
        return false;
    const char* type = udev_device_get_sysattr_value(device, "type");
    return !(type && QByteArray(type).trimmed() == "0");
}

}  // namespace

QList<PortEntry> ListSystemPorts()
{
    QList<PortEntry> ports;
    UdevPtr<udev> context(udev_new());
    if (!context)
        return ports;
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    udev_enumerate_add_match_subsystem(enumerate.get(), "tty");
    udev_enumerate_scan_devices(enumerate.get());
    for (udev_list_entry* item = udev_enumerate_get_list_entry(enumerate.get()); item;
         item = udev_list_entry_get_next(item)) {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(item)));
        const char* node = device ? udev_device_get_devnode(device.get()) : nullptr;
        if (!node || !IsHardware(device.get()))
            continue;
        PortEntry entry;
        entry.name = QString::fromUtf8(udev_device_get_sysname(device.get()));
        entry.location = QString::fromUtf8(node);
        entry.manufacturer = FirstProperty(device.get(), {"ID_VENDOR_FROM_DATABASE", "ID_VENDOR"});
        entry.description = FirstProperty(device.get(), {"ID_MODEL_FROM_DATABASE", "ID_MODEL"});
        entry.serialNumber = Property(device.get(), "ID_SERIAL_SHORT");
        entry.byIdPath = ByIdPath(device.get());
        ports.append(entry);
    }
    return ports;
}

}  // namespace serial
