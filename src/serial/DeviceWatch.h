#pragma once
// Tells when the system has added or removed a serial device, once it has
// made the device ready to use (its permissions and links in place).

#include <QObject>

#include <memory>

namespace serial {

class DeviceWatch : public QObject {
    Q_OBJECT

public:
    explicit DeviceWatch(QObject* parent = nullptr);
    ~DeviceWatch() override;

signals:
    void DevicesChanged();

private:
    // What the system watches with; a watch the system refuses is none.
    struct Source;
    std::unique_ptr<Source> m_source;
};

}  // namespace serial
