#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

// Hand-made BIFF8 records and OLE2 compound files, for the cases LibreOffice does not write.
namespace BiffTestFiles {

QByteArray u8(quint8 value);
QByteArray u16(quint16 value);
QByteArray u32(quint32 value);
QByteArray f64(double value);
QByteArray record(quint16 id, const QByteArray& data);
// A BIFF8 BOF record: 0x0005 workbook globals, 0x0010 worksheet, 0x0020 chart.
QByteArray bof(quint16 type);
// Row, column (from 1) and cell format that open every cell record.
QByteArray cell(int row, int column, quint16 cellFormat = 15);
// The characters of a string, one byte each or UTF-16LE.
QByteArray characters(QStringView text, bool wide);

// A Workbook stream: globals BOF, the given globals records, a BOUNDSHEET for one worksheet
// of the given type, EOF; then the worksheet: BOF, the given records, and EOF unless left out.
QByteArray workbookStream(const QByteArray& globals, const QByteArray& sheet, quint8 sheetType = 0,
                          bool sheetEof = true);

// An OLE2 compound file holding the given streams.
QByteArray compoundFile(const std::vector<std::pair<const char*, QByteArray>>& streams);

} // namespace BiffTestFiles
