// A cursor's filter: "A = B", where A and B are field names, integers or
// 'texts' (a quote inside a text is doubled).
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace zemra::viewer {

struct RowFilter
{
    struct Operand
    {
        bool IsField = false;
        QString FieldName;
        QVariant Literal;
        // Resolved before rows are tested.
        mutable int Field = -1;
    };
    Operand Left, Right;

    // "Field = integer", once the field is resolved.
    bool comparesFieldWithNumber() const
    {
        return Left.IsField && !Right.IsField && Left.Field >= 0 && Right.Literal.typeId() == QMetaType::LongLong;
    }

    // Null for any text not of that form.
    static std::shared_ptr<RowFilter> parse(const QString &text);
    static bool parseOperand(const QString &s, Operand &o);
    // Equal as integers when both read as integers, else as texts with
    // letter case ignored; a null equals nothing.
    static bool sameValue(const QVariant &a, const QVariant &b);
};

} // namespace zemra::viewer
