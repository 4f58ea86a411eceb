#pragma once
// One line of varnexctl's output as named fields, written out as text, as a
// JSON object or as a CSV row.

#include "ctl/CtlRequest.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace ctl {

// std::monostate: no value (left out of text and JSON, an empty CSV cell).
using FieldValue = std::variant<std::monostate, long long, double, std::string>;

struct Field {
    const char* key;   // the JSON name and CSV column
    FieldValue value;
    bool labelled = true;  // text shows "key value"; otherwise the value alone
};

using Record = std::vector<Field>;

class RecordWriter {
public:
    RecordWriter(OutputFormat format, std::FILE* out);

    OutputFormat format() const { return m_format; }

    // One line, pushed out at once so that a reader on a pipe sees it now.
    // CSV gets its header line before the first row.
    void Write(const Record& record);

private:
    void AppendText(const Record& record);
    void AppendJson(const Record& record);
    void AppendCsv(const Record& record);

    OutputFormat m_format;
    std::FILE* m_out;
    bool m_headerWritten = false;
    std::string m_line;
};

}  // namespace ctl
