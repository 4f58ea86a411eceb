#pragma once
// The traffic log's text. It only grows at its end (or is emptied), so it is
// kept in fixed-size chunks: appending never moves what is already there,
// and a long log never needs a second copy of itself in memory.

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace console {

class LogText {
public:
    void Append(QStringView piece);
    void Append(QChar c);
    // Empties the log and gives its memory back.
    void Clear();

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QChar at(qsizetype i) const { return QChar(m_chunks[i >> kChunkBits][i & kChunkMask]); }
    QString Mid(qsizetype from, qsizetype count) const;
    // The longest run of text from `from` on that is stored in one piece.
    QStringView Run(qsizetype from) const;
    QString ToString() const { return Mid(0, m_size); }

    // Changes whenever text is taken away (Clear), so that a view can tell
    // a grown log from a replaced one.
    quint64 generation() const { return m_generation; }

private:
    static constexpr int kChunkBits = 16;
    static constexpr qsizetype kChunkSize = qsizetype{1} << kChunkBits;
    static constexpr qsizetype kChunkMask = kChunkSize - 1;

    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    qsizetype m_size = 0;
    quint64 m_generation = 0;
};

}  // namespace console
