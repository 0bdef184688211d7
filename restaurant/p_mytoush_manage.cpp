// The tables board's "Manage": lines moved between two open tables, then
// the tables left without lines removed and the cards shown again.

#include "restaurant/p_merge.h"
#include "restaurant/p_mytoush.h"

void Tf_mytoush::RzBitBtn7Click() {
    Tf_merge::run(m, board.hallId(), this);
    refreshCards();
}
