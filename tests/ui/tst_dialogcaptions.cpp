// Dialog captions where no title bar is drawn (the offscreen platform, as
// a kiosk till without a window manager): a dialog made with a title bar
// shows its caption in a band across its top, above its contents, and
// follows a new caption; dialogs made without one, full-screen ones and a
// caption that only names the program show none.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "testenv.h"
#include "ui/dialogcaptions.h"
#include "ui/p_closeing.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

namespace {

enum class Build { Laid, Fixed, Placed, Sized };

// A dialog with a button at its top left, laid out (and sized by the
// program), of a fixed size, or placed by hand.
QDialog* makeDialog(Build build, Qt::WindowFlags flags, QPushButton*& button) {
    auto* d = new QDialog(nullptr, flags);
    button = new QPushButton(QStringLiteral("Ok"), d);
    button->setObjectName(QStringLiteral("RzBitBtn1"));
    if (build == Build::Placed) {
        d->resize(300, 120);
        button->setGeometry(10, 10, 120, 40);
    } else {
        auto* page = new QVBoxLayout(d);
        page->addWidget(button);
        page->addWidget(new QLineEdit(d));
        if (build == Build::Fixed) d->setFixedSize(300, 120);
        if (build == Build::Sized) d->resize(400, 300);
    }
    return d;
}

}  // namespace

class TestDialogCaptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initTestEnvironment();
        QApplication::setApplicationDisplayName(QStringLiteral("Till"));
        // Run as registered: offscreen. By hand, also on an X server
        // without a window manager (Xvfb).
        QVERIFY2(!ui::titleBarsDrawn(), qPrintable(QGuiApplication::platformName()));
    }

    void captionInside_data() {
        QTest::addColumn<int>("build");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("shown");
        const int titled = int(ui::dialogFlags(true, true, false));
        const int plain = int(Qt::Dialog);
        const int frameless = int(ui::dialogFlags(false, false, false));
        const int bordered = int(ui::dialogFlags(false, true, false));
        QTest::newRow("laid out") << int(Build::Laid) << plain << "Select Barcode" << false << true;
        QTest::newRow("titled, fixed size") << int(Build::Fixed) << titled << "Formula" << false << true;
        QTest::newRow("placed by hand") << int(Build::Placed) << titled << "Driver" << false << true;
        QTest::newRow("sized by the program") << int(Build::Sized) << titled << "Mobile" << false << true;
        QTest::newRow("no border") << int(Build::Laid) << frameless << "Help Desk" << false << false;
        QTest::newRow("border, no caption bar")
            << int(Build::Laid) << bordered << "Table No" << false << false;
        QTest::newRow("blank caption") << int(Build::Laid) << titled << "  " << false << false;
        QTest::newRow("the program's name") << int(Build::Laid) << titled << "Till" << false << false;
        QTest::newRow("full screen") << int(Build::Laid) << titled << "Settings" << true << false;
    }
    void captionInside() {
        QFETCH(int, build);
        QFETCH(int, flags);
        QFETCH(QString, title);
        QFETCH(bool, maximised);
        QFETCH(bool, shown);
        QPushButton* button = nullptr;
        std::unique_ptr<QDialog> d(makeDialog(Build(build), Qt::WindowFlags(flags), button));
        d->setWindowTitle(title);
        if (maximised) d->setWindowState(Qt::WindowMaximized);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const QSize before = d->size();
        QLabel* band = ui::dialogCaption(d.get());
        QCOMPARE(band && band->isVisible(), shown);
        if (!shown) {
            QCOMPARE(d->contentsMargins(), QMargins());  // nothing moved down
            return;
        }
        QCOMPARE(band->text(), title);
        QCOMPARE(band->geometry(), QRect(0, 0, d->width(), band->height()));
        QVERIFY(band->height() >= band->fontMetrics().height());
        // In the theme: the heading colours, not the dialog's ground.
        const QImage shot = d->grab().toImage();
        QCOMPARE(QColor(shot.pixel(2, band->height() / 2)), ui::theme::kHeading);
        // The contents stand below the band, whole.
        QVERIFY2(button->geometry().top() >= band->height(), qPrintable(QString::number(button->y())));
        QVERIFY(button->height() >= button->minimumSizeHint().height());
        // A dialog grows by the band, unless the program gave it its size.
        if (Build(build) == Build::Fixed) QCOMPARE(d->height(), 120 + band->height());
        if (Build(build) == Build::Sized) QCOMPARE(d->size(), QSize(400, 300));

        // A new caption is shown at once; a second showing adds nothing.
        d->setWindowTitle(QStringLiteral("Select Chef"));
        QCOMPARE(band->text(), QStringLiteral("Select Chef"));
        d->hide();
        d->show();
        QCOMPARE(d->size(), before);
        QCOMPARE(d->findChildren<QLabel*>(QStringLiteral("dialogCaption")).size(), 1);
    }

    // A dialog of the till: the account picker "Close Table Account".
    void accountPicker() {
        Tf_closetable picker([](const QString&) { return QList<ui::AccountRow>{}; });
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QLabel* band = ui::dialogCaption(&picker);
        QVERIFY(band && band->isVisible());
        QCOMPARE(band->text(), QStringLiteral("Close Table Account"));
        QCOMPARE(picker.size(), QSize(754, 606 + band->height()));
        QVERIFY(picker.Edit1->mapTo(&picker, QPoint(0, 0)).y() >= band->height());
        const QString shots = qEnvironmentVariable("TILL_SHOTS");
        if (!shots.isEmpty()) QVERIFY(picker.grab().save(shots + "/closetable-caption.png"));
    }
};

QTEST_MAIN(TestDialogCaptions)
#include "tst_dialogcaptions.moc"
