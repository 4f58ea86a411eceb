#pragma once
// The operator's edit of the traffic log as the log pane shows it: the log's
// text with pieces taken out and typed in. It is kept as a list of pieces
// that point into the log or into what was typed, so an edit costs what was
// typed, not a copy of the log.

#include <QString>
#include <QStringView>

#include <vector>

namespace console {

class LogText;

class EditedLog {
public:
    // Starts an edit of the log's text as it is now.
    void Begin(const LogText& log);
    void End();
    // Begun, and the log has not been emptied since (which would take away
    // the text the edit shows).
    bool isActive() const;

    qsizetype size() const { return m_size; }
    QChar at(qsizetype i) const;
    // The longest run of text from `from` on that is stored in one piece.
    QStringView Run(qsizetype from) const;
    QString Mid(qsizetype from, qsizetype count) const;

    // Replaces the text from `from` up to `to` by `inserted`.
    void Replace(qsizetype from, qsizetype to, QStringView inserted);

    // The text differs from the log's only from changedFrom() up to
    // changedTo(); after that, the text at p is the log's text at p - shift().
    qsizetype changedFrom() const { return m_changedFrom; }
    qsizetype changedTo() const { return m_changedTo; }
    qsizetype shift() const { return m_size - m_logSize; }
    // How much of the log the edit started from.
    qsizetype logSize() const { return m_logSize; }

private:
    struct Piece {
        qsizetype start;   // where it begins in the edited text
        bool typed;        // from what was typed, else from the log
        qsizetype from;    // where it begins in its source
        qsizetype length;
    };

    std::size_t PieceAt(qsizetype position) const;
    std::size_t SplitAt(qsizetype position);

    const LogText* m_log = nullptr;
    quint64 m_logGeneration = 0;
    qsizetype m_logSize = 0;
    std::vector<Piece> m_pieces;
    QString m_typed;
    qsizetype m_size = 0;
    qsizetype m_changedFrom = 0;
    qsizetype m_changedTo = 0;
    bool m_changed = false;
};

}  // namespace console
