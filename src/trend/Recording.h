#pragma once
// A recording in progress: the decoded replies and the commands sent as CSV
// in BASE.csv, and every chunk of bytes sent and received in
// BASE-traffic.txt, one line a chunk (record/RecordingRows.h and
// record/TrafficLine.h show both).
//
// Lines are gathered in memory and written through at least every 200 ms,
// and when the recording stops. The first write that fails ends the
// recording: both files are closed and Failed() says which file and why.

#include "protocol/ResponseDecoder.h"
#include "record/TrafficLine.h"
#include "record/WallClock.h"
#include "trend/RecordFile.h"

#include <QObject>
#include <QTimer>

#include <string>

namespace trend {

class Recording : public QObject {
    Q_OBJECT

public:
    static constexpr int kFlushMs = 200;

    static QString CsvPath(const QString& base);
    static QString TrafficPath(const QString& base);

    // `start` is the monotonic time the recording counts its seconds from;
    // `trafficHeader` is the traffic file's first line.
    Recording(const QString& base, double start, std::string trafficHeader, QObject* parent = nullptr);
    ~Recording() override;

    // Creates both files, or empties them; false with the operator's
    // message in `error` when one cannot be used, and then neither is
    // touched.
    bool Start(QString* error);
    // Writes what is pending and closes both files; false with the
    // operator's message in `error` when that fails.
    bool Stop(QString* error);

    // A traffic line, and a row when the bytes are a command frame.
    void AddSent(double t, const QByteArray& bytes);
    void AddReceived(double t, const QByteArray& bytes) { AddTraffic(t, record::Direction::Received, bytes); }
    // One row for a reply that was decoded into values; others are left out.
    void AddReply(double t, int address, int code, const protocol::DecodedResponse& values);

    const QString& base() const { return m_base; }

signals:
    void Failed(const QString& message);

private:
    void AddTraffic(double t, record::Direction direction, const QByteArray& bytes);
    void AddRow(const std::string& row);
    void FlushBoth();
    bool FlushFile(RecordFile& file, QString* error);
    static QString FailureText(const RecordFile& file);

    QString m_base;
    double m_start;
    std::string m_trafficHeader;
    record::WallClock m_clock;
    RecordFile m_csv;
    RecordFile m_traffic;
    QTimer m_flushTimer;
    bool m_running = false;
};

}  // namespace trend
