#include "morphology/StemList.h"

namespace sorvane::morphology {

// dic := count LF { entry LF }, entry := word [ "/" flags ] [ blank morphology ], a "\/"
// being a slash inside the word
StemList StemList::parse(QStringView text)
{
    StemList list;
    bool first = true;
    for (QStringView line : text.split(u'\n')) {
        if (first) { // the count, a hint for the file's size
            first = false;
            continue;
        }
        const qsizetype blank = line.indexOf(u'\t') >= 0 ? line.indexOf(u'\t') : line.indexOf(u' ');
        if (blank >= 0)
            line = line.first(blank);
        line = line.trimmed();
        qsizetype slash = -1;
        for (qsizetype i = 0; i < line.size() && slash < 0; ++i) {
            if (line[i] == u'/' && (i == 0 || line[i - 1] != u'\\'))
                slash = i;
        }
        QString word = (slash < 0 ? line : line.first(slash)).toString();
        word.replace(QStringLiteral("\\/"), QStringLiteral("/"));
        if (word.isEmpty())
            continue;
        QString &flags = list.m_flags[word];
        if (slash >= 0)
            flags += line.sliced(slash + 1);
    }
    return list;
}

} // namespace sorvane::morphology
