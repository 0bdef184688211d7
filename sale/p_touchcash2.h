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

#include <QDialog>
#include <functional>

#include "data/money.h"
#include "sale/touchsession.h"
#include "ui/figurelabel.h"

class Dataset;
class DatasetModel;
class QAbstractListModel;
class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTableView;
class QTimer;
class TBUBlinkingLabel;
class Tposmodule;

namespace touch {
class BillStrip;
class CategoryTiles;
class CommandColumn;
class ItemCards;
class LineList;
class TouchStatusBar;
class VerticalLabel;
}  // namespace touch

namespace touchcash2 {
// Unit values of the screen: the pending quantity lives as long as the
// program; the customer's point balance is set to 0 whenever the window is
// created.
extern Money PendingQuantity;
extern Money CustomerPointBalance;
}  // namespace touchcash2

class Tf_touchcash2 : public QDialog {
    Q_OBJECT
public:
    explicit Tf_touchcash2(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_touchcash2() override;

    Tposmodule& posmodule;
    sale::TouchSession session;

    // --- datasets of the window ---------------------------------------------
    Dataset* categ = nullptr;     // touch categories that hold items
    Dataset* stock = nullptr;     // item cards of the current category
    Dataset* locstock = nullptr;  // opened and closed with the window
    Dataset* loccateg = nullptr;  // opened and closed with the window
    Dataset* Query1 = nullptr;    // highest kitchen-screen number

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

    // --- left column ---------------------------------------------------------------
    QLineEdit* e_bar = nullptr;
    TBUBlinkingLabel* plabel = nullptr;  // messages of the entry
    TBUBlinkingLabel* lqty = nullptr;    // the pending quantity
    QTableView* tttt = nullptr;          // the lines
    DatasetModel* ttttDBTableView1 = nullptr;
    touch::VerticalLabel* RzLabel1 = nullptr;  // "Notes"
    touch::VerticalLabel* RzLabel2 = nullptr;  // "Free By Point"
    QPushButton* RzBitBtn24 = nullptr;         // "%"
    QLabel* footerCount = nullptr;             // the list's footer
    ui::FigureLabel* footerQty = nullptr;
    ui::FigureLabel* footerTotal = nullptr;
    ui::FigureLabel* mylqty = nullptr;  // every line's quantity
    ui::FigureLabel* lvat = nullptr;    // the bill's VAT
    ui::FigureLabel* ltotal = nullptr;  // the bill's TOTAL
    TBUBlinkingLabel* lname = nullptr;  // the bill's NAME
    QLabel* lmyprn = nullptr;           // the settings' MYPRN
    QLabel* Image1 = nullptr;           // the logo
    QCheckBox* cbsp = nullptr;          // "SP"

    // --- keypads -------------------------------------------------------------------
    QFrame* keypad = nullptr;
    QPushButton* RzBitBtn22 = nullptr;  // "10", hidden
    QList<QPushButton*> digitKeys;      // "1" .. "9"
    QPushButton* RzBitBtn2 = nullptr;   // the quantity keypad
    QPushButton* RzBitBtn16 = nullptr;  // delete the line
    QFrame* RzPanel10 = nullptr;        // gram keys
    QList<QPushButton*> gramKeys;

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

    // --- menus -------------------------------------------------------------------------
    QMenu* PopupMenu1 = nullptr;
    QAction* OpenInvoiceAfterPrint1 = nullptr;
    QAction* N1 = nullptr;   // "Items List" F2
    QAction* N01 = nullptr;  // "Void Current Item" F9
    QAction* ExcludeVat1 = nullptr;
    QAction* Barcodeslist1 = nullptr;
    QAction* DeleteTheLasttransaction2 = nullptr;
    QAction* OpenDrawer2 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Design1 = nullptr;
    QAction* ShowBarcode1 = nullptr;

    // The tender dialog and the closings come with the closing of a bill.
    // While empty, "Cash In/Back" on a bill with lines, "Cash && Print" and
    // "Credit Card && Print" say that they are not available yet.
    std::function<bool(Tf_touchcash2&)> showTender;  // true for "OK"
    std::function<void(Tf_touchcash2&)> cashAndPrint;
    std::function<void(Tf_touchcash2&)> creditCardAndPrint;

    // Enables the keypad, the cards, the gram keys and the command column.
    void setPanelsEnabled(bool on);
    // Shows a message in plabel (colours as the settings store them).
    void showMessage(const QString& text, int colour, bool blinking);
    // Re-reads the bills strip, the lines, the labels and the tiles.
    void refreshNow();

public slots:
    void RzDBGrid1Exit();  // the totals routine
    void e_barKeyDown();   // Enter in the entry field
    void e_barEnter();     // the entry field got the focus
    void sDBCardView1CellClick(const QModelIndex& card);
    void DBCtrlGrid1Click(int bill);
    void DBCtrlGrid2Click(int category);
    void ttttDBTableView1DblClick();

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
    void RzLabel1Click();
    void RzLabel2Click();
    void RzBitBtn15Click();  // keys "1" .. "9"
    void RzBitBtn2Click();
    void RzBitBtn19Click();  // gram keys
    void RzBitBtn16Click();

    void OpenInvoiceAfterPrint1Click();
    void N1Click();
    void N01Click();
    void ExcludeVat1Click();
    void Barcodeslist1Click();
    void DeleteTheLasttransaction2Click();
    void OpenDrawer2Click();
    void Design1Click();
    void ShowBarcode1Click();

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;  // FormCloseQuery
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void buildLayout();
    void connectLineList();
    void connectCards();
    void connectCommands();
    void buildMenus();
    void openCardQueries();
    void scheduleRefresh();
    void refreshCategories();
    void showTotals(const sale::TouchTotals& t);
    void showBill();
    void showPending();
    void layoutForSize();
    void backToEntry();

    // The panels of the screen.
    touch::BillStrip* billStrip_ = nullptr;
    touch::LineList* lineList_ = nullptr;
    touch::ItemCards* cards_ = nullptr;
    touch::CommandColumn* commands_ = nullptr;
    touch::CategoryTiles* tiles_ = nullptr;
    touch::TouchStatusBar* statusBar_ = nullptr;

    QTimer* refreshTimer_ = nullptr;
    bool shown_ = false;
    double scale_ = 0;
    Qt::MouseButton cardButton_ = Qt::LeftButton;
};

// The window while it exists (the customer window runs its totals).
extern Tf_touchcash2* f_touchcash2;
