/*
 * Parses INI text line by line into sections that keep each entry's key, value and line number,
 * and offers readers that turn an entry's value into a bounded number, a boolean or a path. Every
 * error goes through FailAtLine, so messages read "line N: what", and ReadIniFile adds the file
 * path in front.
 */
#include "mqtt/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

namespace mqtt {

namespace {

// The line without a comment: ';' or '#' at its start or after a blank.
QString WithoutComment(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A comment sign counts only at the start or after whitespace, so "a=b ; note" loses " ;
        // note" while "a=x#y" keeps its '#'.
        if ((c == QLatin1Char(';') || c == QLatin1Char('#')) && (i == 0 || line.at(i - 1).isSpace()))
            return line.left(i);
    }
    return line;
}

}  // namespace

void FailAtLine(int line, const QString& what)
{
    throw ConfigError(QStringLiteral("line %1: %2").arg(line).arg(what).toStdString());
}

QList<IniSection> ParseIni(const QString& text)
{
    QList<IniSection> sections;
    QSet<QString> sectionNames;
    QSet<QString> keys;
    // Splitting on '\n' alone leaves the '\r' of CRLF files at line ends; trimmed removes it
    // below.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const QString line = WithoutComment(lines.at(i)).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // "[]" is shorter than three characters and refused; the name between the brackets is
            // trimmed, so "[ broker ]" names broker.
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3)
                FailAtLine(number, QStringLiteral("a section is written [name]"));
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (sectionNames.contains(name))
                FailAtLine(number, QStringLiteral("section [%1] is given twice").arg(name));
            sectionNames.insert(name);
            sections.append({name, number, {}});
            // Keys are checked for duplicates only within the current section; the same key may
            // stand under different sections.
            keys.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // indexOf gives -1 when there is no '=' and 0 when the key is empty, and both are refused.
        // Only the first '=' splits, so "a=b=c" gives key a and value "b=c".
        if (equals <= 0)
            FailAtLine(number, QStringLiteral("expected key=value, [section] or a comment, not \"%1\"").arg(line));
        if (sections.isEmpty())
            FailAtLine(number, QStringLiteral("key=value before the first [section]"));
        const QString key = line.left(equals).trimmed();
        if (keys.contains(key))
            FailAtLine(number, QStringLiteral("%1 is given twice in [%2]").arg(key, sections.last().name));
        keys.insert(key);
        sections.last().entries.append({key, line.mid(equals + 1).trimmed(), number});
    }
    return sections;
}

QList<IniSection> ReadIniFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    try {
        return ParseIni(QString::fromUtf8(file.readAll()));
    } catch (const ConfigError& error) {
        throw ConfigError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what())).toStdString());
    }
}

int ReadInt(const IniEntry& entry, int low, int high)
{
    bool ok = false;
    const int value = entry.value.toInt(&ok);
    // toInt fails on text that is no whole number; read with 5 to 600, both "3" and "ten" are
    // refused.
    if (!ok || value < low || value > high)
        FailAtLine(entry.line, QStringLiteral("%1 must be a whole number from %2 to %3").arg(entry.key).arg(low).arg(high));
    return value;
}

bool ReadBool(const IniEntry& entry)
{
    // Only lowercase true and false are taken; "True" or "1" fail.
    if (entry.value == QLatin1String("true"))
        return true;
    if (entry.value == QLatin1String("false"))
        return false;
    FailAtLine(entry.line, QStringLiteral("%1 must be true or false").arg(entry.key));
}

QString ReadPath(const IniEntry& entry, const QString& baseDir)
{
    if (entry.value.isEmpty())
        FailAtLine(entry.line, QStringLiteral("%1 names no file").arg(entry.key));
    // Relative names resolve against baseDir; an absolute name comes back unchanged.
    return QDir(baseDir).absoluteFilePath(entry.value);
}

void UnknownKey(const IniEntry& entry, const QString& section)
{
    FailAtLine(entry.line, QStringLiteral("[%1] has no key %2").arg(section, entry.key));
}

}  // namespace mqtt
