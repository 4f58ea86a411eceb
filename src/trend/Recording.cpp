/*
 * Runs one recording: two RecordFiles gather lines in memory, and a 200 ms timer or a 1 MiB
 * threshold flushes them; Stop or the destructor closes both. Start must succeed before any line
 * is kept, since the Add methods and FlushFile do nothing while m_running is false. The first
 * flush that fails closes both files, clears m_running and emits Failed once; later calls then do
 * nothing.
 */
#include "trend/Recording.h"

#include "record/RecordingRows.h"

#include <QDateTime>
#include <QDir>

namespace trend {

namespace {

// Written at once when a flood fills memory faster than the timer runs.
constexpr qsizetype kFlushAtBytes = 1 << 20;

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

QString Recording::CsvPath(const QString& base)
{
    return base + QStringLiteral(".csv");
}

QString Recording::TrafficPath(const QString& base)
{
    return base + QStringLiteral("-traffic.txt");
}

Recording::Recording(const QString& base, double start, std::string trafficHeader, QObject* parent)
    : QObject(parent),
      m_base(base),
      m_start(start),
      m_trafficHeader(std::move(trafficHeader)),
      m_clock(QDateTime::currentMSecsSinceEpoch(), start),
      m_csv(CsvPath(base)),
      m_traffic(TrafficPath(base))
{
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &Recording::FlushBoth);
}

Recording::~Recording()
{
    QString ignored;
    // Stop returns true at once when the recording never started or has already failed, so the
    // message matters only for a running one.
    Stop(&ignored);
}

QString Recording::FailureText(const RecordFile& file)
{
    return QStringLiteral("记录已停止：无法写入文件\n%1\n\n原因：%2").arg(QDir::toNativeSeparators(file.path()), file.ErrorText());
}

// Both files are opened before either is emptied, so that a start that
// fails leaves the disk as it was.
bool Recording::Start(QString* error)
{
    const auto refuse = [&](const RecordFile& file, const QString& what) {
        *error = QStringLiteral("无法开始记录：%1\n%2\n\n原因：%3").arg(what, QDir::toNativeSeparators(file.path()), file.ErrorText());
        // Abandon removes only files that Open created, so existing files of the chosen name stay
        // as they were.
        m_csv.Abandon();
        m_traffic.Abandon();
        return false;
    };
    for (RecordFile* file : {&m_csv, &m_traffic}) {
        if (!file->Open())
            return refuse(*file, QStringLiteral("不能创建文件"));
    }
    for (RecordFile* file : {&m_csv, &m_traffic}) {
        if (!file->Truncate())
            return refuse(*file, QStringLiteral("不能清空文件"));
    }
    m_csv.Append(record::RecordingHeader());
    m_traffic.Append(m_trafficHeader);
    // m_running is set before the first flush, because FlushFile writes nothing while it is false.
    m_running = true;
    m_flushTimer.start();
    // A failure here closes both files, which are kept with whatever was written.
    return FlushFile(m_csv, error) && FlushFile(m_traffic, error);
}

bool Recording::Stop(QString* error)
{
    if (!m_running)
        return true;
    m_running = false;
    m_flushTimer.stop();
    // Both files are closed even if the first fails; when both fail, the CSV file's reason is the
    // one reported.
    const bool csvOk = m_csv.Close();
    const bool trafficOk = m_traffic.Close();
    if (!csvOk)
        *error = FailureText(m_csv);
    else if (!trafficOk)
        *error = FailureText(m_traffic);
    return csvOk && trafficOk;
}

void Recording::AddSent(double t, const QByteArray& bytes)
{
    AddTraffic(t, record::Direction::Sent, bytes);
    // The traffic line goes in first, and the row only while running.
    if (m_running)
        AddRow(record::CommandRow(m_clock.MsAt(t), t - m_start, View(bytes)));
}

void Recording::AddTraffic(double t, record::Direction direction, const QByteArray& bytes)
{
    if (!m_running || bytes.isEmpty())
        return;
    m_traffic.Append(record::TrafficLine(m_clock.MsAt(t), direction, View(bytes)));
    if (m_traffic.pendingBytes() >= kFlushAtBytes)
        FlushBoth();
}

void Recording::AddReply(double t, int address, int code, const protocol::DecodedResponse& values)
{
    if (m_running)
        AddRow(record::ReplyRow(m_clock.MsAt(t), t - m_start, address, code, values));
}

void Recording::AddRow(const std::string& row)
{
    if (row.empty())
        return;
    m_csv.Append(row);
    if (m_csv.pendingBytes() >= kFlushAtBytes)
        FlushBoth();
}

void Recording::FlushBoth()
{
    QString error;
    // The traffic file is not flushed when the CSV flush fails, since FlushFile has closed both by
    // then.
    if (FlushFile(m_csv, &error) && FlushFile(m_traffic, &error))
        return;
    emit Failed(error);
}

// A failure ends the recording at once, so that it is reported once.
bool Recording::FlushFile(RecordFile& file, QString* error)
{
    // Not running counts as success, so neither the timer nor a later threshold flush reports a
    // failure a second time.
    if (!m_running || file.Flush())
        return true;
    *error = FailureText(file);
    m_running = false;
    m_flushTimer.stop();
    m_csv.Close();
    m_traffic.Close();
    return false;
}

}  // namespace trend
