#pragma once

#include "dataset/Field.h"

#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace sorvane {

/// Stable identity of a record inside one TableData; ids are never reused while it lives.
using RecordId = std::uint32_t;

/// The records of one table in column form: per text field one character arena with
/// offsets, so a million records cost two allocations per field, not a million. Deleting a
/// record leaves a tombstone; ids stay valid.
class TableData {
public:
    TableData() = default;
    explicit TableData(FieldDefs fields);

    const FieldDefs &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    /// The field's index, names compared without regard to case; -1 when there is none.
    int findField(QStringView name) const;

    /// Ids handed out so far, deleted ones included: valid ids are 0 … idCount() − 1.
    RecordId idCount() const { return m_idCount; }
    /// Records that are not deleted.
    RecordId liveCount() const { return m_idCount - m_deletedCount; }

    void reserve(RecordId records, std::size_t charsPerTextField = 0);
    /// A new record with every field null.
    RecordId appendRecord();
    void remove(RecordId id);
    /// Brings a removed record back with the values it held.
    void restore(RecordId id);
    bool isDeleted(RecordId id) const { return m_deleted[id] != 0; }

    bool isNull(RecordId id, int field) const;
    /// A text field's value; empty for null. Valid until the field is next changed.
    QStringView text(RecordId id, int field) const;
    /// The value in the field's own type; a null QVariant for null.
    QVariant value(RecordId id, int field) const;
    /// A field's value other than a text, where it is stored: a filter reads a number field
    /// of every record, and a copy of each value costs more than the test. Valid until the
    /// field is next changed.
    const QVariant &storedValue(RecordId id, int field) const { return m_other[m_slot[field]][id]; }

    /// Stores a text field's value (no conversion: the field must be a text field).
    void setText(RecordId id, int field, QStringView text);
    /// Stores a text field's value written straight into the field's arena, so a reader
    /// decoding its own bytes needs no string of its own: write(char16_t *out) gets room for
    /// maxUnits units and returns how many it wrote.
    template <typename Write>
    void writeText(RecordId id, int field, std::size_t maxUnits, Write write)
    {
        char16_t *out = beginText(field, maxUnits);
        endText(id, field, maxUnits, write(out));
    }
    /// Stores a value converted to the field's type; a null QVariant stores null. Returns
    /// false, changing nothing, when the value cannot be converted.
    [[nodiscard]] bool setValue(RecordId id, int field, const QVariant &value);
    void setNull(RecordId id, int field);
    /// A text field with a width grows to hold the record's value: a value is never cut.
    void widenToHold(int field, RecordId id);

    /// Converts a value to a field type's own form, as setValue() stores it; false, with
    /// the value unusable, when it cannot be converted.
    static bool convertValue(FieldType type, QVariant &value);
    /// A compact copy holding the given live records in the given order, with ids
    /// 0 … n − 1 and no tombstones or replaced texts.
    TableData copyInOrder(const std::vector<RecordId> &ids) const;
    /// Appends another table's records after this one's, in id order, deleted ones as
    /// tombstones; both tables have the same fields.
    void appendRecords(const TableData &other);

private:
    struct TextColumn {
        std::vector<char16_t> chars;
        // 32-bit offsets keep a million records 8 MB smaller; setText() refuses to grow an
        // arena past what they can address.
        std::vector<std::uint32_t> offset;
        std::vector<std::uint32_t> length; // kNull for null
    };
    static constexpr std::uint32_t kNull = 0xFFFFFFFFu;
    // Room for maxUnits more characters at the end of a text field's arena.
    char16_t *beginText(int field, std::size_t maxUnits);
    // Keeps the first units of the room beginText() made as the record's value.
    void endText(RecordId id, int field, std::size_t maxUnits, std::size_t units);

    static constexpr std::size_t kMaxArena = 0xFFFFFFFFu;

    FieldDefs m_fields;
    std::vector<int> m_slot; // field → index into m_text or m_other
    std::vector<TextColumn> m_text;
    std::vector<std::vector<QVariant>> m_other;
    std::vector<std::uint8_t> m_deleted;
    RecordId m_idCount = 0;
    RecordId m_deletedCount = 0;
};

// A filter reads these for every record: a call each would cost as much as the test.
inline bool TableData::isNull(RecordId id, int field) const
{
    const int slot = m_slot[field];
    if (m_fields[field].type == FieldType::String)
        return m_text[slot].length[id] == kNull;
    return m_other[slot][id].isNull();
}

inline QStringView TableData::text(RecordId id, int field) const
{
    const TextColumn &c = m_text[m_slot[field]];
    const std::uint32_t length = c.length[id];
    if (length == kNull || length == 0)
        return {};
    return QStringView(c.chars.data() + c.offset[id], qsizetype(length));
}

} // namespace sorvane
