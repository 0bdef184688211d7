#pragma once
// The database window "Server Database Validation": validation, backup and
// restore of the database file, and the database user on its server.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class Tf_validate : public QDialog {
    Q_OBJECT
public:
    explicit Tf_validate(QWidget* parent = nullptr);
    ~Tf_validate() override;

    QLineEdit* Edit1 = nullptr;  // the database file
    QPushButton* BtnBrowse = nullptr;
    QPushButton* BtnValidation = nullptr;
    QPushButton* BtnBackup = nullptr;
    QPushButton* BtnRestore = nullptr;
    QPushButton* BtnAddUser = nullptr;
    QPushButton* BtnExit = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // the service's output
    QLabel* myl = nullptr;            // the result, scrolling

    QString ledText() const { return ledText_; }

public slots:
    void BtnBrowseClick();
    void BtnValidationClick();
    void BtnBackupClick();
    void BtnRestoreClick();
    void BtnAddUserClick();

private:
    void setLed(const QString& text, bool good);
    void showOutput(const QStringList& lines);

    QString ledText_;
    QTimer* scroll_ = nullptr;
    int offset_ = 0;
};

extern Tf_validate* f_validate;
