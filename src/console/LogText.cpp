#include "console/LogText.h"

#include "console/TextRuns.h"
#include "sys/FreedMemory.h"

#include <algorithm>

namespace console {

void LogText::Append(QChar c)
{
    Append(QStringView(&c, 1));
}

// Copied a chunk's room at a time. A new chunk is not filled first: every
// entry is written before it is read.
void LogText::Append(QStringView piece)
{
    const char16_t* from = piece.utf16();
    qsizetype left = piece.size();
    while (left > 0) {
        if ((m_size & kChunkMask) == 0 && static_cast<std::size_t>(m_size >> kChunkBits) == m_chunks.size())
            m_chunks.push_back(std::unique_ptr<char16_t[]>(new char16_t[kChunkSize]));
        const qsizetype room = kChunkSize - (m_size & kChunkMask);
        const qsizetype count = std::min(left, room);
        std::copy_n(from, count, m_chunks[m_size >> kChunkBits].get() + (m_size & kChunkMask));
        from += count;
        left -= count;
        m_size += count;
    }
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
