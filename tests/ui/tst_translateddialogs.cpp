// The card entry and the note editor carry the translator: their texts
// follow the language of the shipped dictionary. The note editor's layout
// store "MYNOTES" keeps no view and writes no file.

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "data/p_posmodule.h"
#include "platform/translator.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_barcode2.h"
#include "ui/p_mynotes.h"

class TestTranslatedDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        initTestEnvironment();
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
    }
    void cleanup() { platform::translator().setLanguage(1); }

    void followTheLanguage() {
        TillTestFolder folder;
        Tposmodule module;
        Tf_barcode2 card;
        Tf_mynotes notes(module);
        platform::translator().setLanguage(3);
        QCOMPARE(card.windowTitle(), QStringLiteral("Carte de points"));
        QCOMPARE(notes.windowTitle(), QStringLiteral("Notes"));
        QCOMPARE(notes.ClearBtn->text(), QStringLiteral("Effacer"));
        platform::translator().setLanguage(2);
        QCOMPARE(card.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(notes.FindBtn->text(), QStringLiteral("بحث"));
        platform::translator().setLanguage(1);
        QCOMPARE(card.windowTitle(), QStringLiteral("Enter Point Card"));

        QCOMPARE(notes.layout.storageName(), QStringLiteral("MYNOTES"));
        QVERIFY(notes.layout.isEmpty());
        QVERIFY(notes.layout.save());
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("MYNOTES"))));
    }
};

QTEST_MAIN(TestTranslatedDialogs)
#include "tst_translateddialogs.moc"
