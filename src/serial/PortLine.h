#pragma once
// One open serial port, as the link drives it: opened, its line
// settings applied, bytes written through to the device within a deadline,
// received bytes kept until read, and a device that goes away under the
// open port reported at once, from inside the call that found it. Each system has its own implementation
// (posix/PortLine.cpp, win/PortLine.cpp); CMake builds the one of the system.

#include "serial/LineSettings.h"
#include "serial/PortProblem.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace serial {

class PortLine : public QObject {
    Q_OBJECT

public:
    enum class WriteResult {
        Written,   // the device took every byte
        Refused,   // the system refused the bytes; WriteError() says why
        TimedOut,  // the device did not take them in time; the rest is dropped
        Lost,      // the device went away (lost() has been signalled)
    };

    explicit PortLine(QObject* parent = nullptr);
    ~PortLine() override;
    PortLine(const PortLine&) = delete;
    PortLine& operator=(const PortLine&) = delete;

    // Opens `device` (a path or a port name of the system) with no input
    // yet; std::nullopt when it is open, else why not.
    std::optional<PortProblem> Open(const QString& device);
    // The system's reason when it refuses the settings on the open port.
    std::optional<QString> Apply(const LineSettings& settings);
    void Close();
    bool IsOpen() const;

    // Writes the bytes and returns once the device has taken them all or
    // `deadlineMs` passed. Bytes that arrive meanwhile are kept; readyRead()
    // for them comes from the event loop afterwards.
    WriteResult Write(const QByteArray& bytes, int deadlineMs);
    // The system's reason for the last refused write.
    QString WriteError() const;

    qint64 BytesAvailable() const;
    // Takes up to `count` received bytes (all of them when 0). The bytes that
    // came before the device went away can still be taken after lost().
    QByteArray Read(qint64 count);

    // After lost(): what happened to the device.
    PortProblem LostProblem() const;

signals:
    void readyRead();
    // The device went away under the open port; the port is closed.
    void lost();

private:
    // The port as the system's API holds it.
    struct Device;
    std::unique_ptr<Device> m_device;
};

}  // namespace serial
