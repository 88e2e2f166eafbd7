#include "dataset/forms/packet/PlainRows.h"

#include <array>
#include <cstring>
#include <pugixml.hpp>

namespace sorvane::forms::packet {

namespace {

// Every kind of node is kept, so that a comment, an instruction, a CDATA section, a document
// type or text among the rows is seen and left to the full reader; the slice is a fragment,
// or text outside of an element would be dropped unseen. Blanks between rows are dropped.
// Values are taken as they stand: one that expat would change (a reference, a blank it
// normalises) is not plain.
constexpr unsigned kParseOptions = pugi::parse_minimal | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_cdata | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_fragment;

// The bytes that may make a value not plain: control characters, which XML refuses or
// normalises, "<", "&", and 0xEF, which starts U+FFFE and U+FFFF.
const std::array<bool, 256> kDoubtful = [] {
    std::array<bool, 256> doubtful{};
    for (int b = 0; b < 0x20; ++b)
        doubtful[std::size_t(b)] = true;
    doubtful['<'] = doubtful['&'] = doubtful[0xEF] = true;
    return doubtful;
}();

// Whether expat reads the value's bytes as they stand: no control character, "<" or
// reference, no U+FFFE or U+FFFF (EF BF BE, EF BF BF). Its UTF-8 is checked as it is decoded.
bool isPlainValue(QByteArrayView value)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(value.data());
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!kDoubtful[bytes[i]])
            continue;
        if (bytes[i] != 0xEF || (i + 2 < size && bytes[i + 1] == 0xBF &&
                                 (bytes[i + 2] == 0xBE || bytes[i + 2] == 0xBF)))
            return false;
    }
    return true;
}

// row := "<ROW" { blanks name "=" quoted-value } [ blanks ] "/>"
// An element ROW without content whose attributes name fields, each once, with plain values.
bool readRow(const pugi::xml_node &node, PacketRows &rows, std::vector<RecordId> &setBy)
{
    if (node.type() != pugi::node_element || std::strcmp(node.name(), "ROW") != 0 ||
        node.first_child())
        return false;
    const RecordId id = rows.append();
    int position = 0;
    for (const pugi::xml_attribute &attribute : node.attributes()) {
        const int field = rows.fieldOf(attribute.name(), position++);
        // setBy holds the last row that set each field, shifted by one.
        if (field < 0 || setBy[std::size_t(field)] == id + 1)
            return false;
        setBy[std::size_t(field)] = id + 1;
        const char *text = attribute.value();
        const QByteArrayView value(text, qsizetype(std::strlen(text)));
        if (!isPlainValue(value) || !rows.store(id, field, value))
            return false;
    }
    return true;
}

} // namespace

std::optional<PacketRows> PlainRows::read(QByteArray &slice, const PacketRows &sameFields)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        slice.data(), std::size_t(slice.size()), kParseOptions, pugi::encoding_utf8);
    if (!parsed)
        return std::nullopt;
    PacketRows rows = sameFields.sameFields();
    // Room for the most the slice can hold, so that no arena is copied as it grows: a row
    // takes at least "<ROW/>", and a value no fewer bytes than characters. Room not used is
    // never touched.
    rows.reserve(RecordId(slice.size() / 6), std::size_t(slice.size()));
    std::vector<RecordId> setBy(std::size_t(rows.fields().size()), 0);
    for (const pugi::xml_node &node : document.children()) {
        if (!readRow(node, rows, setBy))
            return std::nullopt;
    }
    return rows;
}

} // namespace sorvane::forms::packet
