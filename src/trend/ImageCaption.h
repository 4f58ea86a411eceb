#pragma once
// The line above a saved picture of the plot that says when it was taken,
// on which port and from which board, so that a picture passed on still
// says what it shows.

#include <QString>

class QDateTime;
class QImage;

namespace trend {

// "2026-12-16 19:20:05　串口 /dev/ttyUSB0　电路板 1". `device` is empty
// when no port is open; `boardId` is below 0 before any command was sent,
// when the board is the one `boardField` names.
QString ImageCaption(const QDateTime& when, const QString& device, int boardId, const QString& boardField);

// `plot` below a strip that shows `caption`, as wide as the plot.
QImage WithCaption(const QImage& plot, const QString& caption);

}  // namespace trend
