/*
 * Builds the local contact dialog; f_telep2 keeps the first one alive.
 */
#include "sale/p_telep2.h"

Tf_telep2* f_telep2 = nullptr;

Tf_telep2::Tf_telep2(Tposmodule& module, QWidget* parent)
    : Tf_telep(module, sale::ContactStore::Local, parent) {
    if (!f_telep2) f_telep2 = this;
}

Tf_telep2::~Tf_telep2() {
    if (f_telep2 == this) f_telep2 = nullptr;
}
