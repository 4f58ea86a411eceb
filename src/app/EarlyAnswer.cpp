#include "app/EarlyAnswer.h"

#include "VarnexVersion.h"
#include "app/DisplayServer.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

constexpr char kProgram[] = "varnex";

// The value of Qt's option `name` (-name or --name, then the value).
QByteArray QtOption(int argc, char** argv, const char* name)
{
    QByteArray value;
    const QByteArray single = QByteArray("-") + name;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == single || arg == "-" + single)
            value = argv[i + 1];
    }
    return value;
}

// The platform Qt is asked for: a -platform (or --platform) argument, else
// QT_QPA_PLATFORM; empty for Qt's default.
QByteArray ChosenPlatform(int argc, char** argv)
{
    const QByteArray argument = QtOption(argc, argv, "platform");
    return argument.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : argument;
}

}  // namespace

std::optional<int> AnswerBeforeWindow(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Qt's own options (-platform offscreen, -display :1, ...) are read by
    // the application later; here they are unknown words, let through.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Operator console for an electric robot gripper on a serial line.\n"
        "Qt's own options, such as -platform offscreen or -display :1, are accepted too."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(arguments);

    // Qt's own options are not listed without an application: both ask for
    // this help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // No application object exists yet, so Qt names the program as a
        // placeholder.
        const QString text = parser.helpText().replace(QStringLiteral("<executable_name>"), QLatin1String(kProgram));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return EXIT_SUCCESS;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", kProgram, kVarnexVersion);
        return EXIT_SUCCESS;
    }
    if (DisplayServerMissing(ChosenPlatform(argc, argv))) {
        std::fprintf(stderr,
                     "%s: no display to open the console on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "run it in a desktop session, or choose a platform that needs none, such as -platform vnc.\n",
                     kProgram);
        return EXIT_FAILURE;
    }
    return std::nullopt;
}

std::optional<QByteArray> ChosenXDisplay(int argc, char** argv)
{
    if (!ShowsOnX(ChosenPlatform(argc, argv)))
        return std::nullopt;
    return QtOption(argc, argv, "display");
}

}  // namespace app
