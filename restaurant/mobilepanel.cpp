/*
 * Wires the tables board's mobile-order controls to the waiting-orders query. The constructor
 * builds the query, the card model on cxGrid3, the click and button connections and the timer,
 * then watches the board's window events. Activation starts the timer when the MOB setting is 1
 * and reads the cards; deactivation stops the timer. The label, the tick, a card tap and the
 * auto-order window all end in Label1Click, which reads the mobile cards and then refreshes the
 * board's table cards.
 */
#include "restaurant/mobilepanel.h"

#include <QDebug>
#include <QEvent>
#include <QPushButton>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "restaurant/mobilecards.h"
#include "restaurant/mobileorders.h"
#include "restaurant/p_mob.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/tablebill_launch.h"
#include "sale/bill.h"

namespace restaurant {

namespace {
constexpr int kBoardTickMs = 30000;
}

MobilePanel::MobilePanel(Tf_mytoush& board)
    : QObject(&board),
      Query2(QStringLiteral("Query2")),
      BUThreadTimer1(this),
      board_(board),
      m_(board.board.m) {
    setObjectName(QStringLiteral("mobilePanel"));
    // The clock is the board's own now(), captured by reference; the panel is a child of the
    // board.
    setUpMobileCards(Query2, board.board.m, [&board] { return board.board.now(); });
    cxGridDBCardView2 = new MobileCardModel(Query2, board.cxGrid3);
    cxGridDBCardView2->setObjectName(QStringLiteral("cxGridDBCardView2"));
    board.cxGrid3->setModel(cxGridDBCardView2);
    board.cxGrid3->setItemDelegate(new TableCardDelegate(board.cxGrid3));
    connect(board.cxGrid3, &QAbstractItemView::clicked, this, &MobilePanel::cxGridDBCardView2CellClick);
    // Both a mouse click and keyboard activation open the card.
    connect(board.cxGrid3, &QAbstractItemView::activated, this, &MobilePanel::cxGridDBCardView2CellClick);
    connect(board.Label1, &QPushButton::clicked, this, &MobilePanel::Label1Click);
    connect(board.RzBitBtn11, &QPushButton::clicked, this, &MobilePanel::RzBitBtn11Click);
    // "Refresh" reads the mobile cards too.
    connect(board.RzBitBtn12, &QPushButton::clicked, this, &MobilePanel::reload);
    // Only the delay is set here; the timer is started later, by eventFilter on window activation.
    BUThreadTimer1.setDelay(kBoardTickMs);
    BUThreadTimer1.setOnTimer([this](QObject*) { BUThreadTimer1Timer(); });
    board.installEventFilter(this);
    reload();
}

MobilePanel::~MobilePanel() {
    // The timer is stopped first, so that no tick runs against a query that is being closed.
    BUThreadTimer1.setActive(false);
    sale::closeQuietly(Query2);
}

void MobilePanel::reload() {
    // Closing before opening makes the query run its SQL again.
    const Outcome o = attempt(QStringLiteral("The mobile orders could not be read."), [&] {
        Query2.close();
        Query2.open();
    });
    // The model is reset even when the read failed, so the cards match whatever the query now
    // holds.
    cxGridDBCardView2->reload();
    // Read again quietly: the timer must not stop the board with a message.
    if (!o) qWarning() << o.text();
}

void MobilePanel::Label1Click() {
    reload();
    board_.refreshCards();
}

void MobilePanel::BUThreadTimer1Timer() {
    // A tick that arrives while another window is active does nothing.
    if (!board_.isActiveWindow()) return;
    Label1Click();
}

void MobilePanel::cxGridDBCardView2CellClick(const QModelIndex& card) {
    // The row is checked against the record count, since the query may have been read again since
    // the view last drew.
    if (!card.isValid() || !Query2.isActive() || card.row() >= Query2.recordCount()) return;
    const db::Value orderId = Query2.valueAt(card.row(), Query2.fieldByName(QStringLiteral("ID")).index());
    Tposmodule& m = board_.board.m;
    runOpenMobileCard(board_.board, orderId,
                      [this, &m](bool newTable) { return showTableBill(m, &board_, newTable); });
    // The cards are read again after the bill screen closes, since the tapped order may now be an
    // open table.
    Label1Click();
}

void MobilePanel::RzBitBtn11Click() {
    {
        Tf_mob window(board_.board.m, &board_);
        window.exec();
    }
    Label1Click();
}

bool MobilePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &board_) {
        // The timer runs only while the board is the active window, and
        // only when the mobile orders are switched on.
        if (event->type() == QEvent::WindowActivate) {
            if (m_.settingInt(QStringLiteral("MOB")) == 1) BUThreadTimer1.setActive(true);
            reload();
        } else if (event->type() == QEvent::WindowDeactivate) {
            BUThreadTimer1.setActive(false);
        }
    }
    // The event is always passed on; the filter never swallows it.
    return QObject::eventFilter(watched, event);
}

}  // namespace restaurant
