#include "console/LogPane.h"

#include "console/LogScrollBar.h"
#include "console/LogText.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace console {

namespace {

constexpr int kMargin = 2;
// How many lines of an edit are wrapped at a time, past those in view.
constexpr std::size_t kEditLinesAtOnce = 256;

const LogText& NoLog()
{
    static const LogText empty;
    return empty;
}

}  // namespace

LogPane::LogPane(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBar(new LogScrollBar(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_wrapper.SetFont(font());
}

void LogPane::SetLog(const LogText* log)
{
    // The log has only grown since it was laid out, and was shown as it is.
    const bool onlyGrown = log && log == m_log && log->generation() == m_logGeneration && !m_edit.isActive();
    const qsizetype caret = m_caret;
    const qsizetype anchor = m_anchor;
    // Another log, or a dropped edit, changes every line shown.
    m_repaintAll = m_repaintAll || log != m_log || m_edit.isActive();
    m_log = log;
    m_edit.End();
    if (!(m_followsEnd && onlyGrown))
        m_caret = m_anchor = 0;
    // So does a dropped selection or a caret moved to the start.
    m_repaintAll = m_repaintAll || m_caret != caret || m_anchor != anchor;
    if (m_followsEnd)
        m_scrollToEnd = true;
    else if (verticalScrollBar()->value() != 0)
        verticalScrollBar()->setValue(0);
    ScheduleLayout();
}

void LogPane::SetFollowsEnd(bool follows)
{
    m_followsEnd = follows;
    if (follows) {
        m_scrollToEnd = true;
        ScheduleLayout();
    }
}

QString LogPane::text() const
{
    return TextMid(0, TextSize());
}

qsizetype LogPane::lineCount()
{
    ApplyLayout();
    LayOutEditTo(SIZE_MAX);
    return static_cast<qsizetype>(LineCount());
}

QString LogPane::lineText(qsizetype line)
{
    ApplyLayout();
    const auto index = static_cast<std::size_t>(line);
    LayOutEditTo(index + 1);
    return TextMid(LineStart(index), LineEnd(index) - LineStart(index));
}

int LogPane::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

qsizetype LogPane::TextSize() const
{
    if (m_edit.isActive())
        return m_edit.size();
    return m_log ? m_log->size() : 0;
}

QChar LogPane::TextAt(qsizetype i) const
{
    return m_edit.isActive() ? m_edit.at(i) : m_log->at(i);
}

QString LogPane::TextMid(qsizetype from, qsizetype count) const
{
    if (m_edit.isActive())
        return m_edit.Mid(from, count);
    return m_log ? m_log->Mid(from, count) : QString();
}

void LogPane::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_wrapper.SetFont(font());
        m_fullLayoutNeeded = true;
        ScheduleLayout();
    }
}

// Many refreshes cost one layout and one painting: at once after a quiet
// spell, at most once a display frame while bytes pour in.
void LogPane::ScheduleLayout()
{
    m_layoutFrame.Schedule();
}

