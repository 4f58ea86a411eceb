#include "trend/Recording.h"

#include <QDateTime>
#include <QFile>

#include <variant>

namespace {

// Written at once when a flood fills memory faster than the timer runs.
constexpr qsizetype kFlushAtBytes = 1 << 20;

const QByteArray kCsvHeader = "time,seconds,address,code,opening,strain,strain_threshold,max,min\n";

}  // namespace

QString Recording::CsvPath(const QString& base)
{
    return base + QStringLiteral(".csv");
}

QString Recording::TrafficPath(const QString& base)
{
    return base + QStringLiteral("-traffic.txt");
}

Recording::Recording(const QString& base, double start, QObject* parent)
    : QObject(parent),
      m_base(base),
      m_start(start),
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
    Stop(&ignored);
}

QString Recording::FailureText(const RecordFile& file)
{
    return QStringLiteral("记录已停止：无法写入文件\n%1\n\n原因：%2").arg(file.path(), file.ErrorText());
}

bool Recording::Start(QString* error)
{
    for (RecordFile* file : {&m_csv, &m_traffic}) {
        if (!file->Open()) {
            *error = QStringLiteral("无法开始记录：不能创建文件\n%1\n\n原因：%2").arg(file->path(), file->ErrorText());
            if (file == &m_traffic) {  // leave no empty half of a recording behind
                m_csv.Close();
                QFile::remove(m_csv.path());
            }
            return false;
        }
    }
    m_csv.Append(kCsvHeader);
    m_running = true;
    m_flushTimer.start();
    return FlushFile(m_csv, error);
}

bool Recording::Stop(QString* error)
{
    if (!m_running)
        return true;
    m_running = false;
    m_flushTimer.stop();
    const bool csvOk = m_csv.Close();
    const bool trafficOk = m_traffic.Close();
    if (!csvOk)
        *error = FailureText(m_csv);
    else if (!trafficOk)
        *error = FailureText(m_traffic);
    return csvOk && trafficOk;
}

void Recording::AddTraffic(double t, const char* direction, const QByteArray& bytes)
{
    if (!m_running || bytes.isEmpty())
        return;
    QByteArray line = m_clock.Format(t);
    line.append(' ').append(direction).append(' ').append(bytes.toHex(' ').toUpper()).append('\n');
    m_traffic.Append(line);
    if (m_traffic.pendingBytes() >= kFlushAtBytes)
        FlushBoth();
}

void Recording::AddReply(double t, int address, int code, const protocol::DecodedResponse& values)
{
    QByteArray fields;
    if (const auto* status = std::get_if<protocol::GripperStatus>(&values))
        fields = QByteArray::number(status->opening) + ',' + QByteArray::number(status->strain) + ','
                 + QByteArray::number(status->strainThreshold) + ",,";
    else if (const auto* limits = std::get_if<protocol::OpeningLimits>(&values))
        fields = ",,," + QByteArray::number(limits->max) + ',' + QByteArray::number(limits->min);
    if (!m_running || fields.isEmpty())
        return;
    QByteArray row = m_clock.Format(t);
    row.append(',').append(QByteArray::number(t - m_start, 'f', 3)).append(',').append(QByteArray::number(address));
    row.append(",0x").append(QByteArray::number(code, 16).rightJustified(2, '0').toUpper()).append(',').append(fields);
    row.append('\n');
    m_csv.Append(row);
    if (m_csv.pendingBytes() >= kFlushAtBytes)
        FlushBoth();
}

void Recording::FlushBoth()
{
    QString error;
    if (FlushFile(m_csv, &error) && FlushFile(m_traffic, &error))
        return;
    emit Failed(error);
}

// A failure ends the recording at once, so that it is reported once.
bool Recording::FlushFile(RecordFile& file, QString* error)
{
    if (!m_running || file.Flush())
        return true;
    *error = FailureText(file);
    m_running = false;
    m_flushTimer.stop();
    m_csv.Close();
    m_traffic.Close();
    return false;
}
