#pragma once
// The upgrade steps of the item search: the table that tells every till
// which items changed their code, descriptions or barcodes, and the trigger
// on STOCK that fills it.

#include <vector>

#include "data/upgrade.h"

namespace upgrade {

std::vector<Group> stockSearchGroups();

}  // namespace upgrade
