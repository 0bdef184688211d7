// A CUPS queue that refuses jobs: the print fails, naming the printer and
// CUPS's answer, instead of passing for done. Runs its own cupsd on
// 127.0.0.1 with a private configuration (tests/common/cupsserver.h); no job
// needs to reach a device for these checks.

#include <QtTest>

#include "cupsserver.h"
#include "platform/report/printer.h"

namespace {

report::PreparedReport receipt() {
    report::PreparedReport r;
    report::PreparedPage page;
    page.width = 80;
    page.height = 120;
    report::DrawOp text;
    text.rect = QRectF(5, 5, 70, 10);
    text.text = QStringLiteral("Take Away  13.00");
    page.ops.push_back(text);
    r.pages.push_back(page);
    return r;
}

}  // namespace

class TestCupsReject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(cups_.start(), qPrintable(cups_.error()));
        for (const char* queue : {"TillReject", "TillAccept"})
            QVERIFY2(cups_.addQueue(QString::fromLatin1(queue)), qPrintable(cups_.error()));
        QVERIFY2(cups_.reject("TillReject"), qPrintable(cups_.error()));
    }

    void refusedJobIsAFailedPrint() {
        const report::PrintResult r =
            report::printReport(receipt(), QStringLiteral("TillReject"), 1, "touchinv");
        QVERIFY(!r.ok);
        QCOMPARE(r.printer, QString("TillReject"));
        QVERIFY2(r.error.contains("TillReject") && r.error.contains("not accepting jobs"),
                 qPrintable(r.error));
    }

    void acceptedJobIsDone() {
        const report::PrintResult r =
            report::printReport(receipt(), QStringLiteral("TillAccept"), 2, "orderchef");
        QVERIFY2(r.ok, qPrintable(r.error));
    }

    void unknownQueueIsNamed() {
        const report::PrintResult r =
            report::printReport(receipt(), QStringLiteral("NoSuchQueue"), 1, "touchinv");
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("NoSuchQueue"), qPrintable(r.error));
    }

private:
    CupsServer cups_;
};

QTEST_MAIN(TestCupsReject)
#include "tst_rel_cupsreject.moc"
