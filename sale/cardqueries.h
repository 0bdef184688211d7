#pragma once
// The queries behind the item cards of the touch sale screens: the touch
// categories that hold items (categ), the cards of the current category
// (stock, a detail of categ), and the local item and category lists opened
// and closed with the screen. Both narrow to the settings' WHEREIS when it
// is not 0.

class Dataset;
class QObject;
class QString;
class Tposmodule;

namespace touch {

struct CardQueries {
    Dataset* categ = nullptr;
    Dataset* stock = nullptr;
    Dataset* locstock = nullptr;
    Dataset* loccateg = nullptr;
};

// The four queries on the POS database, owned by `owner`.
CardQueries makeCardQueries(Tposmodule& m, QObject* owner);
// Closes and opens each; one that fails is logged (naming `screen`) and the
// others still open.
void reopenCardQueries(const CardQueries& q, const QString& screen);
// Closes each, errors logged.
void closeCardQueries(const CardQueries& q);

}  // namespace touch
