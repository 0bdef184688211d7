#pragma once
// The restaurant table map "RestaurantMapForm": the dining room as a
// picture, one coloured rectangle per table of RESTTABLES, placed and sized
// as stored, coloured by its status and labelled with its number. It only
// shows; every opening reads the tables afresh.

#include <QDialog>
#include <QWidget>

class QFrame;
class QPushButton;
class Tposmodule;

// One table on the map.
class TTable : public QWidget {
    Q_OBJECT
public:
    explicit TTable(QWidget* owner);

    int TableNumber = 0;
    int Status = 0;
    // Stores the status; 0, 1 and 2 set the table's colour, any other value
    // leaves it as it is.
    void SetStatus(int value);
    QColor brush() const { return brush_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor brush_;
};

class TRestaurantMapForm : public QDialog {
    Q_OBJECT
public:
    explicit TRestaurantMapForm(Tposmodule& module, QWidget* parent = nullptr);

    QPushButton* RzBitBtn1 = nullptr;  // "Exit"
    QFrame* Panel1 = nullptr;          // the map area

    // Places a table on the map with its status from the tables read.
    TTable* AddTableShape(const QString& tableNo, int left, int top, int width, int height);

public slots:
    void RzBitBtn1Click();

private:
    void FormCreate();
    Tposmodule& posmodule_;
};
