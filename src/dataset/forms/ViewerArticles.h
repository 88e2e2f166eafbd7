#pragma once

#include "dataset/TableData.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sorvane::forms {

/// One headword of a viewer's dictionary and the lines of its article, one per record.
struct Article {
    QString headword;
    QStringList lines;
};

/// The articles that a Deu / Rus table makes for the dictionary viewers, and the table
/// that their articles give back.
class ViewerArticles {
public:
    /// Deu headwords with their Rus values as article lines, or with reverse Rus headwords
    /// (each of the words a Rus value lists, split at "," and ";" outside parentheses) with
    /// the Deu values. Headwords and lines have their blanks simplified, since a viewer's
    /// index holds neither tabs nor line breaks; records with the same headword share one
    /// article, in record order, a line repeated only once. Records without a headword have
    /// nothing a viewer could find them by and are left out. Throws sorvane::Error when the
    /// table lacks a Deu or Rus field.
    static std::vector<Article> build(const TableData &table, bool reverse);

    /// One Deu / Rus record per article line (an article without lines gives one record
    /// with empty Rus text), in article order.
    static TableData toTable(const std::vector<Article> &articles);

    /// The lines of an article's text: its lines with blanks simplified, empty ones left out.
    static QStringList linesOf(QStringView text);
};

} // namespace sorvane::forms
