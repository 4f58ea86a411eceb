/*
 * Writes a reply's fields at once when nothing is pending and the frame throttle is quiet;
 * otherwise merges them into a pending list that Flush writes on the next frame or on demand.
 */
#include "console/ReplyFieldWriter.h"

#include <algorithm>

namespace console {

ReplyFieldWriter::ReplyFieldWriter(WriteValue write) : m_write(std::move(write))
{
}

void ReplyFieldWriter::WriteReply(std::initializer_list<FieldValue> fields)
{
    if (m_pending.empty() && m_frame.IsQuiet()) {
        m_frame.Done();
        for (const auto& [id, value] : fields)
            m_write(id, value);
        return;
    }
    for (const auto& field : fields) {
        auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&field](const FieldValue& p) { return p.first == field.first; });
        // A field already pending keeps its place and takes the newer value: pending (1,5), then
        // (1,7),(2,3), leaves (1,7),(2,3).
        if (pending == m_pending.end())
            m_pending.push_back(field);
        else
            pending->second = field.second;
    }
    m_frame.Schedule();
}

void ReplyFieldWriter::Flush()
{
    if (m_pending.empty())
        return;
    m_frame.Done();
    // Taken out first: a write may run code that decodes further replies.
    const std::vector<FieldValue> pending = std::move(m_pending);
    // Cleared because a moved-from vector is only valid, not surely empty.
    m_pending.clear();
    for (const auto& [id, value] : pending)
        m_write(id, value);
}

}  // namespace console
