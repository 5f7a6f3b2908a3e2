/*
 * Keeps an in-memory table whose callers read and write through a cursor, while the row storage
 * and the lookup indexes do the holding and finding. Field definitions decide each field's slot in
 * a row, so a structural change empties the rows before anything else uses the new layout. A new
 * row stays outside order and indexes between append() and post(); meanwhile the value methods aim
 * at it instead of the cursor's row. Writes to a posted row go through beforeChange() and
 * afterChange(), which keep indexes and order in step. Row changes are announced through
 * changed(), which holds them back while controls are disabled.
 */
#include "StagingTable.h"

#include "TrevasolError.h"

#include <algorithm>

// The table's public face: fields, cursor and values. The rows and their order live in
// StagingRows, the lookups' indexes in StagingIndexes.

StagingTable::StagingTable(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

StagingTable::~StagingTable() = default;

// ---- structure ----------------------------------------------------------------------------

void StagingTable::clearFields()
{
    // The index field has to be back at -1 before orderKeyChanged() runs, since that would
    // otherwise look up a slot in the emptied list.
    m_fields.clear();
    m_slot.clear();
    m_textCount = m_numberCount = 0;
    m_indexField = -1;
    clearRows();
    orderKeyChanged();
    Q_EMIT fieldsChanged();
}

void StagingTable::addField(const QString& name, FieldType type, int width, bool masked)
{
    m_fields.append(StagingField{name, type, type == FieldType::Text ? width : 0, masked});
    // Texts and numbers are counted separately: fields declared Text, Float, Text, Integer get
    // slots 0, 0, 1, 1. A slot therefore means nothing without its field's type.
    m_slot.push_back(type == FieldType::Text ? m_textCount++ : m_numberCount++);
    clearRows();
    orderKeyChanged();
    Q_EMIT fieldsChanged();
}

void StagingTable::setIndexFieldName(const QString& name)
{
    // An unknown name throws before the assignment, so the former index field and order stay in
    // force.
    m_indexField = field(name);
    orderKeyChanged();
    changed();
}

void StagingTable::orderKeyChanged()
{
    // The flag says whether the slot counts among the texts or the numbers; Float and Integer
    // fields both pass false.
    if (m_indexField < 0)
        m_rows.setOrderKey(-1, false);
    else
        m_rows.setOrderKey(m_slot[m_indexField], m_fields.at(m_indexField).type == FieldType::Text);
}

QString StagingTable::indexFieldName() const
{
    return m_indexField < 0 ? QString() : m_fields.at(m_indexField).name;
}

int StagingTable::findField(const QString& name) const
{
    // Exact, case-sensitive comparison; if two fields share a name, the first one added is found.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name == name)
            return i;
    }
    return -1;
}

int StagingTable::field(const QString& name) const
{
    const int i = findField(name);
    if (i < 0)
        throw StagingError(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), name));
    return i;
}

// ---- rows ---------------------------------------------------------------------------------

int StagingTable::rowCount() const
{
    return m_rows.liveCount();
}

void StagingTable::clearRows()
{
    // The indexes, the cursor and the row being appended all point at rows, so none of them may
    // outlive the reset. Nothing is announced here; callers emit the signal that fits.
    m_indexes.clear();
    m_rows.reset(m_textCount, m_numberCount);
    m_current = nullptr;
    m_atFirst = false;
    m_edit = nullptr;
}

void StagingTable::emptyDataSet()
{
    clearRows();
    changed();
}

void StagingTable::reserve(qsizetype rows)
{
    m_rows.reserve(rows);
}

