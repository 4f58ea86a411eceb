#include "console/TextWrapper.h"

#include <algorithm>

namespace console {

void TextWrapper::SetFont(const QFont& font)
{
    m_metrics = QFontMetrics(font);
    for (std::size_t u = 0; u < m_asciiWidths.size(); ++u) {
        const QChar c(static_cast<char16_t>(u));
        m_asciiWidths[u] = IsDrawn(c) ? std::max(1, m_metrics.horizontalAdvance(c)) : 1;
    }
    m_lineHeight = std::max(1, m_metrics.height());
}

int TextWrapper::WideWidth(QChar c) const
{
    // A character outside the basic plane: its first half carries the
    // width of a full-size character, its second half none.
    if (c.isLowSurrogate())
        return 0;
    if (c.isHighSurrogate())
        return m_lineHeight;
    return std::max(1, m_metrics.horizontalAdvance(c));
}

}  // namespace console
