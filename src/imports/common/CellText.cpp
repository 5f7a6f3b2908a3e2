#include "CellText.h"

namespace {

bool isTrimmed(QChar ch)
{
    return ch.unicode() <= 0x20 || ch.category() == QChar::Other_Control;
}

} // namespace

namespace CellText {

QString trimmed(QStringView text)
{
    return trimmedView(text).toString();
}

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace CellText
