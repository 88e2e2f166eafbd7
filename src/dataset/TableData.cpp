/*
 * Stores a table's records column by column. Each text field keeps one char16_t arena with a
 * 32-bit offset and length per record, and every other field keeps a vector of QVariant. m_slot
 * maps a field index into whichever of the two lists its type selected. Records are only appended,
 * so an id indexes every column directly; remove() and restore() flip a tombstone byte and keep
 * m_deletedCount in step. Text writes append to the arena and leave old characters behind, and
 * each path that grows an arena checks kMaxArena first so that offsets stay within 32 bits.
 */
#include "dataset/TableData.h"

#include "system/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <climits>

namespace sorvane {

namespace {

QMetaType metaTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return QMetaType::fromType<QString>();
    case FieldType::Integer:
        return QMetaType::fromType<qint64>();
    case FieldType::Float:
        return QMetaType::fromType<double>();
    case FieldType::Boolean:
        return QMetaType::fromType<bool>();
    case FieldType::Date:
        return QMetaType::fromType<QDate>();
    case FieldType::Time:
        return QMetaType::fromType<QTime>();
    case FieldType::DateTime:
        return QMetaType::fromType<QDateTime>();
    }
    // An enum value outside the switch yields an invalid meta type, which QVariant::convert
    // refuses, so setValue() returns false.
    return {};
}

} // namespace

TableData::TableData(FieldDefs fields) : m_fields(std::move(fields))
{
    // Slots count separately per kind. For example, fields String, Integer, String give m_slot {0,
    // 0, 1}, two text columns and one other column.
    for (const FieldDef &f : m_fields) {
        if (f.type == FieldType::String) {
            m_slot.push_back(int(m_text.size()));
            m_text.emplace_back();
        } else {
            m_slot.push_back(int(m_other.size()));
            m_other.emplace_back();
        }
    }
}

