#pragma once

#include "dataset/forms/FileForm.h"

namespace sorvane::forms {

/// Where each line of a dictd index went on reading: every line is counted once.
struct DictdAccount {
    /// Records written, one per headword.
    qsizetype records = 0;
    /// Lines of a headword read before, whose senses were added to its record.
    qsizetype merged = 0;
    /// Lines whose entry holds no translation (or no headword).
    qsizetype untranslated = 0;
    /// The database's own lines ("00-database-…").
    qsizetype database = 0;
};

/// A dictionary of the dictd server: BASE.index (a line "headword TAB offset TAB length" per
/// entry, the numbers in base 64) with BASE.dict.dz or BASE.dict (the entries' text).
///
/// Read into a Deu / Rus table: the headword as Deu, the translations of every numbered sense
/// as Rus (the separators within a sense as written, the senses joined with "; "), without the
/// pronunciation, the grammar marks and the explanations. A headword's later entries add their
/// senses to its record, so Deu stays unique; the database's own entries ("00-database-…") are
/// left out.
///
/// Written from the viewer's articles: an entry is the headword's line followed by one
/// indented line per record, so reading it again gives back the first record of each
/// headword. The index holds each headword as the server folds the word looked up before
/// its binary search (letters in lower case, only letters, digits and spaces kept), sorted
/// by its UTF-8 bytes.
class DictdDictionary {
public:
    /// The main suffix: the index names the dictionary.
    static constexpr const char *kSuffix = "index";

    static bool detect(QByteArrayView bytes);
    static TableData read(const QByteArray &index, const SiblingReader &siblings);
    /// As read(), saying where each index line went.
    static TableData read(const QByteArray &index, const SiblingReader &siblings,
                          DictdAccount &account);
    static FormFiles write(const TableData &table, const ViewerOptions &options);
    /// A headword as the server's index holds it.
    static QByteArray sortKey(const QString &headword);
};

} // namespace sorvane::forms
