#pragma once
// A read-only grid of a dataset's rows with a filter box, a navigator
// (first, prior, next, last) and a footer with the count of rows and the
// sum of TOTAL.

#include <QWidget>

class Dataset;
class DatasetModel;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

class LinesGrid : public QWidget {
    Q_OBJECT
public:
    // `columns`: field names with their captions ("" keeps the field's own).
    LinesGrid(Dataset& ds, const QList<std::pair<QString, QString>>& columns, bool footerSum,
              QWidget* parent = nullptr);
    QTableView* grid = nullptr;
    QLineEdit* filter = nullptr;
    QLabel* footer = nullptr;
    int visibleRows() const;

private:
    void updateFooter();
    void move(int how);

    Dataset& ds_;
    DatasetModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    bool footerSum_ = true;
};
