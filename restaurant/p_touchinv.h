#pragma once
// The table bill "Invoice": the waiter's full-screen touch bill for one
// restaurant table (also for a delivery bill or a mobile order). The
// tables board chooses the bill and keeps its lines in cached updates; the
// screen adds and changes lines from the item cards, the entry field and
// the keys, sends the order to the kitchen with "Back", prints the bill
// with "Print" and closes the table on an account.
//
// The screen keeps no bill of its own: the bill is the current row of the
// data module's bills query, its lines the data module's lines. It is the
// touch sale window with the table bill's entry, command and totals rules.

#include "data/money.h"
#include "sale/touchwindow.h"
#include "ui/layoutstore.h"

class QAbstractListModel;
class QFrame;
class QLabel;
class QScrollArea;
class Trepmodule;

namespace touch {
class CommandColumn;
}  // namespace touch

// 1 when the tables board has just appended the bill for a table: the
// screen asks for the waiter first. 0 whenever the window is created.
extern int NewTableOpened;

namespace touchinv {
// The pending quantity of the screen; it lives as long as the program.
extern Money PendingQuantity;
}  // namespace touchinv

class Tf_touchinv : public TouchSaleWindow {
    Q_OBJECT
public:
    explicit Tf_touchinv(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_touchinv() override;

    // What "Back" says when the order could not be written.
    static const QString kOrderKept;

    // --- top line and header strip -------------------------------------------
    QLabel* cashName = nullptr;         // the settings' CASHNAME
    QPushButton* cxLabel1 = nullptr;    // "Table No : "
    QLabel* tableNo = nullptr;          // the bill's TABLENO
    QLabel* cover = nullptr;            // the bill's COVER
    QPushButton* RzBitBtn18 = nullptr;  // "Guests"
    QLabel* chef = nullptr;             // the bill's CHEF
    QPushButton* RzBitBtn23 = nullptr;  // "..." (the waiter)
    QWidget* DBNavigator2 = nullptr;    // first and last item card

    // --- left column (the base's line list: RzLabel1 "Free Item", RzLabel2
    // "Booking", RzLabel3 "Notes") and the command panel ---------------------
    touch::VerticalLabel* RzLabel3 = nullptr;
    QFrame* RzPanel9 = nullptr;
    QPushButton* RzBitBtn3 = nullptr;   // "Discount"
    QPushButton* RzBitBtn4 = nullptr;   // "Contact Info"
    QPushButton* RzBitBtn6 = nullptr;   // "Cash In"
    QPushButton* RzBitBtn1 = nullptr;   // "Print"
    QPushButton* rzcedit = nullptr;     // "Close Credit"
    QPushButton* btnclose = nullptr;    // "Close Table"
    QPushButton* RzBitBtn19 = nullptr;  // "Void"
    QPushButton* RzBitBtn8 = nullptr;   // "Back"

    // --- keys, cards, categories ----------------------------------------------
    QFrame* RzPanel3 = nullptr;         // "1" .. "9", "0", the quantity and delete keys
    QPushButton* key0 = nullptr;        // "0"
    QPushButton* RzBitBtn16 = nullptr;  // delete key
    QFrame* RzPanel10 = nullptr;        // gram keys
    QListView* cxGrid1 = nullptr;
    QAbstractListModel* cxGrid1DBCardView1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QScrollArea* DBCtrlGrid1 = nullptr;  // category tiles (in RzPanel5)

    // --- status bar ----------------------------------------------------------------
    QFrame* statusBar = nullptr;
    TBUBlinkingLabel* us = nullptr;     // the total in the second currency
    QPushButton* RzBitBtn20 = nullptr;  // "Change Chef  User"
    QLabel* user = nullptr;             // the bill's USER_
    QPushButton* RzBitBtn21 = nullptr;  // "CLose To Room"
    QPushButton* RzBitBtn32 = nullptr;  // "Book Time"
    QLabel* vat = nullptr;              // "Vat : "

    // --- menus (the base holds both and their shared entries) -----------------------
    QAction* StockList2 = nullptr;  // F2
    QAction* ChandeChef1 = nullptr;
    QAction* OpenDrawer1 = nullptr;        // F3
    QAction* HardwareCashopen1 = nullptr;  // F12
    QAction* StockList1 = nullptr;

    ui::LayoutStore toushview{QStringLiteral("toushview")};

public slots:
    void RzDBGrid1Exit();  // the totals routine
    void cxGrid1DBCardView1CellClick(const QModelIndex& card);
    void DBCtrlGrid1Click(int category);

    void RzBitBtn8Click();               // "Back"
    void RzBitBtn1Click();               // "Print"
    void btncloseClick();                // "Close Table"
    void rzceditClick();                 // "Close Credit"
    void RzBitBtn21Click();              // "CLose To Room"
    void RzBitBtn6Click();               // "Cash In"
    void RzBitBtn3Click();               // "Discount"
    void RzBitBtn4Click();               // "Contact Info"
    void OpenInvoiceAfterPrint1Click();  // also "Void"
    void RzBitBtn16Click();              // delete key
    void RzBitBtn22Click();              // gram keys
    void FreeItemClick();                // RzLabel1 "Free Item"
    void RzLabel2Click();                // "Booking"
    void RzLabel3Click();                // "Notes"
    void RzBitBtn18Click();              // "Guests"
    void cxLabel1Click();                // "Table No : "
    void RzBitBtn23Click();              // "..."
    void RzBitBtn32Click();              // "Book Time"
    void RzBitBtn20Click();              // "Change Chef  User"
    void ChandeChef1Click();
    void StockList2Click();
    void Design1Click();
    void OpenDrawer1Click();
    void HardwareCashopen1Click();

protected:
    void FormShow() override;
    void done(int r) override;  // FormCloseQuery
    void refreshCategories() override;
    void layoutForSize() override;
    void showBill() override;
    // Enter in the entry field: the code typed or scanned, or "Cash In".
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildLayout();
    void buildMenus();
    Trepmodule& reports();
    void enableClosings();
    // The customer's name in the status bar, shortened to its room.
    void fitCustomerName();

    touch::QuantityKeypad* keypad_ = nullptr;
    touch::GramKeys* grams_ = nullptr;
    touch::CommandColumn* header_ = nullptr;
    QList<touch::CommandColumn*> panels_;
    std::unique_ptr<Trepmodule> ownReports_;
    bool storeOn_ = false;
    QString customerName_;  // the bill's NAME, whole
};

// The window while it exists: the openers create it when empty and free it.
extern Tf_touchinv* f_touchinv;
