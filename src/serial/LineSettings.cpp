/*
 * Parses "baud,parity,data,stop" into QSerialPort values. Each field is trimmed and checked on its
 * own, and any bad field makes the whole text none.
 */
#include "serial/LineSettings.h"

#include <QStringList>

namespace serial {

namespace {

std::optional<QSerialPort::Parity> ParseParity(const QString& field)
{
    // Case-insensitive, so "E" and "e" both give even parity.
    const QString p = field.trimmed().toLower();
    if (p == QLatin1String("n"))
        return QSerialPort::NoParity;
    if (p == QLatin1String("e"))
        return QSerialPort::EvenParity;
    if (p == QLatin1String("o"))
        return QSerialPort::OddParity;
    if (p == QLatin1String("m"))
        return QSerialPort::MarkParity;
    if (p == QLatin1String("s"))
        return QSerialPort::SpaceParity;
    return std::nullopt;
}

std::optional<QSerialPort::StopBits> ParseStopBits(const QString& field)
{
    const QString s = field.trimmed();
    if (s == QLatin1String("1"))
        return QSerialPort::OneStop;
    if (s == QLatin1String("1.5"))
        return QSerialPort::OneAndHalfStop;
    if (s == QLatin1String("2"))
        return QSerialPort::TwoStop;
    return std::nullopt;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(const QString& text)
{
    // Exactly four fields; "9600,n,8" or a trailing comma fails.
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return std::nullopt;

    bool ok = false;
    const qint32 baud = fields[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return std::nullopt;
    const int data = fields[2].trimmed().toInt(&ok);
    // The cast works because Qt's DataBits values equal their bit counts, 5 to 8.
    if (!ok || data < 5 || data > 8)
        return std::nullopt;
    const auto parity = ParseParity(fields[1]);
    const auto stop = ParseStopBits(fields[3]);
    if (!parity || !stop)
        return std::nullopt;

    // Example: "115200, E ,7,1.5" gives 115200, EvenParity, Data7, OneAndHalfStop.
    return LineSettings{baud, *parity, static_cast<QSerialPort::DataBits>(data), *stop};
}

}  // namespace serial
