/*
 * Gathers a text table before building it. The constructor checks the header names. addValue and
 * addNull append to one flat list of values whose characters go into a shared char16_t arena.
 * endRow checks that each row holds exactly one value per field. build() defines the fields from
 * the widths grown along the way and copies every value into a new TableData. decodeUtf8 turns the
 * file's bytes into the text that the reader walks.
 */
#include "dataset/forms/text/TextTableBuilder.h"

#include "dataset/forms/Utf8Text.h"
#include "system/Error.h"

#include <QSet>
#include <algorithm>
#include <climits>

namespace sorvane::forms::text {

TextTableBuilder::TextTableBuilder(const QStringList &names, const QString &errorPrefix)
    : m_names(names), m_errorPrefix(errorPrefix), m_widths(std::size_t(names.size()), 1)
{
    // Names are told apart without regard to case through a hash, so that a header of many
    // fields costs no more than their number.
    QSet<QString> folded;
    // Names are compared case-folded, so "Name" and "NAME" count as the same name and the second
    // is refused.
    folded.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            throw Error(
                QStringLiteral("%1line 1: field %2 has no name").arg(errorPrefix).arg(i + 1));
        const QString name = names[i].toCaseFolded();
        if (folded.contains(name))
            throw Error(
                QStringLiteral("%1line 1: field \"%2\" is named twice").arg(errorPrefix, names[i]));
        folded.insert(name);
    }
}

void TextTableBuilder::addValue(QStringView text)
{
    // The column is the position within the current row; a value past the header's count is still
    // stored without widening anything, and endRow then throws.
    const std::size_t column = (m_values.size() - std::size_t(m_rowStart));
    if (column < m_widths.size())
        m_widths[column] =
            std::max(m_widths[column], int(std::min<qsizetype>(text.size(), INT_MAX)));
    // The offset is taken before the characters are appended, so it points at the value's first
    // character.
    m_values.push_back({m_chars.size(), text.size()});
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
}

void TextTableBuilder::addNull()
{
    // A null takes no characters and never widens its field, which therefore keeps its starting
    // width of 1 if all its values are null.
    m_values.push_back({m_chars.size(), -1});
}

void TextTableBuilder::endRow(qsizetype line)
{
    const qsizetype count = qsizetype(m_values.size()) - m_rowStart;
    if (count != m_names.size())
        throw Error(QStringLiteral("%1line %2: %3 values, but the header names %4 fields")
                        .arg(m_errorPrefix)
                        .arg(line)
                        .arg(count)
                        .arg(m_names.size()));
    // The row start moves only once the row has passed the count check.
    m_rowStart = qsizetype(m_values.size());
}

TableData TextTableBuilder::build() const
{
    FieldDefs fields;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        fields.append({m_names[i], FieldType::String, m_widths[std::size_t(i)]});
    TableData table(fields);
    const int columns = fieldCount();
    // Each row passed endRow, so the value count is a whole multiple of the field count.
    const RecordId rows = RecordId(m_values.size() / std::size_t(columns));
    // The characters are summed per field, and the largest sum is passed to reserve. Example: two
    // fields with the values ab, c, def and null sum to [5, 1], so reserve gets 5.
    std::vector<std::size_t> chars(std::size_t(columns), 0);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        chars[i % std::size_t(columns)] += std::size_t(std::max<qsizetype>(m_values[i].length, 0));
    table.reserve(rows, *std::max_element(chars.begin(), chars.end()));
    for (RecordId r = 0; r < rows; ++r) {
        const RecordId id = table.appendRecord();
        for (int f = 0; f < columns; ++f) {
            const Value &v = m_values[std::size_t(r) * std::size_t(columns) + std::size_t(f)];
            // A null value is simply not set in the new record.
            if (v.length >= 0)
                table.setText(id, f, QStringView(m_chars.data() + v.offset, v.length));
        }
    }
    return table;
}

QString TextTableBuilder::decodeUtf8(const QByteArray &bytes, const QString &errorPrefix)
{
    // The mark is dropped before the check, so the offset of a bad byte counts from after it.
    const QByteArrayView body =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    const qsizetype bad = Utf8Text::firstInvalid(body);
    if (bad >= 0)
        throw Error(QStringLiteral("%1line %2: the text is not valid UTF-8")
                        .arg(errorPrefix)
                        .arg(body.first(bad).count('\n') + 1));
    // The check above makes the bytes valid, so utf16Length is exact and the QString can be sized
    // up front and decoded in place.
    QString text(qsizetype(Utf8Text::utf16Length(body)), Qt::Uninitialized);
    Utf8Text::decode(body, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

} // namespace sorvane::forms::text
