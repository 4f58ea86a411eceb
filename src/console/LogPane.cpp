#include "LogPane.h"

#include "LogText.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kMargin = 2;

bool IsDrawn(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() != 0x7F;
}

}  // namespace

LogPane::LogPane(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    MeasureFont();
}

void LogPane::SetLog(const LogText* log)
{
    m_log = log;
    if (m_edited) {
        m_edited = false;
        m_edit.clear();
        m_fullLayoutNeeded = true;
    }
    m_caret = m_anchor = 0;
    if (verticalScrollBar()->value() != 0)
        verticalScrollBar()->setValue(0);
    ScheduleLayout();
}

QString LogPane::text() const
{
    return m_edited ? m_edit : TextMid(0, TextSize());
}

qsizetype LogPane::lineCount()
{
    ApplyLayout();
    return static_cast<qsizetype>(m_lineStarts.size());
}

QString LogPane::lineText(qsizetype line)
{
    ApplyLayout();
    const auto index = static_cast<std::size_t>(line);
    return TextMid(m_lineStarts[index], LineEnd(index) - m_lineStarts[index]);
}

int LogPane::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

qsizetype LogPane::TextSize() const
{
    if (m_edited)
        return m_edit.size();
    return m_log ? m_log->size() : 0;
}

QChar LogPane::TextAt(qsizetype i) const
{
    return m_edited ? m_edit.at(i) : m_log->at(i);
}

QStringView LogPane::TextRun(qsizetype from) const
{
    if (m_edited)
        return QStringView(m_edit).mid(from);
    return m_log ? m_log->Run(from) : QStringView();
}

QString LogPane::TextMid(qsizetype from, qsizetype count) const
{
    if (m_edited)
        return m_edit.mid(from, count);
    return m_log ? m_log->Mid(from, count) : QString();
}

int LogPane::WideWidth(QChar c) const
{
    // A character outside the basic plane: its first half carries the
    // width of a full-size character, its second half none.
    if (c.isLowSurrogate())
        return 0;
    if (c.isHighSurrogate())
        return fontMetrics().height();
    return std::max(1, fontMetrics().horizontalAdvance(c));
}

void LogPane::MeasureFont()
{
    const QFontMetrics metrics = fontMetrics();
    for (std::size_t u = 0; u < m_asciiWidths.size(); ++u) {
        const QChar c(static_cast<char16_t>(u));
        m_asciiWidths[u] = IsDrawn(c) ? std::max(1, metrics.horizontalAdvance(c)) : 1;
    }
    m_lineHeight = std::max(1, metrics.height());
}

void LogPane::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        m_fullLayoutNeeded = true;
        ScheduleLayout();
    }
}

int LogPane::AvailableWidth() const
{
    return std::max(1, viewport()->width() - 2 * kMargin);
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
    const quint64 generation = m_log ? m_log->generation() : 0;
    if (m_edited || m_fullLayoutNeeded || generation != m_laidOutGeneration || TextSize() < m_laidOutSize)
        Relayout();
    else if (TextSize() != m_laidOutSize)
        LayoutFrom(m_lineStarts.size() - 1);
    m_laidOutGeneration = generation;
    m_laidOutSize = TextSize();
    UpdateScrollBar();
    viewport()->update();
}

void LogPane::Relayout()
{
    m_fullLayoutNeeded = false;
    m_lineStarts.assign(1, 0);
    LayoutFrom(0);
}

// Wraps the text from the start of `line` to its end: a line breaks after
// a blank where the next word would not fit, inside a word only when the
// word is wider than the pane, and at every line feed. Blanks may run past
// the right edge rather than start a line.
void LogPane::LayoutFrom(std::size_t line)
{
    m_lineStarts.resize(line + 1);
    qsizetype lineStart = m_lineStarts.back();
    const qsizetype size = TextSize();
    const int available = AvailableWidth();
    int x = 0;
    qsizetype lastBlank = -1;
    qsizetype i = lineStart;
    while (i < size) {
        const QStringView run = TextRun(i);
        for (const QChar c : run) {
            if (c == QLatin1Char('\n')) {
                lineStart = i + 1;
                m_lineStarts.push_back(lineStart);
                x = 0;
                lastBlank = -1;
            } else if (c == QLatin1Char(' ')) {
                lastBlank = i;
                x += Width(c);
            } else {
                const int w = Width(c);
                if (x + w > available && i > lineStart) {
                    qsizetype breakAt = lastBlank >= lineStart ? lastBlank + 1 : i;
                    if (TextAt(breakAt).isLowSurrogate() && breakAt > lineStart + 1)
                        --breakAt;
                    lineStart = breakAt;
                    m_lineStarts.push_back(lineStart);
                    lastBlank = -1;
                    x = 0;
                    for (qsizetype j = lineStart; j < i; ++j)
                        x += Width(TextAt(j));
                }
                x += w;
            }
            ++i;
        }
    }
}

