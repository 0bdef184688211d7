#pragma once
// The account picker used when a bill is closed: the till's accounts from
// the local copy "sub.db", highest number first, narrowed by a typed name.

#include <QDialog>

class Dataset;
class QLineEdit;
class QListWidget;
class QPushButton;
class Tposmodule;

class Tf_closetable : public QDialog {
    Q_OBJECT
public:
    explicit Tf_closetable(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_closetable() override;

    // Opens Query1 on the till's account group (and the typed name).
    void openQuery1();
    // Moves Query1 (and the grid) to the account `sid`; false when absent.
    bool locateSid(const QString& sid);
    // The account chosen: Query1's current SID ("" when none).
    QString currentSid() const;

    Dataset* Query1 = nullptr;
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
    Tposmodule& posmodule;
};

extern Tf_closetable* f_closetable;
