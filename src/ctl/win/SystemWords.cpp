/*
 * Supplies the Windows wording of varnexctl's help: the text for the ports command and the port
 * option, the reason given when a port cannot be opened, the worked examples and the hint shown
 * when no port is named.
 */
#include "ctl/SystemWords.h"

namespace ctl {

const char* PortsCommandHelp()
{
    return "list the serial ports with what is known of each (device, manufacturer, product, serial number)";
}

QString PortOptionHelp()
{
    // Windows names serial ports COM followed by a number, so the help shows that form rather than
    // a device path.
    return QStringLiteral("the port: COM1 to COM255 (COM5, COM12); may be left out when exactly one port is listed");
}

QString PortNotOpenedHelp()
{
    return QStringLiteral("the port could not be opened: missing, or held by another program");
}

// In a Command Prompt, %ERRORLEVEL% is read when its line is, so the exit
// status is shown by a line of its own.
QString HelpExamples()
{
    return QStringLiteral(
        "  varnexctl status --port COM5\n"
        "\n"
        "  varnexctl status --watch --interval 100 --count 600 --format csv > grip.csv\n"
        "\n"
        "  varnexctl grab --speed 300 --force 400 --wait --timeout 5000\n"
        "  echo %ERRORLEVEL%\n"
        "    (in PowerShell: echo $LASTEXITCODE)\n"
        "\n"
        "  varnexctl set-opening --max 1000 --min -800\n"
        "\n"
        "  varnexctl test --cycles 50 --hold 500 --dut GR-0412 --report grip-tests\n"
        "\n"
        "  varnexctl send 01 01 14\n"
        "\n"
        "  varnexctl status --format json > status.json\n");
}

QString MissingPortHint()
{
    // Points to where Windows shows which COM number each adapter was given.
    return QStringLiteral("varnexctl ports lists the ports there are; the Device Manager's \"Ports (COM & LPT)\" "
                          "shows the COM number each adapter has, and whether it is plugged in");
}

}  // namespace ctl
