#pragma once
// The line settings text, "baud,parity,data,stop"
// (for example "115200,n,8,1"), read into QSerialPort's terms.

#include <QSerialPort>
#include <QString>
#include <optional>

namespace serial {

struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// std::nullopt when the text is not of that form.
std::optional<LineSettings> ParseLineSettings(const QString& text);

}  // namespace serial
