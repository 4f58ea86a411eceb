#include "ReplyFieldWriter.h"

#include <algorithm>

namespace {

constexpr qint64 kFrameMs = 16;

}  // namespace

ReplyFieldWriter::ReplyFieldWriter(WriteValue write) : m_write(std::move(write))
{
    m_frame.setSingleShot(true);
    QObject::connect(&m_frame, &QTimer::timeout, [this] { Flush(); });
}

void ReplyFieldWriter::WriteReply(std::initializer_list<FieldValue> fields)
{
    const bool quiet = m_pending.empty() && (!m_sinceWrite.isValid() || m_sinceWrite.elapsed() >= kFrameMs);
    if (quiet) {
        for (const auto& [id, value] : fields)
            m_write(id, value);
        m_sinceWrite.start();
        return;
    }
    for (const auto& field : fields) {
        auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&field](const FieldValue& p) { return p.first == field.first; });
        if (pending == m_pending.end())
            m_pending.push_back(field);
        else
            pending->second = field.second;
    }
    if (!m_frame.isActive())
        m_frame.start(static_cast<int>(std::max<qint64>(0, kFrameMs - m_sinceWrite.elapsed())));
}

void ReplyFieldWriter::Flush()
{
    if (m_pending.empty())
        return;
    m_frame.stop();
    // Taken out first: a write may run code that decodes further replies.
    const std::vector<FieldValue> pending = std::move(m_pending);
    m_pending.clear();
    for (const auto& [id, value] : pending)
        m_write(id, value);
    m_sinceWrite.start();
}
