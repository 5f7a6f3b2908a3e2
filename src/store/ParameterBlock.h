#pragma once

#include <QByteArray>

// Items of a database parameter block, each a tag, a length byte and the value.
namespace ParameterBlock {

inline void addNumber(QByteArray& block, char tag, quint32 value)
{
    block.append(tag);
    block.append(char(4));
    for (int i = 0; i < 4; ++i)
        block.append(char((value >> (8 * i)) & 0xff));
}

} // namespace ParameterBlock
