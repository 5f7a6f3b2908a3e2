#include "XlsReader.h"

#include "BiffRecordStream.h"
#include "CellFormatter.h"
#include "GridSheet.h"
#include "GsfSupport.h"
#include "WorkbookError.h"
#include "XlsxReader.h"

#include <QDir>
#include <QHash>
#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <optional>
#include <vector>

namespace {

enum RecordId : quint16
{
    bofId = 0x0809,
    eofId = 0x000A,
    filePassId = 0x002F,
    dateModeId = 0x0022,
    formatId = 0x041E,
    xfId = 0x00E0,
    boundSheetId = 0x0085,
    sstId = 0x00FC,
    labelSstId = 0x00FD,
    labelId = 0x0204,
    richStringId = 0x00D6,
    numberId = 0x0203,
    rkId = 0x027E,
    mulRkId = 0x00BD,
    formulaId = 0x0006,
    stringId = 0x0207,
    boolErrId = 0x0205,
    blankId = 0x0201,
    mulBlankId = 0x00BE,
};

constexpr quint16 biff8Version = 0x0600;
constexpr quint16 globalsType = 0x0005;
constexpr quint16 worksheetType = 0x0010;
constexpr int maxColumn = 256; // BIFF8 sheets are 256 columns wide

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// An RK value: 30 bits of either a signed integer or the top of a double, maybe times 100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Walks the globals for the formats, shared strings and the first worksheet's position, then
// that worksheet's cells.
class XlsReader
{
public:
    XlsReader(GsfInput* workbook, const QString& fileName)
        : m_stream(workbook, fileName), m_fileName(fileName)
    {
    }

    std::shared_ptr<const Sheet> read()
    {
        readGlobals();
        readSheet();
        return m_builder.finish();
    }

private:
    void readGlobals();
    void readSharedStrings();
    void readSheet();
    // Reads the row, column and format that open every cell record.
    void readCellHeader(int minimumSize);
    void addNumber(double value);
    void addFormula();
    bool isDate(quint16 cellFormat) const
    {
        return cellFormat < m_dateCellFormats.size() && m_dateCellFormats[cellFormat];
    }

    BiffRecordStream m_stream;
    QString m_fileName;
    QHash<quint16, bool> m_dateFormats;  // number formats the workbook defines
    std::vector<bool> m_dateCellFormats; // per XF record
    bool m_dates1904 = false;
    qint64 m_sheetOffset = -1;
    std::vector<GridSheetBuilder::StoredText> m_sharedStrings;
    GridSheetBuilder m_builder;
    CellFormatter m_formatter{RegionalFormat::current()};

