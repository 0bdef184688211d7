#include "ui/p_validate.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/maintenance.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "ui/fillscreen.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_validate* f_validate = nullptr;

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(ui::pixelFont(b->font(), 18, true));
    b->setMinimumSize(150, 56);
    b->setAutoDefault(false);
    return b;
}

// Runs a slow service with a busy cursor.
template <class F>
auto busy(F&& f) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto result = f();
    QApplication::restoreOverrideCursor();
    return result;
}

}  // namespace

Tf_validate::Tf_validate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_validate"));
    if (!f_validate) f_validate = this;
    setWindowTitle(QStringLiteral("Server Database Validation"));
    setFont(ui::pixelFont(font(), 16));
    ui::theme::setLook(this, "tool");

    Edit1 = new QLineEdit(platform::localFile(QStringLiteral("POSLUMERIA.gdb")), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setMinimumHeight(44);
    BtnBrowse = button(QStringLiteral("..."), "BtnBrowse", this);
    BtnBrowse->setMinimumWidth(64);
    BtnValidation = button(QStringLiteral("Validation"), "BtnValidation", this);
    BtnBackup = button(QStringLiteral("Backup"), "BtnBackup", this);
    BtnRestore = button(QStringLiteral("Restore"), "BtnRestore", this);
    BtnRestore->setEnabled(false);  // until a backup has finished here
    BtnAddUser = button(QStringLiteral("Add User"), "BtnAddUser", this);
    BtnExit = button(QStringLiteral("Exit"), "BtnExit", this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(ui::pixelFont(font(), 14));
    myl = new QLabel(this);
    myl->setObjectName(QStringLiteral("myl"));
    myl->setFont(ui::pixelFont(font(), 26, true));
    myl->setMinimumHeight(52);

    connect(BtnBrowse, &QPushButton::clicked, this, &Tf_validate::BtnBrowseClick);
    connect(BtnValidation, &QPushButton::clicked, this, &Tf_validate::BtnValidationClick);
    connect(BtnBackup, &QPushButton::clicked, this, &Tf_validate::BtnBackupClick);
    connect(BtnRestore, &QPushButton::clicked, this, &Tf_validate::BtnRestoreClick);
    connect(BtnAddUser, &QPushButton::clicked, this, &Tf_validate::BtnAddUserClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);

    auto* file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(BtnBrowse);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnValidation, BtnBackup, BtnRestore, BtnAddUser}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnExit);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    box->addLayout(file);
    box->addLayout(buttons);
    box->addWidget(myl);
    box->addWidget(Memo1, 1);
    resize(900, 620);

    // The result scrolls by like a LED sign when it is wider than its place.
    scroll_ = new QTimer(this);
    scroll_->setInterval(150);
    connect(scroll_, &QTimer::timeout, this, [this] {
        if (ledText_.isEmpty()) return;
        const QString loop = ledText_ + QStringLiteral("      ");
        offset_ = (offset_ + 1) % int(loop.size());
        myl->setText(myl->fontMetrics().horizontalAdvance(ledText_) < myl->contentsRect().width()
                         ? ledText_
                         : loop.mid(offset_) + loop.left(offset_));
    });
    scroll_->start();
}

Tf_validate::~Tf_validate() {
    if (f_validate == this) f_validate = nullptr;
}

void Tf_validate::setLed(const QString& text, bool good) {
    ledText_ = text;
    offset_ = 0;
    myl->setText(text);
    ui::theme::setState(myl, "good", good);
}

void Tf_validate::showOutput(const QStringList& lines) {
    Memo1->setPlainText(lines.join(u'\n'));
    Memo1->moveCursor(QTextCursor::End);
}

void Tf_validate::BtnBrowseClick() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Database"), Edit1->text(),
                                                      QStringLiteral("Brask Files (*.brk *.gdb)"));
    if (!file.isEmpty()) Edit1->setText(file);
}

void Tf_validate::BtnValidationClick() {
    Memo1->clear();
    QStringList out;
    const Outcome o = busy([&] { return maintenance::validateDatabase(Edit1->text(), &out); });
    if (!o.error().isEmpty()) out << o.error();
    showOutput(out.isEmpty() ? QStringList{QStringLiteral("No errors found.")} : out);
    setLed(o ? QStringLiteral("Validation Complete") : QStringLiteral("Error to Validate!!"), o.ok());
}

void Tf_validate::BtnBackupClick() {
    Memo1->clear();
    QStringList out;
    const Outcome o = busy([&] { return maintenance::backupDatabase(Edit1->text(), &out); });
    if (!o.error().isEmpty()) out << o.error();
    showOutput(out);
    setLed(o ? QStringLiteral("Backup Complete") : QStringLiteral("Error to Backup!"), o.ok());
    BtnRestore->setEnabled(o.ok());
}

void Tf_validate::BtnRestoreClick() {
    Memo1->clear();
    QStringList out;
    QString copy;
    const Outcome o = busy([&] { return maintenance::restoreDatabase(Edit1->text(), &out, &copy); });
    if (!copy.isEmpty()) out.prepend(QStringLiteral("Copy of the database before the restore: ") + copy);
    if (!o.error().isEmpty()) out << o.error();
    showOutput(out);
    if (o.isRefused()) {
        setLed(o.message(), false);
        return;
    }
    setLed(o ? QStringLiteral("Restore Complete") : QStringLiteral("Error to Restore!"), o.ok());
    if (o) BtnRestore->setEnabled(false);
}

void Tf_validate::BtnAddUserClick() {
    const Outcome o = busy([&] { return maintenance::addDatabaseUser(Edit1->text()); });
    if (o)
        setLed(QStringLiteral("User Added"), true);
    else
        ui::show(o);
}
