/*
 * Holds the edited text as a vector of pieces sorted by start, each pointing at a span of the log
 * or of m_typed, which only grows. Begin must run first, since at, Run and Mid read the log
 * through m_log. PieceAt finds a piece by binary search. Replace uses SplitAt to cut pieces at
 * both ends, erases the pieces between, adds the typed piece, moves the later starts and widens
 * the changed range.
 */
#include "console/EditedLog.h"

#include "console/LogText.h"
#include "console/TextRuns.h"

#include <algorithm>

namespace console {

void EditedLog::Begin(const LogText& log)
{
    m_log = &log;
    m_logGeneration = log.generation();
    m_logSize = log.size();
    m_size = m_logSize;
    m_pieces.clear();
    if (m_size > 0)
        m_pieces.push_back({0, false, 0, m_size});
    m_typed.clear();
    // Both ends sit at the end of the text, so no position differs from the log yet.
    m_changedFrom = m_changedTo = m_size;
    m_changed = false;
}

void EditedLog::End()
{
    m_log = nullptr;
    m_pieces.clear();
    m_pieces.shrink_to_fit();
    m_typed = QString();
    m_size = 0;
}

bool EditedLog::isActive() const
{
    return m_log && m_log->generation() == m_logGeneration;
}

std::size_t EditedLog::PieceAt(qsizetype position) const
{
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), position,
                                        [](qsizetype p, const Piece& piece) { return p < piece.start; });
    // The piece before the first one starting past `position` holds it: with starts 0, 5, 9 and
    // position 7, that is index 1.
    return static_cast<std::size_t>(after - m_pieces.begin()) - 1;
}

QChar EditedLog::at(qsizetype i) const
{
    const Piece& piece = m_pieces[PieceAt(i)];
    const qsizetype source = piece.from + (i - piece.start);
    return piece.typed ? m_typed.at(source) : m_log->at(source);
}

QStringView EditedLog::Run(qsizetype from) const
{
    if (from < 0 || from >= m_size)
        return {};
    const Piece& piece = m_pieces[PieceAt(from)];
    const qsizetype offset = from - piece.start;
    const qsizetype left = piece.length - offset;
    if (piece.typed)
        return QStringView(m_typed).mid(piece.from + offset, left);
    const QStringView stored = m_log->Run(piece.from + offset);
    // The log's run can go past this piece's end, so it is cut to the piece.
    return stored.first(std::min(stored.size(), left));
}

QString EditedLog::Mid(qsizetype from, qsizetype count) const
{
    return MidOfRuns(*this, from, count);
}

// Makes a piece begin at `position` and returns its index (the number of
// pieces when `position` is the end).
std::size_t EditedLog::SplitAt(qsizetype position)
{
    if (position >= m_size)
        return m_pieces.size();
    const std::size_t index = PieceAt(position);
    Piece& piece = m_pieces[index];
    const qsizetype offset = position - piece.start;
    if (offset == 0)
        return index;
    // A piece with start 10, from 40 and length 8, split at 13, keeps length 3; the tail starts at
    // 13, reads from 43 and has length 5.
    const Piece tail{position, piece.typed, piece.from + offset, piece.length - offset};
    piece.length = offset;
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(index) + 1, tail);
    return index + 1;
}

void EditedLog::Replace(qsizetype from, qsizetype to, QStringView inserted)
{
    from = std::clamp<qsizetype>(from, 0, m_size);
    to = std::clamp<qsizetype>(to, from, m_size);
    const std::size_t first = SplitAt(from);
    const std::size_t last = SplitAt(to);
    auto at = m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(first),
                             m_pieces.begin() + static_cast<std::ptrdiff_t>(last));
    if (!inserted.isEmpty()) {
        // Typing on at the same place makes one piece longer.
        Piece* before = at != m_pieces.begin() ? &*(at - 1) : nullptr;
        // Only a piece that ends at the end of m_typed can grow, since the new text is appended
        // right after it.
        if (before && before->typed && before->from + before->length == m_typed.size()) {
            before->length += inserted.size();
        } else {
            at = m_pieces.insert(at, {from, true, m_typed.size(), inserted.size()});
            // Stepping past the new piece keeps its start, already `from`, out of the shift below.
            ++at;
        }
        m_typed.append(inserted);
    }
    const qsizetype delta = inserted.size() - (to - from);
    for (; at != m_pieces.end(); ++at)
        at->start += delta;
    m_size += delta;

    if (!m_changed) {
        m_changedFrom = from;
        m_changedTo = from + inserted.size();
        m_changed = true;
    } else {
        m_changedFrom = std::min(m_changedFrom, from);
        // A change before the old end moves that end by delta: with [5, 9) changed, "xyz" over [2,
        // 4) gives [2, 10).
        m_changedTo = m_changedTo >= to ? m_changedTo + delta : from + inserted.size();
    }
}

}  // namespace console
