/*
 * Runs one Windows serial port with overlapped I/O. A one-byte read is kept pending so the port
 * can signal when something arrives. Its event wakes a QWinEventNotifier, and OnArrival then takes
 * that byte and everything queued behind it into m_received, where ReadAll or Read pick it up.
 * Writes share a second event and wait against a deadline. Any failed read or write marks the line
 * lost, which closes the handles but keeps the bytes already received. Open must succeed before
 * the other calls do anything.
 */
#include "serial/win/Win32SerialLine.h"

#include "sys/ErrorText.h"

#include <QWinEventNotifier>

#include <utility>

#include <windows.h>

namespace serial {

namespace {

// "COM12" becomes "\\.\COM12", the form CreateFileW needs for ports numbered above nine; a name
// already in that form is kept as it is.
QString DevicePath(const QString& port)
{
    const QString prefix = QStringLiteral("\\\\.\\");
    return port.startsWith(prefix) ? port : prefix + port;
}

// NoParity, and any value not listed, give NOPARITY.
BYTE ParityOf(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::EvenParity:
        return EVENPARITY;
    case QSerialPort::OddParity:
        return ODDPARITY;
    case QSerialPort::MarkParity:
        return MARKPARITY;
    case QSerialPort::SpaceParity:
        return SPACEPARITY;
    default:
        return NOPARITY;
    }
}

// OneStop, and any value not listed, give ONESTOPBIT.
BYTE StopBitsOf(QSerialPort::StopBits stopBits)
{
    switch (stopBits) {
    case QSerialPort::OneAndHalfStop:
        return ONE5STOPBITS;
    case QSerialPort::TwoStop:
        return TWOSTOPBITS;
    default:
        return ONESTOPBIT;
    }
}

// The settings without flow control, DTR and RTS raised as a terminal
// program raises them. No timeouts: a read ends when all the bytes it asks
// for are there, and the line asks only for bytes that have arrived or for
// the one it waits for; Write keeps its own deadline.
bool SetUpLine(HANDLE file, const LineSettings& settings)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(file, &dcb))
        return false;
    dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
    // QSerialPort's Data5 to Data8 have the values 5 to 8, so the cast gives the byte size
    // directly.
    dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
    dcb.Parity = ParityOf(settings.parity);
    dcb.StopBits = StopBitsOf(settings.stopBits);
    dcb.fBinary = TRUE;
    // Parity is checked on input only when a parity is asked for.
    dcb.fParity = settings.parity != QSerialPort::NoParity;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    COMMTIMEOUTS noTimeouts{};
    return SetCommState(file, &dcb) && SetCommTimeouts(file, &noTimeouts);
}

// The event is manual-reset, so it stays set after a wait returns. The notifier and Read therefore
// both see a completion until ArmArrivalRead resets the event.
HANDLE ManualResetEvent()
{
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

}  // namespace

// These handles are owned here and closed in the destructor. arrivalByte is the buffer of the
// pending one-byte read, so Close must end that read before this struct is freed.
struct Win32SerialLine::Handles {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE arrivalEvent = nullptr;  // the pending one-byte read's
    HANDLE ioEvent = nullptr;       // each other ReadFile's and WriteFile's, one at a time
    OVERLAPPED arrival{};
    char arrivalByte = 0;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles()
    {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (arrivalEvent)
            CloseHandle(arrivalEvent);
        if (ioEvent)
            CloseHandle(ioEvent);
    }
};

Win32SerialLine::Win32SerialLine(QObject* parent) : QObject(parent) {}

Win32SerialLine::~Win32SerialLine()
{
    Close();
}

std::optional<PortProblem> Win32SerialLine::Open(const QString& port, const LineSettings& settings)
{
    Close();
    PortProblem problem;
    problem.device = port;
    auto handles = std::make_unique<Handles>();
    // Share mode 0 gives this program the port alone. A port another program holds fails with
    // ERROR_ACCESS_DENIED, which is reported as Busy.
    handles->file = CreateFileW(reinterpret_cast<const wchar_t*>(DevicePath(port).utf16()),
                                GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handles->file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        problem.reason = sys::ErrorText(error);
        // Any other error leaves the kind at its default.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            problem.kind = PortProblem::Kind::Missing;
        else if (error == ERROR_ACCESS_DENIED)
            problem.kind = PortProblem::Kind::Busy;
        return problem;
    }
    handles->arrivalEvent = ManualResetEvent();
    handles->ioEvent = ManualResetEvent();
    // A freshly opened port starts with no input, whatever the driver kept.
    if (!handles->arrivalEvent || !handles->ioEvent || !SetUpLine(handles->file, settings)
        || !PurgeComm(handles->file, PURGE_RXCLEAR)) {
        problem.reason = sys::ErrorText(GetLastError());
        // The unique_ptr going out of scope closes the file and whichever events were made.
        return problem;
    }

    // ArmArrivalRead works on m_handles, so the handles are stored first, and Close undoes this if
    // arming fails.
    m_handles = std::move(handles);
    m_port = port;
    m_received.clear();
    m_lostProblem = {};
    if (const DWORD error = ArmArrivalRead()) {
        Close();
        problem.reason = sys::ErrorText(error);
        return problem;
    }
    m_notifier = new QWinEventNotifier(m_handles->arrivalEvent, this);
    connect(m_notifier, &QWinEventNotifier::activated, this, &Win32SerialLine::OnArrival);
    return std::nullopt;
}