void StagingTable::takeRowsFrom(StagingTable& other)
{
    // Only types, widths and the index field are compared, position by position; names and masking
    // may differ. A row still being appended in the other table also refuses the move. The check
    // comes before clearRows(), so a refusal leaves both tables as they were.
    bool sameFields = other.m_fields.size() == m_fields.size();
    for (int f = 0; sameFields && f < m_fields.size(); ++f) {
        sameFields = other.m_fields[f].type == m_fields[f].type &&
                     other.m_fields[f].width == m_fields[f].width;
    }
    if (!sameFields || other.m_indexField != m_indexField || other.m_edit)
        throw StagingError(QStringLiteral("%1: las filas de %2 no tienen los mismos campos")
                               .arg(objectName(), other.objectName()));
    clearRows();
    m_rows.takeFrom(other.m_rows);
    m_indexes.takeFrom(other.m_indexes);
    // Besides the rows, this drops the other table's cursor, which would still point at a row that
    // now belongs here.
    other.clearRows();
    other.changed();
    first();
    changed();
}

void StagingTable::changed()
{
    // However many changes happen while disabled, they leave just this one flag, hence a single
    // reset later.
    if (m_disabledControls > 0)
        m_changedWhileDisabled = true;
    else
        Q_EMIT reset();
}

void StagingTable::disableControls()
{
    ++m_disabledControls;
}

void StagingTable::enableControls()
{
    // Calls nest: after two disables the count goes 2, 1, 0 and only the second enable can emit.
    // An enable without a matching disable returns early, so the count never drops below zero.
    if (m_disabledControls == 0 || --m_disabledControls > 0)
        return;
    if (m_changedWhileDisabled) {
        // Cleared before emitting, so that a change noted while a receiver handles the reset is
        // not wiped out afterwards.
        m_changedWhileDisabled = false;
        Q_EMIT reset();
    }
}

// ---- cursor -------------------------------------------------------------------------------

// The first row is found when the cursor is next used: a load that moves over the rows of its
// scratch table sorts them only if somebody walks or shows them.
void StagingTable::first()
{
    m_current = nullptr;
    m_atFirst = true;
}

StagingTable::Row* StagingTable::cursor() const
{
    // Settles a pending first() by asking for position 0, once. Code that needs the cursor's row
    // must come through here, because m_current is null while the lookup is pending, just as it is
    // at the end.
    if (m_atFirst) {
        m_current = m_rows.at(0);
        m_atFirst = false;
    }
    return m_current;
}

void StagingTable::setCursor(Row* row)
{
    m_current = row;
    m_atFirst = false;
}

void StagingTable::next()
{
    // cursor() has already settled a pending first(), so m_current can be assigned directly. At
    // the end this does nothing.
    if (Row* row = cursor())
        m_current = m_rows.after(row);
}

bool StagingTable::eof() const
{
    return cursor() == nullptr;
}

void StagingTable::deleteRow()
{
    // Acts on the cursor's row even while another row is being appended. The indexes let go of the
    // row first, while its values are still there.
    Row* row = cursor();
    if (!row)
        return;
    m_indexes.remove(row);
    m_current = m_rows.remove(row);
    changed();
}

StagingTable::RowId StagingTable::rowId() const
{
    const Row* row = cursor();
    if (!row)
        throw StagingError(QStringLiteral("%1: no hay registro actual").arg(objectName()));
    return row->sequence;
}

bool StagingTable::deleteRowById(RowId id)
{
    Row* row = m_rows.byId(id);
    if (!row)
        return false;
    m_indexes.remove(row);
    // Compared before the removal, since cursor() may still have to look up the first row and the
    // order must include this one.
    const bool onCursor = row == cursor();
    Row* following = m_rows.remove(row);
    if (onCursor)
        m_current = following;
    changed();
    return true;
}

bool StagingTable::moveToRowId(RowId id)
{
    Row* row = m_rows.byId(id);
    if (!row)
        return false;
    setCursor(row);
    return true;
}

StagingTable::Row* StagingTable::current() const
{
    // The row being appended takes precedence, so setters called between append() and post() never
    // touch the row under the cursor.
    Row* row = m_edit ? m_edit : cursor();
    if (!row)
        throw StagingError(QStringLiteral("%1: no hay registro actual").arg(objectName()));
    return row;
}

void StagingTable::setSourceRow(int sheetRow)
{
    current()->sourceRow = sheetRow;
}

int StagingTable::sourceRow() const
{
    // Unlike current(), having no row is not an error here: the answer is 0.
    const Row* row = m_edit ? m_edit : cursor();
    return row ? row->sourceRow : 0;
}

