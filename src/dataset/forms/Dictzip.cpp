#include "dataset/forms/Dictzip.h"

#include "system/Error.h"

#include <vector>
#include <zlib.h>

namespace sorvane::forms {

namespace {

// Inflating stops here: no dictionary comes near it, a crafted file could go far beyond.
constexpr qsizetype kMaxInflated = qsizetype(1) << 30;
// The extra field's length is 16 bits: the table's six bytes and the subfield header leave
// room for this many chunk sizes.
constexpr qsizetype kMaxChunks = (0xFFFF - 10) / 2;

void appendLe16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

void appendLe32(QByteArray &out, quint32 value)
{
    appendLe16(out, value & 0xFFFF);
    appendLe16(out, value >> 16);
}

// One piece of a raw deflate stream: the input compressed up to a full flush, after which
// a reader can start inflating afresh, or with finish the stream's end.
QByteArray deflatePiece(z_stream &stream, QByteArrayView input, bool finish)
{
    QByteArray out(qsizetype(deflateBound(&stream, uLong(input.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, finish ? Z_FINISH : Z_FULL_FLUSH);
    if (result != (finish ? Z_STREAM_END : Z_OK) || stream.avail_in != 0)
        throw Error(QStringLiteral("The dictionary cannot be compressed"));
    out.resize(out.size() - qsizetype(stream.avail_out));
    return out;
}

// The chunks of the table, each ending in a full flush, then the stream's end, which
// belongs to no chunk: a reader of one chunk never meets the end of the stream.
std::vector<QByteArray> deflateChunks(const QByteArray &data, QByteArray &streamEnd)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw Error(QStringLiteral("The dictionary cannot be compressed"));
    std::vector<QByteArray> chunks;
    try {
        for (qsizetype from = 0; from < data.size(); from += Dictzip::kChunkLength) {
            const qsizetype length = std::min<qsizetype>(Dictzip::kChunkLength, data.size() - from);
            chunks.push_back(
                deflatePiece(stream, QByteArrayView(data).sliced(from, length), false));
        }
        streamEnd = deflatePiece(stream, {}, true);
    } catch (...) {
        deflateEnd(&stream);
        throw;
    }
    deflateEnd(&stream);
    return chunks;
}

} // namespace

QByteArray Dictzip::compress(const QByteArray &data)
{
    if (data.size() / kChunkLength + 1 > kMaxChunks)
        throw Error(QStringLiteral("The dictionary is too large for a compressed file"));
    QByteArray streamEnd;
    const std::vector<QByteArray> chunks = deflateChunks(data, streamEnd);
    const quint32 extraLength = 10 + 2 * quint32(chunks.size());

    // gzip header: magic, deflate, FLG.FEXTRA, no time, best compression, Unix
    QByteArray out("\x1f\x8b\x08\x04\0\0\0\0\x02\x03", 10);
    appendLe16(out, extraLength);
    out.append("RA");
    appendLe16(out, extraLength - 4);
    appendLe16(out, 1);
    appendLe16(out, kChunkLength);
    appendLe16(out, quint32(chunks.size()));
    for (const QByteArray &chunk : chunks) {
        if (chunk.size() > 0xFFFF)
            throw Error(QStringLiteral("The dictionary cannot be compressed"));
        appendLe16(out, quint32(chunk.size()));
    }
    for (const QByteArray &chunk : chunks)
        out.append(chunk);
    out.append(streamEnd);
    appendLe32(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                  uInt(data.size()))));
    appendLe32(out, quint32(data.size()));
    return out;
}

QByteArray Dictzip::inflate(const QByteArray &compressed)
{
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw Error(QStringLiteral("The compressed dictionary cannot be read"));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    int result = Z_OK;
    while (result == Z_OK) {
        if (out.size() >= kMaxInflated)
            break;
        const qsizetype done = out.size();
        out.resize(done + std::max<qsizetype>(compressed.size() * 4, 1 << 16));
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        stream.avail_out = uInt(out.size() - done);
        result = ::inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw Error(QStringLiteral("The compressed dictionary is damaged"));
    return out;
}

} // namespace sorvane::forms
