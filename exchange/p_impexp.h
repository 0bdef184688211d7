#pragma once
// The till's export and import window ("backup"): the posted sales of a date range go out to
// an archive file; an archive from the back office replaces the local tables. Either ends the
// program afterwards, so that the next start works from the new files.

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TBackupFile;
class Tposmodule;

class Tf_impexp : public QDialog {
    Q_OBJECT
public:
    explicit Tf_impexp(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_impexp() override;

    QLabel* Label1 = nullptr;      // "Import File"
    QLineEdit* fomcomp = nullptr;  // the archive to import
    QPushButton* fomcompButton = nullptr;
    QLabel* Label2 = nullptr;  // "Export Path"
    QLineEdit* fff = nullptr;  // the folder of the export archive
    QPushButton* fffButton = nullptr;
    QDateEdit* fromdate = nullptr;
    QDateEdit* todate = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // "One By One"
    QPushButton* BitBtn2 = nullptr;  // "Export To File (To Server)", the default button
    QPushButton* BitBtn3 = nullptr;  // "Import Stock From External File"
    QPushButton* BitBtn1 = nullptr;  // "Close"
    QLabel* l_file = nullptr;
    QProgressBar* prog = nullptr;
    QListWidget* list = nullptr;  // hidden: the patterns handed to the archive component
    TBackupFile* Back = nullptr;

    // Ends the program after an export or import that succeeded: the data module lets go of
    // its databases and the application is asked to quit. Tests replace it.
    std::function<void()> endProgram;

public slots:
    void BitBtn2Click();  // export
    void BitBtn3Click();  // import

private:
    void FormCreate();
    void BackProgress(const QString& filename, int percent);
    void BackRestoreFile(const QString& filename);
    void chooseImportFile();
    void chooseExportFolder();
    void setBusy(bool busy);

    Tposmodule& posmodule_;
};

extern Tf_impexp* f_impexp;

// The end-of-day close's export: a window that is never shown, the export run at once on
// every posted sale not exported yet (earlier days whose export failed included). A failure
// is shown, saying the sales stay for the next export. The program ends in both cases. True
// when the archive was written.
inline const QString kCloseExportKept =
    QStringLiteral("The day is closed; its sales stay at the till and go with the next export.");
bool runCloseExport(Tposmodule& module);