    int m_row = 0; // of the cell record being read, from 1
    int m_column = 0;
    quint16 m_cellFormat = 0;
    // A formula whose text result comes in the STRING record after it.
    int m_stringRow = 0;
    int m_stringColumn = 0;
};

void XlsReader::readGlobals()
{
    m_stream.seek(0);
    if (!m_stream.next() || m_stream.id() != bofId || m_stream.size() < 4)
        m_stream.fail(QStringLiteral("no empieza como un libro de Excel"));
    const quint16 version = m_stream.readU16();
    const quint16 type = m_stream.readU16();
    if (version != biff8Version) {
        throw WorkbookError(QStringLiteral("El libro \"%1\" está en un formato de Excel anterior "
                                           "a Excel 97 y no se puede leer; guárdelo como libro "
                                           "de Excel 97-2003 o posterior.")
                                .arg(m_fileName));
    }
    if (type != globalsType)
        m_stream.fail(QStringLiteral("no empieza como un libro de Excel"));

    for (;;) {
        if (!m_stream.next())
            m_stream.fail(QStringLiteral("el archivo termina antes de tiempo"));
        switch (m_stream.id()) {
        case eofId:
            if (m_sheetOffset < 0) {
                throw WorkbookError(
                    QStringLiteral("El libro \"%1\" no tiene hojas de cálculo.").arg(m_fileName));
            }
            return;
        case filePassId:
            throw WorkbookError(
                QStringLiteral("El libro \"%1\" está protegido con contraseña; quite la "
                               "contraseña en Excel y vuelva a intentarlo.")
                    .arg(m_fileName));
        case dateModeId:
            m_dates1904 = m_stream.size() >= 2 && m_stream.readU16() == 1;
            break;
        case formatId: {
            const quint16 id = m_stream.readU16();
            m_dateFormats.insert(id, XlsxReader::isDateFormat(id, m_stream.readString(2)));
            break;
        }
        case xfId:
            // FORMAT records come before the XF records that use them.
            if (m_stream.size() >= 4) {
                m_stream.skip(2);
                const quint16 id = m_stream.readU16();
                m_dateCellFormats.push_back(
                    m_dateFormats.value(id, XlsxReader::isDateFormat(id, QString())));
            }
            break;
        case boundSheetId:
            if (m_sheetOffset < 0 && m_stream.size() >= 6) {
                const quint32 offset = m_stream.readU32();
                m_stream.skip(1);           // visibility: a hidden first sheet is still sheet 1
                if (m_stream.readU8() == 0) // worksheet, not a chart or macro sheet
                    m_sheetOffset = offset;
            }
            break;
        case sstId:
            readSharedStrings();
            break;
        default:
            break;
        }
    }
}

void XlsReader::readSharedStrings()
{
    m_stream.skip(4); // total number of references
    // The declared count is only an upper bound: the strings must be there to be counted.
    const quint32 declared = m_stream.readU32();
    for (quint32 i = 0; i < declared; ++i) {
        if (m_stream.remaining() == 0 && !m_stream.nextContinue())
            break;
        m_sharedStrings.push_back(m_builder.storeText(m_stream.readString(2)));
    }
}

void XlsReader::readSheet()
{
    if (m_sheetOffset >= m_stream.streamSize())
        m_stream.fail(QStringLiteral("la primera hoja no está donde indica el libro"));
    m_stream.seek(m_sheetOffset);
    if (!m_stream.next() || m_stream.id() != bofId || m_stream.size() < 4)
        m_stream.fail(QStringLiteral("la primera hoja no está donde indica el libro"));
    m_stream.skip(2);
    if (m_stream.readU16() != worksheetType)
        m_stream.fail(QStringLiteral("la primera hoja no está donde indica el libro"));

    int nesting = 0; // charts embedded in the sheet bring their own BOF ... EOF
    for (;;) {
        if (!m_stream.next())
            m_stream.fail(QStringLiteral("la primera hoja está incompleta"));
        const quint16 id = m_stream.id();
        if (id == bofId) {
            ++nesting;
            continue;
        }
        if (id == eofId) {
            if (nesting == 0)
                return;
            --nesting;
            continue;
        }
        if (nesting > 0)
            continue;

        switch (id) {
        case labelSstId: {
            readCellHeader(10);
            const quint32 index = m_stream.readU32();
            if (index >= m_sharedStrings.size())
                m_stream.fail(QStringLiteral("una celda apunta a un texto que no existe"));
            m_builder.setStoredCell(m_row, m_column, CellKind::Text, m_sharedStrings[index]);
            break;
        }
        case labelId:
        case richStringId:
            readCellHeader(9);
            m_builder.setCell(m_row, m_column, CellKind::Text, m_stream.readString(2));
            break;
        case numberId:
            readCellHeader(14);
            addNumber(m_stream.readDouble());
            break;
        case rkId:
            readCellHeader(10);
            addNumber(rkValue(m_stream.readU32()));
            break;
        case mulRkId: {
            if (m_stream.size() < 12 || (m_stream.size() - 6) % 6 != 0)
                m_stream.fail(QStringLiteral("un registro de números mal formado"));
            const int count = (m_stream.size() - 6) / 6;
            m_row = m_stream.readU16() + 1;
            const int first = m_stream.readU16() + 1;
            if (first + count - 1 > maxColumn)
                m_stream.fail(QStringLiteral("una celda fuera de la hoja"));
            for (int i = 0; i < count; ++i) {
                m_column = first + i;
                m_cellFormat = m_stream.readU16();
                addNumber(rkValue(m_stream.readU32()));
            }
            break;
        }
        case formulaId:
            readCellHeader(20);
            addFormula();
            break;
        case stringId:
            if (m_stringRow > 0) {
                m_builder.setCell(m_stringRow, m_stringColumn, CellKind::Text,
                                  m_stream.readString(2));
                m_stringRow = 0;
            }
            break;
        case boolErrId: {
            readCellHeader(8);
            const quint8 value = m_stream.readU8();
            if (m_stream.readU8())
                m_builder.setCell(m_row, m_column, CellKind::Error, errorText(value));
            else
                m_builder.setCell(m_row, m_column, CellKind::Boolean,
                                  CellFormatter::boolean(value));
            break;
        }
        case blankId:
            readCellHeader(6);
            m_builder.touch(m_row, m_column);
            break;
        case mulBlankId: {
            if (m_stream.size() < 8 || m_stream.size() % 2 != 0)
                m_stream.fail(QStringLiteral("un registro de celdas vacías mal formado"));
            const int row = m_stream.readU16() + 1;
            const int last = m_stream.readU16() + (m_stream.size() - 6) / 2;
            if (last > maxColumn)
                m_stream.fail(QStringLiteral("una celda fuera de la hoja"));
            m_builder.touch(row, last);
            break;
        }
        default:
            break;
        }
    }
}

void XlsReader::readCellHeader(int minimumSize)
{
    if (m_stream.size() < minimumSize)
        m_stream.fail(QStringLiteral("un registro de celda incompleto"));
    m_row = m_stream.readU16() + 1;
    m_column = m_stream.readU16() + 1;
    m_cellFormat = m_stream.readU16();
    if (m_column > maxColumn)
        m_stream.fail(QStringLiteral("una celda fuera de la hoja"));
    m_stringRow = 0;
}

void XlsReader::addNumber(double value)
{
    if (isDate(m_cellFormat)) {
        if (const std::optional<QDate> date = CellFormatter::serialDate(value, m_dates1904)) {
            m_builder.setCell(m_row, m_column, CellKind::Date, m_formatter.date(*date));
            return;
        }
    }
    m_builder.setCell(m_row, m_column, CellKind::Number, m_formatter.number(value));
}

void XlsReader::addFormula()
{
    uchar result[8];
    for (uchar& byte : result)
        byte = m_stream.readU8();
    // Six bytes then 0xFFFF mark a result that is not a number; the first byte says which.
    if (result[6] != 0xFF || result[7] != 0xFF) {
        quint64 bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | result[i];
        double value;
        std::memcpy(&value, &bits, sizeof value);
        addNumber(value);
        return;
    }
    switch (result[0]) {
    case 0: // the text follows in a STRING record
        m_builder.setCell(m_row, m_column, CellKind::Text, QString());
        m_stringRow = m_row;
        m_stringColumn = m_column;
        break;
    case 1:
        m_builder.setCell(m_row, m_column, CellKind::Boolean, CellFormatter::boolean(result[2]));
        break;
    case 2:
        m_builder.setCell(m_row, m_column, CellKind::Error, errorText(result[2]));
        break;
    default: // an empty text
        m_builder.setCell(m_row, m_column, CellKind::Text, QString());
        break;
    }
}

QString displayName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool hasStream(GsfInfile* ole, const char* name)
{
    const int count = gsf_infile_num_children(ole);
    for (int i = 0; i < count; ++i) {
        if (qstricmp(gsf_infile_name_by_index(ole, i), name) == 0)
            return true;
    }
    return false;
}

std::shared_ptr<const Sheet> readFromInput(GsfInput* input, const QString& fileName)
{
    GError* error = nullptr;
    GObjectPtr<GsfInfile> ole(gsf_infile_msole_new(input, &error));
    if (!ole) {
        g_clear_error(&error);
        throw WorkbookError(
            QStringLiteral("El archivo \"%1\" no es un libro de Excel 97-2003 o está dañado.")
                .arg(fileName));
    }
    // A password-protected .xlsx travels inside an OLE2 file as an encrypted package.
    if (hasStream(ole.get(), "EncryptionInfo") || hasStream(ole.get(), "EncryptedPackage")) {
        throw WorkbookError(QStringLiteral("El libro \"%1\" está protegido con contraseña; quite "
                                           "la contraseña en Excel y vuelva a intentarlo.")
                                .arg(fileName));
    }
    const int count = gsf_infile_num_children(ole.get());
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(ole.get(), i);
        if (qstricmp(name, "Book") == 0) {
            throw WorkbookError(QStringLiteral("El libro \"%1\" está en el formato de Excel "
                                               "5.0/95 y no se puede leer; guárdelo como libro "
                                               "de Excel 97-2003 o posterior.")
                                    .arg(fileName));
        }
        if (qstricmp(name, "Workbook") != 0)
            continue;
        GObjectPtr<GsfInput> workbook(gsf_infile_child_by_index(ole.get(), i));
        if (!workbook) {
            throw WorkbookError(
                QStringLiteral("El libro \"%1\" está dañado: no se puede abrir su contenido.")
                    .arg(fileName));
        }
        XlsReader reader(workbook.get(), fileName);
        return reader.read();
    }
    throw WorkbookError(QStringLiteral("El archivo \"%1\" no es un libro de Excel.").arg(fileName));
}

} // namespace

std::shared_ptr<const Sheet> readXlsFirstSheet(const QString& path)
{
    GsfSupport::init();
    GError* error = nullptr;
    GObjectPtr<GsfInput> input(gsf_input_stdio_new(GsfSupport::fileName(path).constData(), &error));
    if (!input) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        throw WorkbookError(
            QStringLiteral("No se puede abrir el libro \"%1\": %2").arg(displayName(path), reason));
    }
    return readFromInput(input.get(), displayName(path));
}

std::shared_ptr<const Sheet> readXlsFirstSheet(QByteArrayView bytes, const QString& fileName)
{
    GsfSupport::init();
    // The bytes outlive the input, so libgsf may read them in place.
    GObjectPtr<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), FALSE));
    if (!input)
        throw WorkbookError(QStringLiteral("El libro \"%1\" está vacío.").arg(fileName));
    return readFromInput(input.get(), fileName);
}
