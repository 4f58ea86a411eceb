#pragma once
// Wraps text into lines the way an edit control with word wrap does: a line
// breaks before a word that would not fit (after the blanks in front of it),
// inside a run with no such break point only where the width ends, and at
// every line feed. Blanks take room like any other character, so no line is
// wider than the width, and a long run of blanks wraps as well.

#include <QChar>
#include <QFont>
#include <QFontMetrics>
#include <QStringView>

#include <array>
#include <deque>

namespace console {

// Where the lines of a text start. A deque grows without moving what it
// holds: a log wrapped into millions of lines takes its next lines at the
// cost of those lines alone, never of copying the ones before.
using LineStarts = std::deque<qsizetype>;

class TextWrapper {
public:
    TextWrapper() : m_metrics(QFont()) {}

    // Measures the characters in `font`.
    void SetFont(const QFont& font);
    void SetWidth(int width) { m_width = width; }
    int width() const { return m_width; }
    int lineHeight() const { return m_lineHeight; }

    // What a character takes on a line. Control characters are not drawn
    // but take the room of a thin character, so that they can be selected.
    int Width(QChar c) const
    {
        return c.unicode() < m_asciiWidths.size() ? m_asciiWidths[c.unicode()] : WideWidth(c);
    }
    static bool IsDrawn(QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; }

    // Wraps `text` (anything with at(i) and Run(from), the longest piece
    // from `from` on stored in one go) from the line start `from` up to
    // `end`, appending the start of every further line to `starts`. Stops at
    // the first further line start that `stop` accepts, without appending
    // it, and returns it; returns -1 when the text ends first.
    template <typename Text, typename Stop>
    qsizetype Wrap(const Text& text, qsizetype from, qsizetype end, LineStarts& starts, Stop stop) const;

private:
    int WideWidth(QChar c) const;

    QFontMetrics m_metrics;
    std::array<int, 128> m_asciiWidths{};
    int m_lineHeight = 1;
    int m_width = 1;
};

template <typename Text, typename Stop>
qsizetype TextWrapper::Wrap(const Text& text, qsizetype from, qsizetype end, LineStarts& starts,
                            Stop stop) const
{
    qsizetype lineStart = from;
    qsizetype lastBreak = -1;  // the last word start on this line that follows a blank
    bool afterBlank = false;
    int x = 0;
    qsizetype i = from;
    while (i < end) {
        QStringView run = text.Run(i);
        run = run.first(std::min<qsizetype>(run.size(), end - i));
        for (const QChar c : run) {
            if (c == QLatin1Char('\n')) {
                lineStart = i + 1;
                if (stop(lineStart))
                    return lineStart;
                starts.push_back(lineStart);
                x = 0;
                lastBreak = -1;
                afterBlank = false;
                ++i;
                continue;
            }
            const bool blank = c == QLatin1Char(' ');
            if (!blank && afterBlank && i > lineStart)
                lastBreak = i;
            const int w = Width(c);
            while (x + w > m_width && i > lineStart) {
                qsizetype breakAt = lastBreak > lineStart ? lastBreak : i;
                // Never between the two halves of a character.
                if (text.at(breakAt).isLowSurrogate() && breakAt > lineStart + 1)
                    --breakAt;
                lineStart = breakAt;
                if (stop(lineStart))
                    return lineStart;
                starts.push_back(lineStart);
                lastBreak = -1;
                x = 0;
                for (qsizetype j = lineStart; j < i; ++j)
                    x += Width(text.at(j));
            }
            x += w;
            afterBlank = blank;
            ++i;
        }
    }
    return -1;
}

}  // namespace console
