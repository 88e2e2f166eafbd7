/*
 * Builds a Value from a stored QVariant of any kind other than a number held as LongLong or
 * Double, and turns a Value back into a QVariant. Dates and times keep a pointer into the variant,
 * so the variant must outlive the Value.
 */
#include "dataset/filter/Value.h"

namespace sorvane::filter {

Value Value::ofOtherStored(const QVariant &value, ValueType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case ValueType::Text:
        // A literal's text: the node that holds the literal outlives every evaluation.
        if (value.typeId() == QMetaType::QString)
            return ofText(*static_cast<const QString *>(value.constData()));
        // A Text value stored as anything but a QString falls through to the null Value.
        break;
    case ValueType::Number:
        return ofNumber(value.toDouble());
    case ValueType::Boolean:
        return ofBoolean(value.toBool());
    case ValueType::Date:
    case ValueType::Time:
    case ValueType::DateTime:
        return {type, 0, {}, {}, &value};
    case ValueType::Null:
        break;
    }
    return {};
}

QVariant Value::toVariant() const
{
    switch (type) {
    case ValueType::Text:
        return text.toString();
    case ValueType::Number:
        // An integer converts back from its qint64, so its text form keeps every digit rather than
        // a double's rounding.
        return integer ? QVariant(*integer) : QVariant(number);
    case ValueType::Boolean:
        return number != 0;
    case ValueType::Null:
        return {};
    default:
        // Date, Time and DateTime read the variant that moment points at, which ofOtherStored()
        // set.
        return *moment;
    }
}

} // namespace sorvane::filter
