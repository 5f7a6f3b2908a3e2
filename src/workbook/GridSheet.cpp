/*
 * Collects a sheet's cells in compact arrays and then serves them by row and column.
 * GridSheetBuilder checks positions and limits, puts texts into a TextPool and appends a CellEntry
 * that refers to its text. finish() sorts the entries if they came out of order, builds the row
 * index and hands the storage to a GridSheet. Lookups depend on entries that ascend by row and
 * column without duplicates, which the builder's sorted flag tracks.
 */
#include "GridSheet.h"

#include "MemoryBlock.h"
#include "WorkbookError.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

using MemoryBlock::Block;

// Grows in fixed blocks, so a large sheet never pays for copying (and briefly doubling) one
// huge array while it is read. The first block starts small and grows, so a small sheet stays
// small; past 64 KiB it becomes a whole block at once, as every later one is.
template <typename T> class ChunkedArray
{
public:
    qint64 size() const { return m_size; }
    // value must not refer into this array, because the first block may be replaced before it is
    // read.
    void push(const T& value)
    {
        // For the 16-byte CellEntry smallCount is 4096, so the first block goes 64, 128 and so on
        // to 4096, then straight to 131072 entries.
        if (m_size == m_firstCapacity && m_size < chunkSize) {
            const qint64 capacity =
                m_size * 2 > smallCount ? chunkSize : std::max<qint64>(64, m_size * 2);
            Block<T> first = MemoryBlock::allocate<T>(capacity, capacity == chunkSize);
            if (m_size > 0)
                std::copy_n(m_chunks.front().get(), m_size, first.get());
            if (m_chunks.empty())
                m_chunks.push_back(std::move(first));
            else
                m_chunks.front() = std::move(first);
            m_firstCapacity = capacity;
        } else if (m_size >= chunkSize && (m_size & mask) == 0) {
            m_chunks.push_back(MemoryBlock::allocate<T>(chunkSize, true));
        }
        // The high bits of the index choose the block and the low 17 the place in it: entry 131075
        // is place 3 of the second block.
        m_chunks[size_t(m_size >> shift)][m_size & mask] = value;
        ++m_size;
    }
    T& operator[](qint64 i) { return m_chunks[size_t(i >> shift)][i & mask]; }
    const T& operator[](qint64 i) const { return m_chunks[size_t(i >> shift)][i & mask]; }
    T& back() { return (*this)[m_size - 1]; }

private:
    static constexpr int shift = 17;
    static constexpr qint64 chunkSize = qint64(1) << shift;
    static constexpr qint64 mask = chunkSize - 1;
    static constexpr qint64 smallCount = qint64(64 * 1024 / sizeof(T));
    std::vector<Block<T>> m_chunks;
    qint64 m_size = 0;
    qint64 m_firstCapacity = 0;
};

// One cell with a value. location and length refer to its text in the TextPool; kind is a CellKind
// narrowed to a byte to keep the entry small.
struct CellEntry
{
    quint32 row;
    quint32 location;
    quint32 length;
    quint16 column;
    quint8 kind;
};

// Where a row's cells begin in the cell array; they end where the next entry's begin, or at the
// end of the array.
struct RowStart
{
    quint32 row;
    qint64 firstCell;
};

// UTF-16 text in blocks of 2^20 units; a location is block << 20 | offset. A text never
// straddles two blocks; one longer than a block gets a block of its own.
class TextPool
{
public:
    GridSheetBuilder::StoredText add(QStringView text, const QString& fileName)
    {
        const qint64 length = text.size();
        if (length == 0)
            return {};
        // Checked before anything is allocated or copied, so a refused text leaves the pool as it
        // was.
        if (m_units + length > GridSheetBuilder::maxTextUnits)
            throw tooMuchText(fileName);
        if (m_blocks.size() == 1 && m_blockSize < blockUnits && m_used + length <= blockUnits &&
            m_used + length > m_blockSize) {
            // The first block grows to 64 KiB, then to a full block, before a second one is
            // begun.
            const qint64 doubled = std::max(m_blockSize * 2, m_used + length);
            // The block goes from 4096 units to 8192, 16384 and 32768, then to the full 2^20.
            // Growing moves the text, so pointers from at() do not survive an add() while
            // locations do.
            const qint64 size = doubled > smallUnits ? blockUnits : doubled;
            Block<char16_t> first = MemoryBlock::allocate<char16_t>(size, size == blockUnits);
            std::copy_n(m_blocks.front().get(), m_used, first.get());
            m_blocks.front() = std::move(first);
            m_blockSize = size;
        } else if (m_blocks.empty() || m_used + length > m_blockSize) {
            if (m_blocks.size() >= maxBlocks)
                throw tooMuchText(fileName);
            // A text longer than a block fills its own exactly, so the next text has to open
            // another one. That keeps offsets within 20 bits.
            m_blockSize = std::max(m_blocks.empty() ? firstUnits : blockUnits, length);
            m_blocks.push_back(MemoryBlock::allocate<char16_t>(m_blockSize, !m_blocks.empty()));
            m_used = 0;
        }
        std::copy_n(text.utf16(), length, m_blocks.back().get() + m_used);
        // Block 2 with offset 5 gives 2097157. Twelve bits remain for the block number, hence
        // maxBlocks of 4096.
        const quint32 location = quint32((m_blocks.size() - 1) << blockShift) | quint32(m_used);
        m_used += length;
        m_units += length;
        return {location, quint32(length)};
    }

