#pragma once

// What the viewers' fuzz targets share: a StarDict or dictd dictionary read from bytes in
// memory, ending in a table or one sorvane::Error.

#include "dataset/forms/FormRegistry.h"
#include "system/Error.h"

#include <QByteArray>
#include <QStringView>

namespace sorvane::fuzz {

/// Reads the main file as a viewer's form, with the index and the articles as the files
/// beside it; the error a damaged dictionary ends in is the expected outcome.
inline void readViewerForm(const forms::FileForm &form, const QByteArray &main,
                           const QByteArray &index, const QByteArray &articles, bool compressed)
{
    const auto siblings = [&](const QString &suffix, bool required) {
        if (suffix == u".idx")
            return index;
        if (suffix == (compressed ? u".dict.dz" : u".dict"))
            return articles;
        if (required)
            throw Error(QStringLiteral("Cannot open file"));
        return QByteArray();
    };
    try {
        form.read(main, siblings);
    } catch (const Error &) {
    }
}

} // namespace sorvane::fuzz
