#pragma once
// The closes of past days, as the old Z report reads them. The history of
// sold lines (ITEMS3) keeps every closed line under the id of the day header
// it was closed with, so two closes of one date stay apart; what the lines
// do not carry (the bill discounts and the number of bills) is recorded by
// the close itself in CLOSEDDAYS, in the posting's own transaction.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/outcome.h"

class QWidget;
namespace db {
class Connection;
}
class Trepmodule;

namespace closeddays {

inline const QString kTable = QStringLiteral("CLOSEDDAYS");
inline const QString kTemplate = QStringLiteral("oldzreport.fr3");
// The report dataset through which the old Z report learns which close to
// show (field MID); without it, the report shows the latest close.
inline const QString kDataset = QStringLiteral("frxoldzed");

// Writes the record of the close about to be posted: the day header's id
// and date, and the count and the totals of the bills the posting closes
// (every bill but the open tables). Runs inside the caller's transaction,
// before the posting; nothing when the database has no such table (an
// older database before its upgrade).
void recordClose(db::Connection& pos);

struct Close {
    QString mid;  // the day header's id
    QDate date;
};

// The closes of `date`, in the order they were made.
QList<Close> closesOn(db::Connection& pos, const QDate& date);

// Previews the old Z report of each close of `date`, one after the other,
// in the report module's report (kDataset is published for each and taken
// away afterwards). Refused when no day was closed on that date.
Outcome previewClosesOn(db::Connection& pos, Trepmodule& rep, const QDate& date, QWidget* parent = nullptr);

}  // namespace closeddays
