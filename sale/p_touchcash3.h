#pragma once
// The multi-price screen "Cash Invoice": the touch sale the main window
// opens instead of the touch cash screen when the till sells at several
// price levels. Cards come from the local copy of the item list; the small
// box beside the entry field picks the price level of every line added
// ("1" POSPRICE1, "2" PRICEC, "3" PRICEE); a customer makes the bill a
// delivery order; "Cash && Print" and "Credit Card && Print" close it with
// a receipt and the kitchen tickets.
//
// Like the touch cash screen it keeps no sale of its own: the bill is the
// current row of the data module's bills query, its lines the data
// module's lines, changed at once. The panels are the touch screens' own.

#include <QHash>
#include <functional>

#include "data/money.h"
#include "sale/multipricecards.h"
#include "sale/touchwindow.h"
#include "ui/layoutstore.h"

class QAbstractListModel;
class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;

namespace ui {
class FigureLabel;
}

namespace touch {
class CommandColumn;
}  // namespace touch

namespace touchcash3 {
// The pending quantity of the screen; it lives as long as the program.
extern Money PendingQuantity;
}  // namespace touchcash3

class Tf_touchcash3 : public TouchSaleWindow {
    Q_OBJECT
public:
    explicit Tf_touchcash3(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_touchcash3() override;

    // --- datasets: the cards from "stock.db" and "detdescr.db" (categ,
    // stock, locstock and loccateg of the base point into them) -------------------
    sale::MultiPriceCards cards;

    // --- top strip and bottom bar ------------------------------------------------
    QScrollArea* DBCtrlGrid1 = nullptr;  // the open bills
    QFrame* RzPanel1 = nullptr;          // the bottom bar
    QPushButton* RzBitBtn3 = nullptr;    // "Discount"
    QPushButton* RzBitBtn4 = nullptr;    // "Info :Tel ,Name"
    QPushButton* RzBitBtn6 = nullptr;    // "Cash In"
    QPushButton* btnexit = nullptr;      // "Exit"
    QPushButton* btnprint = nullptr;     // "Print", hidden by the opener
    QPushButton* rzcedit = nullptr;      // "Credit Card && Print"
    QPushButton* btnclose1 = nullptr;    // "Cash && Print"
    QPushButton* RzBitBtn1 = nullptr;    // "New"

    // --- left column (the base's; RzLabel2 is "Bouking", cbsp never visible) ---
    QComboBox* Cbprice = nullptr;  // the price level box
    ui::FigureLabel* lvat = nullptr;
    ui::FigureLabel* ltotal = nullptr;
    QLabel* Image1 = nullptr;

    // --- keypad column (digit, quantity and gram keys are the base's), cards,
    // categories -----------------------------------------------------------------------------
    QPushButton* RzBitBtn16 = nullptr;  // delete the line
    QListView* cxGrid1 = nullptr;       // item cards
    QAbstractListModel* cxGrid1DBCardView1 = nullptr;
    QScrollArea* cxGrid2 = nullptr;  // category cards

    // --- menus (the base holds both and their shared entries) -----------------------------
    QAction* OpenDrawer1 = nullptr;  // F3

    // The closings; the opener sets them (tests run their own).
    std::function<void(Tf_touchcash3&)> cashAndPrint;
    std::function<void(Tf_touchcash3&)> creditCardAndPrint;

public slots:
    void RzDBGrid1Exit();  // the totals routine
    void cxGrid1DBCardView1CellClick(const QModelIndex& card);
    void DBCtrlGrid1Click(int bill);
    void cxGridDBCardView1Click(int category);
    void CbpriceChange();

    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzBitBtn6Click();
    void btnexitClick();
    void btnclose1Click();
    void rzceditClick();
    void RzBitBtn1Click();
    void RzLabel2Click();
    void RzBitBtn16Click();

    void OpenInvoiceAfterPrint1Click();
    void N1Click();
    void Design1Click();
    void OpenDrawer1Click();

protected:
    void FormShow() override;
    void done(int r) override;  // FormCloseQuery
    // A minus quantity is checked before every key in the entry field.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void refreshCategories() override;
    void layoutForSize() override;

private:
    void buildLayout();
    void buildMenus();

    touch::QuantityKeypad* keypad_ = nullptr;
    touch::GramKeys* grams_ = nullptr;
    touch::CommandColumn* bar_ = nullptr;
    QHash<QString, QString> categoryCaptions_;
    // The card views' saved layout, for a user who may design the screens.
    ui::LayoutStore toushview{QStringLiteral("toushview")};
    bool storeOn_ = false;
};

// The window while it exists.
extern Tf_touchcash3* f_touchcash3;
