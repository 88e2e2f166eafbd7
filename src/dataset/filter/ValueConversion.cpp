/*
 * Reads literal texts into QVariants of a field's type, and converts values to text, numbers,
 * dates and times for comparison. Dates and times are read by trying a list of forms in order and
 * keeping the first valid result. A text holding only a date reads as that date at midnight.
 * Numbers are read with the given decimal separator swapped for '.', and written back with '.'
 * swapped for it.
 */
#include "dataset/filter/ValueConversion.h"

#include <QLocale>

namespace sorvane::filter {

namespace {

const char *const kDateTimeForms[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                      "yyyy-MM-dd HH:mm",    "yyyy-MM-ddTHH:mm",
                                      "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm"};
const char *const kDateForms[] = {"yyyy-MM-dd", "dd.MM.yyyy"};
const char *const kTimeForms[] = {"HH:mm:ss", "HH:mm"};

// Returns the first form that gives a valid T, or an invalid T() when none does: "13:45" fails
// "HH:mm:ss" and is read by "HH:mm".
template <typename T, std::size_t N> T parse(const QString &text, const char *const (&forms)[N])
{
    for (const char *form : forms) {
        const T value = T::fromString(text, QLatin1String(form));
        if (value.isValid())
            return value;
    }
    return T();
}

// A date-time form is tried first, then a date alone: "01.03.2024" becomes 2024-03-01 00:00:00.
// The result is invalid when neither form reads.
QDateTime dateTimeFromText(const QString &text)
{
    const QDateTime dateTime = parse<QDateTime>(text, kDateTimeForms);
    if (dateTime.isValid())
        return dateTime;
    const QDate date = parse<QDate>(text, kDateForms);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace

// With ',' as the separator, "2,5" becomes "2.5" and reads as 2.5. A text that already holds '.'
// is refused, so "2.5" is not a number under ','.
std::optional<double> ValueConversion::toNumber(QStringView text, QChar decimalSeparator)
{
    QString plain = text.toString();
    if (decimalSeparator != u'.') {
        if (plain.contains(u'.'))
            return std::nullopt;
        plain.replace(decimalSeparator, u'.');
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Each case returns nullopt when the text does not read as that type, and the Null type always
// does. A Boolean takes only "true" or "false", in any case.
std::optional<QVariant> ValueConversion::fromText(QStringView text, ValueType type,
                                                  QChar decimalSeparator)
{
    const QString string = text.toString();
    switch (type) {
    case ValueType::Text:
        return QVariant(string);
    case ValueType::Number:
        if (const auto number = toNumber(text, decimalSeparator))
            return QVariant(*number);
        return std::nullopt;
    case ValueType::Boolean:
        if (string.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (string.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    case ValueType::Date: {
        const QDate date = parse<QDate>(string, kDateForms);
        return date.isValid() ? std::optional<QVariant>(date) : std::nullopt;
    }
    case ValueType::Time: {
        const QTime time = parse<QTime>(string, kTimeForms);
        return time.isValid() ? std::optional<QVariant>(time) : std::nullopt;
    }
    case ValueType::DateTime: {
        const QDateTime dateTime = dateTimeFromText(string);
        return dateTime.isValid() ? std::optional<QVariant>(dateTime) : std::nullopt;
    }
    case ValueType::Null:
        break;
    }
    return std::nullopt;
}

// A double is written in the C locale and '.' is then replaced, so 2.5 with ',' gives "2,5". Any
// type not listed, such as QString or LongLong, uses QVariant::toString().
QString ValueConversion::textOf(const QVariant &value, QChar decimalSeparator)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: {
        QString text = QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        text.replace(u'.', decimalSeparator);
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

// Bool and the date and time types give nullopt rather than a number.
std::optional<double> ValueConversion::numberOf(const QVariant &value, QChar decimalSeparator)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return toNumber(value.toString(), decimalSeparator);
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// A date alone becomes that date at midnight. Any type other than a date, date-time or string
// gives an invalid QDateTime.
QDateTime ValueConversion::toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QString:
        return dateTimeFromText(value.toString());
    default:
        return QDateTime();
    }
}

QDate ValueConversion::toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return toDateTime(value).date();
}

// A string is tried as a bare time first, then as a date or date-time: "2024-03-01 13:45:00" gives
// 13:45:00, and a bare date gives 00:00.
QTime ValueConversion::toTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QString: {
        const QTime time = parse<QTime>(value.toString(), kTimeForms);
        return time.isValid() ? time : dateTimeFromText(value.toString()).time();
    }
    default:
        return toDateTime(value).time();
    }
}

} // namespace sorvane::filter
