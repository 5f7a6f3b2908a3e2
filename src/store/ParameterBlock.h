#pragma once

#include <QByteArray>
#include <algorithm>

// Items of a database parameter block, each a tag, a length byte and the value.
namespace ParameterBlock {

// A text longer than an item can hold is cut at 255 bytes.
inline void addText(QByteArray& block, char tag, const QByteArray& value)
{
    block.append(tag);
    block.append(char(std::min<qsizetype>(value.size(), 255)));
    block.append(value.left(255));
}

inline void addNumber(QByteArray& block, char tag, quint32 value)
{
    block.append(tag);
    block.append(char(4));
    for (int i = 0; i < 4; ++i)
        block.append(char((value >> (8 * i)) & 0xff));
}

} // namespace ParameterBlock
