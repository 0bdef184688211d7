// The windows that carry the translator follow the chosen language: their
// captions and tab captions come from the shipped dictionary, Arabic lays
// them out right to left, and a message asked while one of them is the
// active window reaches the dialogs translated. A message asked from a
// window without the translator stays as written.

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/p_pospr.h"
#include "platform/translator.h"
#include "restaurant/p_barcoderoom.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/tabletill.h"
#include "sale/itementry.h"
#include "sale/linelist.h"
#include "sale/p_cashinv.h"
#include "sale/p_touchcash.h"
#include "sale/p_touchcash2.h"
#include "sale/p_touchcash3.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "ui/figurelabel.h"
#include "ui/p_config.h"
#include "ui/settingsgrid.h"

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

// A text a window writes or draws itself, read back from the window shown.
struct WrittenText {
    const char* window;
    const char* english;  // the dictionary's entry; the shown text starts with its translation
    std::function<QString(QWidget&)> shown;
};

QString header(QWidget& w, int column) {
    auto* grid = w.findChild<QTableView*>(QStringLiteral("RzDBGrid1"));
    return grid ? grid->model()->headerData(column, Qt::Horizontal).toString() : QStringLiteral("<no grid>");
}

QString itemMenuHeader(QWidget& w, int column) {
    auto* grid = w.findChild<QTableView*>(QStringLiteral("tttt"));
    return grid ? grid->model()->headerData(column, Qt::Horizontal).toString() : QStringLiteral("<no grid>");
}

