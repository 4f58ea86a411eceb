/*
 * The POSIX help texts and hints: Linux device names, /dev/serial/by-id paths, and shell examples
 * that use redirection and $?.
 */
#include "ctl/SystemWords.h"

namespace ctl {

const char* PortsCommandHelp()
{
    return "list the serial ports with what is known of each (device, by-id path, manufacturer, product, serial "
           "number; held by, for a port that another program holds)";
}

QString PortOptionHelp()
{
    // Besides local names, --port also takes a line served over MQTT, whose login is read from a
    // file under ~/.config.
    return QStringLiteral("the port: a listed name (ttyUSB0, SIM1), a path, a /dev/serial/by-id path, or a line "
                          "a varnex-bridge serves, mqtt://HOST[:PORT]/STATION/N (its login from "
                          "~/.config/varnex/brokers.ini); may be left out when exactly one port is listed");
}

QString PortNotOpenedHelp()
{
    // The newline and five blanks put the continuation under the first line, as the help's
    // exit-status list lays it out.
    return QStringLiteral("the port could not be opened: missing, busy, or no permission (the message\n"
                          "     names the group to join)");
}

QString HelpExamples()
{
    // Each example starts with two blanks and an empty line parts it from the next.
    return QStringLiteral(
        "  varnexctl status --port ttyUSB0\n"
        "\n"
        "  varnexctl status --port mqtt://broker.plant/st1/1 --board 2\n"
        "\n"
        "  varnexctl status --watch --interval 100 --count 600 --format csv > grip.csv\n"
        "\n"
        "  varnexctl grab --speed 300 --force 400 --wait --timeout 5000; echo $?\n"
        "\n"
        "  varnexctl set-opening --max 1000 --min -800\n"
        "\n"
        "  varnexctl test --cycles 50 --hold 500 --dut GR-0412 --report ~/grip-tests\n"
        "\n"
        "  varnexctl send 01 01 14\n"
        "\n"
        "  varnexctl status --format json | jq .strain\n");
}

QString MissingPortHint()
{
    return QStringLiteral("varnexctl ports lists the ports there are");
}

}  // namespace ctl
