#pragma once
// The serial communications control: one serial port behind a small set of
// properties and one event, OnComm, raised when bytes are waiting.
//
// A property access that the control cannot carry out throws
// serial::CommError; callers let it travel to the handler's dispatch
// boundary, which reports it.

#include "serial/CommError.h"
#include "serial/LineSettings.h"
#include "serial/PortLine.h"
#include "serial/PortProblem.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class CMSComm : public QObject {
    Q_OBJECT

public:
    // Causes of OnComm, read through GetCommEvent(); the values are the
    // control's CommEvent numbers.
    enum class CommEvent : qint16 {
        None = 0,  // no event yet
        Receive = 2,  // bytes are waiting
        // The device went away while the port was open (an unplugged adapter,
        // the far side of a pseudo-terminal closed); the port is closed.
        PortLost = 1100,
    };

    explicit CMSComm(QObject* parent = nullptr);
    ~CMSComm() override;

    // The device to open, as the system names it: a path (/dev/ttyUSB0) or a
    // port name (COM5).
    void SetCommPort(const QString& device);
    QString GetCommPort() const;

    bool GetPortOpen() const;
    void SetPortOpen(bool open);

    void SetSettings(const QString& settings);
    QString GetSettings() const;

    void SetInputMode(int mode);
    void SetRThreshold(int threshold);
    void SetInputLen(int length);

    // Removes and returns the waiting bytes (at most InputLen of them, all
    // of them when InputLen is 0).
    QByteArray GetInput();
    // How many received bytes wait to be taken by GetInput.
    int GetInBufferCount() const;
    // Sends the bytes in order and returns once the device has taken all of
    // them; a line that does not take them within kOutputDeadlineMs refuses
    // the output, and the bytes are dropped rather than sent late.
    void SetOutput(const QByteArray& bytes);
    static constexpr int kOutputDeadlineMs = 500;

    CommEvent GetCommEvent() const;
    // During the PortLost event: what happened to the device.
    serial::PortProblem GetLostProblem() const;

signals:
    void OnComm();

private:
    void Open();
    void Close();
    void RaiseEvent(CommEvent event);
    void OnReadyRead();
    void MarkLost();
    [[noreturn]] void ThrowLostOrNotOpen() const;

    serial::PortLine m_line;
    QString m_device;
    QString m_settingsText = QStringLiteral("9600,n,8,1");
    serial::LineSettings m_settings;
    int m_rThreshold = 0;
    int m_inputLen = 0;
    CommEvent m_commEvent = CommEvent::None;
    std::optional<serial::PortProblem> m_lost;  // set while the port is closed because its device went away
    bool m_sending = false;  // inside SetOutput: bytes that arrive are reported afterwards
};