void Win32SerialLine::Close()
{
    // The notifier goes first, so no OnArrival runs while the handles are being closed.
    delete std::exchange(m_notifier, nullptr);
    if (!m_handles)
        return;
    EndArrivalRead();
    m_handles.reset();
    m_received.clear();
}

void Win32SerialLine::EndArrivalRead()
{
    if (!m_arrivalPending)
        return;
    // The system writes into the read's OVERLAPPED until the read has ended.
    CancelIoEx(m_handles->file, &m_handles->arrival);
    // The wait ends only when the cancelled read has ended. A byte that had already arrived before
    // the cancel is still kept.
    DWORD count = 0;
    if (GetOverlappedResult(m_handles->file, &m_handles->arrival, &count, TRUE) && count == 1)
        m_received.append(m_handles->arrivalByte);
    m_arrivalPending = false;
}

std::optional<QString> Win32SerialLine::Apply(const LineSettings& settings)
{
    if (m_handles && !SetUpLine(m_handles->file, settings))
        return sys::ErrorText(GetLastError());
    return std::nullopt;
}

bool Win32SerialLine::IsOpen() const
{
    return m_handles != nullptr;
}

// Returns a system error code, with ERROR_SUCCESS when a read is pending, including one that was
// already pending. If the read ends at once, the byte stays in arrivalByte for TakeArrivedBytes to
// collect.
Win32SerialLine::SystemError Win32SerialLine::ArmArrivalRead()
{
    if (m_arrivalPending)
        return ERROR_SUCCESS;
    Handles& h = *m_handles;
    ResetEvent(h.arrivalEvent);
    h.arrival = OVERLAPPED{};
    h.arrival.hEvent = h.arrivalEvent;
    if (ReadFile(h.file, &h.arrivalByte, 1, nullptr, &h.arrival))
        SetEvent(h.arrivalEvent);  // ended at once: the event handle tells so all the same
    else if (const DWORD error = GetLastError(); error != ERROR_IO_PENDING)
        return error;
    m_arrivalPending = true;
    return ERROR_SUCCESS;
}

Win32SerialLine::SystemError Win32SerialLine::TakeArrivedBytes()
{
    if (m_arrivalPending) {
        DWORD count = 0;
        // The check does not wait. ERROR_IO_INCOMPLETE means no byte yet and the read stays
        // pending; any other error ends the read.
        if (!GetOverlappedResult(m_handles->file, &m_handles->arrival, &count, FALSE)) {
            const DWORD error = GetLastError();
            if (error != ERROR_IO_INCOMPLETE)
                m_arrivalPending = false;
            return error;
        }
        m_arrivalPending = false;
        if (count == 1)
            m_received.append(m_handles->arrivalByte);
    }
    // The bytes behind it, read only now: a read pending beside them could
    // take one from their midst.
    if (const DWORD error = ReadQueuedBytes())
        return error;
    // The steps go in this order, pending byte, then queued bytes, then a new arrival read, which
    // keeps the bytes in the order they came.
    return ArmArrivalRead();
}

Win32SerialLine::SystemError Win32SerialLine::ReadQueuedBytes()
{
    Handles& h = *m_handles;
    DWORD errors = 0;
    COMSTAT status{};
    // ClearCommError also reports how many bytes wait in the driver's input queue. Reading exactly
    // that many returns at once even with no timeouts.
    if (!ClearCommError(h.file, &errors, &status))
        return GetLastError();
    if (status.cbInQue == 0)
        return ERROR_SUCCESS;
    const qsizetype before = m_received.size();
    // Example: with 3 bytes held and 5 queued, the buffer grows to 8 and the read fills places 3
    // to 7. If only 4 come, the buffer is cut back to 7.
    m_received.resize(before + static_cast<qsizetype>(status.cbInQue));
    ResetEvent(h.ioEvent);
    OVERLAPPED read{};
    read.hEvent = h.ioEvent;
    if (!ReadFile(h.file, m_received.data() + before, status.cbInQue, nullptr, &read)) {
        if (const DWORD error = GetLastError(); error != ERROR_IO_PENDING) {
            m_received.truncate(before);
            return error;
        }
    }
    DWORD count = 0;
    const bool done = GetOverlappedResult(h.file, &read, &count, TRUE);
    m_received.truncate(before + static_cast<qsizetype>(count));
    return done ? ERROR_SUCCESS : GetLastError();
}

