// The dictionary format and the translation of windows.

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "platform/translator.h"

using platform::Dictionary;
using platform::Translator;

namespace {

// As the rows below show: "@language N Name" declares a column, with "rtl" marking a right-to-left
// language, "@default" names the starting language, and each entry is tab-separated with one
// column per declared language in order. An empty or missing column has no text, "\\n" and "\\t"
// stand for a newline and a tab, and %1, %2 are places a message fills in, which a translation may
// reorder.
const QString kDictionary = QStringLiteral(
    "# test dictionary\n"
    "@language 1 English\n"
    "@language 2 Arabic rtl\n"
    "@language 3 French\n"
    "@default 1\n"
    "\n"
    "Exit\tخروج\tQuitter\n"
    "Tables\tالطاولات\n"
    "Settings\t\tParamètres\n"
    "Two\\nlines\tسطران\\nاثنان\tDeux\\tlignes\n"
    "%1 takes a number.\t%1 يقبل رقماً فقط.\t%1 n'accepte qu'un nombre.\n"
    "Code %1 is already in row %2.\t\tLe code %1 est déjà à la ligne %2.\n"
    "%1 of %2\t\t%2 de %1\n");

// The test dictionary as a file in `dir`; empty when it cannot be written.
QString writeDictionary(const QTemporaryDir& dir) {
    const QString file = dir.filePath(QStringLiteral("poslumeria.mld"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(kDictionary.toUtf8()) < 0) return {};
    return file;
}

}  // namespace

class TestTranslator : public QObject {
    Q_OBJECT

private slots:
    void lookUp_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Arabic") << "Exit" << 2 << "خروج";
        QTest::newRow("French") << "Exit" << 3 << "Quitter";
        // Language 1 is the source column, so asking for it gives the text back unchanged.
        QTest::newRow("source language") << "Exit" << 1 << "Exit";
        // Language 7 is not declared, so the original comes back.
        QTest::newRow("undeclared language") << "Exit" << 7 << "Exit";
        QTest::newRow("no entry") << "Ringing" << 2 << "Ringing";
        // "Tables" has no French column at all.
        QTest::newRow("missing column") << "Tables" << 3 << "Tables";
        QTest::newRow("empty column") << "Settings" << 2 << "Settings";
        // The blanks around the text are ignored for the lookup and put back around the
        // translation.
        QTest::newRow("blanks around kept") << "  Exit " << 3 << "  Quitter ";
        // In the file "\\n" and "\\t" are escapes, so the lookup text holds a real newline and the
        // French result a real tab.
        QTest::newRow("escapes") << "Two\nlines" << 3 << "Deux\tlignes";
        // Matching is case-sensitive: "EXIT" finds no entry.
        QTest::newRow("case counts") << "EXIT" << 3 << "EXIT";
        // Messages the program fills in are matched by their pattern.
        QTest::newRow("pattern") << "Pos Name takes a number." << 3 << "Pos Name n'accepte qu'un nombre.";
        QTest::newRow("pattern, right to left")
            << "Pos Name takes a number." << 2 << "Pos Name يقبل رقماً فقط.";
        QTest::newRow("pattern, two places")
            << "Code 77x is already in row 2." << 3 << "Le code 77x est déjà à la ligne 2.";
        // "3 of 5" matches "%1 of %2" with %1 = 3 and %2 = 5, so the French "%2 de %1" gives "5 de
        // 3".
        QTest::newRow("pattern, places swapped") << "3 of 5" << 3 << "5 de 3";
        QTest::newRow("pattern, place translated")
            << "Exit takes a number." << 3 << "Quitter n'accepte qu'un nombre.";
        QTest::newRow("pattern, no text in the language")
            << "Code 7 is already in row 1." << 2 << "Code 7 is already in row 1.";
        // A place filled with nothing does not match the pattern, so the text stays.
        QTest::newRow("pattern, empty place") << " takes a number." << 3 << " takes a number.";
        // "!" where the pattern has "." matches no entry.
        QTest::newRow("pattern, other text") << "Pos Name takes a number!" << 3 << "Pos Name takes a number!";
    }
    void lookUp() {
        QFETCH(QString, text);
        QFETCH(int, language);
        QFETCH(QString, expected);
        Dictionary d;
        // Each row parses the dictionary afresh; QVERIFY2 reports the parse error if parsing
        // fails.
        QVERIFY2(d.parse(kDictionary), qPrintable(d.errorString()));
        QCOMPARE(d.translate(text, language), expected);
    }

