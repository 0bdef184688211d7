#pragma once
// The cash invoice "Cash Invoice": the keyboard-and-scanner checkout. The
// cashier types or scans codes into the entry field, weighs loose goods on
// the serial scale, sees the lines of the current cash bill, parks bills in
// the strip at the top, and closes the bill with "OK". The rules live in
// sale/cashinvoice.h; this window wires keys, buttons and the scale to them.

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

#include "sale/cashinvoice.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSerialPort;
class QTableView;
class QTimer;
class DatasetModel;
class TBUBlinkingLabel;
class Trepmodule;

namespace touch {
class BillStrip;
}
namespace ui {
class FigureLabel;
}

class Tf_cashinv : public QDialog {
    Q_OBJECT
public:
    Tf_cashinv(Tposmodule& module, Trepmodule& reports, QWidget* parent = nullptr);
    ~Tf_cashinv() override;

    Tposmodule& posmodule;
    Trepmodule& repmodule;
    sale::CashInvoice session;

    // The tender dialog; true on OK. Replaceable for tests.
    std::function<bool()> showTender;

    touch::BillStrip* billStrip = nullptr;  // DBCtrlGrid1
    TBUBlinkingLabel* plabel = nullptr;
    TBUBlinkingLabel* lineInfo = nullptr;  // the current line's DESCR and PRICE
    QLabel* vatType = nullptr;
    QLabel* cashier = nullptr;
    QLabel* userName = nullptr;
    QLabel* billNo = nullptr;
    QLineEdit* e_bar = nullptr;
    TBUBlinkingLabel* lqty = nullptr;
    QCheckBox* cbsp = nullptr;
    ui::FigureLabel* billTotal = nullptr;
    QList<QPushButton*> keypad;  // "0".."9", "-", "Del", "Ent", "F2", "F3"
    QPushButton* btnVoid = nullptr;
    QPushButton* btnLocalContact = nullptr;
    QPushButton* btnPrintA4 = nullptr;
    QPushButton* btnInvoiceF8 = nullptr;
    QPushButton* btnSpPrice = nullptr;
    QLabel* myprn = nullptr;
    QTableView* RzDBGrid1 = nullptr;
    DatasetModel* linesModel = nullptr;
    QLabel* im1 = nullptr;
    QPushButton* btnCreditAccount = nullptr;
    QPushButton* btnCardManager = nullptr;
    QPushButton* btnContact = nullptr;
    QPushButton* btnSalesMan = nullptr;
    QPushButton* btnPoint = nullptr;
    QPushButton* btnItemMenu = nullptr;
    QPushButton* btnItemDisc = nullptr;
    QPushButton* btnNote = nullptr;
    QPushButton* btnPriceList = nullptr;
    QPushButton* btnPrinter = nullptr;
    QPushButton* bok = nullptr;
    QLabel* contact = nullptr;
    QLabel* sid = nullptr;
    QLabel* oldBalance = nullptr;
    QLineEdit* payll = nullptr;
    QPushButton* billName = nullptr;
    QLineEdit* resultll = nullptr;
    QLabel* lmyqty = nullptr;
    QLineEdit* daribe = nullptr;
    QLabel* us = nullptr;
    QPushButton* btnNew = nullptr;
    QLabel* statusText = nullptr;
    QLabel* salesMan = nullptr;
    QLineEdit* totalll = nullptr;  // hidden: the bill total the display shows
    QSerialPort* ccc = nullptr;    // the scale

    // Handlers, also run by tests.
    void e_barEnter();
    void payllEnter();
    void payllEntered();  // the tender
    void im1Click();      // the item's picture, zoomed
    void bokClick();
    void keypadClick(const QString& caption);
    void refreshDisplay();
    void readScale();
    void command(const QString& caption);  // a menu entry or button by its caption

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildLayout();
    void buildMenu();
    void openScale(bool tell);
    void closeScale();
    void showLabels();
    void showPending();
    void showMessage(const QString& text, int colour, bool blinking);
    void backToEntry();
    void fitColumns();
    void fitKeys();
    // "Item Menu": the item menu on the current bill, then the bill back.
    void itemMenu();

    // The figures on the display from the shown totals.
    void showFigures(const sale::CashInvoice::Shown& shown);
    void scheduleLabels();

    sale::CashInvoice::Shown shown_;
    sale::TouchTotals lastTotals_;
    QTimer* labelsTimer_ = nullptr;
    void showPicture();

    bool refreshing_ = false;
    bool entering_ = false;  // an entry is running: it shows the item's picture once at its end
    bool scaleTold_ = false;
    // The total of the bill just closed: "Last Invoice" of the next bill's
    // showing keeps it until that bill's first refresh.
    std::optional<Money> lastClosed_;
};
