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
    if (language == Language::German)
        return filter::CaseFold::folded(word);
    QString key = withoutStress(filter::CaseFold::folded(word));
    key.replace(u'ё', u'е');
    return key;
}

QString LookupFolding::withoutStress(QStringView word)
{
    if (std::none_of(word.cbegin(), word.cend(),
                     [](QChar c) { return mayCarryMarks(c.unicode()); }))
        return word.toString();
    // Apart, the stress marks can be taken out whatever letter carries them; together again,
    // й stays й.
    QString text = word.toString().normalized(QString::NormalizationForm_D);
    text.remove(QChar(kCombiningAcute)).remove(QChar(kCombiningGrave));
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace sorvane
