#pragma once
// The lines of a recording's two files.
//
// BASE.csv: a header, then one row for each decoded reply (RX) and each
// command sent (TX). The reply's values fill the first value columns; a
// command's code and values take the same columns where they mean the same
// (the opening limits a set-opening command sends go under max and min), and
// speed and force of their own:
//
//   time,seconds,address,code,opening,strain,strain_threshold,max,min,direction,speed,force
//   2026-12-16T02:11:12.345Z,0.205,1,0x14,300,200,200,,,RX,,
//   2026-12-16T02:11:12.400Z,0.260,1,0x10,,,,,,TX,500,200
//
// BASE-traffic.txt: a comment line naming the program, its version, the
// port and the board address, then one line a chunk sent or received:
//
//   # Varnex 1.0.0.1, port /dev/ttyUSB0, board 1
//   2026-12-16T02:11:12.345Z TX EB 90 01 01 14 16

#include "protocol/ResponseDecoder.h"

#include <QByteArray>
#include <QString>

namespace record {

QByteArray CsvHeader();
// `stamp` is the wall-clock time, `seconds` the time since the start; an
// empty row for a reply that was not decoded into values.
QByteArray ReplyRow(const QByteArray& stamp, double seconds, int address, int code,
                    const protocol::DecodedResponse& values);
// An empty row for bytes that are no whole command frame.
QByteArray CommandRow(const QByteArray& stamp, double seconds, const QByteArray& frame);

QByteArray TrafficHeader(const QString& version, const QString& port, const QString& board);
// `direction` is "TX" or "RX".
QByteArray TrafficLine(const QByteArray& stamp, const char* direction, const QByteArray& bytes);

}  // namespace record
