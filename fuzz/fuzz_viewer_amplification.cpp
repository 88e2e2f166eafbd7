// Index entries that point again and again at the same or at overlapping articles, as a small
// hostile StarDict or dictd dictionary does: each article read is shared by the entries that
// point at it, so the readers end in a table or one sorvane::Error at a cost bounded by what
// the files hold and the table gives, never by how often the articles are pointed at.

#include "ViewerFormInput.h"

#include <QtEndian>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxEntries = 1024;

// The input: a byte of options, two bytes giving the number of entries, then per entry a byte
// choosing one of eight ranges; the ranges come from the next 8 × 4 bytes (offset and length
// in 16 bits each); the rest is the articles. So the fuzzer shapes many entries over few
// ranges, which is where sharing pays, with little input.
struct Shape {
    bool compressed = false;
    bool offsets64 = false;
    QByteArray sequence;
    std::vector<std::pair<quint32, quint32>> entries;
    QByteArray articles;
};

quint16 le16(const std::uint8_t *p)
{
    return quint16(p[0] | p[1] << 8);
}

bool parse(const std::uint8_t *data, std::size_t size, Shape &shape)
{
    if (size < 3 + 32)
        return false;
    const std::uint8_t options = data[0];
    shape.compressed = options & 1;
    shape.offsets64 = options & 2;
    static const char *const sequences[] = {"m", "", "mm", "h", "g", "x", "tm", "W"};
    shape.sequence = sequences[(options >> 2) & 7];
    const int count = std::min<int>(le16(data + 1), kMaxEntries);
    std::size_t at = 3;
    std::pair<quint32, quint32> ranges[8];
    for (auto &range : ranges) {
        range = {le16(data + at), le16(data + at + 2)};
        at += 4;
    }
    const std::size_t choices = std::min<std::size_t>(std::size_t(count), size - at);
    for (int i = 0; i < count; ++i)
        shape.entries.push_back(ranges[choices ? data[at + std::size_t(i) % choices] & 7 : 0]);
    at += choices;
    shape.articles = QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(size - at));
    return true;
}

void appendBe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray base64Number(quint32 n)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    do {
        out.prepend(digits[n % 64]);
        n /= 64;
    } while (n > 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Shape shape;
    if (!parse(data, size, shape))
        return 0;
    QByteArray idx;
    QByteArray dictdIndex;
    int n = 0;
    for (const auto &[offset, length] : shape.entries) {
        idx += "w" + QByteArray::number(n++) + '\0';
        if (shape.offsets64)
            appendBe32(idx, 0);
        appendBe32(idx, offset);
        appendBe32(idx, length);
        dictdIndex += "w" + QByteArray::number(n) + '\t' + base64Number(offset) + '\t' +
                      base64Number(length) + '\n';
    }
    QByteArray ifo = "StarDict's dict ifo file\nversion=2.4.2\nwordcount=" + QByteArray::number(n) +
                     "\nidxfilesize=" + QByteArray::number(idx.size()) +
                     "\nsametypesequence=" + shape.sequence + '\n';
    if (shape.offsets64)
        ifo += "idxoffsetbits=64\n";
    sorvane::fuzz::readViewerForm(sorvane::forms::FormRegistry::starDict(), ifo, idx,
                                  shape.articles, shape.compressed);
    sorvane::fuzz::readViewerForm(sorvane::forms::FormRegistry::dictd(), dictdIndex, QByteArray(),
                                  shape.articles, shape.compressed);
    return 0;
}
