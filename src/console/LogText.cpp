#include "console/LogText.h"

#include "console/TextRuns.h"
#include "sys/FreedMemory.h"

#include <algorithm>

namespace console {

void LogText::Append(QChar c)
{
    if ((m_size & kChunkMask) == 0 && static_cast<std::size_t>(m_size >> kChunkBits) == m_chunks.size())
        m_chunks.push_back(std::make_unique<char16_t[]>(kChunkSize));
    m_chunks[m_size >> kChunkBits][m_size & kChunkMask] = c.unicode();
    ++m_size;
}

void LogText::Append(QStringView piece)
{
    for (QChar c : piece)
        Append(c);
}

// Gives the text's memory back to the system: the chunks are freed, and the
// allocator is asked to return the heap they leave free instead of keeping
// it for later.
void LogText::Clear()
{
    std::vector<std::unique_ptr<char16_t[]>>().swap(m_chunks);
    m_size = 0;
    ++m_generation;
    sys::ReturnFreedMemory();
}

QString LogText::Mid(qsizetype from, qsizetype count) const
{
    return MidOfRuns(*this, from, count);
}

QStringView LogText::Run(qsizetype from) const
{
    if (from >= m_size)
        return {};
    const qsizetype inChunk = std::min(m_size - from, kChunkSize - (from & kChunkMask));
    return QStringView(m_chunks[from >> kChunkBits].get() + (from & kChunkMask), inChunk);
}

}  // namespace console
