#pragma once

#include "dataset/TableData.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVector>
#include <vector>

namespace sorvane::forms::packet {

/// The rows of an XML data packet as a reader fills them in: which field an attribute names,
/// each value stored from its UTF-8 text into its field, and how many characters each text
/// field holds so far, from which the reader tells how much room the whole table needs.
class PacketRows {
public:
    PacketRows() = default;
    /// names: the fields' names as UTF-8, as rows spell them.
    PacketRows(FieldDefs fields, QVector<QByteArray> names);

    /// No rows, the same fields: for another part of the same document.
    PacketRows sameFields() const { return PacketRows(m_table.fields(), m_names); }
    const FieldDefs &fields() const { return m_table.fields(); }

    /// The field an attribute names; -1 when none. position: the attribute's place in its
    /// row, where the field of that place is tried first.
    int fieldOf(const char *name, int position) const;
    /// Whether every field's name is an XML name of ASCII letters, digits and "_", "-", "."
    /// that does not start with a digit, "-" or ".": a name every XML parser reads alike.
    bool namesArePlain() const;

    RecordId append() { return m_table.appendRecord(); }
    /// Stores a value's UTF-8 text into its field; false when it is not valid UTF-8 or not a
    /// value of the field's type, the field's value then being of no use.
    [[nodiscard]] bool store(RecordId id, int field, QByteArrayView utf8);

    RecordId count() const { return m_table.idCount(); }
    /// The most characters any one text field holds.
    std::size_t mostUnits() const;
    void reserve(RecordId records, std::size_t charsPerTextField);
    /// Appends the rows of a later part of the document, freeing them once copied.
    void append(PacketRows &&later);
    TableData takeTable() { return std::move(m_table); }

private:
    TableData m_table;
    QVector<QByteArray> m_names;
    QHash<QByteArray, int> m_fieldByName;
    std::vector<std::size_t> m_units; // per field, the characters stored
};

} // namespace sorvane::forms::packet
