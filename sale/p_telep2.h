#pragma once
// "Contact Detail" on the till's own copy of the contacts ("CONTACTLIST.db"):
// the same commands as Tf_telep, without the points display, the discount
// of "Out Point" and "Refresh". New contacts carry FAX "POS" until they are
// copied to the back office.

#include "sale/p_telep.h"

class Tf_telep2 : public Tf_telep {
    Q_OBJECT
public:
    explicit Tf_telep2(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_telep2() override;
};

extern Tf_telep2* f_telep2;
