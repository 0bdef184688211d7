#pragma once
// A local table written whole from rows read elsewhere (an archive's
// Paradox table, the till's own item list): the file is created anew with
// one table named after it, as the till's local tables are.

#include <QString>

#include "data/db/connection.h"

namespace data {

void writeLocalTable(const db::Result& table, const QString& sqlitePath);

}  // namespace data
