/*
 * Rebuilds 16-bit payload values from their low and high bytes.
 */
#include "protocol/PayloadField.h"

namespace protocol {

int ReadUnsigned16(int low, int high)
{
    return (low & 0xFF) + 256 * (high & 0xFF);
}

int ReadSigned16(int low, int high)
{
    const int value = ReadUnsigned16(low, high);
    // Bytes 0xFF, 0xFF read as -1.
    return value >= 0x8000 ? value - 0x10000 : value;
}

}  // namespace protocol