int TableData::findField(QStringView name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        // When names differ only in case, the first field in order wins.
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TableData::reserve(RecordId records, std::size_t charsPerTextField)
{
    m_deleted.reserve(records);
    for (TextColumn &c : m_text) {
        c.offset.reserve(records);
        c.length.reserve(records);
        c.chars.reserve(charsPerTextField);
    }
    for (auto &c : m_other)
        c.reserve(records);
}

RecordId TableData::appendRecord()
{
    for (TextColumn &c : m_text) {
        // A null text still gets an offset at the current arena end; only the kNull length marks
        // it as null.
        c.offset.push_back(std::uint32_t(c.chars.size()));
        c.length.push_back(kNull);
    }
    for (auto &c : m_other)
        c.emplace_back();
    m_deleted.push_back(0);
    // The new id equals the previous count, so ids stay equal to column indexes.
    return m_idCount++;
}

void TableData::remove(RecordId id)
{
    // The count changes only on a real transition, so removing a record twice does not count it
    // twice.
    if (!m_deleted[id]) {
        m_deleted[id] = 1;
        ++m_deletedCount;
    }
}

void TableData::restore(RecordId id)
{
    if (m_deleted[id]) {
        m_deleted[id] = 0;
        --m_deletedCount;
    }
}

QVariant TableData::value(RecordId id, int field) const
{
    if (m_fields[field].type == FieldType::String) {
        if (isNull(id, field))
            return {};
        return text(id, field).toString();
    }
    return storedValue(id, field);
}

void TableData::setText(RecordId id, int field, QStringView text)
{
    Q_ASSERT(m_fields[field].type == FieldType::String);
    TextColumn &c = m_text[m_slot[field]];
    // An edit appends the new text; the old characters stay unused until the table is
    // written and loaded again. Edits are one record at a time, so this costs nothing.
    if (c.chars.size() + std::size_t(text.size()) > kMaxArena)
        throw Error(QStringLiteral("The table is too large to hold in memory"));
    // The size check comes before any change, so a throw leaves the old value in place.
    c.offset[id] = std::uint32_t(c.chars.size());
    c.length[id] = std::uint32_t(text.size());
    c.chars.insert(c.chars.end(), text.utf16(), text.utf16() + text.size());
}

char16_t *TableData::beginText(int field, std::size_t maxUnits)
{
    Q_ASSERT(m_fields[field].type == FieldType::String);
    TextColumn &c = m_text[m_slot[field]];
    if (c.chars.size() + maxUnits > kMaxArena)
        throw Error(QStringLiteral("The table is too large to hold in memory"));
    const std::size_t start = c.chars.size();
    c.chars.resize(start + maxUnits);
    return c.chars.data() + start;
}

void TableData::endText(RecordId id, int field, std::size_t maxUnits, std::size_t units)
{
    TextColumn &c = m_text[m_slot[field]];
    // The room is found again from the arena's end. This requires that nothing grew the arena
    // since beginText(), and that units does not exceed maxUnits. For example, with an arena of
    // 100, maxUnits 40 and 12 written, the arena goes 100→140→112 and the value is stored at
    // offset 100 with length 12.
    const std::size_t start = c.chars.size() - maxUnits;
    // The room that was not used goes back; the vector keeps its capacity for the next value.
    c.chars.resize(start + units);
    c.offset[id] = std::uint32_t(start);
    c.length[id] = std::uint32_t(units);
}

bool TableData::setValue(RecordId id, int field, const QVariant &value)
{
    if (value.isNull()) {
        setNull(id, field);
        return true;
    }
    QVariant converted = value;
    // Conversion works on a copy, so a failed conversion leaves the stored value untouched.
    if (!convertValue(m_fields[field].type, converted))
        return false;
    if (m_fields[field].type == FieldType::String)
        setText(id, field, *static_cast<const QString *>(converted.constData()));
    else
        m_other[m_slot[field]][id] = std::move(converted);
    return true;
}

bool TableData::convertValue(FieldType type, QVariant &value)
{
    if (type == FieldType::String) {
        // Any value converts to text, so a text field never rejects a value.
        value = value.toString();
        return true;
    }
    return value.convert(metaTypeOf(type));
}

TableData TableData::copyInOrder(const std::vector<RecordId> &ids) const
{
    TableData copy(m_fields);
    copy.reserve(RecordId(ids.size()));
    for (RecordId id : ids) {
        const RecordId to = copy.appendRecord();
        for (int field = 0; field < fieldCount(); ++field) {
            // Null fields are skipped because the new record starts null. setText() copies only
            // the live characters, which compacts the arena.
            if (isNull(id, field))
                continue;
            if (m_fields[field].type == FieldType::String)
                copy.setText(to, field, text(id, field));
            else
                copy.m_other[m_slot[field]][to] = m_other[m_slot[field]][id];
        }
    }
    return copy;
}

void TableData::appendRecords(const TableData &other)
{
    Q_ASSERT(other.m_fields == m_fields);
    for (std::size_t slot = 0; slot < m_text.size(); ++slot) {
        // Every arena is checked before any of them changes, so a throw leaves this table as it
        // was.
        if (m_text[slot].chars.size() + other.m_text[slot].chars.size() > kMaxArena)
            throw Error(QStringLiteral("The table is too large to hold in memory"));
    }
    for (std::size_t slot = 0; slot < m_text.size(); ++slot) {
        TextColumn &to = m_text[slot];
        const TextColumn &from = other.m_text[slot];
        // Copied offsets shift by this arena's old size. For example, with 500 characters here, an
        // offset of 20 in the other table becomes 520.
        const auto base = std::uint32_t(to.chars.size());
        to.chars.insert(to.chars.end(), from.chars.begin(), from.chars.end());
        for (const std::uint32_t offset : from.offset)
            to.offset.push_back(base + offset);
        to.length.insert(to.length.end(), from.length.begin(), from.length.end());
    }
    for (std::size_t slot = 0; slot < m_other.size(); ++slot)
        m_other[slot].insert(m_other[slot].end(), other.m_other[slot].begin(),
                             other.m_other[slot].end());
    m_deleted.insert(m_deleted.end(), other.m_deleted.begin(), other.m_deleted.end());
    // The other table's id k becomes the old m_idCount + k.
    m_idCount += other.m_idCount;
    m_deletedCount += other.m_deletedCount;
}

void TableData::setNull(RecordId id, int field)
{
    if (m_fields[field].type == FieldType::String) {
        TextColumn &c = m_text[m_slot[field]];
        // The offset and characters are left as they are; the kNull length alone hides them.
        c.length[id] = kNull;
        return;
    }
    m_other[m_slot[field]][id] = QVariant();
}

void TableData::widenToHold(int field, RecordId id)
{
    FieldDef &def = m_fields[field];
    // A width of 0 sets no limit.
    if (def.type != FieldType::String || def.width <= 0)
        return;
    // The length is clamped to INT_MAX before the cast, and std::max ensures a width only grows.
    def.width = std::max(def.width, int(std::min<qsizetype>(text(id, field).size(), INT_MAX)));
}

} // namespace sorvane
