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

#include <QDialog>
#include <QHash>
#include <functional>

#include "data/money.h"
#include "sale/multipricecards.h"
#include "sale/touchsession.h"
#include "ui/layoutstore.h"

class QAbstractListModel;
class QAction;
class QCheckBox;
class QComboBox;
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

namespace ui {
class FigureLabel;
}

namespace touch {
class BillStrip;
class CategoryTiles;
class CommandColumn;
class GramKeys;
class ItemCards;
class LineList;
class QuantityKeypad;
class VerticalLabel;
}  // namespace touch

namespace touchcash3 {
// The pending quantity of the screen; it lives as long as the program.
extern Money PendingQuantity;
}  // namespace touchcash3

class Tf_touchcash3 : public QDialog {
    Q_OBJECT
public:
    explicit Tf_touchcash3(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_touchcash3() override;

    Tposmodule& posmodule;
    sale::TouchSession session;

    // --- datasets: the cards from "stock.db" and "detdescr.db" -------------------
    sale::MultiPriceCards cards;
    Dataset* categ = nullptr;
    Dataset* stock = nullptr;
    Dataset* locstock = nullptr;
    Dataset* loccateg = nullptr;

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

    // --- left column ----------------------------------------------------------------
    QLineEdit* e_bar = nullptr;
    TBUBlinkingLabel* lqty = nullptr;
    QComboBox* Cbprice = nullptr;  // the price level box
    TBUBlinkingLabel* plabel = nullptr;
    QTableView* tttt = nullptr;
    touch::VerticalLabel* RzLabel1 = nullptr;  // "Notes"
    touch::VerticalLabel* RzLabel2 = nullptr;  // "Bouking"
    TBUBlinkingLabel* lname = nullptr;
    ui::FigureLabel* lvat = nullptr;
    ui::FigureLabel* ltotal = nullptr;
    QCheckBox* cbsp = nullptr;  // never visible
    QLabel* Image1 = nullptr;

    // --- keypad column, cards, categories -----------------------------------------------
    QList<QPushButton*> digitKeys;      // "1" .. "9"
    QList<QPushButton*> gramKeys;       // "100 g" .. "500 g"
    QPushButton* RzBitBtn2 = nullptr;   // the quantity keypad
    QPushButton* RzBitBtn16 = nullptr;  // delete the line
    QListView* cxGrid1 = nullptr;       // item cards
    QAbstractListModel* cxGrid1DBCardView1 = nullptr;
    QScrollArea* cxGrid2 = nullptr;  // category cards

    // --- menus -------------------------------------------------------------------------------
    QMenu* PopupMenu1 = nullptr;
    QAction* OpenInvoiceAfterPrint1 = nullptr;
    QAction* N1 = nullptr;  // "Items List" F2
    QMenu* PopupMenu2 = nullptr;
    QAction* Design1 = nullptr;
    QAction* OpenDrawer1 = nullptr;  // F3
    QAction* ShowBarcode1 = nullptr;

    // The closings; the opener sets them (tests run their own).
    std::function<void(Tf_touchcash3&)> cashAndPrint;
    std::function<void(Tf_touchcash3&)> creditCardAndPrint;

    void showMessage(const QString& text, int colour, bool blinking);
    // Re-reads the bills strip, the lines and the labels.
    void refreshNow();

public slots:
    void RzDBGrid1Exit();  // the totals routine
    void e_barKeyDown();   // Enter in the entry field
    void cxGrid1DBCardView1CellClick(const QModelIndex& card);
    void DBCtrlGrid1Click(int bill);
    void cxGridDBCardView1Click(int category);
    void ttttDBTableView1DblClick();
    void CbpriceChange();

    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzBitBtn6Click();
    void btnexitClick();
    void btnclose1Click();
    void rzceditClick();
    void RzBitBtn1Click();
    void RzLabel1Click();
    void RzLabel2Click();
    void RzBitBtn15Click();  // keys "1" .. "9"
    void RzBitBtn2Click();
    void RzBitBtn19Click();  // gram keys
    void RzBitBtn16Click();

    void OpenInvoiceAfterPrint1Click();
    void N1Click();
    void Design1Click();
    void OpenDrawer1Click();
    void ShowBarcode1Click();

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;  // FormCloseQuery
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildLayout();
    void buildMenus();
    void FormShow();
    void refreshCategories();
    void showBill();
    void showPending();
    void layoutForSize();
    void backToEntry();
    void scheduleRefresh();
    void runEntry(const QString& text);

    touch::BillStrip* billStrip_ = nullptr;
    touch::LineList* lineList_ = nullptr;
    touch::QuantityKeypad* keypad_ = nullptr;
    touch::GramKeys* grams_ = nullptr;
    touch::ItemCards* cards_ = nullptr;
    touch::CategoryTiles* tiles_ = nullptr;
    touch::CommandColumn* bar_ = nullptr;
    QHash<QString, QString> categoryCaptions_;
    // The card views' saved layout, for a user who may design the screens.
    ui::LayoutStore toushview{QStringLiteral("toushview")};
    bool storeOn_ = false;
    Money customerPoints_;  // the screen keeps no point balance
    QTimer* refreshTimer_ = nullptr;
    bool shown_ = false;
    double scale_ = 0;
    Qt::MouseButton cardButton_ = Qt::LeftButton;
};

// The window while it exists.
extern Tf_touchcash3* f_touchcash3;
