#include "XlsReader.h"

#include "BiffRecordStream.h"
#include "CellFormatter.h"
#include "CodePage.h"
#include "CompoundFile.h"
#include "DefaultPassword.h"
#include "GridSheet.h"
#include "GsfSupport.h"
#include "WorkbookError.h"
#include "XlsxReader.h"

#include <QHash>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <vector>

namespace {

enum RecordId : quint16
{
    bofId = 0x0809,
    eofId = 0x000A,
    filePassId = 0x002F,
    codePageId = 0x0042,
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
    // Excel 2.x to 4.0: one worksheet per file, its formats inline.
    bof2Id = 0x0009,
    bof3Id = 0x0209,
    bof4Id = 0x0409,
    format2Id = 0x001E,
    xf3Id = 0x0243,
    xf4Id = 0x0443,
    formula3Id = 0x0206,
    formula4Id = 0x0406,
    blank2Id = 0x0001,
    integer2Id = 0x0002,
    number2Id = 0x0003,
    label2Id = 0x0004,
    boolErr2Id = 0x0005,
    string2Id = 0x0007,
};

enum class BiffVersion
{
    Biff2,
    Biff3,
    Biff4,
    Biff5, // Excel 5.0 and 95
    Biff8  // Excel 97-2003
};

constexpr quint16 biff5Version = 0x0500;
constexpr quint16 biff8Version = 0x0600;
constexpr quint16 globalsType = 0x0005;
constexpr quint16 worksheetType = 0x0010;
constexpr quint16 workspaceType = 0x0100; // an Excel 4.0 workbook of several sheets
constexpr int maxColumn = 256;            // every BIFF sheet is 256 columns wide

// The version a BOF record (its id and first field) opens.
std::optional<BiffVersion> bofVersion(quint16 id, quint16 version)
{
    switch (id) {
    case bof2Id:
        return BiffVersion::Biff2;
    case bof3Id:
        return BiffVersion::Biff3;
    case bof4Id:
        return BiffVersion::Biff4;
    case bofId:
        if (version == biff8Version)
            return BiffVersion::Biff8;
        if (version == biff5Version)
            return BiffVersion::Biff5;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool isBof(quint16 id)
{
    return id == bofId || id == bof2Id || id == bof3Id || id == bof4Id;
}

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
// that worksheet's cells. Excel 2.x to 4.0 files are that one worksheet, formats included.
class XlsReader
{
public:
    XlsReader(GsfInput* workbook, const QString& fileName)
        : m_stream(workbook, fileName), m_fileName(fileName), m_builder(fileName)
    {
    }

    std::shared_ptr<const Sheet> read()
    {
        m_stream.seek(0);
        if (!m_stream.next() || m_stream.size() < 4)
            m_stream.fail(QStringLiteral("no empieza como un libro de Excel"));
        const std::optional<BiffVersion> version = bofVersion(m_stream.id(), m_stream.readU16());
        if (!version)
            m_stream.fail(QStringLiteral("no empieza como un libro de Excel"));
        m_version = *version;
        const quint16 type = m_stream.readU16();
        if (m_version >= BiffVersion::Biff5) {
            if (type != globalsType)
                m_stream.fail(QStringLiteral("no empieza como un libro de Excel"));
            readGlobals();
            seekSheet();
        } else if (type == workspaceType) {
            throw WorkbookError(QStringLiteral("El libro \"%1\" es un libro de Excel 4.0 de varias "
                                               "hojas, que no se puede leer; guárdelo como libro "
                                               "de Excel 97-2003 o posterior.")
                                    .arg(m_fileName));
        } else if (type != worksheetType) {
            m_stream.fail(QStringLiteral("no empieza como una hoja de cálculo"));
        }
        readSheet();
        return m_builder.finish();
    }

private:
    void readGlobals();
    // The records of the globals that Excel 2.x to 4.0 keep in the sheet; false for others.
    bool readFormatting(quint16 id);
    void readSharedStrings();
    void seekSheet();
    void readSheet();
    // Reads the row, column and format that open every cell record.
    void readCellHeader(int minimumSize);
    // The same in Excel 2.x, where three attribute bytes carry the number format.
    void readOldCellHeader(int minimumSize);
    void checkColumn() const;
    void addNumber(double value);
    void addFormula();
    QString readText(int countBytes)
    {
        if (m_version == BiffVersion::Biff8)
            return m_stream.readString(countBytes);
        return m_codePage.decode(m_stream.readByteString(countBytes));
    }
    bool isDate(quint16 cellFormat) const
    {
        return cellFormat < m_dateCellFormats.size() && m_dateCellFormats[cellFormat];
    }
    [[noreturn]] void refuseEncrypted() const
    {
        if (DefaultPassword::opensBiffFile(m_stream.data()))
            throw WorkbookError(DefaultPassword::message(m_fileName));
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" está protegido con contraseña; quite la "
                           "contraseña en Excel y vuelva a intentarlo.")
                .arg(m_fileName));
    }

    BiffRecordStream m_stream;
    QString m_fileName;
    BiffVersion m_version = BiffVersion::Biff8;
    CodePage m_codePage;
    QHash<quint16, bool> m_dateFormats;     // number formats the workbook defines, by id
    std::vector<bool> m_dateFormatsInOrder; // Excel 2.x to 4.0 number formats them by position
    std::vector<bool> m_dateCellFormats;    // per XF record
    bool m_dates1904 = false;
    qint64 m_sheetOffset = -1;
    std::vector<GridSheetBuilder::StoredText> m_sharedStrings;
    GridSheetBuilder m_builder;
    CellFormatter m_formatter{RegionalFormat::current()};

    int m_row = 0; // of the cell record being read, from 1
    int m_column = 0;
    bool m_cellIsDate = false;
    // A formula whose text result comes in the STRING record after it.
    int m_stringRow = 0;
    int m_stringColumn = 0;
};

void XlsReader::readGlobals()
{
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
        case boundSheetId:
            if (m_sheetOffset < 0 && m_stream.size() >= 6) {
                const quint32 offset = m_stream.readU32();
                m_stream.skip(1);           // visibility: a hidden first sheet is still sheet 1
                if (m_stream.readU8() == 0) // worksheet, not a chart or macro sheet
                    m_sheetOffset = offset;
            }
            break;
        case sstId:
            if (m_version == BiffVersion::Biff8)
                readSharedStrings();
            break;
        default:
            readFormatting(m_stream.id());
            break;
        }
    }
}