void LogPane::ApplyLayout()
{
    m_layoutFrame.Done();
    m_wrapper.SetWidth(std::max(1, viewport()->width() - 2 * kMargin));
    if (!m_edit.isActive())
        m_edit.End();  // the log it showed was emptied
    std::size_t changedFrom = LayOutLog();
    if (m_edit.isActive() && !m_editLaidOut)
        LayOutEdit();
    LayOutEditTo(static_cast<std::size_t>(verticalScrollBar()->value() + VisibleLines()) + 1);
    UpdateScrollBar();
    if (m_scrollToEnd) {
        m_scrollToEnd = false;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    // An edit is painted whole: a key may move every line after it.
    if (m_repaintAll || m_edit.isActive())
        changedFrom = 0;
    m_repaintAll = false;
    const auto first = static_cast<long long>(verticalScrollBar()->value());
    if (changedFrom == 0) {
        viewport()->update();
    } else if (changedFrom != SIZE_MAX) {
        // The rows of the changed lines and one either side, which their
        // glyphs may reach; the rows below stay empty.
        const long long changedRow = static_cast<long long>(changedFrom) - first;
        const long long endRow = static_cast<long long>(LineCount()) - first;
        if (changedRow <= VisibleLines())
            UpdateRows(static_cast<int>(std::max(-1LL, changedRow - 1)),
                       static_cast<int>(std::min<long long>(endRow, VisibleLines())));
    }
}

// Wraps what was added to the log since the last layout, or the whole log
// when it was replaced or the pane changed. While the operator edits, the
// log is laid out as far as the edit took it. Returns the first line whose
// text may have changed: 0 after a whole layout, SIZE_MAX when none did.
std::size_t LogPane::LayOutLog()
{
    const LogText& log = m_log ? *m_log : NoLog();
    const qsizetype end = m_edit.isActive() ? m_edit.logSize() : log.size();
    if (m_fullLayoutNeeded || log.generation() != m_logGeneration || end < m_logLaidOut) {
        m_fullLayoutNeeded = false;
        m_editLaidOut = false;
        LineStarts{0}.swap(m_logLines);  // a cleared log gives its memory back
        m_logLaidOut = 0;
    } else if (end == m_logLaidOut) {
        return SIZE_MAX;
    }
    // The last line laid out is wrapped again with what follows it.
    const std::size_t changedFrom = m_logLines.size() - 1;
    m_wrapper.Wrap(log, m_logLines.back(), end, m_logLines, [](qsizetype) { return false; });
    m_logLaidOut = end;
    m_logGeneration = log.generation();
    return changedFrom;
}

// Starts wrapping the edit from the line before its first change (whose end
// may move). LayOutEditTo goes on as far as it is needed.
void LogPane::LayOutEdit()
{
    const auto holding = std::upper_bound(m_logLines.begin(), m_logLines.end(), m_edit.changedFrom());
    m_editFirstLine = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, holding - m_logLines.begin() - 2));
    m_editLines.assign(1, m_logLines[m_editFirstLine]);
    m_editJoined = false;
    m_editLaidOut = true;
}

// Wraps the edit until line `line` is known, or until a line starts where
// one started in the log after the last change: from there on the lines are
// the log's, moved by the edit's shift. A change near the start of a long
// log may move every line after it, so the rest is only wrapped when the
// operator scrolls to it.
void LogPane::LayOutEditTo(std::size_t line)
{
    if (!m_edit.isActive() || m_editJoined || m_editFirstLine + m_editLines.size() > line)
        return;
    const qsizetype changedTo = m_edit.changedTo();
    const qsizetype shift = m_edit.shift();
    while (!m_editJoined && m_editFirstLine + m_editLines.size() <= line) {
        const std::size_t limit = m_editLines.size() + kEditLinesAtOnce;
        bool joined = false;
        const qsizetype stoppedAt =
            m_wrapper.Wrap(m_edit, m_editLines.back(), m_edit.size(), m_editLines, [&](qsizetype start) {
                joined = start >= changedTo && std::binary_search(m_logLines.begin(), m_logLines.end(), start - shift);
                return joined || m_editLines.size() >= limit;
            });
        if (stoppedAt >= 0 && !joined) {
            m_editLines.push_back(stoppedAt);
            continue;
        }
        m_editJoined = true;
        m_editResumeLine = stoppedAt < 0 ? m_logLines.size()
                                         : static_cast<std::size_t>(std::lower_bound(m_logLines.begin(),
                                                                                     m_logLines.end(),
                                                                                     stoppedAt - shift)
                                                                    - m_logLines.begin());
    }
    UpdateScrollBar();
}

// Until the edit is wrapped to its end, the lines not yet wrapped are
// counted as the log has them.
std::size_t LogPane::LineCount() const
{
    if (!m_edit.isActive())
        return m_logLines.size();
    const std::size_t wrapped = m_editFirstLine + m_editLines.size();
    if (m_editJoined)
        return wrapped + (m_logLines.size() - m_editResumeLine);
    const auto rest = std::upper_bound(m_logLines.begin(), m_logLines.end(), m_editLines.back() - m_edit.shift());
    return wrapped + static_cast<std::size_t>(m_logLines.end() - rest);
}

qsizetype LogPane::LineStart(std::size_t line) const
{
    if (!m_edit.isActive() || line < m_editFirstLine)
        return m_logLines[line];
    line -= m_editFirstLine;
    if (line < m_editLines.size())
        return m_editLines[line];
    return m_logLines[m_editResumeLine + (line - m_editLines.size())] + m_edit.shift();
}

