#include "ctl/Record.h"

#include <cstdio>

namespace ctl {

namespace {

void AppendNumber(std::string& line, const FieldValue& value)
{
    char digits[32];
    if (const auto* whole = std::get_if<long long>(&value))
        std::snprintf(digits, sizeof digits, "%lld", *whole);
    else
        std::snprintf(digits, sizeof digits, "%.3f", std::get<double>(value));
    line += digits;
}

void AppendJsonString(std::string& line, const std::string& text)
{
    line += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            line += "\\\"";
            break;
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                line += escaped;
            } else {
                line += c;
            }
        }
    }
    line += '"';
}

void AppendCsvCell(std::string& line, const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

RecordWriter::RecordWriter(OutputFormat format, std::FILE* out) : m_format(format), m_out(out)
{
}

void RecordWriter::Write(const Record& record)
{
    m_line.clear();
    switch (m_format) {
    case OutputFormat::Text:
        AppendText(record);
        break;
    case OutputFormat::Json:
        AppendJson(record);
        break;
    case OutputFormat::Csv:
        AppendCsv(record);
        break;
    }
    m_line += '\n';
    std::fwrite(m_line.data(), 1, m_line.size(), m_out);
    std::fflush(m_out);
}

void RecordWriter::AppendText(const Record& record)
{
    for (const Field& field : record) {
        if (std::holds_alternative<std::monostate>(field.value))
            continue;
        if (!m_line.empty())
            m_line += "  ";
        if (field.labelled) {
            for (const char* c = field.key; *c; ++c)
                m_line += *c == '_' ? ' ' : *c;
            m_line += ' ';
        }
        if (const auto* text = std::get_if<std::string>(&field.value))
            m_line += *text;
        else
            AppendNumber(m_line, field.value);
    }
}

void RecordWriter::AppendJson(const Record& record)
{
    m_line += '{';
    bool first = true;
    for (const Field& field : record) {
        if (std::holds_alternative<std::monostate>(field.value))
            continue;
        if (!first)
            m_line += ',';
        first = false;
        AppendJsonString(m_line, field.key);
        m_line += ':';
        if (const auto* text = std::get_if<std::string>(&field.value))
            AppendJsonString(m_line, *text);
        else
            AppendNumber(m_line, field.value);
    }
    m_line += '}';
}

void RecordWriter::AppendCsv(const Record& record)
{
    if (!m_headerWritten) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                m_line += ',';
            m_line += record[i].key;
        }
        m_line += '\n';
        m_headerWritten = true;
    }
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i > 0)
            m_line += ',';
        const FieldValue& value = record[i].value;
        if (const auto* text = std::get_if<std::string>(&value))
            AppendCsvCell(m_line, *text);
        else if (!std::holds_alternative<std::monostate>(value))
            AppendNumber(m_line, value);
    }
}

}  // namespace ctl
