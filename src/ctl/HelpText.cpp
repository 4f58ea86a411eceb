/*
 * Writes the help and version texts for varnexctl. The commands and options come from the command
 * table, so the help follows whatever the parser accepts. Entry lays out each term and its text in
 * two columns and wraps the text at the line width. HelpText joins a fixed introduction, one entry
 * per command, one per option, the help and version switches, the exit status list and the
 * examples.
 */
#include "ctl/HelpText.h"

#include "ctl/CommandTable.h"
#include "ctl/SystemWords.h"
#include "VarnexVersion.h"

#include <QStringList>

namespace ctl {

namespace {

// The column where each entry's text begins, so it fits terms such as "--format FORMAT" on the
// same line.
constexpr int kHelpColumn = 24;
constexpr int kLineWidth = 79;

// "  term      text that wraps", the text continued under its first line.
QString Entry(const QString& term, const QString& text)
{
    const QString indent(kHelpColumn, QLatin1Char(' '));
    QString out = QStringLiteral("  ") + term;
    // The term needs two spaces before the text column, so a term longer than 20 characters puts
    // its text on the next line. For example, "--format FORMAT" (17 characters with its indent) is
    // padded to 24 characters instead.
    if (out.size() + 2 > kHelpColumn)
        out += QLatin1Char('\n') + indent;
    else
        out = out.leftJustified(kHelpColumn);
    int column = kHelpColumn;
    bool lineStart = true;
    // Runs of spaces in the table text are dropped, and each word is set off by one space.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word moves to a new line when a space plus the word would pass column 79. The first
        // word of a line is never moved, so a word too long for the width runs past it.
        if (!lineStart && column + 1 + word.size() > kLineWidth) {
            out += QLatin1Char('\n') + indent;
            column = kHelpColumn;
            lineStart = true;
        }
        if (!lineStart) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    return out + QLatin1Char('\n');
}

}  // namespace

QString HelpText()
{
    QString help = QStringLiteral(
        "Usage: varnexctl COMMAND [OPTIONS]\n"
        "Drives an electric gripper's controller board over its serial line, from a shell,\n"
        "a test bench or a script: the same commands, range checks and frames as the\n"
        "Varnex console, with exit codes that tell what happened. Results go to stdout,\n"
        "messages to stderr. The commands that only send (release, grab without --wait,\n"
        "save, estop, zero) print nothing as text, and with --format json or csv one\n"
        "record of the frame sent. Each option is given at most once.\n"
        "\n"
        "Commands:\n");
    for (const CommandSpec& command : CommandSpecs()) {
        QString term = QLatin1String(command.name);
        // An empty arguments string means the command takes none, so no space is added.
        if (*command.arguments)
            term += QLatin1Char(' ') + QLatin1String(command.arguments);
        help += Entry(term, QLatin1String(command.help));
    }
    help += QStringLiteral("\nOptions:\n");
    for (const OptionSpec& option : OptionSpecs()) {
        QString term = QStringLiteral("--") + QLatin1String(option.name);
        // A null valueName marks a switch, which is shown without a value.
        if (option.valueName)
            term += QLatin1Char(' ') + QLatin1String(option.valueName);
        help += Entry(term, option.help);
    }
    // Help and version are not entries in the option table, so they are added here in the same
    // layout.
    help += Entry(QStringLiteral("-h, --help"), QStringLiteral("show this help and exit"));
    help += Entry(QStringLiteral("--version"), QStringLiteral("show the version and exit"));
    help += QStringLiteral(
        "\n"
        "Exit status:\n"
        "  0  done (grab --wait: the grip holds)\n"
        "  1  ") + PortNotOpenedHelp() + QStringLiteral("\n"
        "  2  usage error or a value out of range; nothing was sent\n"
        "  3  no valid reply in time (set-opening: the board's echo differs from what was\n"
        "     set; test: the board did not answer or went silent, or the run was ended\n"
        "     on the line by an emergency stop or a motion command from elsewhere)\n"
        "  4  grab --wait ended without a hold: the jaw stopped, or --timeout passed\n"
        "  5  the port went away during the command\n"
        "  6  the output could not be written: a full disk, say, or a pipe closed before\n"
        "     the first line (a reader that closes it after a line, as head -1 does,\n"
        "     ends the command with 0); test: the --report folder cannot be made\n"
        "  7  test ran and the gripper failed: a cycle or a summary limit broken\n"
        "  130  interrupted by Ctrl+C before the command was done; a status --watch or\n"
        "       monitor that has printed something ends with 0 on Ctrl+C or SIGTERM; a\n"
        "       test stops the gripper and writes its record ABORTED first\n"
        "  143  the same for SIGTERM\n"
        "\n"
        "Examples:\n") + HelpExamples();
    return help;
}

QString VersionText()
{
    return QStringLiteral("varnexctl %1\n").arg(QLatin1String(kVarnexVersion));
}

}  // namespace ctl
