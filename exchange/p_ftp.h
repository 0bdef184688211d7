#pragma once
// The FTP exchange window ("Ftp"): downloads another site's stock or job set into the back
// office, uploads this site's transactions of a date range, and sends the sales sheet to the
// outside organisation. Each button runs one plain function of exchange/ftpexchange.h or
// exchange/salessheet.h and shows its outcome.
//
// A file moves on a thread of its own while the window stays live; "Close" then stops the
// transfer and closes the window.

#include <QDialog>

#include "data/db/connection.h"
#include "exchange/ftpexchange.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class TBackupFile;
class Tposmodule;
namespace platform {
class LongWork;
}

class Tf_ftp : public QDialog {
    Q_OBJECT
public:
    explicit Tf_ftp(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_ftp() override;

    QGroupBox* GroupBox2 = nullptr;    // "Download"
    QPushButton* RzBitBtn2 = nullptr;  // "Ftp ALL Stock/Acc# Download"
    QPushButton* RzBitBtn6 = nullptr;  // "Ftp Stock Download"
    QGroupBox* GroupBox1 = nullptr;    // "Upload"
    QDateEdit* DateEdit1 = nullptr;
    QDateEdit* DateEdit2 = nullptr;
    QPushButton* RzBitBtn5 = nullptr;  // "Upload Transactions"
    QPushButton* wwww = nullptr;       // "Export WFP File "
    QMenu* wwwwMenu = nullptr;         // "design excel"
    QPushButton* RzBitBtn8 = nullptr;  // "Download  Job,Depart,Contact,Ware House"
    QPushButton* RzBitBtn1 = nullptr;  // "Open Quarter"
    QPushButton* BitBtn1 = nullptr;    // close
    QLabel* myfile = nullptr;          // the upload archive's name
    QLabel* l_file = nullptr;          // the file being packed, restored or merged
    QProgressBar* prog = nullptr;
    QProgressBar* Animate1 = nullptr;  // busy indicator while a file moves
    TBackupFile* Back = nullptr;

    // False when the window closed itself while showing (no ip.txt, or the back office could
    // not be read: said to the user).
    bool ready() const { return ready_; }
    // The back office's FTP jobs, read when the window shows.
    const db::Result& jobs() const { return jobs_; }
    // A file is moving.
    bool transferring() const { return work_ != nullptr; }

public slots:
    void RzBitBtn2Click();
    void RzBitBtn6Click();
    void RzBitBtn8Click();
    void RzBitBtn5Click();
    void wwwwClick();
    void RzBitBtn1Click();
    void designexcel1Click();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Runs one transfer on a thread of its own while the window stays live (ftp::Runner).
    // A refused log-in forgets the password typed for it.
    Outcome runTransfer(const std::function<Outcome(ftp::Control&)>& transfer);
    void FormShow();
    void download(ftpx::Download what);
    // ftp.txt and CONFIGS; asks the password (once per window) when it is blank. False when there is no
    // ftp.txt, the settings cannot be read (shown) or the password was not given.
    bool settings(ftpx::Settings* s);
    ftpx::Progress progress();
    // Shows how a transfer ended ("complete" when asked and it went through).
    void finish(const Outcome& o, bool sayComplete);
    void NMFTP1Connect();
    void NMFTP1Disconnect();

    Tposmodule& posmodule_;
    bool ready_ = true;
    db::Result jobs_;
    // The password typed for a blank FTPPASS, kept while the window is open
    // so that it is asked once, not at every transfer; asked again after the
    // server refused it.
    QString typedPassword_;
    platform::LongWork* work_ = nullptr;
    bool closeWhenStopped_ = false;
};

extern Tf_ftp* f_ftp;