int StagingTable::sourceRowAt(int row) const
{
    const Row* r = m_rows.at(row);
    return r ? r->sourceRow : 0;
}

void StagingTable::setReason(const QString& reason)
{
    m_rows.setReason(current(), reason);
    changed();
}

QString StagingTable::reason() const
{
    const Row* row = m_edit ? m_edit : cursor();
    return row ? m_rows.reason(row) : QString();
}

QString StagingTable::reasonAt(int row) const
{
    const Row* r = m_rows.at(row);
    return r ? m_rows.reason(r) : QString();
}

// ---- locate -------------------------------------------------------------------------------

QList<int> StagingTable::fieldList(const QStringList& names) const
{
    QList<int> list;
    list.reserve(names.size());
    for (const QString& name : names)
        list.append(field(name));
    return list;
}

StagingTable::Row* StagingTable::firstMatch(const QStringList& fieldNames,
                                            const QVariantList& values) const
{
    // The index yields the rows with equal values in no order relied on here, so the earliest is
    // picked by comparing them. The cost grows with the number of duplicates, not with the table.
    // find() must answer null, not an empty list, when nothing matches, because the minimum is
    // dereferenced unchecked.
    const std::vector<Row*>* candidates = m_indexes.find(fieldList(fieldNames), values);
    if (!candidates)
        return nullptr;
    return *std::min_element(
        candidates->begin(), candidates->end(),
        [this](const Row* a, const Row* b) { return m_rows.lessInOrder(a, b); });
}

bool StagingTable::locate(const QStringList& fieldNames, const QVariantList& values)
{
    Row* row = firstMatch(fieldNames, values);
    // A failed search leaves the cursor where it was.
    if (row)
        setCursor(row);
    return row != nullptr;
}

bool StagingTable::locate(const QString& fieldName, const QVariant& value)
{
    return locate(QStringList{fieldName}, QVariantList{value});
}

bool StagingTable::contains(const QStringList& fieldNames, const QVariantList& values) const
{
    return firstMatch(fieldNames, values) != nullptr;
}

bool StagingTable::contains(const QString& fieldName, const QVariant& value) const
{
    return contains(QStringList{fieldName}, QVariantList{value});
}

// ---- new rows -----------------------------------------------------------------------------

void StagingTable::append()
{
    // The cursor does not move. Each append() needs its post() or cancel() before the next one,
    // which would replace m_edit and leave the earlier row unposted.
    m_edit = m_rows.newRow();
}

void StagingTable::post()
{
    if (!m_edit)
        return;
    Row* row = m_edit;
    // Cleared before changed(), so a receiver of the reset reads through the cursor, which by then
    // stands on the new row.
    m_edit = nullptr;
    m_rows.post(row);
    // The setters skipped the indexes while the row was being appended, so it enters them here
    // once, with its final values.
    m_indexes.insert(row);
    setCursor(row);
    changed();
}

void StagingTable::cancel()
{
    m_edit = nullptr; // its block stays in the arena until the table is emptied
}

// ---- values -------------------------------------------------------------------------------

StagingTable::Row& StagingTable::target(int field, FieldType type) const
{
    // Checks field and type before any row is touched. Only text against number is distinguished,
    // so passing Float accepts Integer fields too.
    if (field < 0 || field >= m_fields.size())
        throw StagingError(
            QStringLiteral("%1: campo %2 fuera de rango").arg(objectName()).arg(field));
    const bool textField = m_fields.at(field).type == FieldType::Text;
    if (textField != (type == FieldType::Text))
        throw StagingError(QStringLiteral("%1: el campo '%2' es de otro tipo")
                               .arg(objectName(), m_fields.at(field).name));
    return *current();
}

