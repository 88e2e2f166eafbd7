/*
 * Folds text case one UTF-16 unit at a time, finds every unit that folds to a given unit, and
 * orders texts. The ordering compares folded units first, then lengths, then raw units as a
 * tiebreak.
 */
#include "dataset/filter/CaseFold.h"

#include <algorithm>
#include <utility>

namespace sorvane::filter {

QString CaseFold::folded(QStringView text)
{
    // Each unit folds to exactly one unit, so the result has the text's length and every slot is
    // written.
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(fold(text[i].unicode()));
    return result;
}

std::vector<char16_t> CaseFold::unfoldings(char16_t folded)
{
    // Every unit that folds to another, as (fold, unit) in the order of the folds: a few
    // thousand pairs, made once.
    static const std::vector<std::pair<char16_t, char16_t>> pairs = [] {
        std::vector<std::pair<char16_t, char16_t>> all;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const char16_t f = fold(char16_t(c));
            if (f != c)
                all.emplace_back(f, char16_t(c));
        }
        // Sorting by fold then unit groups each fold's units. lower_bound with (folded, u'\0')
        // lands on the group's first pair.
        std::sort(all.begin(), all.end());
        return all;
    }();
    std::vector<char16_t> units;
    for (auto it = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(folded, u'\0'));
         it != pairs.end() && it->first == folded; ++it)
        units.push_back(it->second);
    return units;
}

int CaseFold::compare(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t fa = fold(a[i].unicode());
        const char16_t fb = fold(b[i].unicode());
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // This is reached only when the shorter text equals the other's folded start. For example,
    // "ab" against "ABC" gives -1.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Here "a" and "A" fold equal and have equal lengths, so the raw units decide and different
    // texts never compare equal.
    const int raw = a.compare(b, Qt::CaseSensitive);
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

} // namespace sorvane::filter
