#pragma once
// "Merge Tables": two open, unprinted table bills side by side; lines move
// from one to the other, one line or all of them, in either direction.
// The logic is restaurant::LineMover (restaurant/movelines.h).

#include <QDialog>
#include <functional>

#include "restaurant/movelines.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class Trepmodule;
namespace report {
class Report;
}

class Tf_merge : public QDialog {
    Q_OBJECT
public:
    Tf_merge(Tposmodule& module, const db::Value& hall, QWidget* parent = nullptr);

    // "Manage" on the tables board: the window, then every bill left
    // without a line removed.
    static void run(Tposmodule& module, const db::Value& hall, QWidget* parent = nullptr);

    restaurant::LineMover mover;

    QLabel* Label1 = nullptr;            // "From Table : "
    QLabel* Label2 = nullptr;            // "To table : "
    QPushButton* DBText1 = nullptr;      // the left table number
    QPushButton* DBText2 = nullptr;      // the right table number
    QTableView* DBGrid1 = nullptr;       // the left lines
    QTableView* DBGrid2 = nullptr;       // the right lines
    QPushButton* RzBitBtn1 = nullptr;    // the current left line to the right
    QPushButton* RzBitBtn2 = nullptr;    // all left lines to the right
    QPushButton* RzBitBtn3 = nullptr;    // the current right line to the left
    QPushButton* RzBitBtn4 = nullptr;    // all right lines to the left
    QPushButton* fcImageBtn1 = nullptr;  // "Ok"
    QPushButton* RzBitBtn5 = nullptr;    // "Print To Kitchen"

    // Shows both sides again from the database.
    void refresh();
    // Shows the merge ticket (tests look at it instead).
    std::function<void(report::Report&)> preview;

public slots:
    void DBText1Click();
    void DBText2Click();
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void fcImageBtn1Click();
    void RzBitBtn5Click();

private:
    QWidget* buildSide(restaurant::LineMover::Side side);
    void fill(restaurant::LineMover::Side side);
    void moveCurrent(restaurant::LineMover::Side source);
    void moveAll(restaurant::LineMover::Side source);
    QStandardItemModel* models_[2] = {nullptr, nullptr};
    QTableView* grids_[2] = {nullptr, nullptr};
    QPushButton* numbers_[2] = {nullptr, nullptr};
};
