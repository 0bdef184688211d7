#pragma once
// The sales cube: the sold lines of a period (or of the day) as a pivot
// grid and a bar chart over a slice the user arranges: filter fields, row
// fields, column fields and measures.

#include <QDate>
#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>

#include "backoffice/cube.h"

class QAbstractItemModel;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeView;
class Tposmodule;
namespace db {
class Connection;
}

// The period of the cube over the history: set by the control panel before
// it opens the cube.
extern QDate CubeFromDate;
extern QDate CubeToDate;

namespace backoffice {
class PivotModel;
}

class Tf_cube : public QDialog {
    Q_OBJECT
public:
    explicit Tf_cube(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_cube() override;

    // The query: line 0 names the table, line 1 the period (or blank).
    cube::CubeQuery Query1;
    // Shows the first view at once (the outer row field summed by the
    // database) and reads the lines themselves in the background; the slice
    // can be rearranged once they are in. The period comes from CubeFromDate
    // and CubeToDate when the second line is not blank.
    Outcome activate();
    // Waits for the lines and shows the whole slice over them.
    Outcome waitForLines();
    bool linesLoaded() const { return linesLoaded_; }

    cube::Data data;
    cube::Slice slice = cube::Slice::standard();
    cube::Pivot pivot;

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QTabWidget* RzPageControl1 = nullptr;  // "Grid", "Graph"
    QTreeView* fcxSliceGrid1 = nullptr;
    QChartView* chartView = nullptr;
    QListWidget* fieldsList = nullptr;   // fields not in the slice
    QListWidget* filtersList = nullptr;  // filter fields
    QListWidget* rowsList = nullptr;
    QListWidget* columnsList = nullptr;
    QListWidget* measuresList = nullptr;
    QLabel* status = nullptr;
    QPushButton* btnExit = nullptr;

public slots:
    // Rebuilds the grid and the chart from the lists.
    void rebuild();
    // Moves the chosen field of any list to `target` (0 fields, 1 filters,
    // 2 rows, 3 columns), or up and down within its list.
    void moveChosen(int target);
    void moveChosenBy(int step);
    // The values a chosen field lets through.
    void chooseValues();

private:
    void linesArrived();
    void fillLists();
    void sliceFromLists();
    void rebuildChart();
    QListWidget* listWithChoice() const;

    Tposmodule& posmodule_;
    backoffice::PivotModel* model_ = nullptr;
    bool chartLabels_ = false;
    bool rebuilding_ = false;
    // The background reading of the lines, on an attachment of its own.
    std::unique_ptr<db::Connection> reader_;
    std::unique_ptr<cube::Data> pending_;
    Outcome pendingResult_;
    std::thread readerThread_;
    std::atomic<bool> stop_{false};
    bool linesLoaded_ = false;
    QWidget* sliceEditor_ = nullptr;
};

extern Tf_cube* f_cube;
