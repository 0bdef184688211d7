#pragma once
// The database window "Server Database Validation": validation, backup and
// restore of the database file, and the database user on its server.
//
// A service may run for long or hang in the engine on a damaged file: it
// runs on a thread of its own while the window shows that it is working,
// and "Stop" (or Exit) ends it.

#include <QDialog>
#include <functional>

#include "data/db/fbservices.h"
#include "platform/outcome.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
namespace platform {
class LongWork;
}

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
    QPushButton* BtnStop = nullptr;  // ends the running service
    QPushButton* BtnExit = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // the service's output
    QLabel* myl = nullptr;            // the result, scrolling
    QProgressBar* busy = nullptr;     // runs while a service works

    QString ledText() const { return ledText_; }
    // A service is running.
    bool running() const { return work_ != nullptr; }

    // The services behind the buttons, run on a thread of their own with the
    // file and a stop flag; the database's own by default.
    struct Services {
        std::function<Outcome(const QString& file, QStringList* output, const db::StopFlag& stop)> validate;
        std::function<Outcome(const QString& file, QStringList* output, const db::StopFlag& stop)> backup;
        std::function<Outcome(const QString& file, QStringList* output, QString* copy,
                              const db::StopFlag& stop)>
            restore;
        std::function<Outcome(const QString& file)> addUser;
    };
    Services services;

public slots:
    void BtnBrowseClick();
    void BtnValidationClick();
    void BtnBackupClick();
    void BtnRestoreClick();
    void BtnAddUserClick();
    void BtnStopClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setLed(const QString& text, bool good);
    void showOutput(const QStringList& lines);
    // Runs `service` on a thread of its own while the window stays live;
    // `doing` is shown meanwhile. A service stopped or left running fails
    // with `what` and says so.
    Outcome runService(const QString& doing, const QString& what,
                       std::function<Outcome(const db::StopFlag& stop)> service);

    platform::LongWork* work_ = nullptr;
    bool lastEnded_ = true;  // the last service ended (was not left running)
    bool closeWhenStopped_ = false;

    QString ledText_;
    QTimer* scroll_ = nullptr;
    int offset_ = 0;
};

extern Tf_validate* f_validate;