QString StagingTable::text(int field) const
{
    // Number fields are formatted rather than refused; 15 significant digits turn
    // 0.30000000000000004 into 0.3. An out-of-range field falls through to target(), which throws.
    if (field >= 0 && field < m_fields.size() && m_fields.at(field).type != FieldType::Text) {
        const double n = number(field);
        return m_fields.at(field).type == FieldType::Integer ? QString::number(qint64(n))
                                                             : QString::number(n, 'g', 15);
    }
    const Row& row = target(field, FieldType::Text);
    return QString::fromLatin1(m_rows.text(&row, m_slot[field]));
}

double StagingTable::number(int field) const
{
    return m_rows.number(&target(field, FieldType::Float), m_slot[field]);
}

qint32 StagingTable::integer(int field) const
{
    // The fraction of a Float field is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    return qint32(number(field));
}

QVariant StagingTable::value(int field) const
{
    // For an out-of-range field, value() yields a default StagingField of type Text, so the call
    // ends in text() and throws instead of returning an empty QVariant.
    switch (m_fields.value(field).type) {
    case FieldType::Text:
        return text(field);
    case FieldType::Float:
        return number(field);
    case FieldType::Integer:
        return integer(field);
    }
    return {};
}

// A posted row whose searched or ordering field changes leaves its indexes and the order, and
// joins them again with the new value; the row being appended joins them when posted.
void StagingTable::beforeChange(Row& row, int field)
{
    // Must run while the old value is still stored; each setter brackets its write with this and
    // afterChange().
    if (&row != m_edit && m_indexes.covers(field))
        m_indexes.remove(&row);
}

void StagingTable::afterChange(Row& row, int field)
{
    if (&row == m_edit)
        return;
    if (m_indexes.covers(field))
        m_indexes.insert(&row);
    // Changing any other field leaves the order as it is, so no new sort is asked for.
    if (field == m_indexField)
        m_rows.orderChanged();
    changed();
}

void StagingTable::setText(int field, QStringView value)
{
    // target() throws for a wrong field before beforeChange() has taken the row out of any index.
    Row& row = target(field, FieldType::Text);
    beforeChange(row, field);
    m_rows.setText(&row, m_slot[field], value, m_fields.at(field).width);
    afterChange(row, field);
}

void StagingTable::setNumber(int field, double value)
{
    Row& row = target(field, FieldType::Float);
    beforeChange(row, field);
    // Integer fields are cut to a whole number before storing, so 7.9 is kept as 7 and number()
    // and integer() agree.
    m_rows.setNumber(&row, m_slot[field],
                     m_fields.at(field).type == FieldType::Integer ? double(qint32(value)) : value);
    afterChange(row, field);
}

void StagingTable::setInteger(int field, qint32 value)
{
    setNumber(field, double(value));
}

// ---- random access ------------------------------------------------------------------------

QVariant StagingTable::valueAt(int row, int field) const
{
    // Takes a position in the order and ignores both the cursor and the row being appended. A bad
    // row or field gives an invalid QVariant, not an exception.
    const Row* r = m_rows.at(row);
    if (!r || field < 0 || field >= m_fields.size())
        return {};
    const int slot = m_slot[field];
    switch (m_fields.at(field).type) {
    case FieldType::Text:
        return QString::fromLatin1(m_rows.text(r, slot));
    case FieldType::Float:
        return m_rows.number(r, slot);
    case FieldType::Integer:
        return qint32(m_rows.number(r, slot));
    }
    return {};
}

QString StagingTable::textAt(int row, int field) const
{
    // Numbers are formatted by QVariant here, so a Float can show more digits than text() gives.
    return valueAt(row, field).toString();
}

QByteArrayView StagingTable::textBytesAt(int row, int field) const
{
    const Row* r = m_rows.at(row);
    if (!r || field < 0 || field >= m_fields.size() || m_fields.at(field).type != FieldType::Text)
        return {};
    // The view points into the row's own storage, so use it before the table changes.
    return m_rows.text(r, m_slot[field]);
}

double StagingTable::numberAt(int row, int field) const
{
    const Row* r = m_rows.at(row);
    if (!r || field < 0 || field >= m_fields.size() || m_fields.at(field).type == FieldType::Text)
        return 0;
    return m_rows.number(r, m_slot[field]);
}
