#pragma once
// Counts that tell at a glance whether data is flowing on the line: replies
// decoded, frames dropped (bad checksum, a value no board sends, another
// board's address, longer than any reply), bytes in and out, and how long ago the last
// reply was decoded. Replies that come before any command was sent are
// received bytes, not drops: no address had been refused.

#include <QString>

#include <optional>

namespace trend {

class LinkCounters {
public:
    // Starts counting afresh.
    void Reset();

    void AddDecoded(double t);
    void AddBadChecksum() { ++m_badChecksum; }
    void AddImpossibleValue() { ++m_impossibleValue; }
    void AddForeignAddress() { ++m_foreignAddress; }
    void AddOverlong() { ++m_overlong; }
    void AddReceived(qint64 bytes) { m_received += bytes; }
    void AddSent(qint64 bytes) { m_sent += bytes; }

    qint64 decoded() const { return m_decoded; }
    qint64 badChecksum() const { return m_badChecksum; }
    qint64 impossibleValue() const { return m_impossibleValue; }
    qint64 foreignAddress() const { return m_foreignAddress; }
    qint64 overlong() const { return m_overlong; }
    qint64 received() const { return m_received; }
    qint64 sent() const { return m_sent; }

    // The counts as one line, with the time since the last decoded reply
    // measured at `now`.
    QString Text(double now) const;

private:
    qint64 m_decoded = 0;
    qint64 m_badChecksum = 0;
    qint64 m_impossibleValue = 0;
    qint64 m_foreignAddress = 0;
    qint64 m_overlong = 0;
    qint64 m_received = 0;
    qint64 m_sent = 0;
    std::optional<double> m_lastDecoded;
};

}  // namespace trend
