#pragma once
// The add-on chooser, created at start-up and reused: one panel per add-on
// of the data module's add-on query; a tap moves the query to that add-on.

#include <QDialog>

class QListWidget;
class QPushButton;
class Tposmodule;

class Tf_formula : public QDialog {
    Q_OBJECT
public:
    // Works on the program's data module (`posmodule`) as it is when shown.
    explicit Tf_formula(QWidget* parent = nullptr);
    Tf_formula(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_formula() override;

    QListWidget* grid = nullptr;       // one panel per add-on
    QPushButton* RzBitBtn2 = nullptr;  // OK
    QPushButton* RzBitBtn1 = nullptr;  // Cancel

    // Reloads the panels from the add-on query and marks its current row.
    void load();

public slots:
    void panelClick(int row);

protected:
    void showEvent(QShowEvent* e) override;

private:
    Tposmodule* module() const;
    Tposmodule* module_ = nullptr;
};

extern Tf_formula* f_formula;
