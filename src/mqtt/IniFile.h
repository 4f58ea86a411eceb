#pragma once
// A small INI reader for configuration files: [sections], key=value
// lines, and comments that start with ';' or '#', at the start of a line or
// after a blank inside it ("commands=false   ; refused unless true").

#include <QList>
#include <QString>

#include <stdexcept>

namespace mqtt {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ConfigError: "line N: what".
[[noreturn]] void FailAtLine(int line, const QString& what);

struct IniEntry {
    QString key;
    QString value;
    int line;  // where it stands in the file, from 1
};

struct IniSection {
    QString name;
    int line;
    QList<IniEntry> entries;
};

// The sections of `text` in file order. Throws ConfigError naming the line
// for a line that is neither a section, a key=value, a comment nor blank, a
// key outside every section, a section given twice and a key given twice in
// one section.
QList<IniSection> ParseIni(const QString& text);

// Reads and parses `path`; a file that cannot be read throws ConfigError.
QList<IniSection> ReadIniFile(const QString& path);

// An entry's value read as what it stands for; each throws ConfigError
// naming the entry's line when it is not that.
int ReadInt(const IniEntry& entry, int low, int high);
bool ReadBool(const IniEntry& entry);  // true or false
// A file name, relative ones found in `baseDir`.
QString ReadPath(const IniEntry& entry, const QString& baseDir);
[[noreturn]] void UnknownKey(const IniEntry& entry, const QString& section);

}  // namespace mqtt
