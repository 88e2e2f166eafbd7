#include "dataset/LookupFolding.h"

#include "dataset/filter/CaseFold.h"

#include <algorithm>

namespace sorvane {

namespace {

constexpr char16_t kCombiningGrave = 0x0300;
constexpr char16_t kCombiningAcute = 0x0301;

// Marks written apart from their letter, or Cyrillic letters with a mark of their own (ѐ, ѝ,
// ё): only words with one of them need their marks taken apart. The basic letters а…я never do.
bool mayCarryMarks(char16_t c)
{
    return (c >= 0x0300 && c <= 0x036F) ||
           (c >= 0x0400 && c <= 0x04FF && !(c >= 0x0410 && c <= 0x044F));
}

} // namespace

QString LookupFolding::fold(QStringView word, Language language)
{
    QString key = filter::CaseFold::folded(word);
    if (language == Language::German)
        return key;
    if (std::any_of(key.cbegin(), key.cend(), [](QChar c) { return mayCarryMarks(c.unicode()); })) {
        // Apart, the stress marks can be taken out whatever letter carries them; together
        // again, й stays й.
        key = key.normalized(QString::NormalizationForm_D);
        key.remove(QChar(kCombiningAcute)).remove(QChar(kCombiningGrave));
        key = key.normalized(QString::NormalizationForm_C);
    }
    key.replace(u'ё', u'е');
    return key;
}

} // namespace sorvane
