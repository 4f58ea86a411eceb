#include "portlink/RemotePortName.h"

#include <QRegularExpression>

namespace gripper {

namespace {

const QString kScheme = QStringLiteral("mqtt://");

}  // namespace

bool NamesRemotePort(const QString& text)
{
    return text.trimmed().startsWith(kScheme, Qt::CaseInsensitive);
}

// No part of a well-formed name holds an '@', and a password may hold '/'
// and '@' itself: all up to the last '@' goes.
QString WithoutCredentials(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype authority = trimmed.indexOf(QStringLiteral("://"));
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    if (authority < 0 || at < authority)
        return trimmed;
    return trimmed.left(authority + 3) + QStringLiteral("…") + trimmed.mid(at);
}

std::optional<RemotePortName> ReadRemotePortName(const QString& text, QString* error)
{
    // host (a name, an IPv4 address or an [IPv6] one), an optional port, the
    // station as its bridge names it, the line's number.
    static const QRegularExpression kForm(QStringLiteral(
        "^mqtt://(?<host>[A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(?::(?<port>[0-9]{1,5}))?/(?<station>[A-Za-z0-9_.-]+)/"
        "(?<line>[1-9][0-9]{0,2})$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (WithoutCredentials(trimmed) != trimmed) {
        // Not echoed: what stands before the '@' may be a password.
        *error = QStringLiteral("credentials are not taken from the port name; "
                                "put the login in brokers.ini in your Varnex configuration folder");
        return std::nullopt;
    }
    const QRegularExpressionMatch match = kForm.match(trimmed);
    const int port = match.captured(QStringLiteral("port")).toInt();
    if (!match.hasMatch() || port > 65535 || (match.hasCaptured(QStringLiteral("port")) && port == 0)) {
        *error = QStringLiteral("not a remote line: write mqtt://host[:port]/<station>/<line>, "
                                "as mqtt://broker.plant/st1/1");
        return std::nullopt;
    }
    RemotePortName name;
    name.host = match.captured(QStringLiteral("host"));
    if (name.host.startsWith(QLatin1Char('[')))
        name.host = name.host.mid(1, name.host.size() - 2);
    name.port = port;
    name.station = match.captured(QStringLiteral("station"));
    name.line = match.captured(QStringLiteral("line")).toInt();
    return name;
}

}  // namespace gripper
