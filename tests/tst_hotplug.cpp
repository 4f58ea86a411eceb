// The port list against a mock sysfs and udev (umockdev): what udev knows of
// each port, UARTs that are not fitted left out, and adapters plugged in and
// pulled while the console runs. Runs under umockdev-wrapper.

// GLib's headers use `signals` as a name, which Qt defines as a keyword:
// they come first.
#include <umockdev.h>

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "serial/SystemPorts.h"

#include <QComboBox>
#include <QTest>

namespace {

constexpr const char* kByIdPath = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

// A mock device tree: a UART driver with one fitted port and one that is
// not (type 0), and USB adapters that come and go.
class MockDevices {
public:
    MockDevices() : m_bed(umockdev_testbed_new())
    {
        gchar* uarts = umockdev_testbed_add_device(m_bed, "platform", "serial8250", nullptr, nullptr, nullptr);
        umockdev_testbed_set_attribute_link(m_bed, uarts, "driver", "../../bus/platform/drivers/serial8250");
        AddTty(uarts, "ttyS0", "0", {});
        AddTty(uarts, "ttyS1", "4", {});
        g_free(uarts);
    }
    ~MockDevices() { g_object_unref(m_bed); }

    // An FTDI adapter: its USB interface (with its driver) and its tty.
    QString PlugAdapter()
    {
        gchar* usb = umockdev_testbed_add_device(m_bed, "usb-serial", "1-1:1.0", nullptr, nullptr, nullptr);
        umockdev_testbed_set_attribute_link(m_bed, usb, "driver", "../../bus/usb-serial/drivers/ftdi_sio");
        const QString tty = AddTty(usb, "ttyUSB0", nullptr,
                                   {"ID_VENDOR", "FTDI", "ID_MODEL", "FT232R_USB_UART", "ID_SERIAL_SHORT", "A1B2C3",
                                    "DEVLINKS", kByIdPath});
        g_free(usb);
        umockdev_testbed_uevent(m_bed, tty.toUtf8().constData(), "add");
        return tty;
    }

    void Pull(const QString& syspath)
    {
        umockdev_testbed_uevent(m_bed, syspath.toUtf8().constData(), "remove");
        umockdev_testbed_remove_device(m_bed, syspath.toUtf8().constData());
    }

private:
    QString AddTty(const gchar* parent, const char* name, const char* type, std::initializer_list<const char*> extra)
    {
        const QByteArray node = QByteArray("/dev/") + name;
        gchar* path = umockdev_testbed_add_device(m_bed, "tty", name, parent, nullptr, "DEVNAME", node.constData(),
                                                  nullptr);
        if (type)
            umockdev_testbed_set_attribute(m_bed, path, "type", type);
        for (auto key = extra.begin(); key != extra.end(); key += 2)
            umockdev_testbed_set_property(m_bed, path, *key, *(key + 1));
        const QString syspath = QString::fromUtf8(path);
        g_free(path);
        return syspath;
    }

    UMockdevTestbed* m_bed;
};

const serial::PortEntry* Find(const QList<serial::PortEntry>& ports, const QString& name)
{
    for (const serial::PortEntry& port : ports) {
        if (port.name == name)
            return &port;
    }
    return nullptr;
}

QComboBox* PortField(ConsoleHarness& h)
{
    return qobject_cast<QComboBox*>(h.dlg().GetDlgItem(console::IDC_PORT));
}

bool Listed(ConsoleHarness& h, const QString& name)
{
    return PortField(h)->findText(name, Qt::MatchExactly) >= 0;
}

}  // namespace

class HotplugTest : public QObject {
    Q_OBJECT

private slots:
    void portsCarryWhatUdevKnowsAndUnfittedUartsAreLeftOut()
    {
        MockDevices devices;
        devices.PlugAdapter();
        const QList<serial::PortEntry> ports = serial::ListSystemPorts();

        QVERIFY(Find(ports, QStringLiteral("ttyS1")));
        QVERIFY2(!Find(ports, QStringLiteral("ttyS0")), "a UART of type 0 is not fitted");
        const serial::PortEntry* adapter = Find(ports, QStringLiteral("ttyUSB0"));
        QVERIFY(adapter);
        QCOMPARE(adapter->location, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(adapter->manufacturer, QStringLiteral("FTDI"));
        QCOMPARE(adapter->description, QStringLiteral("FT232R USB UART"));
        QCOMPARE(adapter->serialNumber, QStringLiteral("A1B2C3"));
        QCOMPARE(adapter->byIdPath, QString::fromLatin1(kByIdPath));
    }

    void anAdapterPluggedAndPulledWhileTheConsoleRunsComesAndGoes()
    {
        MockDevices devices;
        ConsoleHarness h;
        QVERIFY(Listed(h, QStringLiteral("ttyS1")));
        QVERIFY(!Listed(h, QStringLiteral("ttyUSB0")));

        const QString adapter = devices.PlugAdapter();
        QTRY_VERIFY(Listed(h, QStringLiteral("ttyUSB0")));

        // Its by-id path, typed into the field, is known as the adapter.
        PortField(h)->setEditText(QString::fromLatin1(kByIdPath));
        QVERIFY(PortField(h)->toolTip().contains(QStringLiteral("A1B2C3")));

        devices.Pull(adapter);
        QTRY_VERIFY(!Listed(h, QStringLiteral("ttyUSB0")));
        QVERIFY(Listed(h, QStringLiteral("ttyS1")));
        QCOMPARE(PortField(h)->currentText(), QString::fromLatin1(kByIdPath));
    }
};

QTEST_MAIN(HotplugTest)
#include "tst_hotplug.moc"
