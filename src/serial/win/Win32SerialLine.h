#pragma once
// A serial line on Windows through the Win32 API: one COM port with the
// line settings asked for, no flow control.
//
// All I/O is overlapped, each operation with an event handle of its own;
// nothing is bound to an I/O completion port. The line keeps a read of one
// byte pending: it ends when a byte arrives. The Qt event loop watches its
// event handle; then the line reads what else the driver holds, signals
// readyRead and keeps the next one-byte read pending. A program without an
// event loop reads with Read(deadline), which waits on the same handle.
// Writing hands the bytes to the device within the caller's deadline or
// drops them.
//
// Windows tells why a port does not open: access denied means that another
// program holds it, file not found that there is no such port. An operation
// that fails on an open port (bad command, device removed, an operation
// aborted by the system: an adapter pulled) means that the device is gone:
// the port is closed and lost() is signalled.

#include "serial/LineSettings.h"
#include "serial/PortProblem.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QWinEventNotifier;

namespace serial {

class Win32SerialLine : public QObject {
    Q_OBJECT

public:
    enum class WriteResult {
        Written,   // the device took every byte
        TimedOut,  // the device did not take them in time; the rest is dropped
        Lost,      // the device is gone (lost() was signalled)
        NotOpen,
    };

    explicit Win32SerialLine(QObject* parent = nullptr);
    ~Win32SerialLine() override;
    Win32SerialLine(const Win32SerialLine&) = delete;
    Win32SerialLine& operator=(const Win32SerialLine&) = delete;

    // Opens a port by its name ("COM5") or its device path ("\\.\COM5").
    // std::nullopt when it is open; else why not: Missing, Busy or Other.
    std::optional<PortProblem> Open(const QString& port, const LineSettings& settings);
    // The system's reason when it refuses the settings on the open port.
    std::optional<QString> Apply(const LineSettings& settings);
    void Close();
    bool IsOpen() const;

    // Returns once the device has taken the bytes or `deadlineMs` passed.
    WriteResult Write(const QByteArray& bytes, int deadlineMs);

    // The bytes that have arrived, without waiting.
    QByteArray ReadAll();
    // The bytes that arrive until the deadline: returns as soon as some are
    // in, empty when none came or the device went away.
    QByteArray Read(QDeadlineTimer deadline);

    // After lost(): what happened to the device.
    PortProblem LostProblem() const { return m_lostProblem; }

signals:
    void readyRead();
    // The device went away under the open port; the port is closed.
    void lost();

private:
    struct Handles;
    using SystemError = unsigned long;  // a DWORD from GetLastError(); 0 is success

    // Keeps the one-byte read pending.
    SystemError ArmArrivalRead();
    // Ends the pending one-byte read; a byte it took joins the received ones.
    void EndArrivalRead();
    // Takes the byte of the one-byte read if it has ended, then everything
    // the driver holds behind it, and keeps the next one-byte read pending.
    // ERROR_IO_INCOMPLETE: no byte has arrived yet.
    SystemError TakeArrivedBytes();
    SystemError ReadQueuedBytes();
    void OnArrival();
    void MarkLost(SystemError error);

    std::unique_ptr<Handles> m_handles;
    QWinEventNotifier* m_notifier = nullptr;
    QString m_port;
    QByteArray m_received;
    bool m_arrivalPending = false;
    PortProblem m_lostProblem;
};

}  // namespace serial
