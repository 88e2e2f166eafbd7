/*
 * Builds dictionary tables for tests and reads values back out of them. The builders make tables
 * from fixed pairs, from numbered pairs, or from seeded random words chosen to be hard to sort.
 * The readers list a table's live records or one column of a dataset view, and turn a thrown Error
 * into its message.
 */
#include "common/Dictionary.h"

#include "system/Error.h"

#include <QRandomGenerator>

namespace sorvane::test {

WordPairs::WordPairs(const QStringList &entries)
{
    reserve(entries.size());
    for (const QString &entry : entries)
        append({entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1)});
}

TableData dictionary(const WordPairs &pairs, int width)
{
    TableData table(FieldDefs{{QStringLiteral("Deu"), FieldType::String, width},
                              {QStringLiteral("Rus"), FieldType::String, width}});
    for (const auto &[deu, rus] : pairs) {
        const RecordId id = table.appendRecord();
        table.setText(id, 0, deu);
        table.setText(id, 1, rus);
    }
    return table;
}

TableData tangledDictionary(int n, quint32 seed)
{
    static const QStringList syllables = {"ba", "Ba", "bä", "ss", "ß",  "ke", "Ke", "ka",
                                          "ра", "Ра", "ё",  "е",  "ка", "a",  "́"};
    // The seeded generator makes the same n and seed always produce the same table.
    QRandomGenerator random(seed);
    const auto word = [&]() -> QString {
        // One word in eight is null; one in eight is a single syllable, so words repeat.
        const quint32 shape = random.bounded(8u);
        if (shape == 0)
            return {};
        // All other shapes give 1 to 7 syllables, since bounded(7) yields 0 to 6.
        const int length = shape == 1 ? 1 : 1 + int(random.bounded(7u));
        QString text;
        for (int i = 0; i < length; ++i)
            text += syllables.at(int(random.bounded(quint32(syllables.size()))));
        return text;
    };
    TableData table(FieldDefs{{QStringLiteral("Deu"), FieldType::String, kWordWidth},
                              {QStringLiteral("Rus"), FieldType::String, kWordWidth},
                              {QStringLiteral("Nr"), FieldType::String, 8}});
    for (int i = 0; i < n; ++i) {
        const RecordId id = table.appendRecord();
        for (int field = 0; field < 2; ++field) {
            const QString text = word();
            // A null word leaves the field unset instead of storing an empty text.
            if (!text.isNull())
                table.setText(id, field, text);
        }
        // Nr keeps each record's creation index, so a test can follow records through a sort.
        table.setText(id, 2, QString::number(i));
    }
    return table;
}

TableData generatedDictionary(int n)
{
    TableData table(FieldDefs{{QStringLiteral("Deu"), FieldType::String, kWordWidth},
                              {QStringLiteral("Rus"), FieldType::String, kWordWidth}});
    table.reserve(RecordId(n), 8);
    for (int i = 0; i < n; ++i) {
        const RecordId id = table.appendRecord();
        // The number is zero-padded to seven digits. For 42 the Deu value is 'w0000042', and with
        // U+0441 in front the Rus value is 'с0000042'.
        const QString number = QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
        table.setText(id, 0, QLatin1Char('w') + number);
        table.setText(id, 1, QChar(0x0441) + number);
    }
    return table;
}

const WordPairs &sampleWords()
{
    static const WordPairs words{{QStringLiteral("Haus"), QStringLiteral("дом")},
                                 {QStringLiteral("Baum"), QStringLiteral("дерево")},
                                 {QStringLiteral("Katze"), QStringLiteral("кошка")},
                                 {QStringLiteral("Apfel"), QStringLiteral("яблоко")}};
    return words;
}

WordPairs wordPairsOf(const TableData &table)
{
    WordPairs pairs;
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (!table.isDeleted(id))
            pairs.append({table.text(id, 0).toString(), table.text(id, 1).toString()});
    }
    return pairs;
}

QStringList column(const ClientDataSet &set, int field)
{
    QStringList values;
    // Rows are read through the dataset's view, so its current filter and sort shape the list.
    for (int row = 0; row < set.recordCount(); ++row)
        values << set.textAt(row, field);
    return values;
}

QStringList deuColumn(const ClientDataSet &set)
{
    return column(set, 0);
}

QString errorOf(const std::function<void()> &action)
{
    // Only Error is caught; any other exception reaches the caller. An action that returns
    // normally gives a null string.
    try {
        action();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

} // namespace sorvane::test