    // Whether the dictionary holds a text of its own for a language: an
    // entry spelt as the original counts, an empty or missing column not.
    void has_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("expected");
        QTest::newRow("entry") << "Exit" << 3 << true;
        // The blanks around " Exit  " are ignored when looking for the entry.
        QTest::newRow("blanks around") << " Exit  " << 2 << true;
        QTest::newRow("missing column") << "Tables" << 3 << false;
        QTest::newRow("empty column") << "Settings" << 2 << false;
        QTest::newRow("no entry") << "Ringing" << 2 << false;
        // The source language counts as having its own text for any entry.
        QTest::newRow("source language") << "Exit" << 1 << true;
        QTest::newRow("undeclared language") << "Exit" << 7 << false;
        // "Category Rows" fills %1 of the "takes a number." pattern, which has a French text.
        QTest::newRow("pattern") << "Category Rows takes a number." << 3 << true;
        QTest::newRow("pattern, no text in the language") << "Code 7 is already in row 1." << 2 << false;
    }
    void has() {
        QFETCH(QString, text);
        QFETCH(int, language);
        QFETCH(bool, expected);
        Dictionary d;
        QVERIFY2(d.parse(kDictionary), qPrintable(d.errorString()));
        QCOMPARE(d.has(text, language), expected);
    }

    void badFiles_data() {
        QTest::addColumn<QString>("text");
        // An entry before any @language line has no columns to go into.
        QTest::newRow("entry before languages") << "Exit\tQuitter\n";
        // One language is declared but the entry has two texts.
        QTest::newRow("too many texts") << "@language 1 English\nExit\tQuitter\n";
        QTest::newRow("unknown directive") << "@lang 1 English\n";
        // The same language number declared twice.
        QTest::newRow("language twice") << "@language 1 English\n@language 1 Anglais\n";
        // @default names language 2, which was never declared.
        QTest::newRow("undeclared default") << "@language 1 English\n@default 2\n";
        // Any direction word other than "rtl" is rejected.
        QTest::newRow("bad direction") << "@language 2 Arabic ltrr\n";
    }
    void badFiles() {
        QFETCH(QString, text);
        Dictionary d;
        QVERIFY(!d.parse(text));
        QVERIFY(!d.errorString().isEmpty());
        // A failed parse leaves no languages behind, so nothing is half loaded.
        QVERIFY(d.languages().isEmpty());
    }

    void theInstalledDictionaryLoads() {
        Dictionary d;
        // TILL_SOURCE_DIR is a string macro pasted before the path, so the dictionary shipped in
        // the source tree is the one read.
        QVERIFY2(d.load(QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")),
                 qPrintable(d.errorString()));
        QCOMPARE(d.defaultLanguage(), 1);
        QVERIFY(d.language(2) && d.language(2)->rightToLeft);
        // Languages 3 and 4 must exist and be left-to-right.
        for (int n : {3, 4}) QVERIFY(d.language(n) && !d.language(n)->rightToLeft);
        QCOMPARE(d.translate(QStringLiteral("Are you sure To exit???"), 2),
                 QStringLiteral("هل أنت متأكد من الخروج؟"));
        QCOMPARE(d.translate(QStringLiteral("Invoice"), 4), QStringLiteral("Fatura"));
    }

    void windowsFollowTheLanguage() {
        QTemporaryDir dir;
        const QString file = writeDictionary(dir);
        QVERIFY(!file.isEmpty());

        Translator t;
        QVERIFY(t.setDictionaryFile(file));
        // After loading, the translator is on language 1, the test dictionary's @default.
        QCOMPARE(t.language(), 1);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Settings"));
        auto* box = new QVBoxLayout(&window);
        auto* exit = new QPushButton(QStringLiteral("Exit"), &window);
        auto* name = new QLabel(QStringLiteral("Tables"), &window);
        auto* typed = new QLineEdit(QStringLiteral("Exit"), &window);  // what a user typed stays
        auto* fixed = new QLabel(QStringLiteral("Exit"), &window);
        // A widget whose "translate" property is false keeps its text in every language.
        fixed->setProperty("translate", false);
        auto* menu = new QMenu(QStringLiteral("Tables"), &window);
        QAction* item = menu->addAction(QStringLiteral("Exit"));
        // Another window the window opened keeps its own language (English
        // unless it carries the translator itself).
        auto* other = new QDialog(&window);
        // `other` is a dialog, a window of its own, so adding `window` does not cover it.
        auto* otherExit = new QPushButton(QStringLiteral("Exit"), other);
        for (QWidget* w : {static_cast<QWidget*>(exit), static_cast<QWidget*>(name),
                           static_cast<QWidget*>(typed), static_cast<QWidget*>(fixed)})
            box->addWidget(w);
        // The texts the window's widgets hold now are taken as their originals.
        t.add(&window);

        t.setLanguage(2);
        // A right-to-left language sets the direction of the window and of its controls.
        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(exit->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(exit->text(), QStringLiteral("خروج"));
        QCOMPARE(name->text(), QStringLiteral("الطاولات"));
        QCOMPARE(menu->title(), QStringLiteral("الطاولات"));
        QCOMPARE(item->text(), QStringLiteral("خروج"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Settings"));  // no Arabic text for it
        QCOMPARE(typed->text(), QStringLiteral("Exit"));
        QCOMPARE(fixed->text(), QStringLiteral("Exit"));
        QCOMPARE(otherExit->text(), QStringLiteral("Exit"));

        // A text the program writes later is the new original.
        name->setText(QStringLiteral("Exit"));
        // The label's original is now "Exit", so French shows "Quitter" and not the French for
        // "Tables".
        t.setLanguage(3);
        QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(name->text(), QStringLiteral("Quitter"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Paramètres"));

        // Controls created after the window was added follow at its next showing.
        auto* late = new QPushButton(QStringLiteral("Exit"), &window);
        box->addWidget(late);
        // Showing the window picks up `late`, created after the window was added.
        window.show();
        QCOMPARE(late->text(), QStringLiteral("Quitter"));

        // Language 1 puts every original back, including the "Exit" written after the window was
        // added.
        t.setLanguage(1);
        QCOMPARE(exit->text(), QStringLiteral("Exit"));
        QCOMPARE(name->text(), QStringLiteral("Exit"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Settings"));
    }

    // What a window draws or writes itself is put into the language inside
    // the windows added only; a figure keeps its minus first in a
    // right-to-left language.
    void textsAWindowWritesItself() {
        QTemporaryDir dir;
        const QString file = writeDictionary(dir);
        QVERIFY(!file.isEmpty());
        Translator t;
        QVERIFY(t.setDictionaryFile(file));
        QWidget window, outside;
        auto* label = new QLabel(&window);
        auto* other = new QDialog(&window);
        auto* otherLabel = new QLabel(other);
        t.add(&window);
        t.setLanguage(2);

        const QString exit = QStringLiteral("Exit"), minus = QStringLiteral("-3,000.00");
        // `label` lies inside the added window, so `tr` gives the Arabic text.
        QCOMPARE(t.tr(label, exit), QStringLiteral("خروج"));
        // `otherLabel` is in a separate dialog window and `outside` was never added, so both get
        // the original.
        QCOMPARE(t.tr(otherLabel, exit), exit);
        QCOMPARE(t.tr(&outside, exit), exit);
        // In a right-to-left language the figure is wrapped in U+2066 (left-to-right isolate) and
        // U+2069 (pop directional isolate), which keeps the minus in front.
        QCOMPARE(t.figure(label, minus), QChar(0x2066) + minus + QChar(0x2069));
        QCOMPARE(t.figure(&outside, minus), minus);

        // A message set while the window is shown, then the language changed.
        label->setText(exit);
        // `retranslate` takes the label's current text as its original and shows it in the current
        // language.
        t.retranslate(label);
        QCOMPARE(label->text(), QStringLiteral("خروج"));
        otherLabel->setText(exit);
        t.retranslate(otherLabel);
        QCOMPARE(otherLabel->text(), exit);
        t.setLanguage(3);
        // The text set in Arabic mode stays the original, so switching to French shows "Quitter".
        QCOMPARE(label->text(), QStringLiteral("Quitter"));
        // French is left-to-right, so the figure is not wrapped.
        QCOMPARE(t.figure(label, minus), minus);
        t.setLanguage(1);
        QCOMPARE(label->text(), exit);
    }

    void missingDictionaryTranslatesNothing() {
        Translator t;
        // A file that does not exist makes loading fail.
        QVERIFY(!t.setDictionaryFile(QStringLiteral("/nonexistent/poslumeria.mld")));
        t.setLanguage(2);
        // With no dictionary, `tr` gives the text back and language 2 is not right-to-left.
        QCOMPARE(t.tr(QStringLiteral("Exit")), QStringLiteral("Exit"));
        QVERIFY(!t.isRightToLeft());
    }
};

QTEST_MAIN(TestTranslator)
#include "tst_translator.moc"
