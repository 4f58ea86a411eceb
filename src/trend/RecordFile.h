#pragma once
// One file a recording writes: text is gathered in memory and written
// through to the system when flushed. A failure keeps the system's error
// number, so that the operator can be told why in plain words.

#include <QByteArray>
#include <QString>

class RecordFile {
public:
    explicit RecordFile(QString path);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Creates the file, or empties one that is there.
    bool Open();
    void Append(const QByteArray& text) { m_pending.append(text); }
    qsizetype pendingBytes() const { return m_pending.size(); }
    // Writes what has been gathered.
    bool Flush();
    // Writes what has been gathered, has it put on the disk, and closes.
    bool Close();

    const QString& path() const { return m_path; }
    // Why the last operation failed, in words for the operator.
    QString ErrorText() const;

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_pending;
};
