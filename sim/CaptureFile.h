#pragma once
// Reading a traffic capture as it is played, one line at a time: the lines
// the console records (record/TrafficLine.h), one per chunk read or
// written, after the comment line a capture opens with. Any other line is
// skipped and counted; so is a line longer than any the console writes,
// which is read past without being held (a file that is one enormous line,
// or a sparse file of zeros, takes no more memory than a capture).

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

struct CaptureChunk {
    std::int64_t stampMs;  // the line's time, in milliseconds since the epoch in UTC
    bool received;         // RX: bytes the console received; TX: bytes it sent
    std::vector<std::uint8_t> bytes;
    long line;             // its line number in the file, from 1
};

class CaptureReader {
public:
    // Reads from `in`, which must stay while this reader is used.
    explicit CaptureReader(std::istream& in);

    // The next chunk of the file, or none at its end.
    std::optional<CaptureChunk> Next();
    // Back to the file's start; skipped lines are counted afresh.
    void Rewind();
    // Lines skipped since the start.
    int skipped() const { return m_skipped; }

    // Longer lines are no capture's: a chunk of received bytes, as the
    // console writes it, is far shorter.
    static constexpr std::streamsize kLongestLine = 1 << 20;

private:
    // The next line into m_text; false at the file's end. `whole` is false
    // for a line longer than kLongestLine, whose rest has been skipped.
    bool ReadLine(bool& whole);

    std::istream& m_in;
    std::string m_text;
    long m_line = 0;
    int m_skipped = 0;
};
