#pragma once
// The item cards of the multi-price screen come from the local copies of
// the item list ("stock.db") and of the descriptions ("detdescr.db") that a
// till import brings: one category card for each category that has items
// to sell (coloured by the highest OFRE of its items), one item card for
// each of the current category's items. The till never writes these
// tables.

#include <QHash>
#include <QString>

#include "platform/outcome.h"

class Dataset;
class QObject;
class Tposmodule;

namespace sale {

struct MultiPriceCards {
    Dataset* categ = nullptr;     // "category", "mycolor"
    Dataset* stock = nullptr;     // the items of categ's current category
    Dataset* locstock = nullptr;  // the item table, opened and closed with the screen
    Dataset* loccateg = nullptr;  // the touch categories' descriptions (MID 1)
};

// The four datasets, children of `parent`, not yet open. The settings'
// place code WHEREIS (when not 0) narrows both card queries to that place;
// it is bound as a number.
MultiPriceCards makeMultiPriceCards(Tposmodule& m, QObject* parent);

// Opens them on the working folder's tables. A missing table is said by
// name; the cards stay empty and the screen still sells by code.
Outcome openMultiPriceCards(Tposmodule& m, const MultiPriceCards& cards);
void closeMultiPriceCards(const MultiPriceCards& cards);

// A category card's text: the description whose ID is the category.
QHash<QString, QString> categoryCaptions(Dataset& loccateg);

}  // namespace sale
