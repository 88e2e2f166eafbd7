#include "dataset/TextReport.h"

#include "dataset/ClientDataSet.h"
#include "dataset/ParallelWork.h"
#include "dataset/TableData.h"
#include "dataset/ValueSearch.h"
#include "dataset/forms/Utf8Text.h"
#include "system/Windows1251.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>
#include <vector>

namespace sorvane {

namespace {

const QString kSeparator = QStringLiteral("        ");
const QString kLineEnd = QStringLiteral("\r\n");
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Asks for 2 MiB pages under the whole pages of a large block not yet touched. Only advice:
// where the system has none to give, the block stays on small pages.
void adviseHugePages(void *data, std::size_t size)
{
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (std::uintptr_t(data) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

// Runs work(begin, end) over the ids of a table in parts at once.
template <typename Work> void inParts(RecordId ids, Work work)
{
    ParallelWork::overRange(
        ids, [&](std::size_t begin, std::size_t end) { work(RecordId(begin), RecordId(end)); });
}

/// Writes the lines of a view in the view's order while reading the table in id order.
///
/// Read in the view's order, a million records are a million jumps through the text arenas,
/// each a few cache misses. So the table is walked front to back twice instead: once to
/// measure every line, once to write each at the place the view's order gives it; the view
/// itself is walked only to hand out those places.
class ReportLines {
public:
    ReportLines(const ClientDataSet &dataSet, const QVector<int> &fields)
        : m_dataSet(dataSet), m_table(dataSet.data()), m_fields(fields)
    {
        // Large pages for what is reached in the view's order: a jump then costs no walk
        // through the page tables.
        m_lines.reserve(m_table.idCount());
        adviseHugePages(m_lines.data(), m_table.idCount() * sizeof(Line));
        m_lines.resize(m_table.idCount());
    }

    QByteArray write(int count)
    {
        for (int row = 0; row < count; ++row)
            m_lines[m_dataSet.recordIdAt(row)].offset = kInView;
        bool narrow = true;
        for (const int field : m_fields)
            narrow = narrow && Windows1251::fits(m_dataSet.fieldDef(field).name);
        std::atomic<bool> allFit{true};
        inParts(m_table.idCount(), [&](RecordId begin, RecordId end) {
            bool fit = true;
            for (RecordId id = begin; id < end; ++id) {
                if (m_lines[id].offset == kInView)
                    fit = measure(id) && fit;
            }
            if (!fit)
                allFit = false;
        });
        narrow = narrow && allFit;
        // Windows-1251 when every character fits, otherwise the whole file in UTF-8.
        m_narrow = narrow;
        QByteArray header = m_narrow ? QByteArray() : kUtf8Mark;
        QByteArray nameLine;
        for (const int field : m_fields)
            nameLine += encoded(m_dataSet.fieldDef(field).name) + encoded(kSeparator);
        header += nameLine + encoded(kLineEnd);
        qint64 at = header.size();
        for (int row = 0; row < count; ++row) {
            Line &line = m_lines[m_dataSet.recordIdAt(row)];
            line.offset = at;
            at += m_narrow ? line.units : line.utf8;
        }
        QByteArray bytes(at, Qt::Uninitialized);
        adviseHugePages(bytes.data(), std::size_t(at));
        char *const out = bytes.data();
        std::copy(header.cbegin(), header.cend(), out);
        inParts(m_table.idCount(), [&](RecordId begin, RecordId end) {
            for (RecordId id = begin; id < end; ++id) {
                // The places lines go to are all over the file: each is asked for a few lines
                // before it is written, so that the writes need not wait for them one by one.
                if (id + kWriteAhead < end && m_lines[id + kWriteAhead].offset >= 0)
                    __builtin_prefetch(out + m_lines[id + kWriteAhead].offset, 1);
                if (m_lines[id].offset >= 0)
                    writeLine(id, out + m_lines[id].offset);
            }
        });
        return bytes;
    }

private:
    static constexpr qint64 kNotInView = -1;
    static constexpr qint64 kInView = -2;
    static constexpr RecordId kWriteAhead = 16;

    struct Line {
        qint64 offset = kNotInView;
        std::uint32_t units = 0; // the line's length in Windows-1251
        std::uint32_t utf8 = 0;  // and in UTF-8
    };

    // The text of a column's value: a text field's characters as they are stored.
    template <typename Use> void eachValue(RecordId id, Use use) const
    {
        for (const int field : m_fields) {
            if (m_table.fields()[field].type == FieldType::String) {
                use(m_table.text(id, field));
            } else {
                const QString text = ValueSearch::textOf(m_table.value(id, field));
                use(QStringView(text));
            }
            use(QStringView(kSeparator));
        }
        use(QStringView(kLineEnd));
    }

    // Measures a line in both encodings; false when some character has no Windows-1251 byte.
    bool measure(RecordId id)
    {
        Line &line = m_lines[id];
        bool fits = true;
        std::size_t units = 0;
        std::size_t utf8 = 0;
        eachValue(id, [&](QStringView text) {
            units += std::size_t(text.size());
            utf8 += forms::Utf8Text::utf8Length(text);
            fits = fits && Windows1251::fits(text);
        });
        line.units = std::uint32_t(units);
        line.utf8 = std::uint32_t(utf8);
        return fits;
    }

    void writeLine(RecordId id, char *out) const
    {
        eachValue(id, [&](QStringView text) {
            if (m_narrow)
                out += Windows1251::encodeInto(text, out);
            else
                out = forms::Utf8Text::encode(text, out);
        });
    }

    QByteArray encoded(QStringView text) const
    {
        QByteArray bytes(3 * text.size(), Qt::Uninitialized);
        const qsizetype size =
            m_narrow ? Windows1251::encodeInto(text, bytes.data())
                     : forms::Utf8Text::encode(text, bytes.data()) - bytes.constData();
        bytes.truncate(size);
        return bytes;
    }

    const ClientDataSet &m_dataSet;
    const TableData &m_table;
    const QVector<int> m_fields;
    std::vector<Line> m_lines; // by record id
    bool m_narrow = true;
};

} // namespace

QByteArray TextReport::build(ClientDataSet &dataSet, const Columns &columns)
{
    dataSet.setIndexFieldNames(QStringLiteral("Deu;Rus"));
    dataSet.first();
    // The count is taken once: the report holds exactly that many lines, in the order the
    // view has just been given; the cursor then stands on the last record, where a walk
    // with next() would have left it.
    const int count = dataSet.recordCount();
    if (count == 0)
        return {};
    // Nothing runs between the lines that could change the columns, so they are asked once.
    QByteArray bytes = ReportLines(dataSet, columns()).write(count);
    dataSet.last();
    return bytes;
}

TextReport::Columns TextReport::allFields(const ClientDataSet &dataSet)
{
    return [&dataSet] {
        QVector<int> fields;
        for (int i = 0; i < dataSet.fieldCount(); ++i)
            fields.push_back(i);
        return fields;
    };
}

} // namespace sorvane
