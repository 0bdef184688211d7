// The command column's captions: every line of a caption shows whole, at
// the column's own size where it has the room and smaller only where not.

#include <QFontInfo>
#include <QPushButton>
#include <QtTest>

#include "sale/commandcolumn.h"
#include "testenv.h"

class TestCommandColumn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void captionFits_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("keepsItsSize");
        QTest::newRow("one short line") << "Void" << 110 << true;
        // Measured line by line, and "&&" as the one "&" it shows.
        QTest::newRow("two lines") << "Credit Card\n&& Print" << 110 << true;
        QTest::newRow("two lines, narrow") << "Credit Card\n&& Print" << 60 << false;
        QTest::newRow("one long line, narrow") << "Credit Card && Print" << 110 << false;
    }
    void captionFits() {
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(bool, keepsItsSize);
        QWidget window;
        touch::CommandColumn column(&window);
        QPushButton* b = column.add("b", caption);
        const int own = b->font().pixelSize();
        column.setFixedWidth(width);
        column.setFixedHeight(60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFontMetrics fm(b->font());
        QString shown = caption;
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        const QStringList lines = shown.split(u'\n');
        for (const QString& line : lines)
            QVERIFY2(fm.horizontalAdvance(line) <= b->width(), qPrintable(line));
        QVERIFY(fm.height() * lines.size() <= b->height());
        QCOMPARE(QFontInfo(b->font()).pixelSize() == own, keepsItsSize);
    }
};

QTEST_MAIN(TestCommandColumn)
#include "tst_commandcolumn.moc"