    // The text, or previous where it holds the same text: kept once, counted as often.
    GridSheetBuilder::StoredText
    addRepeated(QStringView text, GridSheetBuilder::StoredText previous, const QString& fileName)
    {
        const qint64 length = text.size();
        // The lengths are compared first, so at() is reached only for a previous text as long as
        // this non-empty one.
        if (length == 0 || previous.length != length ||
            !std::equal(text.utf16(), text.utf16() + length, at(previous.location)))
            return add(text, fileName);
        if (m_units + length > GridSheetBuilder::maxTextUnits)
            throw tooMuchText(fileName);
        m_units += length;
        return previous;
    }

    // The location is not checked; it must come from this pool and belong to a text that is not
    // empty.
    const char16_t* at(quint32 location) const
    {
        return m_blocks[location >> blockShift].get() + (location & (blockUnits - 1));
    }

private:
    static WorkbookError tooMuchText(const QString& fileName)
    {
        return WorkbookError(QStringLiteral("La hoja del libro \"%1\" tiene más de %2 caracteres "
                                            "de texto; no se puede leer.")
                                 .arg(fileName)
                                 .arg(GridSheetBuilder::maxTextUnits));
    }

    static constexpr int blockShift = 20;
    static constexpr qint64 blockUnits = qint64(1) << blockShift;
    static constexpr qint64 firstUnits = 4096;
    static constexpr qint64 smallUnits = 32 * 1024;
    static constexpr size_t maxBlocks = size_t(1) << (32 - blockShift);
    // m_blockSize and m_used describe the last block only, while m_units counts over the whole
    // pool, repeats included.
    std::vector<Block<char16_t>> m_blocks;
    qint64 m_blockSize = 0;
    qint64 m_used = 0;
    qint64 m_units = 0;
};

} // namespace

class GridSheet::Storage
{
public:
    ChunkedArray<CellEntry> cells;
    TextPool pool;
    std::vector<RowStart, MemoryBlock::Allocator<RowStart>> rows;
    // lastRow and lastColumn cover empty cells that were touched too; the two value fields below
    // count only stored cells and are set by buildRowIndex().
    int lastRow = 0;
    int lastColumn = 0;
    int lastValueRow = 0;
    int lastValueColumn = 0;

    const CellEntry* find(int row, int column) const;
    void buildRowIndex();
    void sortKeepingLatest();
};

// Finds the row, then the column within it, each by a direct guess with a binary search to fall
// back on. Gives null for a cell without an entry, and for any cell until buildRowIndex() has run.
const CellEntry* GridSheet::Storage::find(int row, int column) const
{
    if (rows.empty() || row < 1 || column < 1)
        return nullptr;
    // Rows are usually dense, so the row's own position is tried before a search.
    size_t r = size_t(row) - rows.front().row;
    // For a row before the first one r has wrapped around, so that case is tested first. If the
    // index starts at row 3 without gaps, row 10 is found at position 7.
    if (row < int(rows.front().row) || r >= rows.size() || int(rows[r].row) != row) {
        const auto it = std::lower_bound(rows.begin(), rows.end(), quint32(row),
                                         [](const RowStart& s, quint32 v) { return s.row < v; });
        if (it == rows.end() || int(it->row) != row)
            return nullptr;
        r = size_t(it - rows.begin());
    }
    qint64 low = rows[r].firstCell;
    qint64 high = r + 1 < rows.size() ? rows[r + 1].firstCell : cells.size();
    // In a row without gaps the distance between columns is the distance between entries: if the
    // row starts at column 2, column 5 is three entries on.
    const qint64 guess = low + (column - cells[low].column);
    if (guess >= low && guess < high && cells[guess].column == column)
        return &cells[guess];
    while (low < high) {
        const qint64 mid = low + (high - low) / 2;
        if (cells[mid].column < column)
            low = mid + 1;
        else
            high = mid;
    }
    // The search may stop on the next row's first cell or past the last entry, so bounds and row
    // are checked as well as the column.
    return low < cells.size() && int(cells[low].row) == row && cells[low].column == column
               ? &cells[low]
               : nullptr;
}

