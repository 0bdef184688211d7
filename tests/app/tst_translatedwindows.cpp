// The windows that carry the translator follow the chosen language: their
// captions and tab captions come from the shipped dictionary, Arabic lays
// them out right to left, and a message asked while one of them is the
// active window reaches the dialogs translated. A message asked from a
// window without the translator stays as written.

#include <QApplication>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/p_pospr.h"
#include "platform/translator.h"
#include "restaurant/p_barcoderoom.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/tabletill.h"
#include "sale/p_cashinv.h"
#include "sale/p_touchcash.h"
#include "sale/p_touchcash2.h"
#include "sale/p_touchcash3.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "ui/p_config.h"

namespace {

using Make = std::function<QWidget*(OpenTableTill&)>;

// The windows by name, each with a control whose caption the dictionary
// holds (an empty control name: the window's own title).
struct Window {
    Make make;
    const char* control;
    const char* caption;
    bool translated;
};

const QMap<QString, Window>& windows() {
    static const QMap<QString, Window> all = {
        {"cash invoice",
         {[](OpenTableTill& t) { return new Tf_cashinv(*t.m, *t.rep); }, "btnVoid", "Void", true}},
        {"item menu", {[](OpenTableTill& t) { return new Tf_touchcash(*t.m); }, "btnback", "Back", true}},
        {"multi-price sale",
         {[](OpenTableTill& t) { return new Tf_touchcash3(*t.m); }, "btnexit", "Exit", true}},
        {"tables board", {[](OpenTableTill& t) { return new Tf_mytoush(*t.m); }, "RzBitBtn3", "Exit", true}},
        {"room dialog", {[](OpenTableTill& t) { return new Tf_barcoderoom(*t.m); }, "", "Enter Room", true}},
        {"settings", {[](OpenTableTill& t) { return new Tf_config(*t.m); }, "", "Settings", true}},
        {"touch sale", {[](OpenTableTill& t) { return new Tf_touchcash2(*t.m); }, "", "Cash Invoice", false}},
    };
    return all;
}

QString shownCaption(QWidget& w, const char* control) {
    if (!*control) return w.windowTitle();
    QObject* c = w.findChild<QObject*>(QString::fromLatin1(control));
    return c ? c->property("text").toString() : QStringLiteral("<no %1>").arg(QString::fromLatin1(control));
}

// The dictionary's text, which must differ from the English one for the
// check to mean anything.
QString expected(const QString& english, int language) {
    const QString t = platform::translator().dictionary().translate(english, language);
    if (language != 1 && t == english) qWarning().noquote() << "the dictionary does not translate" << english;
    return t;
}

void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

}  // namespace

class TestTranslatedWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<OpenTableTill> till;

private slots:
    void initTestCase() {
        initTestEnvironment();
        till = std::make_unique<OpenTableTill>();
        QVERIFY(till->ready);
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
    }
    void cleanupTestCase() { till.reset(); }
    void cleanup() { platform::translator().setLanguage(1); }

    void followTheLanguage_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("language");
        for (const QString& name : windows().keys())
            for (const auto& [language, suffix] : {std::pair{2, ", Arabic"}, std::pair{3, ", French"}})
                QTest::newRow(qPrintable(name + QString::fromLatin1(suffix))) << name << language;
    }
    // The caption, the direction and a message asked while the window is
    // in front.
    void followTheLanguage() {
        QFETCH(QString, window);
        QFETCH(int, language);
        const Window& c = windows()[window];
        ScriptedDialogs dialogs;
        std::unique_ptr<QWidget> w(c.make(*till));
        platform::translator().setLanguage(language);
        showActive(*w);

        const QString english = QString::fromLatin1(c.caption);
        const QString exitQuestion = QStringLiteral("Are you sure To exit???");
        ui::dialogs().message(exitQuestion);
        QCOMPARE(dialogs.asked.size(), 1);
        if (!c.translated) {
            QCOMPARE(shownCaption(*w, c.control), english);
            QCOMPARE(w->layoutDirection(), Qt::LeftToRight);
            QCOMPARE(dialogs.asked[0].text, exitQuestion);
            return;
        }
        QCOMPARE(shownCaption(*w, c.control), expected(english, language));
        QCOMPARE(w->layoutDirection(), language == 2 ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(dialogs.asked[0].text, expected(exitQuestion, language));

        // Back in English at the next change of language.
        platform::translator().setLanguage(1);
        QCOMPARE(shownCaption(*w, c.control), english);
        QCOMPARE(w->layoutDirection(), Qt::LeftToRight);
    }

    // The settings window's tab captions follow the language too.
    void settingsTabs() {
        Tf_config w(*till->m);
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("Pages"));
        QVERIFY(pages);
        for (int language : {3, 2, 1}) {
            platform::translator().setLanguage(language);
            QCOMPARE(pages->tabText(0), expected(QStringLiteral("Settings"), language));
            QCOMPARE(pages->tabText(1), expected(QStringLiteral("Printers And Halls"), language));
        }
    }

    // A command button of the cash invoice runs its command whatever the
    // language, and the window it opens is asked for in the language.
    void cashInvoiceCommandInFrench() {
        ScriptedDialogs dialogs;
        Tf_cashinv w(*till->m, *till->rep);
        platform::translator().setLanguage(3);
        showActive(w);
        QCOMPARE(w.btnLocalContact->text(), QStringLiteral("Client local"));
        w.btnLocalContact->click();
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked[0].kind, QStringLiteral("telep2"));
        QCOMPARE(dialogs.asked[0].caption, QStringLiteral("Fiche client"));
    }

    // The tables board's view switch goes to the deliveries and back in
    // French, its caption following.
    void tablesBoardSwitchesViewInFrench() {
        ScriptedDialogs dialogs;
        Tf_mytoush w(*till->m);
        platform::translator().setLanguage(3);
        showActive(w);
        QCOMPARE(w.RzBitBtn13->text(), QStringLiteral("Livraison"));
        w.RzBitBtn13->click();
        QVERIFY(w.RzPanel5->isHidden());
        QCOMPARE(w.RzBitBtn13->text(), QStringLiteral("Restaurant"));
        w.RzBitBtn13->click();
        QVERIFY(!w.RzPanel5->isHidden());
        QCOMPARE(w.RzBitBtn13->text(), QStringLiteral("Livraison"));
    }

    // The main window's own question, as the cashier sees it in French.
    void mainWindowAsksInTheLanguage() {
        ScriptedDialogs dialogs;
        dialogs.cancel(QStringLiteral("confirm"));
        Tf_pospr w(*till->m);
        showActive(w);
        // Its first showing loads the till folder's dictionary and language.
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
        platform::translator().setLanguage(3);
        w.AdvGlassButton4Click();
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked[0].text, QStringLiteral("Voulez-vous vraiment quitter ?"));
        QVERIFY(w.isVisible());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestTranslatedWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translatedwindows.moc"