qsizetype LogPane::LineEnd(std::size_t line) const
{
    return line + 1 < LineCount() ? LineStart(line + 1) : TextSize();
}

// The line that holds `position`.
std::size_t LogPane::LineOf(qsizetype position)
{
    while (m_edit.isActive() && !m_editJoined && m_editLines.back() <= position)
        LayOutEditTo(m_editFirstLine + m_editLines.size());
    std::size_t low = 0;
    std::size_t high = m_edit.isActive() && !m_editJoined ? m_editFirstLine + m_editLines.size() : LineCount();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (LineStart(middle) <= position)
            low = middle;
        else
            high = middle;
    }
    return low;
}

int LogPane::VisibleLines() const
{
    return std::max(1, (viewport()->height() - kMargin) / m_wrapper.lineHeight());
}

// Has rows `firstRow` to `lastRow` of the view painted again (row 0 with the
// margin above it, the last with what lies below it).
void LogPane::UpdateRows(int firstRow, int lastRow)
{
    const int rows = VisibleLines() + 1;  // the last in part
    firstRow = std::max(0, firstRow);
    lastRow = std::min(rows - 1, lastRow);
    if (firstRow > lastRow)
        return;
    const int lineHeight = m_wrapper.lineHeight();
    const int top = firstRow == 0 ? 0 : kMargin + firstRow * lineHeight;
    const int bottom = lastRow == rows - 1 ? viewport()->height() : kMargin + (lastRow + 1) * lineHeight;
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

void LogPane::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int lines = static_cast<int>(std::min<std::size_t>(LineCount(), INT_MAX));
    bar->setPageStep(VisibleLines());
    bar->setSingleStep(1);
    bar->setRange(0, std::max(0, lines - VisibleLines()));
}

void LogPane::paintEvent(QPaintEvent* event)
{
    if (m_layoutFrame.IsPending())
        ApplyLayout();
    LayOutEditTo(static_cast<std::size_t>(verticalScrollBar()->value() + VisibleLines()) + 1);
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = m_wrapper.lineHeight();
    const qsizetype selFrom = selectionStart();
    const qsizetype selTo = selectionEnd();
    const std::size_t first = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t last = std::min(LineCount(), first + static_cast<std::size_t>(VisibleLines()) + 1);
    // The lines in the rows to be painted, and one either side, whose
    // glyphs may reach into them, in the order a whole painting takes.
    const QRect area = event->rect();
    const int topRow = std::max(0, (area.top() - kMargin) / lineHeight - 1);
    const int bottomRow = std::max(0, (area.bottom() - kMargin) / lineHeight + 1);
    const std::size_t from = std::min(last, first + static_cast<std::size_t>(topRow));
    const std::size_t to = std::min(last, first + static_cast<std::size_t>(bottomRow) + 1);
    for (std::size_t line = from; line < to; ++line) {
        const int top = kMargin + static_cast<int>(line - first) * lineHeight;
        int x = kMargin;
        const qsizetype start = LineStart(line);
        const QString content = TextMid(start, LineEnd(line) - start);
        QString drawn;
        for (qsizetype i = 0; i < content.size(); ++i) {
            const QChar c = content.at(i);
            if (!TextWrapper::IsDrawn(c))
                continue;
            const qsizetype position = start + i;
            const int w = m_wrapper.Width(c);
            if (position >= selFrom && position < selTo)
                painter.fillRect(QRect(x, top, w, lineHeight), palette().highlight());
            x += w;
            drawn.append(c);
        }
        painter.setPen(palette().text().color());
        painter.drawText(kMargin, top + metrics.ascent(), drawn);
    }
    if (hasFocus() && !HasSelection()) {
        const QPoint caret = PointOf(m_caret);
        painter.setPen(palette().text().color());
        painter.drawLine(caret.x(), caret.y(), caret.x(), caret.y() + lineHeight - 1);
    }
}

void LogPane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_fullLayoutNeeded = true;
    ApplyLayout();
}

