#include "serial/PortName.h"

#include "portdir/PublishedPorts.h"

namespace serial {

std::optional<QString> ResolvePortField(const QString& text, const QList<PortEntry>& listed)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    for (const PortEntry& entry : listed) {
        if (entry.name == name)
            return entry.location;
    }
    // A simulator's port that the list leaves out (another program holds
    // it, or it came after the list was made) is still known by its name.
    for (const portdir::PublishedPort& port : portdir::ListPublishedPorts()) {
        if (port.name == name.toStdString())
            return QString::fromStdString(port.location);
    }
    if (name.startsWith(QLatin1Char('/')))
        return name;
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return QStringLiteral("/dev/") + name;
}

QString TypedPortExample()
{
    return QStringLiteral("/dev/ttyUSB0");
}

}  // namespace serial
