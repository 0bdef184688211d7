#pragma once
// The day's sales split as the Z and X reports split them: sold bills
// (closed, with lines that sell something) apart from open bills and
// tables (states "True", "C", "D"). Bookings ("BOOK", "MOB") and empty
// bills are neither. A bill's amount is what its lines come to, with their
// VAT when prices exclude it, less the bill's discount: what the close
// posts for it. The report templates (zed.fr3, zedNO.fr3, zreport.fr3)
// hold the same rules in their own queries.

#include <QStringList>

#include "platform/money.h"

namespace db {
class Connection;
}

namespace dayfigures {

// One row: SALEBILLS, SALES, OPENBILLS, OPENTOTAL.
QStringList currentZedSql();

struct CurrentZed {
    int saleBills = 0;
    Money sales;
    int openBills = 0;
    Money open;
};

// Reads the split from the till's database; throws the database's error.
CurrentZed currentZed(db::Connection& pos);

}  // namespace dayfigures
