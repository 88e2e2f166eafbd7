#include "dataset/filter/Value.h"

namespace sorvane::filter {

Value Value::ofStored(QVariant value, ValueType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case ValueType::Text:
        // A literal's text: the node that holds the literal outlives every evaluation.
        if (value.typeId() == QMetaType::QString)
            return ofText(*static_cast<const QString *>(value.constData()));
        break;
    case ValueType::Number: {
        // Read without QVariant's conversion machinery: a field's numbers are read for
        // every record.
        double number = 0;
        if (value.typeId() == QMetaType::LongLong)
            number = double(*static_cast<const qlonglong *>(value.constData()));
        else if (value.typeId() == QMetaType::Double)
            number = *static_cast<const double *>(value.constData());
        else
            number = value.toDouble();
        return {ValueType::Number, number, {}, std::move(value)};
    }
    case ValueType::Boolean:
        return ofBoolean(value.toBool());
    case ValueType::Date:
    case ValueType::Time:
    case ValueType::DateTime:
        return {type, 0, {}, std::move(value)};
    case ValueType::Null:
        break;
    }
    return {};
}

} // namespace sorvane::filter
