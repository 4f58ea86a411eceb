/*
 * Builds each output line in the reused m_line buffer according to the writer's format, then
 * writes and flushes it in one call. Text drops empty fields and joins the rest with two spaces.
 * JSON leaves empty fields out of the object. CSV keeps them as empty cells, under a header taken
 * from the first record's keys.
 */
#include "ctl/Record.h"

#include "ctl/Failure.h"
#include "record/Cells.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ctl {

namespace {

void AppendNumber(std::string& line, const FieldValue& value)
{
    // Any value that is not a long long is read as a double; only numbers are passed here.
    if (const auto* whole = std::get_if<long long>(&value))
        record::AppendInteger(line, *whole);
    else
        record::AppendDecimal(line, std::get<double>(value));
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

}  // namespace

Failure OutputFailure(int error)
{
    // EPIPE, the reader of a pipe gone, makes the failure a stop rather than a fault. Monitor
    // checks this code and then ends without printing its tally.
    return Failure(kExitOutputNotWritten,
                   QStringLiteral("the output could not be written: %1").arg(QString::fromLocal8Bit(std::strerror(error))),
                   error == EPIPE ? Failure::Cause::Stop : Failure::Cause::Fault);
}

void WriteOut(std::FILE* out, const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
        throw OutputFailure(errno);
}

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
    WriteOut(m_out, m_line);
    ++m_linesWritten;
}

void RecordWriter::AppendText(const Record& record)
{
    for (const Field& field : record) {
        if (std::holds_alternative<std::monostate>(field.value))
            continue;
        // Fields are joined by two spaces; empty (monostate) fields leave no gap.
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

void RecordWriter::AppendCsv(const Record& fields)
{
    // The header comes from the first record's keys and goes out in the same write as its first
    // row. Later records are taken to have the same fields in the same order.
    if (!m_headerWritten) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                m_line += ',';
            m_line += fields[i].key;
        }
        m_line += '\n';
        m_headerWritten = true;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_line += ',';
        // An empty value still gets its cell, which keeps the columns in line with the header.
        const FieldValue& value = fields[i].value;
        if (const auto* text = std::get_if<std::string>(&value))
            record::AppendCsvText(m_line, *text);
        else if (!std::holds_alternative<std::monostate>(value))
            AppendNumber(m_line, value);
    }
}

}  // namespace ctl
