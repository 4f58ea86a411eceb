#include "serial/PortName.h"

namespace serial {

namespace {

// The number after "COM": blanks skipped, an optional sign, decimal digits,
// anything after them ignored; its low 16 bits read as a signed value.
std::optional<int> PortNumber(QStringView text)
{
    if (!text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    qsizetype i = 3;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    const qsizetype firstDigit = i;
    quint32 value = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        value = value * 10 + static_cast<quint32>(text[i++].unicode() - '0');
    if (i == firstDigit)
        return std::nullopt;
    return static_cast<qint16>(static_cast<quint16>(negative ? 0u - value : value));
}

}  // namespace

std::optional<QString> ResolvePortField(const QString& text, const QList<PortEntry>& listed)
{
    const QString name = text.trimmed();
    for (const PortEntry& entry : listed) {
        if (!name.isEmpty() && entry.name == name)
            return entry.location;
    }
    // The device name of a port ("\\.\COM12") is read as its name.
    const QString prefix = QStringLiteral("\\\\.\\");
    const auto number = PortNumber(name.startsWith(prefix) ? QStringView(name).mid(prefix.size()) : QStringView(name));
    if (!number)
        return std::nullopt;
    // A number that names no port (COM0, COM300) is the system's to refuse,
    // in its own words, as for any port that is not there.
    return QStringLiteral("COM%1").arg(*number);
}

QString TypedPortExample()
{
    return QStringLiteral("COM5");
}

}  // namespace serial
