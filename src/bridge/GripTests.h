#pragma once
// The grip tests of a station's bridge: at most one a line at a time (a
// test holds its line's polling, see BoardGripTest), and each board's last
// record kept, to be published retained when its test ends and again on
// every connection to the broker, as the boards' states are.

#include "bridge/BoardGripTest.h"
#include "griptest/GripPlan.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace bridge {

class LineBridge;

class GripTests final : public QObject {
    Q_OBJECT

public:
    // `station` names the test station in a plan that names none.
    explicit GripTests(const QString& station, QObject* parent = nullptr);

    // Starts `plan` on `board` of `line`. Why it cannot run (the bridge
    // stopping, the board or its line busy with a test, the line lost, the
    // run refused at its start); empty when it runs.
    QString Start(LineBridge& line, int board, griptest::GripPlan plan);
    // The bridge is stopping: ends every test ABORTED with `reason`, waits
    // (briefly) for their stop frames to go out and their records to be
    // kept, and starts no test from now on.
    void Shutdown(const QString& reason);

    // The board whose test runs on `line`, if any.
    std::optional<int> TestedBoard(const LineBridge& line) const;

    // Each board's last record, by board.
    const std::map<int, QByteArray>& records() const { return m_records; }

signals:
    // A board's test ended with this record.
    void RecordReady(int board, const QByteArray& record);

private:
    void OnFinished(BoardGripTest* test, int board, const QByteArray& record);

    QString m_station;
    std::vector<BoardGripTest*> m_running;  // children of this object
    std::map<int, QByteArray> m_records;
    bool m_shutDown = false;
};

}  // namespace bridge