void Win32SerialLine::OnArrival()
{
    if (!m_handles)
        return;
    const qsizetype before = m_received.size();
    const DWORD error = TakeArrivedBytes();
    if (error == ERROR_IO_INCOMPLETE)
        return;  // a blocking Read has taken those bytes already
    if (m_received.size() > before)
        emit readyRead();
    // A slot connected to readyRead may have closed the line already.
    if (error != ERROR_SUCCESS && m_handles)
        MarkLost(error);
}

QByteArray Win32SerialLine::ReadAll()
{
    if (m_handles) {
        // Bytes gathered before a failure are still returned, and the line is marked lost
        // afterwards.
        if (const DWORD error = TakeArrivedBytes(); error != ERROR_SUCCESS && error != ERROR_IO_INCOMPLETE) {
            QByteArray bytes = std::exchange(m_received, {});
            MarkLost(error);
            return bytes;
        }
    }
    return std::exchange(m_received, {});
}

QByteArray Win32SerialLine::Read(QDeadlineTimer deadline)
{
    // The loop stops once there are bytes or the line is closed. A successful take that found
    // nothing goes round again without waiting.
    while (m_received.isEmpty() && m_handles) {
        const DWORD error = TakeArrivedBytes();
        if (error == ERROR_SUCCESS)
            continue;
        if (error != ERROR_IO_INCOMPLETE) {
            QByteArray bytes = std::exchange(m_received, {});
            MarkLost(error);
            return bytes;
        }
        const qint64 left = deadline.remainingTime();
        // A deadline that never expires gives -1, which becomes INFINITE. An expired deadline
        // gives 0, so a timeout leaves the loop with nothing read.
        if (WaitForSingleObject(m_handles->arrivalEvent, left < 0 ? INFINITE : static_cast<DWORD>(left)) != WAIT_OBJECT_0)
            break;
    }
    return std::exchange(m_received, {});
}

void Win32SerialLine::DiscardInput()
{
    if (m_handles) {
        // The pending read would keep a byte that came before now.
        EndArrivalRead();
        PurgeComm(m_handles->file, PURGE_RXCLEAR);
    }
    m_received.clear();
    if (!m_handles)
        return;
    if (const DWORD error = ArmArrivalRead())
        MarkLost(error);
}

Win32SerialLine::WriteResult Win32SerialLine::Write(const QByteArray& bytes, int deadlineMs)
{
    if (!m_handles)
        return WriteResult::NotOpen;
    if (bytes.isEmpty())
        return WriteResult::Written;
    Handles& h = *m_handles;
    ResetEvent(h.ioEvent);
    OVERLAPPED write{};
    write.hEvent = h.ioEvent;
    if (!WriteFile(h.file, bytes.constData(), static_cast<DWORD>(bytes.size()), nullptr, &write)) {
        if (const DWORD error = GetLastError(); error != ERROR_IO_PENDING) {
            MarkLost(error);
            return WriteResult::Lost;
        }
    }
    // What the device has not taken by the deadline is dropped, not sent late.
    const bool late = WaitForSingleObject(h.ioEvent, static_cast<DWORD>(deadlineMs)) == WAIT_TIMEOUT;
    if (late)
        CancelIoEx(h.file, &write);
    DWORD written = 0;
    const bool done = GetOverlappedResult(h.file, &write, &written, TRUE);
    if (done && written == static_cast<DWORD>(bytes.size()))
        return WriteResult::Written;
    // A write that finished short, or was cancelled at the deadline, counts as timed out. Only an
    // outright failure loses the line.
    if (late || done)
        return WriteResult::TimedOut;
    MarkLost(GetLastError());
    return WriteResult::Lost;
}

void Win32SerialLine::MarkLost(SystemError error)
{
    // m_lostProblem is set before Close, which does not touch it; Open clears it.
    m_lostProblem = PortProblem{};
    m_lostProblem.kind = PortProblem::Kind::Lost;
    m_lostProblem.device = m_port;
    m_lostProblem.reason = sys::ErrorText(error);
    // Bytes that came before the device went away stay to be read.
    EndArrivalRead();
    // Close clears m_received, so the bytes are moved aside and put back afterwards.
    QByteArray kept = std::exchange(m_received, {});
    Close();
    m_received = std::move(kept);
    emit lost();
}

}  // namespace serial
