// The tables board's delivery panel: the delivery cards, New Delivery,
// Delivery By No, Driver Manager and the switch between the restaurant and
// the delivery view. The logic is in restaurant/delivery.h.

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "restaurant/callerlink.h"
#include "restaurant/delivery_launch.h"
#include "restaurant/deliverycards.h"
#include "restaurant/p_deliv.h"
#include "restaurant/p_mytoush.h"
#include "sale/linecommands.h"
#include "ui/p_mychef.h"
#include "ui/pickers.h"

using namespace restaurant;

namespace {

// The customer window: the customer chosen, nothing when it is cancelled,
// missing or stopped on an error.
std::optional<sale::ChosenCustomer> pickCustomer(Tposmodule& m) {
    const auto& window = sale::customerWindow();
    if (!window) {
        sale::notAvailable(QStringLiteral("Info :Tel ,Name"));
        return std::nullopt;
    }
    try {
        return window(m);
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The customer window stopped on an error."), e));
        return std::nullopt;
    }
}

}  // namespace

void Tf_mytoush::setUpDelivery() {
    auto* cards = new DeliveryCardModel(delivery.MYORDER, cxGrid2);
    cards->setObjectName(QStringLiteral("cxGridDBCardView1"));
    cxGridDBCardView1 = cards;
    cxGrid2->setModel(cards);
    cxGrid2->setItemDelegate(new DeliveryCardDelegate(cxGrid2));
    connect(cxGrid2, &QListView::clicked, this, &Tf_mytoush::cxGridDBCardView1CellClick);
    connect(cxGrid2, &QListView::activated, this, &Tf_mytoush::cxGridDBCardView1CellClick);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn4Click);
    connect(RzBitBtn8, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn8Click);
    connect(RzBitBtn14, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn14Click);
    connect(RzBitBtn13, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn13Click);
}

void Tf_mytoush::refreshDeliveries() {
    ui::show(delivery.openOrders());
    static_cast<DeliveryCardModel*>(cxGridDBCardView1)->reload();
}

void Tf_mytoush::RzBitBtn4Click() {
    if (billScreenOpen()) {
        ui::dialogs().message(kCloseTheBillFirst, ui::Icon::Warning);
        return;
    }
    delivery.runNewDelivery([this] { return pickCustomer(m); },
                            [this] { return showDeliveryBill(m, this, true); });
    refreshCards();
}

void Tf_mytoush::cxGridDBCardView1CellClick(const QModelIndex& card) {
    if (!card.isValid()) return;
    delivery.runOpenCard(card.row(), [this] { return showDeliveryBill(m, this, false); });
    refreshCards();
}

void Tf_mytoush::RzBitBtn14Click() {
    delivery.runByNumber([this] { return showDeliveryBill(m, this, false); });
    refreshCards();
}

void Tf_mytoush::RzBitBtn8Click() {
    // A cancelled picker, or one without a name, opens nothing.
    const std::optional<QString> driver = restaurant::pickDriver();
    if (!driver) return;
    {
        Tf_deliverycheck check(m, this);
        check.Edit1->setText(*driver);
        check.exec();
    }
    refreshCards();
}

void Tf_mytoush::RzBitBtn13Click() {
    // The tables are hidden while the deliveries show.
    showDeliveryView(!RzPanel5->isHidden());
    refreshCards();
    // The phone is answered from here: the incoming-call window comes up.
    if (callerId) callerId->showRinging();
}

void Tf_mytoush::showDeliveryView(bool toDeliveries) {
    RzPanel5->setVisible(!toDeliveries);
    // The delivery view: the right-hand panel fills the board, its button
    // column kept at the right as wide as before, the delivery cards where
    // the tables were. The restaurant view: the panel back at the right,
    // the column over the cards.
    auto* panel = static_cast<QBoxLayout*>(RzPanel4->layout());
    if (toDeliveries) {
        RzPanel7->setFixedWidth(kRightPanelWidth - panel->contentsMargins().left() -
                                panel->contentsMargins().right());
        panel->setDirection(QBoxLayout::RightToLeft);
        RzPanel4->setMinimumWidth(0);
        RzPanel4->setMaximumWidth(QWIDGETSIZE_MAX);
        RzPanel4->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        panel->setDirection(QBoxLayout::TopToBottom);
        RzPanel7->setMinimumWidth(0);
        RzPanel7->setMaximumWidth(QWIDGETSIZE_MAX);
        RzPanel4->setFixedWidth(kRightPanelWidth);
        RzPanel4->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    cxGrid3->setVisible(!toDeliveries);
    RzBitBtn13->setText(toDeliveries ? kRestaurantCaption : kDeliveryCaption);
    platform::translator().translate(RzBitBtn13);  // shown in the board's language
    delivery.setDeliveryView(toDeliveries);
}
