// varnex-bridge: gripper boards on serial lines, served to an MQTT broker.

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeHelp.h"
#include "bridge/StationBridge.h"
#include "bridge/StopSignals.h"
#include "VarnexVersion.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Used for bad arguments and also for ConfigError from the broker settings.
constexpr int kExitUsage = 2;

int Usage(const QString& message)
{
    std::fprintf(stderr, "varnex-bridge: %s\nTry varnex-bridge --help.\n", qPrintable(message));
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnex-bridge"));
    qSetMessagePattern(QStringLiteral("varnex-bridge: %{message}"));

    // Arguments are read left to right. --help and --version exit with 0 where they are met, so a
    // bad argument before them ends with a usage error first.
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString configPath;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help")) {
            std::fputs(qPrintable(bridge::BridgeHelp()), stdout);
            return 0;
        }
        if (args[i] == QLatin1String("--version")) {
            std::printf("varnex-bridge %s\n", kVarnexVersion);
            return 0;
        }
        // A second --config is refused: "--config a --config b" stops at the second "--config" as
        // an unexpected argument. A --config with nothing after it is refused the same way.
        if (args[i] == QLatin1String("--config") && i + 1 < args.size() && configPath.isEmpty())
            configPath = args[++i];
        else if (args[i].startsWith(QLatin1String("--config=")) && configPath.isEmpty())
            configPath = args[i].mid(9);
        else
            return Usage(QStringLiteral("unexpected argument %1").arg(args[i]));
    }
    if (configPath.isEmpty())
        return Usage(QStringLiteral("give the station's file with --config FILE"));

    try {
        // The stop lambda captures `station` by reference; this is valid because exec returns
        // inside this scope.
        bridge::StationBridge station(bridge::ReadBridgeConfig(configPath));
        bridge::OnStopSignals([&station] {
            station.Stop();
            QCoreApplication::quit();
        });
        station.Start();
        return QCoreApplication::exec();
    } catch (const mqtt::ConfigError& error) {
        // A ConfigError, which the StationBridge constructor throws for unusable broker settings,
        // becomes a usage message with exit code 2.
        return Usage(QString::fromUtf8(error.what()));
    }
}
