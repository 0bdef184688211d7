#include "data/moduleevents.h"

#include "data/p_posmodule.h"

void installModuleEvents(Tposmodule&) {}
