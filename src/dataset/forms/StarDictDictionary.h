#pragma once

#include "dataset/forms/FileForm.h"

namespace sorvane::forms {

/// A StarDict dictionary: NAME.ifo (the description: a first line naming the form, then
/// "key=value" lines), NAME.idx (per headword its UTF-8 text, a zero byte, and the
/// article's offset and size in NAME.dict as 32-bit big-endian numbers, or a 64-bit offset
/// where the description says so) and NAME.dict or NAME.dict.dz (the articles).
///
/// Written in the 2.4.2 layout with plain-text articles ("sametypesequence=m"), one line
/// per record, headwords sorted as the viewers search them: ASCII letters folded to lower
/// case and UTF-8 bytes in order, ties in plain byte order. Read back into a Deu / Rus
/// table, one record per article line; text in markup has its tags taken out.
class StarDictDictionary {
public:
    static constexpr const char *kSuffix = "ifo";

    static bool detect(QByteArrayView bytes);
    static TableData read(const QByteArray &ifo, const SiblingReader &siblings);
    static FormFiles write(const TableData &table, const ViewerOptions &options);

    /// Whether headword a sorts before b in the index.
    static bool headwordLess(const QByteArray &a, const QByteArray &b);
};

} // namespace sorvane::forms
