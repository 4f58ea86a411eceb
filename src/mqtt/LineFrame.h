#pragma once
// A command frame for a bridged line (varnex/<station>/line/<n>/tx), as the
// bridge takes it, and as a remote link checks it before it sends: exactly
// one whole command frame, its checksum right, a command of the table with
// the LEN it takes, its values in their ranges (MIN below MAX), for a board
// on the line. The broadcast address is refused: it would reach boards the
// line does not serve.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mqtt {

struct LineFrame {
    std::uint8_t address = 0;
    std::uint8_t code = 0;
    std::vector<int> values;  // one for each of the command's fields, in frame order
    QString error;            // why the frame is refused; empty when it may go

    bool accepted() const { return error.isEmpty(); }
};

LineFrame ReadLineFrame(const QByteArray& bytes, const std::vector<int>& boards);

}  // namespace mqtt
