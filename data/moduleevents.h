#pragma once
// The data module's other events: the pole display, the item-quantity
// mirror, the dataset events that look at windows, the in-memory tables.

class Tposmodule;

void installModuleEvents(Tposmodule& m);
