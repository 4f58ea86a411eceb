#pragma once
// Bytes written out one by one, as the frames in the tests are.

#include <QByteArray>

#include <initializer_list>

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}
