/*
 * Converts field values to and from the text form of the XML packet and text exports, and maps
 * field types to the names the packet gives them. format turns a QVariant into text by FieldType
 * and returns a null QString where the form cannot hold the value; fieldText applies it to one
 * table cell, keeping null apart from empty text and throwing where format fails. parse reverses
 * format through the local parseDate and parseTime helpers, which accept only fixed-width digit
 * layouts. typeName and parseTypeName translate between a type and its packet name in both
 * directions.
 */
#include "dataset/forms/ValueText.h"

#include "system/Error.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace sorvane::forms {

namespace {

// digits := exactly count decimal digits; -1 when they are not there.
int parseDigits(QStringView text, qsizetype from, qsizetype count)
{
    // The bounds check comes before any character is read, so a text that ends early gives -1
    // instead of reading past its end.
    if (from + count > text.size())
        return -1;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // At most four digits are read by the callers here, so n stays below 10000 and cannot
        // overflow an int.
        n = n * 10 + (c - u'0');
    }
    return n;
}

// date := yyyy mm dd
QDate parseDate(QStringView text)
{
    if (text.size() != 8)
        return {};
    const int y = parseDigits(text, 0, 4), m = parseDigits(text, 4, 2), d = parseDigits(text, 6, 2);
    // Year 0000 is refused here. Month and day are checked only by QDate, which gives an invalid
    // date for a month of 00 or a thirteenth month, and parse rejects that date through isValid.
    if (y < 1 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

// time := hh ":" mm ":" ss [ "." zzz ]
QTime parseTime(QStringView text)
{
    // The length is tested first, so text[2] and text[5] are never read from a shorter text. The
    // two accepted forms are "hh:mm:ss" (8 characters) and "hh:mm:ss.zzz" (12 characters).
    if ((text.size() != 8 && text.size() != 12) || text[2] != u':' || text[5] != u':')
        return {};
    int ms = 0;
    if (text.size() == 12) {
        if (text[8] != u'.')
            return {};
        ms = parseDigits(text, 9, 3);
    }
    const int h = parseDigits(text, 0, 2), m = parseDigits(text, 3, 2), s = parseDigits(text, 6, 2);
    // A bad millisecond part makes ms -1. An hour of 24 or a minute of 60 gets through here, but
    // QTime then makes an invalid time.
    if (h < 0 || m < 0 || s < 0 || ms < 0)
        return {};
    return QTime(h, m, s, ms);
}

// parseDate reads back only eight-digit dates with a year from 1 on, so format refuses any year
// outside 1 to 9999 rather than write text that parse would reject.
bool yearFits(const QDate &date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

} // namespace

QString ValueText::format(const QVariant &value, FieldType type)
{
    switch (type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        // FloatingPointShortest gives the fewest digits that read back as the same double, so 0.1
        // is written as "0.1" and not as a long expansion.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Boolean:
        // parse accepts these two words in any case, but format always writes them in capitals.
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Date: {
        const QDate date = value.toDate();
        return yearFits(date) ? date.toString(u"yyyyMMdd") : QString();
    }
    case FieldType::Time: {
        const QTime time = value.toTime();
        // Milliseconds are always written, even when they are zero; parse also accepts the shorter
        // form without them.
        return time.isValid() ? time.toString(u"hh:mm:ss.zzz") : QString();
    }
    case FieldType::DateTime: {
        // The value is converted to UTC before the year check and the formatting, so the text
        // carries no zone and parse reads it back as UTC.
        const QDateTime utc = value.toDateTime().toUTC();
        return yearFits(utc.date()) ? utc.toString(u"yyyyMMdd'T'hh:mm:ss.zzz") : QString();
    }
    }
    // Reached only for a FieldType value outside the enumerators.
    return {};
}

QString ValueText::fieldText(const TableData &table, RecordId id, int field)
{
    if (table.isNull(id, field))
        return {};
    const FieldDef &def = table.fields()[field];
    // A string is taken directly from the table's text as a view rather than through a QVariant.
    if (def.type == FieldType::String) {
        const QStringView text = table.text(id, field);
        // An empty value is empty text, not null.
        return text.isEmpty() ? QStringLiteral("") : text.toString();
    }
    const QString text = format(table.value(id, field), def.type);
    // format gives a null QString only when the value has no text form. A valid value never
    // formats as empty, so isNull is enough to tell a failure apart.
    if (text.isNull())
        throw Error(
            QStringLiteral("The value of field \"%1\" cannot be written as text").arg(def.name));
    return text;
}

QVariant ValueText::parse(QStringView text, FieldType type)
{
    bool ok = false;
    switch (type) {
    case FieldType::String:
        return text.toString();
    case FieldType::Integer: {
        // ok is false for non-digit text and for a number outside the qint64 range, so both give a
        // null QVariant.
        const qint64 n = text.toLongLong(&ok);
        return ok ? QVariant::fromValue(n) : QVariant();
    }
    case FieldType::Float: {
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean:
        if (text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return false;
        return {};
    case FieldType::Date: {
        const QDate date = parseDate(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case FieldType::Time: {
        const QTime time = parseTime(text);
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case FieldType::DateTime: {
        // The text must be a date of eight characters, a "T", then a time of 8 or 12 characters,
        // so only lengths 17 and 21 can succeed.
        if (text.size() < 9 || text[8] != u'T')
            return {};
        const QDate date = parseDate(text.first(8));
        const QTime time = parseTime(text.sliced(9));
        if (!date.isValid() || !time.isValid())
            return {};
        // Read as UTC to match the conversion that format performs before writing.
        return QDateTime(date, time, Qt::UTC);
    }
    }
    return {};
}

QString ValueText::typeName(FieldType type, int integerBytes)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::Integer:
        // The integer size goes into the name, so 4 gives "i4". Floats are always "r8".
        return QStringLiteral("i%1").arg(integerBytes);
    case FieldType::Float:
        return QStringLiteral("r8");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::DateTime:
        return QStringLiteral("dateTime");
    }
    return {};
}

bool ValueText::parseTypeName(QStringView name, FieldDef &field)
{
    // Types other than integers also record 8 bytes, so parsing any name leaves integerBytes set.
    static const struct {
        const char16_t *name;
        FieldType type;
        int integerBytes;
    } names[] = {{u"string", FieldType::String, 8},    {u"i2", FieldType::Integer, 2},
                 {u"i4", FieldType::Integer, 4},       {u"i8", FieldType::Integer, 8},
                 {u"r8", FieldType::Float, 8},         {u"boolean", FieldType::Boolean, 8},
                 {u"date", FieldType::Date, 8},        {u"time", FieldType::Time, 8},
                 {u"dateTime", FieldType::DateTime, 8}};
    for (const auto &entry : names) {
        // The comparison is case-sensitive, so "datetime" does not match "dateTime".
        if (name == QStringView(entry.name)) {
            field.type = entry.type;
            field.integerBytes = entry.integerBytes;
            return true;
        }
    }
    // On an unknown name the field is left unchanged.
    return false;
}

} // namespace sorvane::forms
