#pragma once
// The chef, waiter and driver picker: one card per name.

#include <QDialog>

class Dataset;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class Tposmodule;

// The name on the card last tapped. Kept between showings and never reset:
// OK without a tap leaves the previous name.
extern QString SelectedChefName;

class Tf_mychef : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mychef(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_mychef() override;

    // Shows the local users' names instead of the chefs (opens Query2).
    void showUsers();

    Dataset* Query1 = nullptr;  // chefs, waiters and drivers of the till's site
    Dataset* Query2 = nullptr;  // user names
    QListWidget* cards = nullptr;
    QPushButton* RzBitBtn1 = nullptr;  // OK

public slots:
    void cardClick(QListWidgetItem* card);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void load();
    Tposmodule& posmodule;
    Dataset* DataSource1 = nullptr;
};

extern Tf_mychef* f_mychef;
