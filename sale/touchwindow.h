#pragma once
// What the touch sale windows have in common: the touch cash screen, the
// item menu of the cash invoice and the multi-price screen. Each is a
// frameless "Cash Invoice" dialog over the data module's current bill, with
// a line column, quantity and gram keys, item cards and category tiles; they
// differ in their layout, their commands and their closings.
//
// The base holds the data module and the touch session, the refresh of the
// lines and figures after every change of the bill, and the command bodies
// the windows share. A window builds its own layout from the panels, hands
// them over (useLineList, useKeys, useCards, useTiles, useBillStrip) and
// keeps its own names for the slots where its components are named
// differently; those forward to the shared bodies here.

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <initializer_list>
#include <optional>

#include "data/money.h"
#include "sale/touchsession.h"

class Dataset;
class QCheckBox;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableView;
class QTimer;
class TBUBlinkingLabel;
class Tposmodule;

namespace touch {
class BillStrip;
class CategoryTiles;
class GramKeys;
class ItemCards;
class LineList;
class QuantityKeypad;
class VerticalLabel;
struct BillFigures;
}  // namespace touch

class TouchSaleWindow : public QDialog {
    Q_OBJECT
public:
    // `pendingQuantity` and `pointBalance` are the window's own values; a
    // window that keeps no point balance passes none and gets a zero one.
    TouchSaleWindow(Tposmodule& module, Money& pendingQuantity, Money* pointBalance, sale::BillKind kind,
                    QWidget* parent);
    ~TouchSaleWindow() override;

    Tposmodule& posmodule;

private:
    Money ownPointBalance_;  // before the session, which refers to it

public:
    sale::TouchSession session;

    // --- datasets of the window: the categories and the item cards ----------
    Dataset* categ = nullptr;
    Dataset* stock = nullptr;
    Dataset* locstock = nullptr;  // opened and closed with the window
    Dataset* loccateg = nullptr;  // opened and closed with the window

    // --- the line column and the keys ----------------------------------------
    QLineEdit* e_bar = nullptr;
    TBUBlinkingLabel* plabel = nullptr;        // messages of the entry
    TBUBlinkingLabel* lqty = nullptr;          // the pending quantity
    QTableView* tttt = nullptr;                // the lines
    touch::VerticalLabel* RzLabel1 = nullptr;  // "Notes"
    touch::VerticalLabel* RzLabel2 = nullptr;  // the hold label
    TBUBlinkingLabel* lname = nullptr;         // the bill's NAME
    QCheckBox* cbsp = nullptr;                 // "SP"
    QList<QPushButton*> digitKeys;             // "1" .. "9"
    QPushButton* RzBitBtn2 = nullptr;          // the quantity keypad
    QList<QPushButton*> gramKeys;

    // --- menus: PopupMenu1 of the window, PopupMenu2 of the cards ------------
    QMenu* PopupMenu1 = nullptr;
    QAction* OpenInvoiceAfterPrint1 = nullptr;
    QAction* N1 = nullptr;  // "Items List" F2
    QMenu* PopupMenu2 = nullptr;
    QAction* Design1 = nullptr;
    QAction* ShowBarcode1 = nullptr;

    // Shows a message in plabel (colours as the settings store them).
    void showMessage(const QString& text, int colour, bool blinking);
    // Re-reads the bills strip (where there is one), the lines and the
    // bill's figures.
    virtual void refreshNow();

public slots:
    void e_barKeyDown();  // a code in the entry field
    void ttttDBTableView1DblClick();
    void RzLabel1Click();    // "Notes"
    void RzBitBtn15Click();  // keys "1" .. "9"
    void RzBitBtn2Click();   // the quantity keypad
    void RzBitBtn19Click();  // gram keys
    void ShowBarcode1Click();

protected:
    // Puts the focus back into the entry field after a command (a window
    // without an entry field does nothing).
    virtual void backToEntry();
    // Shows the bill's figures and name in the line column.
    virtual void showBill();
    virtual void refreshCategories() {}
    virtual void layoutForSize() {}
    // Runs once, when the window is first shown.
    virtual void FormShow() {}
    // Where the focus goes whenever the window is shown.
    virtual void focusOnShow() { backToEntry(); }

    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Notes which button pressed the item cards (the right one opens the
    // card menu, not a sale).
    bool eventFilter(QObject* watched, QEvent* e) override;

    // --- the panels, handed over by the window's layout -----------------------
    // The line column: its members, "Notes", a tapped and a double-clicked
    // line, the "SP" box.
    void useLineList(touch::LineList* lines);
    // The quantity keys and the gram keys.
    void useKeys(touch::QuantityKeypad* keypad, touch::GramKeys* grams);
    // The item cards: a tap sells, the right button opens PopupMenu2 on the
    // card, the navigator goes to the first or last category.
    void useCards(touch::ItemCards* cards);
    void useTiles(touch::CategoryTiles* tiles);
    void useBillStrip(touch::BillStrip* strip);
    // Re-reads the window after every change of the bill or its lines, and
    // the tiles whenever the categories open or move.
    void watchBill();

    // --- the shared command bodies --------------------------------------------
    // A tapped item card: a line of the item. A failure is shown to the
    // cashier.
    void tapCard(const QModelIndex& card);
    void tapCategory(int category);
    void tapLine(const QModelIndex& line);
    void goToCategoryEnd(bool last);
    // A bill tapped in the strip becomes this till's only when no other
    // till works on it.
    void chooseBill(int bill);
    void deleteCurrentLine();
    void openInvoiceAfterPrint();
    // The item (or barcode) chosen from the list goes through the entry.
    void enterFromStockList();
    void enterFromBarcodeList();
    void openDrawer();
    // "Design" on the current card; a saved design re-reads the cards when
    // `refreshCards`.
    void designCard(bool refreshCards = true);
    // The user may design the screens (UDESIGN); `where` names the window in
    // the log when the right cannot be read.
    bool userMayDesign(const char* where) const;

    // --- menus -----------------------------------------------------------------
    QMenu* newMenu(const char* name);
    // A menu entry named `name`; with keys it is a shortcut of the window.
    template <class Window>
    void addMenuAction(QMenu* menu, QAction*& action, const char* name, const QString& caption,
                       const QKeySequence& keys, void (Window::*slot)()) {
        action = newMenuAction(menu, name, caption, keys);
        connect(action, &QAction::triggered, static_cast<Window*>(this), slot);
    }
    // PopupMenu1 on a right-click of each of `widgets`.
    void popUpMenu1On(std::initializer_list<QWidget*> widgets);

    // --- the bill's figures ----------------------------------------------------
    // Reads the current bill's VAT, total and name; the bill when it is
    // shown (nothing for no bill). Throws what the reading throws.
    std::optional<sale::Bill> readBill(touch::BillFigures& figures, QString& name);
    void showFigures(const touch::BillFigures& figures, const QString& name);
    void showPending();
    void scheduleRefresh();

    touch::LineList* lineList_ = nullptr;
    touch::ItemCards* cards_ = nullptr;
    touch::CategoryTiles* tiles_ = nullptr;
    touch::BillStrip* billStrip_ = nullptr;  // none in the item menu
    double scale_ = 0;

private:
    QAction* newMenuAction(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys);

    QListView* cardView_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    bool shown_ = false;
    Qt::MouseButton cardButton_ = Qt::LeftButton;
};
