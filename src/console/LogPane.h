#pragma once
// The multi-line pane that shows the traffic log.
//
// It shows a LogText without copying it and wraps it into lines to fit its
// width, as an edit control does. The wrapping is kept from one refresh to
// the next: when the log has only grown, just its last line and what was
// added are wrapped again, so a refresh costs the same however long the log
// is.
//
// The operator may type into the pane; the next refresh shows the log again
// and drops what was typed. An edit is kept beside the log rather than as a
// copy of it, and only the lines around it are wrapped again, so a key costs
// what it changes. Enter is not taken as text.
//
// Every refresh shows the log from its beginning, unless the pane follows
// the end of the log: then every refresh shows the end, and the operator's
// selection stays where it was as long as the log has only grown.
//
// A refresh paints again only the lines it changed: when the log has only
// grown, the lines from the last one laid out on; lines that a following
// pane moves up are moved as pixels, as a scroll does. A refresh of a log
// grown below the view paints nothing at all.

#include "console/EditedLog.h"
#include "console/FrameThrottle.h"
#include "console/TextWrapper.h"

#include <QAbstractScrollArea>
#include <QString>

#include <algorithm>

namespace console {

class LogText;

class LogPane : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogPane(QWidget* parent = nullptr);

    // Shows `log`, from its beginning or, while following, at its end; what
    // the operator typed is dropped. The pane reads `log` whenever it
    // paints, so it must outlive the pane or be replaced first.
    void SetLog(const LogText* log);

    void SetFollowsEnd(bool follows);
    bool followsEnd() const { return m_followsEnd; }

    // What the pane shows: the log, or the operator's edit of it.
    QString text() const;
    bool isEdited() const { return m_edit.isActive(); }
    // The text wrapped into the lines the pane shows (line feeds kept).
    qsizetype lineCount();
    QString lineText(qsizetype line);
    int firstVisibleLine() const;
    // The operator's selection (caret and anchor are equal when nothing is
    // selected).
    qsizetype selectionStart() const { return std::min(m_anchor, m_caret); }
    qsizetype selectionEnd() const { return std::max(m_anchor, m_caret); }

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

    void ScheduleLayout();
    void ApplyLayout();
    std::size_t LayOutLog();
    void LayOutEdit();
    void LayOutEditTo(std::size_t line);
    std::size_t LineCount() const;
    qsizetype LineStart(std::size_t line) const;
    qsizetype LineEnd(std::size_t line) const;
    std::size_t LineOf(qsizetype position);
    void UpdateScrollBar();
    int VisibleLines() const;
    void UpdateRows(int firstRow, int lastRow);
    qsizetype PositionAt(const QPoint& point);
    QPoint PointOf(qsizetype position);

    void BeginEdit();
    void ReplaceSelection(const QString& inserted);
    void MoveCaret(qsizetype to, bool extend);
    bool HasSelection() const { return m_anchor != m_caret; }

    const LogText* m_log = nullptr;
    EditedLog m_edit;
    TextWrapper m_wrapper;

    // The log wrapped into lines: where each line starts, as far as the log
    // has been laid out.
    LineStarts m_logLines{0};
    qsizetype m_logLaidOut = 0;
    quint64 m_logGeneration = 0;
    bool m_fullLayoutNeeded = true;
    // An edit's lines: the log's first m_editFirstLine lines, then
    // m_editLines, then, once the edit's lines have joined the log's again,
    // the log's lines from m_editResumeLine on, each moved by the edit's
    // shift.
    std::size_t m_editFirstLine = 0;
    LineStarts m_editLines;
    bool m_editJoined = false;
    std::size_t m_editResumeLine = 0;
    bool m_editLaidOut = false;
    // What the next layout shows differently from the lines painted last,
    // beyond the lines it lays out anew: everything, or nothing.
    bool m_repaintAll = true;
    FrameThrottle m_layoutFrame{[this] { ApplyLayout(); }};

    bool m_followsEnd = false;
    bool m_scrollToEnd = false;
    qsizetype m_caret = 0;
    qsizetype m_anchor = 0;
};

}  // namespace console