// Needs the cells in row order; a row that came in two separate runs would get two entries.
void GridSheet::Storage::buildRowIndex()
{
    // Counted first, so the index is allocated once at its size.
    size_t count = 0;
    for (qint64 i = 0; i < cells.size(); ++i)
        count += i == 0 || cells[i].row != cells[i - 1].row;
    rows.clear();
    rows.reserve(count);
    for (qint64 i = 0; i < cells.size(); ++i) {
        if (rows.empty() || rows.back().row != cells[i].row)
            rows.push_back({cells[i].row, i});
        lastValueColumn = std::max(lastValueColumn, int(cells[i].column));
    }
    lastValueRow = rows.empty() ? 0 : int(rows.back().row);
}

// Sorts indices rather than entries, then copies the entries into a new array in that order. Old
// and new array exist side by side until the end.
void GridSheet::Storage::sortKeepingLatest()
{
    std::vector<qint64> order(size_t(cells.size()));
    std::iota(order.begin(), order.end(), qint64(0));
    // Row and column in one number, so that comparing keys compares rows first: row 2, column 3
    // gives 131075.
    auto key = [this](qint64 i) { return (quint64(cells[i].row) << 16) | cells[i].column; };
    // The sort must be stable: equal keys stay in the order read, which makes the last of them the
    // latest.
    std::stable_sort(order.begin(), order.end(),
                     [&](qint64 a, qint64 b) { return key(a) < key(b); });
    ChunkedArray<CellEntry> sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        // Of several values for one cell the last one read wins.
        if (i + 1 < order.size() && key(order[i]) == key(order[i + 1]))
            continue;
        sorted.push(cells[order[i]]);
    }
    cells = std::move(sorted);
}

GridSheet::GridSheet(std::unique_ptr<Storage> storage) : m_storage(std::move(storage)) {}

// Defined here because unique_ptr needs the complete Storage to destroy it.
GridSheet::~GridSheet() = default;

int GridSheet::lastRow() const
{
    return m_storage->lastRow;
}

int GridSheet::lastColumn() const
{
    return m_storage->lastColumn;
}

int GridSheet::lastValueRow() const
{
    return m_storage->lastValueRow;
}

int GridSheet::lastValueColumn() const
{
    return m_storage->lastValueColumn;
}

QString GridSheet::text(int row, int column) const
{
    return textView(row, column).toString();
}

// The view points into the sheet's pool and must not outlive the sheet. A cell that is missing and
// one with an empty text both give a null view; kind() tells them apart.
QStringView GridSheet::textView(int row, int column) const
{
    const CellEntry* cell = m_storage->find(row, column);
    if (!cell || cell->length == 0)
        return {};
    return QStringView(m_storage->pool.at(cell->location), qsizetype(cell->length));
}

CellKind GridSheet::kind(int row, int column) const
{
    const CellEntry* cell = m_storage->find(row, column);
    return cell ? CellKind(cell->kind) : CellKind::Empty;
}

class GridSheetBuilder::Data
{
public:
    std::unique_ptr<GridSheet::Storage> storage = std::make_unique<GridSheet::Storage>();
    QString fileName;
    // True while each stored cell lies after the one before it, which also means that no cell is
    // stored twice.
    bool sorted = true;
    // Counts each value set, also one that replaces another, so it can exceed the number of
    // entries kept.
    qint64 received = 0;
    qint64 storedTexts = 0;
    // By column, the text of the cell set last: a column often repeats the text above it (a
    // supplier, a group, a zero), which the pool then keeps once.
    std::vector<StoredText> lastTexts;

    void checkPosition(const GridSheetBuilder& builder, int row, int column) const
    {
        if (row < 1 || row > maxRows || column < 1 || column > maxColumns)
            builder.refusePosition(row, column);
    }
};

void GridSheetBuilder::refuseLongText(const QString& fileName)
{
    throw WorkbookError(QStringLiteral("Una celda del libro \"%1\" tiene un texto de más de %2 "
                                       "bytes; no se puede leer.")
                            .arg(fileName)
                            .arg(maxCellTextBytes));
}

