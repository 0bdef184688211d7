#pragma once
// The tables board's mobile orders: the mobile cards, the "Mobile" label
// that reads them again, the 30-second timer that does the same while the
// board is active (only when the settings' MOB is 1), a tap on a card that
// opens its order on the table bill screen, and "Mobile Auto Order".

#include <QObject>

#include "data/dataset.h"
#include "ui/buthreadtimer.h"

class Tf_mytoush;
class Tposmodule;
class QModelIndex;

namespace restaurant {

class MobileCardModel;

class MobilePanel : public QObject {
    Q_OBJECT
public:
    explicit MobilePanel(Tf_mytoush& board);
    ~MobilePanel() override;

    Dataset Query2;  // the waiting orders
    MobileCardModel* cxGridDBCardView2 = nullptr;
    TBUThreadTimer BUThreadTimer1;

    // "Mobile": the bills, the mobile cards and the table cards read again.
    void Label1Click();
    // The timer's tick: as "Mobile", only while the board is the active window.
    void BUThreadTimer1Timer();
    void cxGridDBCardView2CellClick(const QModelIndex& card);
    // "Mobile Auto Order": the auto-order window, modal.
    void RzBitBtn11Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    Tf_mytoush& board_;
    Tposmodule& m_;
};

}  // namespace restaurant
