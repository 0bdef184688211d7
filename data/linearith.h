#pragma once
// The arithmetic of a bill's lines and the calculated fields of the bills,
// lines and items, wired into the data module's datasets.

class Tposmodule;

void installLineArithmetic(Tposmodule& m);