bool XlsReader::readFormatting(quint16 id)
{
    switch (id) {
    case filePassId:
        refuseEncrypted();
    case codePageId:
        // Texts of Excel 97 and later are Unicode whatever the record says.
        if (m_version != BiffVersion::Biff8 && m_stream.size() >= 2) {
            const quint16 number = m_stream.readU16();
            if (!m_codePage.select(number)) {
                throw WorkbookError(QStringLiteral("El libro \"%1\" está escrito en la página de "
                                                   "códigos %2, que no se puede convertir.")
                                        .arg(m_fileName)
                                        .arg(number));
            }
        }
        return true;
    case dateModeId:
        m_dates1904 = m_stream.size() >= 2 && m_stream.readU16() == 1;
        return true;
    case formatId:
        if (m_version == BiffVersion::Biff4) {
            m_stream.skip(2);
            m_dateFormatsInOrder.push_back(XlsxReader::isDateFormat(-1, readText(1)));
        } else if (m_version >= BiffVersion::Biff5) {
            const quint16 formatNumber = m_stream.readU16();
            m_dateFormats.insert(
                formatNumber, XlsxReader::isDateFormat(
                                  formatNumber, readText(m_version == BiffVersion::Biff8 ? 2 : 1)));
        }
        return true;
    case format2Id:
        if (m_version <= BiffVersion::Biff3)
            m_dateFormatsInOrder.push_back(XlsxReader::isDateFormat(-1, readText(1)));
        return true;
    case xfId:
        // FORMAT records come before the XF records that use them.
        if (m_version >= BiffVersion::Biff5 && m_stream.size() >= 4) {
            m_stream.skip(2);
            const quint16 formatNumber = m_stream.readU16();
            m_dateCellFormats.push_back(m_dateFormats.value(
                formatNumber, XlsxReader::isDateFormat(formatNumber, QString())));
        }
        return true;
    case xf3Id:
    case xf4Id:
        if (m_stream.size() >= 2) {
            m_stream.skip(1);
            const quint8 format = m_stream.readU8();
            m_dateCellFormats.push_back(format < m_dateFormatsInOrder.size() &&
                                        m_dateFormatsInOrder[format]);
        }
        return true;
    default:
        return false;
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

void XlsReader::seekSheet()
{
    if (m_sheetOffset >= m_stream.streamSize())
        m_stream.fail(QStringLiteral("la primera hoja no está donde indica el libro"));
    m_stream.seek(m_sheetOffset);
    if (!m_stream.next() || m_stream.id() != bofId || m_stream.size() < 4)
        m_stream.fail(QStringLiteral("la primera hoja no está donde indica el libro"));
    m_stream.skip(2);
    if (m_stream.readU16() != worksheetType)
        m_stream.fail(QStringLiteral("la primera hoja no está donde indica el libro"));
}

void XlsReader::readSheet()
{
    const bool old = m_version <= BiffVersion::Biff4;
    int nesting = 0; // charts embedded in the sheet bring their own BOF ... EOF
    for (;;) {
        if (!m_stream.next())
            m_stream.fail(QStringLiteral("la primera hoja está incompleta"));
        const quint16 id = m_stream.id();
        if (isBof(id)) {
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
            readCellHeader(8);
            m_builder.setCell(m_row, m_column, CellKind::Text, readText(2));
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
            if (first + count - 1 > maxColumn) {
                m_column = first + count - 1;
                checkColumn();
            }
            for (int i = 0; i < count; ++i) {
                m_column = first + i;
                m_cellIsDate = isDate(m_stream.readU16());
                addNumber(rkValue(m_stream.readU32()));
            }
            break;
        }
        case formulaId:
            if (m_version == BiffVersion::Biff2)
                readOldCellHeader(15);
            else
                readCellHeader(20);
            addFormula();
            break;
        case formula3Id:
        case formula4Id:
            readCellHeader(14);
            addFormula();
            break;
        case stringId:
        case string2Id:
            if (m_stringRow > 0) {
                m_builder.setCell(m_stringRow, m_stringColumn, CellKind::Text,
                                  readText(id == string2Id ? 1 : 2));
                m_stringRow = 0;
            }
            break;
        case boolErrId:
        case boolErr2Id: {
            if (id == boolErr2Id)
                readOldCellHeader(9);
            else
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
            m_row = m_stream.readU16() + 1;
            m_column = m_stream.readU16() + (m_stream.size() - 6) / 2;
            checkColumn();
            m_builder.touch(m_row, m_column);
            break;
        }
        default:
            if (!old)
                break;
            // Excel 2.x records, and the formats older files keep beside their cells.
            switch (id) {
            case blank2Id:
                readOldCellHeader(7);
                m_builder.touch(m_row, m_column);
                break;
            case integer2Id:
                readOldCellHeader(9);
                addNumber(m_stream.readU16());
                break;
            case number2Id:
                readOldCellHeader(15);
                addNumber(m_stream.readDouble());
                break;
            case label2Id:
                readOldCellHeader(8);
                m_builder.setCell(m_row, m_column, CellKind::Text, readText(1));
                break;
            default:
                readFormatting(id);
                break;
            }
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
    m_cellIsDate = isDate(m_stream.readU16());
    checkColumn();
    m_stringRow = 0;
}

void XlsReader::readOldCellHeader(int minimumSize)
{
    if (m_stream.size() < minimumSize)
        m_stream.fail(QStringLiteral("un registro de celda incompleto"));
    m_row = m_stream.readU16() + 1;
    m_column = m_stream.readU16() + 1;
    m_stream.skip(1); // cell format and protection
    const quint8 format = m_stream.readU8() & 0x3F;
    m_stream.skip(1); // font and alignment
    m_cellIsDate = format < m_dateFormatsInOrder.size() && m_dateFormatsInOrder[format];
    checkColumn();
    m_stringRow = 0;
}

void XlsReader::checkColumn() const
{
    if (m_column > maxColumn) {
        m_stream.fail(QStringLiteral("la celda de la fila %1, columna %2 está fuera de la hoja")
                          .arg(m_row)
                          .arg(m_column));
    }
}

void XlsReader::addNumber(double value)
{
    if (m_cellIsDate) {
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

// The version the stream's first record, its BOF, announces.
std::optional<BiffVersion> streamVersion(GsfInput* stream)
{
    guint8 head[6];
    if (GsfSupport::gsf().input_size(stream) < 6 || !GsfSupport::gsf().input_read(stream, 6, head))
        return std::nullopt;
    GsfSupport::gsf().input_seek(stream, 0, G_SEEK_SET);
    return bofVersion(qFromLittleEndian<quint16>(head), qFromLittleEndian<quint16>(head + 4));
}

std::shared_ptr<const Sheet> readFromInput(GsfInput* input, const QString& fileName)
{
    const GsfSupport::LogCapture log; // a damaged file's warnings end in our message
    // A file of Excel 2.x to 4.0 is the BIFF stream itself, with no OLE2 container around it.
    if (streamVersion(input))
        return XlsReader(input, fileName).read();

    const CompoundFile ole(input, fileName);
    // A password-protected .xlsx travels inside an OLE2 file as an encrypted package.
    if (ole.hasStream("EncryptionInfo") || ole.hasStream("EncryptedPackage")) {
        if (const GObjectPtr<GsfInput> info = ole.openStream("EncryptionInfo")) {
            constexpr gsf_off_t maxInfoBytes = 1 << 20;
            const gsf_off_t size = std::min(GsfSupport::gsf().input_size(info.get()), maxInfoBytes);
            QByteArray bytes(qsizetype(size), '\0');
            if (GsfSupport::gsf().input_read(info.get(), size_t(size),
                                             reinterpret_cast<guint8*>(bytes.data())) &&
                DefaultPassword::opensPackage(bytes)) {
                throw WorkbookError(DefaultPassword::message(fileName));
            }
        }
        throw WorkbookError(QStringLiteral("El libro \"%1\" está protegido con contraseña; quite "
                                           "la contraseña en Excel y vuelva a intentarlo.")
                                .arg(fileName));
    }
    // Excel 97 and later name the stream "Workbook" and Excel 5.0/95 "Book", but writers mix
    // them up, and a file saved for both keeps both: the BOF tells, and Excel 97's wins.
    GObjectPtr<GsfInput> chosen;
    std::optional<BiffVersion> chosenVersion;
    for (const char* name : {"Workbook", "Book"}) {
        GObjectPtr<GsfInput> stream = ole.openStream(name);
        if (!stream)
            continue;
        const std::optional<BiffVersion> version = streamVersion(stream.get());
        if (version == BiffVersion::Biff8)
            return XlsReader(stream.get(), fileName).read();
        if (!chosen || (version && !chosenVersion)) {
            chosen = std::move(stream);
            chosenVersion = version;
        }
    }
    if (!chosen) {
        const QString reason = log.firstMessage();
        throw WorkbookError(
            QStringLiteral("El archivo \"%1\" no es un libro de Excel%2.")
                .arg(fileName, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }
    return XlsReader(chosen.get(), fileName).read();
}

} // namespace

std::shared_ptr<const Sheet> readXlsFirstSheet(const QString& path)
{
    GError* error = nullptr;
    GObjectPtr<GsfInput> input(
        GsfSupport::gsf().input_stdio_new(GsfSupport::fileName(path).constData(), &error));
    if (!input) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        throw WorkbookError(QStringLiteral("No se puede abrir el libro \"%1\": %2")
                                .arg(WorkbookError::fileLabel(path), reason));
    }
    return readFromInput(input.get(), WorkbookError::fileLabel(path));
}

std::shared_ptr<const Sheet> readXlsFirstSheet(QByteArrayView bytes, const QString& fileName)
{
    // The bytes outlive the input, so libgsf may read them in place.
    GObjectPtr<GsfInput> input(GsfSupport::gsf().input_memory_new(
        reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), FALSE));
    if (!input)
        throw WorkbookError(QStringLiteral("El libro \"%1\" está vacío.").arg(fileName));
    return readFromInput(input.get(), fileName);
}
