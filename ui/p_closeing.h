#pragma once
// The account picker used when a bill is closed: the till's accounts,
// narrowed by a typed name. The caller hands in the look-up that reads them.

#include <QDialog>

#include "ui/accountlookup.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class Tf_closetable : public QDialog {
    Q_OBJECT
public:
    explicit Tf_closetable(ui::AccountSearch search, QWidget* parent = nullptr);
    ~Tf_closetable() override;

    void setSearch(ui::AccountSearch search);
    // Reads the accounts for the typed name into the grid. Throws what the
    // look-up throws (the grid is then empty).
    void openQuery1();
    // Moves the grid to the account `sid`; false when it is not listed.
    bool locateSid(const QString& sid);
    // The account chosen ("" when none).
    QString currentSid() const;
    QString currentName() const;

    QList<ui::AccountRow> accounts;    // as listed
    QLineEdit* Edit1 = nullptr;        // typed part of a name
    QPushButton* RzBitBtn1 = nullptr;  // Ok
    QPushButton* btnexit = nullptr;    // Cancel
    QListWidget* grid = nullptr;       // one panel per account

public slots:
    void Edit1Change();
    void RzBitBtn1Click();  // closes with OK only when there are accounts

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void load();
    const ui::AccountRow* current() const;
    ui::AccountSearch search_;
};

extern Tf_closetable* f_closetable;
