#pragma once
// What every program on the gripper's line agrees on: the line's settings,
// the gap between frames, the status poll's period, and the motion values a
// new session starts with.

namespace protocol {

// 115200 baud, no parity, 8 data bits, 1 stop bit, as a line settings text
// (serial/LineSettings.h).
inline constexpr char kLineSettings[] = "115200,n,8,1";
inline constexpr int kBaudRate = 115200;

// Consecutive frames are at least this far apart on the line.
inline constexpr int kFrameGapMs = 2;

// The status request's period while polling.
inline constexpr int kPollPeriodMs = 200;

// The speed and force threshold a session starts with.
inline constexpr int kDefaultSpeed = 500;
inline constexpr int kDefaultForce = 200;

}  // namespace protocol