// Always throws, and checkPosition() relies on it: its callers go on to use the position as an
// index or narrow it.
void GridSheetBuilder::refusePosition(qint64 row, qint64 column) const
{
    throw WorkbookError(QStringLiteral("La celda de la fila %1, columna %2 del libro \"%3\" está "
                                       "fuera de los límites de una hoja de Excel.")
                            .arg(row)
                            .arg(column)
                            .arg(m_data->fileName));
}

GridSheetBuilder::GridSheetBuilder(const QString& fileName) : m_data(std::make_unique<Data>())
{
    m_data->fileName = fileName;
}

GridSheetBuilder::~GridSheetBuilder() = default;

void GridSheetBuilder::setCell(int row, int column, CellKind kind, QStringView text)
{
    if (kind == CellKind::Empty) {
        touch(row, column);
        return;
    }
    // Must come before column is used as an index and a size below.
    m_data->checkPosition(*this, row, column);
    std::vector<StoredText>& lastTexts = m_data->lastTexts;
    if (size_t(column) >= lastTexts.size())
        lastTexts.resize(size_t(column) + 1);
    // Taken after the resize, which may move the elements. lastTexts is indexed by the column
    // number itself, so element 0 stays unused.
    StoredText& last = lastTexts[size_t(column)];
    last = m_data->storage->pool.addRepeated(text, last, m_data->fileName);
    setStoredCell(row, column, kind, last);
}

GridSheetBuilder::StoredText GridSheetBuilder::storeText(QStringView text)
{
    // Empty texts take no pool space but a table entry each (a shared-strings part of empty
    // items), so they are counted too.
    if (++m_data->storedTexts > maxCells) {
        throw WorkbookError(QStringLiteral("El libro \"%1\" tiene más de %2 textos; no se puede "
                                           "leer.")
                                .arg(m_data->fileName)
                                .arg(maxCells));
    }
    return m_data->storage->pool.add(text, m_data->fileName);
}

// text must come from this builder's pool, stored since the last finish(), as its location means
// nothing in another pool. Several cells may share one stored text.
void GridSheetBuilder::setStoredCell(int row, int column, CellKind kind, StoredText text)
{
    if (kind == CellKind::Empty) {
        touch(row, column);
        return;
    }
    // Also checks the position, so the narrowing of row and column below loses nothing.
    touch(row, column);
    GridSheet::Storage& storage = *m_data->storage;
    if (++m_data->received > maxCells) {
        throw WorkbookError(QStringLiteral("La hoja del libro \"%1\" tiene más de %2 celdas con "
                                           "valor; no se puede leer.")
                                .arg(m_data->fileName)
                                .arg(maxCells));
    }
    const CellEntry entry{quint32(row), text.location, text.length, quint16(column), quint8(kind)};
    if (storage.cells.size() > 0) {
        CellEntry& last = storage.cells.back();
        // A cell set twice in a row is overwritten in place. A repeat that comes later shows as a
        // step backwards: after (1,1), (1,2) another (1,1) clears sorted, and the sort then drops
        // the older value.
        if (last.row == entry.row && last.column == entry.column) {
            last = entry;
            return;
        }
        if (last.row > entry.row || (last.row == entry.row && last.column > entry.column))
            m_data->sorted = false;
    }
    storage.cells.push(entry);
}

// Widens the sheet's extent without storing a cell.
void GridSheetBuilder::touch(int row, int column)
{
    m_data->checkPosition(*this, row, column);
    GridSheet::Storage& storage = *m_data->storage;
    storage.lastRow = std::max(storage.lastRow, row);
    storage.lastColumn = std::max(storage.lastColumn, column);
}

std::shared_ptr<const Sheet> GridSheetBuilder::finish()
{
    // The builder gets fresh Data, so counters, texts and the sorted flag start over for a next
    // sheet; only the file name is carried across.
    std::unique_ptr<Data> data = std::exchange(m_data, std::make_unique<Data>());
    m_data->fileName = data->fileName;
    std::unique_ptr<GridSheet::Storage> storage = std::move(data->storage);
    // Readers walk sheets in order, so the sort is only paid for odd files.
    if (!data->sorted)
        storage->sortKeepingLatest();
    // Has to follow the sort, which moves entries and would leave the index pointing at the wrong
    // ones.
    storage->buildRowIndex();
    return std::make_shared<GridSheet>(std::move(storage));
}
