#include "sim/CaptureFile.h"

#include "record/TrafficLine.h"

#include <string>
#include <utility>

CaptureReader::CaptureReader(std::istream& in) : m_in(in)
{
}

std::optional<CaptureChunk> CaptureReader::Next()
{
    std::string line;
    while (std::getline(m_in, line)) {
        ++m_line;
        if (auto chunk = record::ReadTrafficLine(line))
            return CaptureChunk{chunk->wallMs, chunk->direction == record::Direction::Received,
                                std::move(chunk->bytes), m_line};
        if (m_line > 1 || !record::IsTrafficHeader(line))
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
