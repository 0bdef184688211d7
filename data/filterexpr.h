#pragma once
// Text filters of datasets, such as "iactive='D'" or
// "(TABLENO='5' or TABLENO='6') and IACTIVE<>'False'".
//
// Grammar: or-expressions of and-expressions of NOT, parentheses and
// comparisons "field op literal" with = <> < > <= >=, "field IS [NOT] NULL".
// Literals are 'quoted text' ('' escapes a quote) or numbers. A text literal
// ending in '*' with "=" matches by prefix. Names are case-insensitive.

#include <QString>
#include <functional>
#include <memory>

#include "data/db/value.h"

namespace db {

class FilterExpr {
public:
    // Throws std::invalid_argument with a readable message on bad text.
    static std::shared_ptr<const FilterExpr> parse(const QString& text);
    virtual ~FilterExpr() = default;
    // `lookup` gives a field's value by name; it throws for an unknown field.
    virtual bool matches(const std::function<Value(const QString&)>& lookup, bool caseInsensitive) const = 0;
};

}  // namespace db