QString text(QWidget& w, const char* name) {
    QObject* o = w.findChild<QObject*>(QString::fromLatin1(name));
    return o ? o->property("text").toString() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QString settingsRow(QWidget& w, SettingsGrid* Tf_config::*grid, int row) {
    QTableWidgetItem* item = (static_cast<Tf_config&>(w).*grid)->verticalHeaderItem(row);
    return item ? item->text() : QStringLiteral("<no row %1>").arg(row);
}

QString tableCard(QWidget& w, int line) {
    const QStringList lines = static_cast<Tf_mytoush&>(w)
                                  .cxGrid1DBCardView1->index(0)
                                  .data(restaurant::TableCardModel::LinesRole)
                                  .toStringList();
    return lines.value(line, QStringLiteral("<no card line %1>").arg(line));
}

const QList<WrittenText>& writtenTexts() {
    static const QList<WrittenText> all = {
        {"cash invoice", "Item", [](QWidget& w) { return header(w, 0); }},
        {"cash invoice", "Description", [](QWidget& w) { return header(w, 1); }},
        {"cash invoice", "Qty", [](QWidget& w) { return header(w, 2); }},
        {"cash invoice", "Us", [](QWidget& w) { return header(w, 7); }},
        {"cash invoice", "SP", [](QWidget& w) { return text(w, "cbsp"); }},
        {"cash invoice", "Ready", [](QWidget& w) { return text(w, "plabel"); }},
        {"cash invoice", "Item Not Exist !!!!!  :",
         [](QWidget& w) {
             // As the code entry tells it.
             static_cast<Tf_cashinv&>(w).session.onMessage(sale::kItemNotExist, sale::kRed, true);
             return text(w, "plabel");
         }},
        {"cash invoice",
         "F3 Open Cash Drawer . F6 Delete Last . F9 Void Current Item. F10 Stock Refresf. F5 Discount To All "
         "Item. F8 New Invoice .Ctrl+P Print On/Off .",
         [](QWidget& w) { return text(w, "statusText"); }},
        {"item menu", "Qty", [](QWidget& w) { return itemMenuHeader(w, 2); }},
        {"item menu", "Qty", [](QWidget& w) { return text(w, "footerQty"); }},
        {"item menu", "\u25C0\u25C0 First category", [](QWidget& w) { return text(w, "DBNavigator1First"); }},
        {"item menu", "Last category \u25B6\u25B6", [](QWidget& w) { return text(w, "DBNavigator1Last"); }},
        {"tables board", "Tables:", [](QWidget& w) { return text(w, "cardFooter"); }},
        {"tables board", "Count:", [](QWidget& w) { return static_cast<Tf_mytoush&>(w).countPanel->text(); }},
        {"tables board",
         "Total :", [](QWidget& w) { return static_cast<Tf_mytoush&>(w).totalPanel->text(); }},
        {"tables board", "Net:", [](QWidget& w) { return tableCard(w, 0); }},
        {"tables board", "Chef :", [](QWidget& w) { return tableCard(w, 4); }},
        {"settings", "Cashier Acc#", [](QWidget& w) { return settingsRow(w, &Tf_config::VerticalGrid1, 0); }},
        {"settings", "Pass Qty<0", [](QWidget& w) { return settingsRow(w, &Tf_config::VerticalGrid2, 1); }},
    };
    return all;
}

// The cell `delegate` draws for `text` in a cell of the given direction and
// alignment.
QImage cell(QAbstractItemDelegate* delegate, const QString& text, Qt::LayoutDirection direction,
            Qt::Alignment alignment) {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    QImage image(120, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.direction = direction;
    option.displayAlignment = alignment | Qt::AlignVCenter;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    delegate->paint(&p, option, model.index(0, 0));
    return image;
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

    void textsTheWindowsWrite_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("language");
        for (int i = 0; i < ::writtenTexts().size(); ++i)
            for (const auto& [language, suffix] : {std::pair{2, "Arabic"}, std::pair{3, "French"}})
                QTest::newRow(qPrintable(QStringLiteral("%1: %2, %3")
                                             .arg(QString::fromLatin1(::writtenTexts()[i].window),
                                                  QString::fromUtf8(::writtenTexts()[i].english).left(24),
                                                  QString::fromLatin1(suffix))))
                    << i << language;
    }
    // Texts the windows write or draw themselves (grid captions, messages,
    // counts, card lines) are in the language too.
    void textsTheWindowsWrite() {
        QFETCH(int, row);
        QFETCH(int, language);
        const WrittenText& t = ::writtenTexts()[row];
        ScriptedDialogs dialogs;
        std::unique_ptr<QWidget> w(windows()[QString::fromLatin1(t.window)].make(*till));
        platform::translator().setLanguage(language);
        showActive(*w);
        const QString shown = t.shown(*w);
        const QString english = QString::fromUtf8(t.english);
        const QString want = expected(english, language).trimmed();
        if (language == 2) QVERIFY2(want != english.trimmed(), "no Arabic entry");
        QVERIFY2(shown.startsWith(want), qPrintable(shown + QStringLiteral(" <> ") + want));
    }

    // The item menu's side captions are drawn in the language.
    void itemMenuSideCaptions() {
        Tf_touchcash w(*till->m);
        w.resize(1024, 768);
        showActive(w);
        for (touch::VerticalLabel* label : {w.RzLabel1, w.RzLabel2}) {
            const QImage english = label->grab().toImage();
            platform::translator().setLanguage(2);
            QVERIFY2(label->grab().toImage() != english, qPrintable(label->text()));
            platform::translator().setLanguage(1);
            QCOMPARE(label->grab().toImage(), english);
        }
    }

    // In Arabic the cash invoice's figures and codes still read left to
    // right ("-3000", never "3000-"), on the side of the cell the window's
    // direction gives them, and "Us" is wide enough for its figures.
    void figuresReadLeftToRight() {
        Tf_cashinv w(*till->m, *till->rep);
        platform::translator().setLanguage(2);
        w.resize(1024, 768);
        showActive(w);
        QCOMPARE(w.RzDBGrid1->layoutDirection(), Qt::RightToLeft);
        for (int column : {0, 2, 4, 6, 7}) {
            QAbstractItemDelegate* d = w.RzDBGrid1->itemDelegateForColumn(column);
            if (!d) d = w.RzDBGrid1->itemDelegate();
            const QImage rtl = cell(d, QStringLiteral("-3000"), Qt::RightToLeft, Qt::AlignRight);
            QVERIFY2(rtl == cell(d, QStringLiteral("-3000"), Qt::LeftToRight, Qt::AlignLeft),
                     qPrintable(QStringLiteral("column %1").arg(column)));
        }
        // The figure columns hold a usual signed figure whole.
        for (const auto& [column, figure] : {std::pair{4, "-2,500.00"}, {6, "-7,500.00"}, {7, "-20.00"}}) {
            const int room = w.RzDBGrid1->fontMetrics().horizontalAdvance(QString::fromLatin1(figure)) + 8;
            QVERIFY2(w.RzDBGrid1->columnWidth(column) >= room,
                     qPrintable(QStringLiteral("column %1: %2 < %3")
                                    .arg(column)
                                    .arg(w.RzDBGrid1->columnWidth(column))
                                    .arg(room)));
        }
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
