#include "data/linearith.h"

#include "data/p_posmodule.h"

void installLineArithmetic(Tposmodule&) {}
