#include "sim/CaptureFile.h"

#include "record/TrafficLine.h"

#include <limits>
#include <string>
#include <utility>

CaptureReader::CaptureReader(std::istream& in) : m_in(in)
{
}

bool CaptureReader::ReadLine(bool& whole)
{
    m_text.resize(static_cast<std::size_t>(kLongestLine) + 1);
    m_in.getline(m_text.data(), kLongestLine + 1);
    const std::streamsize read = m_in.gcount();
    whole = true;
    if (m_in.eof()) {
        // The last line, without a newline after it; nothing when read is 0.
        m_text.resize(static_cast<std::size_t>(read));
        return read > 0;
    }
    if (m_in.fail()) {
        // No newline within the bound: the rest of the line is passed over.
        m_in.clear();
        m_in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        whole = false;
        m_text.resize(static_cast<std::size_t>(read));
        return true;
    }
    m_text.resize(static_cast<std::size_t>(read - 1));  // the newline is counted, not kept
    return true;
}

std::optional<CaptureChunk> CaptureReader::Next()
{
    bool whole = true;
    while (ReadLine(whole)) {
        ++m_line;
        if (whole) {
            if (auto chunk = record::ReadTrafficLine(m_text))
                return CaptureChunk{chunk->wallMs, chunk->direction == record::Direction::Received,
                                    std::move(chunk->bytes), m_line};
            if (m_line == 1 && record::IsTrafficHeader(m_text))
                continue;
        }
        ++m_skipped;
    }
    return std::nullopt;
}

void CaptureReader::Rewind()
{
    m_in.clear();
    m_in.seekg(0);
    m_line = 0;
    m_skipped = 0;
}
