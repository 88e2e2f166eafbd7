#pragma once

#include <QStringView>
#include <QVariant>

namespace sorvane::filter {

/// The type of a value while a filter is read and evaluated.
enum class ValueType { Null, Boolean, Number, Text, Date, Time, DateTime };

/// A value while a condition is evaluated for one record, made without allocating: a text
/// is a view of a record's stored characters, of a literal or of a TextScratch; a number or
/// truth value is a double. Dates and times, rare in a filter, keep their Qt value in
/// `other`, which holds no heap memory for them.
struct Value {
    /// Null for a null value.
    ValueType type = ValueType::Null;
    /// Number; Boolean as 1 or 0.
    double number = 0;
    /// Text.
    QStringView text;
    /// Date, Time, DateTime; for a field's or a literal's number or truth value, the value as
    /// stored, whose text form is the one a comparison by text forms reads.
    QVariant other;

    bool isNull() const { return type == ValueType::Null; }

    static Value ofNumber(double number) { return {ValueType::Number, number, {}, {}}; }
    static Value ofBoolean(bool truth) { return {ValueType::Boolean, truth ? 1.0 : 0.0, {}, {}}; }
    static Value ofText(QStringView text) { return {ValueType::Text, 0, text, {}}; }
    /// A stored value (a field's, a literal's) of its type; a text must outlive the Value.
    static Value ofStored(QVariant value, ValueType type);
};

} // namespace sorvane::filter
