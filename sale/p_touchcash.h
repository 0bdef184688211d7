#pragma once
// The item menu "Cash Invoice": item cards for the cashier of the keyboard
// cash invoice. It opens on the cash invoice's current bill, adds and edits
// lines of it from the cards, the keypad, the gram keys and the lists, and
// hands the bill back: Enter closes it with OK (the cash invoice saves the
// bill), "Back" with Cancel. It never closes, prints or deletes anything.
//
// The screen keeps no bill of its own: the bill is the current row of the
// data module's bills query CURRFAC as the cash invoice left it, its lines
// the data module's lines. It is built from the panels of the touch cash
// screen (sale/linelist, sale/quantitykeypad, sale/itemcards,
// sale/commandcolumn) with what it lacks left out; the rules are the item
// entry's and the line commands' item-menu variants.

#include <QDialog>

#include "data/money.h"
#include "sale/touchsession.h"
#include "ui/layoutstore.h"

class Dataset;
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
class QTableView;
class QTimer;
class TBUBlinkingLabel;
class Tposmodule;

namespace touch {
class CategoryTiles;
class CommandColumn;
class ItemCards;
class LineList;
class VerticalLabel;
}  // namespace touch

namespace touchcash {
// The pending quantity of the item menu (0 = none); it lives as long as the
// program.
extern Money PendingQuantity;
}  // namespace touchcash

class Tf_touchcash : public QDialog {
    Q_OBJECT
public:
    explicit Tf_touchcash(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_touchcash() override;

    Tposmodule& posmodule;
    sale::TouchSession session;

    // --- datasets of the window ---------------------------------------------
    Dataset* categ = nullptr;     // touch categories that hold items
    Dataset* stock = nullptr;     // item cards of the current category
    Dataset* locstock = nullptr;  // opened and closed with the window
    Dataset* loccateg = nullptr;  // opened and closed with the window
    // The card view's saved layout ("toushcashm"), kept only for a user
    // with UDESIGN.
    ui::LayoutStore toushviewm{QStringLiteral("toushcashm")};

    // --- top strip -------------------------------------------------------------
    QPushButton* RzBitBtn4 = nullptr;  // "Contact Info"
    QPushButton* btnback = nullptr;    // "Back"

    // --- left column -------------------------------------------------------------
    QLineEdit* e_bar = nullptr;  // never shown: the lists enter their codes through it
    TBUBlinkingLabel* plabel = nullptr;
    TBUBlinkingLabel* lqty = nullptr;
    QTableView* tttt = nullptr;
    touch::VerticalLabel* RzLabel1 = nullptr;  // "Notes"
    touch::VerticalLabel* RzLabel2 = nullptr;  // "Booking"
    QPushButton* RzBitBtn24 = nullptr;         // "%"
    TBUBlinkingLabel* lname = nullptr;         // the bill's NAME
    QLabel* lvat = nullptr;                    // the bill's VAT
    QLabel* ltotal = nullptr;                  // the bill's TOTAL
    QCheckBox* cbsp = nullptr;                 // "SP"

    // --- keys --------------------------------------------------------------------
    QFrame* keypad = nullptr;
    QList<QPushButton*> digitKeys;     // "1" .. "9"
    QPushButton* RzBitBtn2 = nullptr;  // the quantity keypad
    QFrame* RzPanel10 = nullptr;       // gram keys and the logo
    QList<QPushButton*> gramKeys;
    QLabel* logo = nullptr;  // below the gram keys

    // --- centre and bottom ---------------------------------------------------------
    QListView* s = nullptr;
    QAbstractListModel* sDBCardView1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QScrollArea* DBCtrlGrid2 = nullptr;
    QButtonGroup* categoryTiles = nullptr;

    // --- menus ---------------------------------------------------------------------
    QMenu* PopupMenu1 = nullptr;
    QAction* OpenInvoiceAfterPrint1 = nullptr;
    QAction* N1 = nullptr;   // "Items List" F2
    QAction* N01 = nullptr;  // "Void Current Item" F9
    QAction* ExcludeVat1 = nullptr;
    QAction* Barcodeslist1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Design1 = nullptr;
    QAction* OpenDrawer1 = nullptr;  // F3
    QAction* ShowBarcode1 = nullptr;

    // Re-reads the lines and the bill's figures.
    void refreshNow();

public slots:
    void RzDBGrid1Exit();  // the totals routine
    void e_barKeyDown();   // a code put into the hidden entry field
    void sDBCardView1CellClick(const QModelIndex& card);
    void DBCtrlGrid2Click(int category);
    void ttttDBTableView1DblClick();

    void RzBitBtn4Click();
    void btnbackClick();
    void RzBitBtn24Click();
    void RzLabel1Click();
    void RzLabel2Click();
    void RzBitBtn15Click();  // keys "1" .. "9"
    void RzBitBtn2Click();
    void RzBitBtn19Click();  // gram keys

    void OpenInvoiceAfterPrint1Click();
    void N1Click();
    void N01Click();
    void ExcludeVat1Click();
    void Barcodeslist1Click();
    void Design1Click();
    void OpenDrawer1Click();
    void ShowBarcode1Click();

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;  // Enter anywhere: OK
    void done(int r) override;                  // FormCloseQuery
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void buildLayout();
    void buildMenus();
    void categBeforeOpen(Dataset& d);
    void stockBeforeOpen(Dataset& d);
    void openCardQueries();
    void scheduleRefresh();
    void refreshCategories();
    void showBill();
    void showPending();
    void layoutForSize();

    touch::LineList* lineList_ = nullptr;
    touch::ItemCards* cards_ = nullptr;
    touch::CommandColumn* top_ = nullptr;
    touch::CategoryTiles* tiles_ = nullptr;

    Money pointBalance_;  // the screen holds no customer balance
    QTimer* refreshTimer_ = nullptr;
    bool shown_ = false;
    bool storeOn_ = false;  // toushviewm is switched on for this showing
    double scale_ = 0;
    Qt::MouseButton cardButton_ = Qt::LeftButton;
};

// The window while it exists: the cash invoice creates it when empty.
extern Tf_touchcash* f_touchcash;
