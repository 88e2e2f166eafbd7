#pragma once

#include <QStringView>
#include <QVariant>
#include <optional>

namespace sorvane::filter {

/// The type of a value while a filter is read and evaluated.
enum class ValueType { Null, Boolean, Number, Text, Date, Time, DateTime };

/// A value while a condition is evaluated for one record, made without allocating: a text
/// is a view of a record's stored characters, of a literal or of a EvaluationScratch; a number or
/// truth value is a double; a date or time is a QVariant held by a literal or kept in an
/// EvaluationScratch. A Value owns nothing, so that making, copying and dropping one costs
/// nothing beyond its bytes.
struct Value {
    /// Null for a null value.
    ValueType type = ValueType::Null;
    /// Number; Boolean as 1 or 0.
    double number = 0;
    /// A number stored in an integer field, whose text form is its digits.
    std::optional<qint64> integer;
    /// Text.
    QStringView text;
    /// Date, Time, DateTime.
    const QVariant *moment = nullptr;

    bool isNull() const { return type == ValueType::Null; }

    static Value ofNumber(double number) { return {ValueType::Number, number, {}, {}, {}}; }
    static Value ofBoolean(bool truth)
    {
        return {ValueType::Boolean, truth ? 1.0 : 0.0, {}, {}, {}};
    }
    static Value ofText(QStringView text) { return {ValueType::Text, 0, {}, text, {}}; }
    /// A stored value (a field's, a literal's) of its type; a text, date or time must
    /// outlive the Value.
    static Value ofStored(const QVariant &value, ValueType type)
    {
        // A number field's values are read for every record: without QVariant's conversions,
        // and with the type read in place (QVariant::typeId() is a call into the library).
        if (type == ValueType::Number) {
            const int stored = value.data_ptr().typeId();
            if (stored == QMetaType::LongLong) {
                const qint64 integer = *static_cast<const qlonglong *>(value.constData());
                return {ValueType::Number, double(integer), integer, {}, {}};
            }
            if (stored == QMetaType::Double)
                return ofNumber(*static_cast<const double *>(value.constData()));
        }
        return ofOtherStored(value, type);
    }
    /// The value as QVariant, for the conversions to text forms, dates and times: a text
    /// becomes a string of its own.
    QVariant toVariant() const;

private:
    /// ofStored() of every value but a number stored as a number.
    static Value ofOtherStored(const QVariant &value, ValueType type);
};

} // namespace sorvane::filter
