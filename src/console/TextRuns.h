#pragma once
// Text kept in runs: anything with size() and Run(from), the longest run of
// text from `from` on that is stored in one piece.

#include <QString>
#include <QStringView>

#include <algorithm>

namespace console {

// A copy of `count` characters from `from` on, clamped to the text.
template <typename Text>
QString MidOfRuns(const Text& text, qsizetype from, qsizetype count)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    count = std::clamp<qsizetype>(count, 0, text.size() - from);
    QString out;
    out.reserve(count);
    while (count > 0) {
        QStringView run = text.Run(from);
        run = run.first(std::min(count, run.size()));
        out.append(run);
        from += run.size();
        count -= run.size();
    }
    return out;
}

}  // namespace console
