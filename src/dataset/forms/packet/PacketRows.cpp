/*
 * Fills a table from an XML packet's rows. An attribute is matched to its field first by position
 * and then by a name hash, and each value's UTF-8 text is stored by its field's type. Text fields
 * also count the UTF-16 units stored, so mostUnits can tell a reader how much room the whole table
 * needs. append merges rows read from a later part of the document into these.
 */
#include "dataset/forms/packet/PacketRows.h"

#include "dataset/forms/Utf8Text.h"
#include "dataset/forms/ValueText.h"

#include <algorithm>
#include <cstring>

namespace sorvane::forms::packet {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isAsciiNameChar(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Field names are short: comparing them in place costs less than a call.
bool sameName(const QByteArray &known, const char *name)
{
    const char *k = known.constData();
    // Walks both names while they match; they are equal only when both end together, so a name
    // that is only a prefix of the other does not match.
    while (*k && *k == *name) {
        ++k;
        ++name;
    }
    return *k == *name;
}

} // namespace

PacketRows::PacketRows(FieldDefs fields, QVector<QByteArray> names)
    : m_table(std::move(fields)), m_names(std::move(names)), m_units(m_names.size(), 0)
{
    for (int f = 0; f < m_names.size(); ++f)
        m_fieldByName.insert(m_names[f], f);
}

// Attributes come in the fields' order unless some are null; the hash finds the rest.
int PacketRows::fieldOf(const char *name, int position) const
{
    // For example, when attributes follow field order, position f names field f and no hash lookup
    // is made. A null field that is skipped shifts the later attributes, and those fall back to
    // the hash.
    if (position < m_names.size() && sameName(m_names[position], name))
        return position;
    // Wraps the name without copying it, only for the lookup.
    return m_fieldByName.value(QByteArray::fromRawData(name, qsizetype(std::strlen(name))), -1);
}

bool PacketRows::namesArePlain() const
{
    return std::all_of(m_names.begin(), m_names.end(), [](const QByteArray &name) {
        return !name.isEmpty() && isAsciiLetter(name[0]) &&
               std::all_of(name.begin(), name.end(), isAsciiNameChar);
    });
}

bool PacketRows::store(RecordId id, int field, QByteArrayView utf8)
{
    if (fields()[field].type == FieldType::String) {
        // No more UTF-16 units than UTF-8 bytes.
        qsizetype units = 0;
        // The room given is one unit per UTF-8 byte. The callback reports zero units kept when
        // decoding fails, which happens when units is negative.
        m_table.writeText(id, field, std::size_t(utf8.size()), [&](char16_t *out) {
            units = Utf8Text::decode(utf8, out);
            return std::size_t(std::max<qsizetype>(0, units));
        });
        if (units < 0)
            return false;
        m_units[std::size_t(field)] += std::size_t(units);
        return true;
    }
    // Other types are parsed from their text, and a null result means the text is no value of the
    // field's type.
    const QVariant parsed = ValueText::parse(QString::fromUtf8(utf8), fields()[field].type);
    return !parsed.isNull() && m_table.setValue(id, field, parsed);
}

std::size_t PacketRows::mostUnits() const
{
    return m_units.empty() ? 0 : *std::max_element(m_units.begin(), m_units.end());
}

void PacketRows::reserve(RecordId records, std::size_t charsPerTextField)
{
    m_table.reserve(records, charsPerTextField);
}

void PacketRows::append(PacketRows &&later)
{
    m_table.appendRecords(later.m_table);
    for (std::size_t f = 0; f < m_units.size(); ++f)
        m_units[f] += later.m_units[f];
    // Resetting later frees its table, names and counts at once.
    later = PacketRows();
}

} // namespace sorvane::forms::packet