// The lines still in view after a scroll are moved as they are painted; the
// rows the scroll uncovered are painted, and with them the rows that a
// whole painting would draw differently: the first (no line above it is
// drawn), the last (no line below it), and those beside the uncovered ones,
// which the glyphs of a line drawn there may reach.
void LogPane::scrollContentsBy(int, int dy)
{
    const int rows = VisibleLines() + 1;
    if (std::abs(dy) >= rows - 1) {
        viewport()->update();
        return;
    }
    viewport()->scroll(0, dy * m_wrapper.lineHeight());
    UpdateRows(0, dy > 0 ? dy : 0);
    UpdateRows(dy < 0 ? rows - 1 + dy - 1 : rows - 1, rows - 1);
}

qsizetype LogPane::PositionAt(const QPoint& point)
{
    ApplyLayout();
    const qsizetype row =
        std::max(0, (point.y() - kMargin) / m_wrapper.lineHeight()) + verticalScrollBar()->value();
    LayOutEditTo(static_cast<std::size_t>(row) + 1);
    const std::size_t line = std::min<std::size_t>(static_cast<std::size_t>(row), LineCount() - 1);
    qsizetype position = LineStart(line);
    qsizetype end = LineEnd(line);
    if (end > position && TextAt(end - 1) == QLatin1Char('\n'))
        --end;
    int x = kMargin;
    while (position < end) {
        const int w = m_wrapper.Width(TextAt(position));
        if (x + w / 2 >= point.x())
            break;
        x += w;
        ++position;
    }
    return position;
}

QPoint LogPane::PointOf(qsizetype position)
{
    const std::size_t line = LineOf(position);
    int x = kMargin;
    for (qsizetype i = LineStart(line); i < position && i < TextSize(); ++i)
        x += TextWrapper::IsDrawn(TextAt(i)) ? m_wrapper.Width(TextAt(i)) : 0;
    const int row = static_cast<int>(line) - verticalScrollBar()->value();
    return QPoint(x, kMargin + row * m_wrapper.lineHeight());
}

void LogPane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    MoveCaret(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void LogPane::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        MoveCaret(PositionAt(event->position().toPoint()), true);
}

void LogPane::MoveCaret(qsizetype to, bool extend)
{
    m_caret = std::clamp<qsizetype>(to, 0, TextSize());
    if (!extend)
        m_anchor = m_caret;
    viewport()->update();
}

// The edit starts from the log as it is laid out now.
void LogPane::BeginEdit()
{
    if (m_edit.isActive())
        return;
    ApplyLayout();
    m_edit.Begin(m_log ? *m_log : NoLog());
}

void LogPane::ReplaceSelection(const QString& inserted)
{
    BeginEdit();
    const qsizetype from = std::clamp<qsizetype>(selectionStart(), 0, TextSize());
    const qsizetype to = std::clamp<qsizetype>(selectionEnd(), 0, TextSize());
    m_edit.Replace(from, to, inserted);
    m_caret = m_anchor = from + inserted.size();
    m_editLaidOut = false;
    ApplyLayout();
}

void LogPane::keyPressEvent(QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    if (event->matches(QKeySequence::SelectAll)) {
        m_anchor = 0;
        m_caret = TextSize();
        viewport()->update();
    } else if (event->matches(QKeySequence::Copy)) {
        if (HasSelection())
            QApplication::clipboard()->setText(TextMid(selectionStart(), selectionEnd() - selectionStart()));
    } else if (event->key() == Qt::Key_Left) {
        MoveCaret(m_caret - 1, extend);
    } else if (event->key() == Qt::Key_Right) {
        MoveCaret(m_caret + 1, extend);
    } else if (event->key() == Qt::Key_Home) {
        MoveCaret(0, extend);
    } else if (event->key() == Qt::Key_End) {
        MoveCaret(TextSize(), extend);
    } else if (event->key() == Qt::Key_Backspace) {
        if (!HasSelection() && m_caret > 0)
            m_anchor = m_caret - 1;
        ReplaceSelection(QString());
    } else if (event->key() == Qt::Key_Delete) {
        if (!HasSelection() && m_caret < TextSize())
            m_anchor = m_caret + 1;
        ReplaceSelection(QString());
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        ReplaceSelection(event->text());
    } else {
        // Enter, Escape and the rest belong to the dialog.
        event->ignore();
    }
}

}  // namespace console
