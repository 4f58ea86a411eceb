// RecordFile on Windows: CreateFileW with the checks that keep pipes and
// devices out, FlushFileBuffers before closing. The file is opened without
// FILE_SHARE_DELETE, so nothing can remove or rename it while it is written.

#include "trend/RecordFile.h"

#include "sys/ErrorText.h"

#include <algorithm>
#include <utility>

#include <windows.h>

namespace trend {

struct RecordFile::Handle {
    HANDLE file;
};

namespace {

// The quota error, which MinGW-w64's headers leave out.
constexpr DWORD kDiskQuotaExceeded = 1295;

RecordFileProblem ProblemOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return RecordFileProblem::DiskFull;
    case kDiskQuotaExceeded:
        return RecordFileProblem::OverQuota;
    case ERROR_FILE_TOO_LARGE:
        return RecordFileProblem::TooLarge;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return RecordFileProblem::NoPermission;
    case ERROR_PATH_NOT_FOUND:
        return RecordFileProblem::NoFolder;
    case ERROR_DIRECTORY:
        return RecordFileProblem::PathNotFolder;
    case ERROR_WRITE_PROTECT:
        return RecordFileProblem::ReadOnly;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return RecordFileProblem::DeviceFailed;
    default:
        return RecordFileProblem::Other;
    }
}

// The system's last error, taken before anything else can change it.
RecordFileFailure LastError()
{
    const DWORD error = GetLastError();
    return {ProblemOf(error), sys::ErrorText(error)};
}

const wchar_t* NameOf(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

HANDLE OpenForWriting(const QString& path, DWORD disposition)
{
    return CreateFileW(NameOf(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

RecordFile::RecordFile(QString path) : m_path(std::move(path))
{
}

RecordFile::~RecordFile()
{
    if (m_handle)
        CloseHandle(m_handle->file);
}

bool RecordFile::Open()
{
    const DWORD attributes = GetFileAttributesW(NameOf(m_path));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail({RecordFileProblem::IsFolder, {}});
    HANDLE file = OpenForWriting(m_path, CREATE_NEW);
    m_created = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
        file = OpenForWriting(m_path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(LastError());
    // A device name (COM1, NUL) or a named pipe opens like a file.
    const DWORD type = GetFileType(file);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(file);
        return Fail({type == FILE_TYPE_PIPE ? RecordFileProblem::IsPipe
                     : type == FILE_TYPE_CHAR ? RecordFileProblem::IsDevice
                                              : RecordFileProblem::NotRegular,
                     {}});
    }
    m_handle.reset(new Handle{file});
    return true;
}

bool RecordFile::Truncate()
{
    LARGE_INTEGER start{};
    return (SetFilePointerEx(m_handle->file, start, nullptr, FILE_BEGIN) && SetEndOfFile(m_handle->file))
           || Fail(LastError());
}

void RecordFile::Abandon()
{
    if (!m_handle)
        return;
    CloseHandle(m_handle->file);
    m_handle.reset();
    if (m_created)
        DeleteFileW(NameOf(m_path));
}

bool RecordFile::Flush()
{
    if (!StillThere())
        return false;
    qsizetype done = 0;
    while (done < m_pending.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(m_pending.size() - done, 1 << 30));
        if (!WriteFile(m_handle->file, m_pending.constData() + done, chunk, &written, nullptr))
            return Fail(LastError());
        if (written == 0)
            return Fail({RecordFileProblem::DiskFull, {}});
        done += written;
    }
    m_pending.clear();
    return true;
}

// Held open without FILE_SHARE_DELETE, the file stays where it was opened.
bool RecordFile::StillThere()
{
    return m_handle != nullptr || Fail({RecordFileProblem::Moved, {}});
}

bool RecordFile::Close()
{
    if (!m_handle)
        return true;
    bool ok = Flush();
    if (ok && !FlushFileBuffers(m_handle->file))
        ok = Fail(LastError());
    if (!CloseHandle(m_handle->file) && ok)
        ok = Fail(LastError());
    m_handle.reset();
    return ok;
}

}  // namespace trend