qsizetype LogPane::LineEnd(std::size_t line) const
{
    return line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] : TextSize();
}

int LogPane::VisibleLines() const
{
    return std::max(1, (viewport()->height() - kMargin) / m_lineHeight);
}

void LogPane::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int lines = static_cast<int>(std::min<std::size_t>(m_lineStarts.size(), INT_MAX));
    bar->setPageStep(VisibleLines());
    bar->setSingleStep(1);
    bar->setRange(0, std::max(0, lines - VisibleLines()));
}

void LogPane::paintEvent(QPaintEvent*)
{
    if (m_layoutFrame.IsPending())
        ApplyLayout();
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const qsizetype selFrom = std::min(m_anchor, m_caret);
    const qsizetype selTo = std::max(m_anchor, m_caret);
    const std::size_t first = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t last = std::min(m_lineStarts.size(), first + static_cast<std::size_t>(VisibleLines()) + 1);
    for (std::size_t line = first; line < last; ++line) {
        const int top = kMargin + static_cast<int>(line - first) * m_lineHeight;
        int x = kMargin;
        const qsizetype start = m_lineStarts[line];
        const QString content = TextMid(start, LineEnd(line) - start);
        QString drawn;
        for (qsizetype i = 0; i < content.size(); ++i) {
            const QChar c = content.at(i);
            if (!IsDrawn(c))
                continue;
            const qsizetype position = start + i;
            const int w = Width(c);
            if (position >= selFrom && position < selTo)
                painter.fillRect(QRect(x, top, w, m_lineHeight), palette().highlight());
            x += w;
            drawn.append(c);
        }
        painter.setPen(palette().text().color());
        painter.drawText(kMargin, top + metrics.ascent(), drawn);
    }
    if (hasFocus() && !HasSelection()) {
        const QPoint caret = PointOf(m_caret);
        painter.setPen(palette().text().color());
        painter.drawLine(caret.x(), caret.y(), caret.x(), caret.y() + m_lineHeight - 1);
    }
}

void LogPane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_fullLayoutNeeded = true;
    ApplyLayout();
}

void LogPane::scrollContentsBy(int, int)
{
    viewport()->update();
}

qsizetype LogPane::PositionAt(const QPoint& point)
{
    ApplyLayout();
    const qsizetype row = std::max(0, (point.y() - kMargin) / m_lineHeight) + verticalScrollBar()->value();
    const std::size_t line = std::min<std::size_t>(static_cast<std::size_t>(row), m_lineStarts.size() - 1);
    qsizetype position = m_lineStarts[line];
    qsizetype end = LineEnd(line);
    if (end > position && TextAt(end - 1) == QLatin1Char('\n'))
        --end;
    int x = kMargin;
    while (position < end) {
        const int w = Width(TextAt(position));
        if (x + w / 2 >= point.x())
            break;
        x += w;
        ++position;
    }
    return position;
}

QPoint LogPane::PointOf(qsizetype position)
{
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    const std::size_t line = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - m_lineStarts.begin()) - 1));
    int x = kMargin;
    for (qsizetype i = m_lineStarts[line]; i < position && i < TextSize(); ++i)
        x += IsDrawn(TextAt(i)) ? Width(TextAt(i)) : 0;
    const int row = static_cast<int>(line) - verticalScrollBar()->value();
    return QPoint(x, kMargin + row * m_lineHeight);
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

void LogPane::BeginEdit()
{
    if (m_edited)
        return;
    m_edit = TextMid(0, TextSize());
    m_edited = true;
}

void LogPane::ReplaceSelection(const QString& inserted)
{
    BeginEdit();
    const qsizetype from = std::min(m_anchor, m_caret);
    const qsizetype to = std::max(m_anchor, m_caret);
    m_edit.replace(from, to - from, inserted);
    m_caret = m_anchor = from + inserted.size();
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
        if (HasSelection()) {
            const qsizetype from = std::min(m_anchor, m_caret);
            QApplication::clipboard()->setText(TextMid(from, std::max(m_anchor, m_caret) - from));
        }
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
