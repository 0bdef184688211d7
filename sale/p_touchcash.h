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

#include "data/money.h"
#include "sale/touchwindow.h"
#include "ui/layoutstore.h"

class QAbstractListModel;
class QButtonGroup;
class QFrame;
class QLabel;
class QScrollArea;

namespace touch {
class CommandColumn;
}  // namespace touch

namespace touchcash {
// The pending quantity of the item menu (0 = none); it lives as long as the
// program.
extern Money PendingQuantity;
}  // namespace touchcash

class Tf_touchcash : public TouchSaleWindow {
    Q_OBJECT
public:
    explicit Tf_touchcash(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_touchcash() override;

    // The card view's saved layout ("toushcashm"), kept only for a user
    // with UDESIGN.
    ui::LayoutStore toushviewm{QStringLiteral("toushcashm")};

    // --- top strip -------------------------------------------------------------
    QPushButton* RzBitBtn4 = nullptr;  // "Contact Info"
    QPushButton* btnback = nullptr;    // "Back"

    // --- left column (the base's; e_bar is never shown: the lists enter
    // their codes through it, and RzLabel2 is "Booking") -------------------------
    QPushButton* RzBitBtn24 = nullptr;  // "%"
    QLabel* lvat = nullptr;             // the bill's VAT
    QLabel* ltotal = nullptr;           // the bill's TOTAL

    // --- keys --------------------------------------------------------------------
    QFrame* keypad = nullptr;
    QFrame* RzPanel10 = nullptr;  // gram keys and the logo
    QLabel* logo = nullptr;       // below the gram keys

    // --- centre and bottom ---------------------------------------------------------
    QListView* s = nullptr;
    QAbstractListModel* sDBCardView1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QScrollArea* DBCtrlGrid2 = nullptr;
    QButtonGroup* categoryTiles = nullptr;

    // --- menus (the base holds both and their shared entries) ---------------------
    QAction* N01 = nullptr;  // "Void Current Item" F9
    QAction* ExcludeVat1 = nullptr;
    QAction* Barcodeslist1 = nullptr;
    QAction* OpenDrawer1 = nullptr;  // F3

public slots:
    void RzDBGrid1Exit();  // the totals routine
    void sDBCardView1CellClick(const QModelIndex& card);
    void DBCtrlGrid2Click(int category);

    void RzBitBtn4Click();
    void btnbackClick();
    void RzBitBtn24Click();
    void RzLabel2Click();

    void OpenInvoiceAfterPrint1Click();
    void N1Click();
    void N01Click();
    void ExcludeVat1Click();
    void Barcodeslist1Click();
    void Design1Click();
    void OpenDrawer1Click();

protected:
    void FormShow() override;
    void focusOnShow() override { setFocus(); }
    // The item menu has no entry field to go back to: the focus stays.
    void backToEntry() override {}
    void keyPressEvent(QKeyEvent* e) override;  // Enter anywhere: OK
    void done(int r) override;                  // FormCloseQuery
    void refreshCategories() override;
    void layoutForSize() override;

private:
    void buildLayout();
    void buildMenus();
    void openCardQueries();

    touch::CommandColumn* top_ = nullptr;
    bool storeOn_ = false;  // toushviewm is switched on for this showing
};

// The window while it exists: the cash invoice creates it when empty.
extern Tf_touchcash* f_touchcash;
