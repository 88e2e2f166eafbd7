#pragma once

#include "dataset/filter/ExprNode.h"

#include <QChar>
#include <QDateTime>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace sorvane::filter {

/// Conversions of literal texts to the types of fields and of values between the date
/// and time types. Dates and times are read in ISO form ("2024-03-01", "2024-03-01
/// 13:45:00", "13:45:00", also with "T" and without seconds) or in the Russian regional
/// form ("01.03.2024", "01.03.2024 13:45:00").
class ValueConversion {
public:
    /// A number in the text's own form: the decimal separator of the options.
    static std::optional<double> toNumber(QStringView text, QChar decimalSeparator);
    /// A literal's text as a value of the given type; nullopt when it is none.
    static std::optional<QVariant> fromText(QStringView text, ValueType type,
                                            QChar decimalSeparator);
    /// The text form of a value, by which values of types that do not compare are
    /// compared, LIKE matches and the text functions read: a text as it is; a number in
    /// the shortest form that reads back, with the given decimal separator ("2,5", "12",
    /// "1e+20"); "True" and "False"; a date, time or date-time in ISO form ("2024-03-01",
    /// "13:45:00", "2024-03-01 13:45:00").
    static QString textOf(const QVariant &value, QChar decimalSeparator);
    /// A number, or a text read as one in the text's own form; nullopt for anything else.
    static std::optional<double> numberOf(const QVariant &value, QChar decimalSeparator);
    static QDateTime toDateTime(const QVariant &value);
    static QDate toDate(const QVariant &value);
    static QTime toTime(const QVariant &value);
};

} // namespace sorvane::filter
