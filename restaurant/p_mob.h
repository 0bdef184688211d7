#pragma once
// "Mobile Autu Order": while it is open and active it takes over the first
// waiting mobile order every 20 seconds (printed when it asks to be, sent
// to the kitchen) without showing the table bill screen. A tap on "Auto
// Mobile Order" takes one over at once.

#include <QDialog>
#include <memory>

#include "data/dataset.h"
#include "ui/buthreadtimer.h"

class QLabel;
class QPushButton;
class Tposmodule;
class Trepmodule;

namespace restaurant {
class CardGrid;
class MobileCardModel;
}  // namespace restaurant

class Tf_mob : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mob(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_mob() override;

    Dataset Query2;                 // the waiting orders
    QPushButton* Label1 = nullptr;  // "Auto Mobile Order"
    restaurant::CardGrid* cxGrid1 = nullptr;
    restaurant::MobileCardModel* cxGridDBCardView2 = nullptr;
    QLabel* lastResult = nullptr;      // what the last take-over did, or why it failed
    QPushButton* RzBitBtn3 = nullptr;  // "Exit"
    TBUThreadTimer BUThreadTimer1;

public slots:
    void Label1Click();
    void BUThreadTimer1Timer();
    void RzBitBtn3Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void reload();
    void stop();
    Trepmodule& reports();
    Tposmodule& m;
    std::unique_ptr<Trepmodule> ownReports_;
};
