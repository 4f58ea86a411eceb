#pragma once
// One file a recording writes: text is gathered in memory and written
// through to the system when flushed. Only a regular file is written (one
// that is there, or a new one): a pipe or a device named by mistake is
// refused without waiting on it. A failure keeps its reason, so that the
// operator can be told why in plain words.
//
// The file calls are the system's own: posix/RecordFile.cpp, win/RecordFile.cpp.

#include "trend/RecordFileProblem.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>

namespace trend {

class RecordFile {
public:
    explicit RecordFile(QString path);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens the file, creating it when it is not there, and changes nothing
    // in one that is: false when it cannot be opened or is no regular file.
    bool Open();
    // Empties the file opened.
    bool Truncate();
    // Closes the file opened and removes it again if Open created it.
    void Abandon();
    // Whether Open made the file, or found one of that name.
    bool created() const { return m_created; }

    void Append(std::string_view text) { m_pending.append(text.data(), static_cast<qsizetype>(text.size())); }
    qsizetype pendingBytes() const { return m_pending.size(); }
    // Writes what has been gathered; false also when the file is no longer
    // where it was opened (it, or its folder, was removed or renamed).
    bool Flush();
    // Writes what has been gathered, has it put on the disk, and closes.
    bool Close();

    const QString& path() const { return m_path; }
    // Why the last operation failed, in words for the operator.
    const QString& ErrorText() const { return m_error; }

private:
    // The open file as the system knows it.
    struct Handle;

    bool StillThere();
    // Keeps the failure's words; false, for the caller to return.
    bool Fail(const RecordFileFailure& failure)
    {
        m_error = failure.Text();
        return false;
    }

    QString m_path;
    std::unique_ptr<Handle> m_handle;  // none while closed
    bool m_created = false;
    QString m_error;
    QByteArray m_pending;
};

}  // namespace trend
