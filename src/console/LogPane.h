#pragma once
// The multi-line pane that shows the traffic log.
//
// It shows a LogText without copying it and wraps it into lines at word
// boundaries to fit its width. The wrapping is kept from one refresh to the
// next: when the log has only grown, just its last line and what was added
// are wrapped again, so a refresh costs the same however long the log is.
//
// The operator may type into the pane; the next refresh shows the log again
// and drops what was typed. Enter is not taken as text.

#include "FrameThrottle.h"

#include <QAbstractScrollArea>
#include <QString>

#include <array>
#include <vector>

class LogText;

class LogPane : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogPane(QWidget* parent = nullptr);

    // Shows `log` from its beginning; what the operator typed is dropped.
    // The pane reads `log` whenever it paints, so it must outlive the pane
    // or be replaced first.
    void SetLog(const LogText* log);

    // What the pane shows: the log, or the operator's edit of it.
    QString text() const;
    bool isEdited() const { return m_edited; }
    // The text wrapped into the lines the pane shows (line feeds kept).
    qsizetype lineCount();
    QString lineText(qsizetype line);
    int firstVisibleLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    qsizetype TextSize() const;
    QChar TextAt(qsizetype i) const;
    QString TextMid(qsizetype from, qsizetype count) const;
    QStringView TextRun(qsizetype from) const;

    int Width(QChar c) const
    {
        return c.unicode() < m_asciiWidths.size() ? m_asciiWidths[c.unicode()] : WideWidth(c);
    }
    int WideWidth(QChar c) const;
    void MeasureFont();
    int AvailableWidth() const;
    void ScheduleLayout();
    void ApplyLayout();
    void Relayout();
    void LayoutFrom(std::size_t line);
    void UpdateScrollBar();
    qsizetype LineEnd(std::size_t line) const;
    int VisibleLines() const;
    qsizetype PositionAt(const QPoint& point);
    QPoint PointOf(qsizetype position);

    void BeginEdit();
    void ReplaceSelection(const QString& inserted);
    void MoveCaret(qsizetype to, bool extend);
    bool HasSelection() const { return m_anchor != m_caret; }

    const LogText* m_log = nullptr;
    bool m_edited = false;
    QString m_edit;  // the operator's edit of the text, while m_edited

    std::vector<qsizetype> m_lineStarts{0};
    qsizetype m_laidOutSize = 0;
    quint64 m_laidOutGeneration = 0;
    FrameThrottle m_layoutFrame{[this] { ApplyLayout(); }};
    bool m_fullLayoutNeeded = true;

    qsizetype m_caret = 0;
    qsizetype m_anchor = 0;

    std::array<int, 128> m_asciiWidths{};
    int m_lineHeight = 1;
};
