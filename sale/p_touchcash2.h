#pragma once
// The touch cash screen "Cash Invoice": the cashier's full-screen touch
// sale. Category tiles and item cards, the entry field for codes and
// scanned barcodes, the line list of the current bill, the quantity keypad,
// the gram keys, the command column and the strip of open cash bills.
//
// The screen keeps no sale of its own: the bill is the current row of the
// data module's bills query CURRFAC, its lines are the data module's lines,
// and every change is written at once. The rules live in sale/itementry,
// sale/linecommands and sale/touchtotals; the handlers here read the
// controls, call them and show the result.
//
// The layout is made of panels that style themselves (the window itself has
// no style sheet, so nothing of the dark screen reaches its dialogs): the
// bill strip (sale/billstrip), the line column (sale/linelist), the quantity
// and gram keys (sale/quantitykeypad), the item cards and category tiles
// (sale/itemcards), the command column (sale/commandcolumn) and the status
// bar (sale/touchstatusbar). The members below point into them.

#include <functional>

#include "data/money.h"
#include "sale/touchwindow.h"
#include "ui/figurelabel.h"

class DatasetModel;
class QAbstractListModel;
class QButtonGroup;
class QFrame;
class QLabel;
class QListView;
class QScrollArea;
class QStatusBar;

namespace touch {
class CommandColumn;
class TouchStatusBar;
}  // namespace touch

namespace touchcash2 {
// Unit values of the screen: the pending quantity lives as long as the
// program; the customer's point balance is set to 0 whenever the window is
// created.
extern Money PendingQuantity;
extern Money CustomerPointBalance;
}  // namespace touchcash2

class Tf_touchcash2 : public TouchSaleWindow {
    Q_OBJECT
public:
    explicit Tf_touchcash2(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_touchcash2() override;

    // --- datasets of the window (the cards' are the base's) -------------------
    Dataset* Query1 = nullptr;  // highest kitchen-screen number

    // --- top strip -------------------------------------------------------------
    QScrollArea* DBCtrlGrid1 = nullptr;  // the open cash bills
    QWidget* DBNavigator2 = nullptr;     // first and last item card

    // --- command column ----------------------------------------------------------
    QPushButton* btnexit = nullptr;     // "Dine In / Take Away"
    QPushButton* RzBitBtn8 = nullptr;   // "Void"
    QPushButton* RzBitBtn3 = nullptr;   // "Discount"
    QPushButton* RzBitBtn4 = nullptr;   // "Contact Info"
    QPushButton* RzBitBtn29 = nullptr;  // "Sales Man"
    QPushButton* btnclose1 = nullptr;   // "Cash && Print", never visible
    QPushButton* RzBitBtn6 = nullptr;   // "Cash In/Back"
    QPushButton* rzcedit = nullptr;     // "Credit Card && Print"
    QPushButton* btnprint = nullptr;    // "Print", hidden by the openers
    QPushButton* RzBitBtn28 = nullptr;  // "Printer On /Off"
    QPushButton* RzBitBtn1 = nullptr;   // "New"

    // --- left column (the entry, the lines, "Notes" and "SP" are the base's) ---
    DatasetModel* ttttDBTableView1 = nullptr;
    QPushButton* RzBitBtn24 = nullptr;  // "%"
    QLabel* footerCount = nullptr;      // the list's footer
    ui::FigureLabel* footerQty = nullptr;
    ui::FigureLabel* footerTotal = nullptr;
    ui::FigureLabel* mylqty = nullptr;  // every line's quantity
    ui::FigureLabel* lvat = nullptr;    // the bill's VAT
    ui::FigureLabel* ltotal = nullptr;  // the bill's TOTAL
    QLabel* lmyprn = nullptr;           // the settings' MYPRN
    QLabel* Image1 = nullptr;           // the logo

    // --- keypads (the digit, quantity and gram keys are the base's) ------------
    QFrame* keypad = nullptr;
    QPushButton* RzBitBtn22 = nullptr;  // "10", hidden
    QPushButton* RzBitBtn16 = nullptr;  // delete the line
    QFrame* RzPanel10 = nullptr;        // gram keys

    // --- centre and bottom -----------------------------------------------------------
    QListView* s = nullptr;                      // item cards
    QAbstractListModel* sDBCardView1 = nullptr;  // the card view's model
    QWidget* DBNavigator1 = nullptr;             // first and last category
    QScrollArea* DBCtrlGrid2 = nullptr;          // category tiles
    QButtonGroup* categoryTiles = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* sbClock = nullptr;
    QLabel* sbUser = nullptr;
    TBUBlinkingLabel* us = nullptr;  // the bill's total in the second currency
    QLabel* sbSalesMan = nullptr;

    // --- menus (the base holds both and their shared entries) -------------------
    QAction* N01 = nullptr;  // "Void Current Item" F9
    QAction* ExcludeVat1 = nullptr;
    QAction* Barcodeslist1 = nullptr;
    QAction* DeleteTheLasttransaction2 = nullptr;
    QAction* OpenDrawer2 = nullptr;

    // The tender dialog and the closings come with the closing of a bill.
    // While empty, "Cash In/Back" on a bill with lines, "Cash && Print" and
    // "Credit Card && Print" say that they are not available yet.
    std::function<bool(Tf_touchcash2&)> showTender;  // true for "OK"
    std::function<void(Tf_touchcash2&)> cashAndPrint;
    std::function<void(Tf_touchcash2&)> creditCardAndPrint;

    // Enables the keypad, the cards, the gram keys and the command column.
    void setPanelsEnabled(bool on);

public slots:
    void RzDBGrid1Exit();  // the totals routine
    void e_barEnter();     // the entry field got the focus
    void sDBCardView1CellClick(const QModelIndex& card);
    void DBCtrlGrid1Click(int bill);
    void DBCtrlGrid2Click(int category);

    void btnexitClick();
    void RzBitBtn8Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzBitBtn29Click();
    void btnclose1Click();
    void RzBitBtn6Click();
    void rzceditClick();
    void btnprintClick();
    void RzBitBtn28Click();
    void RzBitBtn1Click();
    void RzBitBtn24Click();
    void RzLabel2Click();
    void RzBitBtn16Click();

    void OpenInvoiceAfterPrint1Click();
    void N1Click();
    void N01Click();
    void ExcludeVat1Click();
    void Barcodeslist1Click();
    void DeleteTheLasttransaction2Click();
    void OpenDrawer2Click();
    void Design1Click();

protected:
    void FormShow() override;
    void done(int r) override;  // FormCloseQuery
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The line column's figures, with the units, the second currency and the
    // sales person of the status bar.
    void showBill() override;
    void refreshCategories() override;
    void layoutForSize() override;

private:
    void FormCreate();
    void buildLayout();
    void connectCommands();
    void buildMenus();
    void openCardQueries();

    // The panels of the screen the base does not hold.
    touch::CommandColumn* commands_ = nullptr;
    touch::TouchStatusBar* statusBar_ = nullptr;
};

// The window while it exists (the customer window runs its totals).
extern Tf_touchcash2* f_touchcash2;
