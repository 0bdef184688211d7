// The windows that carry the translator follow the chosen language: their
// captions and tab captions come from the shipped dictionary, Arabic lays
// them out right to left, and a message asked while one of them is the
// active window reaches the dialogs translated. A message asked from a
// window without the translator stays as written.

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/p_pospr.h"
#include "backoffice/p_extcomp.h"
#include "modalwindow.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "restaurant/p_barcoderoom.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/tabletill.h"
#include "sale/itementry.h"
#include "sale/linelist.h"
#include "sale/p_cashinv.h"
#include "sale/p_helpdesk.h"
#include "sale/p_telep.h"
#include "sale/p_touchcash.h"
#include "sale/p_touchcash2.h"
#include "sale/p_touchcash3.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "ui/figurelabel.h"
#include "ui/p_barcode2.h"
#include "ui/p_config.h"
#include "ui/p_mynotes.h"
#include "ui/p_pasdlg.h"
#include "ui/settingsgrid.h"
#include "ui/widgetdialogs.h"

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
        {"main window",
         {[](OpenTableTill& t) { return new Tf_pospr(*t.m); }, "AdvGlassButton4", "Exit", true}},
        {"tender",
         {[](OpenTableTill& t) { return new Tf_helpdesk(*t.m); }, "RzBitBtn1", "Close Invoice", true}},
        {"log-in keypad", {[](OpenTableTill&) { return new Tf_passdlg; }, "Label1", "Password", true}},
        {"password box", {[](OpenTableTill&) { return new TPasswordDialog; }, "", "Password Dialog", true}},
        {"point card", {[](OpenTableTill&) { return new Tf_barcode2; }, "", "Enter Point Card", true}},
        {"notes", {[](OpenTableTill& t) { return new Tf_mynotes(*t.m); }, "ClearBtn", "Clear", true}},
        {"customers", {[](OpenTableTill& t) { return new Tf_telep(*t.m); }, "", "Contact Detail", true}},
        {"external companies",
         {[](OpenTableTill& t) {
              t.m->EXTCOMP->open();
              return new Tf_extcomp(*t.m);
          },
          "", "External Company", true}},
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

const QString kDictionary = QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld");

void showActive(QWidget& w) {
    const int language = platform::translator().language();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The main window's first showing loads the till folder's dictionary:
    // the checks hold the shipped one.
    if (platform::translator().dictionaryFile() != kDictionary) {
        QVERIFY(platform::translator().setDictionaryFile(kDictionary));
        platform::translator().setLanguage(language);
    }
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

// The caption standing before a control in its grid layout.
QString captionBefore(QWidget& w, const char* name) {
    auto* control = w.findChild<QWidget*>(QString::fromLatin1(name));
    for (QGridLayout* grid : w.findChildren<QGridLayout*>()) {
        const int at = control ? grid->indexOf(control) : -1;
        if (at < 0) continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        QLayoutItem* before = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        if (auto* label = before ? qobject_cast<QLabel*>(before->widget()) : nullptr) return label->text();
    }
    return QStringLiteral("<no caption before %1>").arg(QString::fromLatin1(name));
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
        // The bill's number under the word for number, not the answer "No".
        {"cash invoice", "No.", [](QWidget& w) { return captionBefore(w, "billNo"); }},
        {"cash invoice", "ON", [](QWidget& w) { return text(w, "myprn"); }},
        {"cash invoice", "TTC", [](QWidget& w) { return text(w, "vatType"); }},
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
        {"multi-price sale", "%1 lines",
         [](QWidget& w) {
             // The count as the dictionary's "%1"; a figure keeps its direction marks.
             return text(w, "footerCount")
                 .remove(QChar(0x2066))
                 .remove(QChar(0x2069))
                 .replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("%1"));
         }},
        {"multi-price sale", "Dics%", [](QWidget& w) { return itemMenuHeader(w, 3); }},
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

// Every text a window shows of its own, by where it stands: the captions,
// titles, hints and placeholders its translator handles, its tab captions
// and its grids' column and row captions. Controls that show data
// ("translate" false) and windows of their own inside it are left out.
QMap<QString, QString> ownTexts(QWidget& w) {
    QMap<QString, QString> texts;
    QList<QObject*> objects = w.findChildren<QObject*>();
    objects.prepend(&w);
    for (QObject* o : objects) {
        if (!platform::translator().covers(o)) continue;
        const QVariant flag = o->property("translate");
        if (flag.isValid() && !flag.toBool()) continue;
        const QString at = QString::number(quintptr(o), 16) + QLatin1Char(' ') +
                           QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') +
                           o->objectName();
        QList<const char*> properties = {"toolTip", "statusTip", "whatsThis"};
        if (o->inherits("QLabel") || o->inherits("QAbstractButton") || o->inherits("QAction"))
            properties << "text";
        if (o->inherits("QMenu") || o->inherits("QGroupBox")) properties << "title";
        if (o->isWidgetType()) properties << "windowTitle";
        if (o->inherits("QLineEdit") || o->inherits("QTextEdit") || o->inherits("QPlainTextEdit"))
            properties << "placeholderText";
        for (const char* property : properties)
            texts.insert(at + QLatin1Char('.') + QLatin1String(property), o->property(property).toString());
        if (auto* tabs = qobject_cast<QTabWidget*>(o))
            for (int i = 0; i < tabs->count(); ++i)
                texts.insert(at + QStringLiteral(" tab %1").arg(i), tabs->tabText(i));
        auto* view = qobject_cast<QAbstractItemView*>(o);
        if (!view || !view->model()) continue;
        const QAbstractItemModel* model = view->model();
        auto* table = qobject_cast<QTableView*>(view);
        auto* tree = qobject_cast<QTreeView*>(view);
        if ((table && !table->horizontalHeader()->isHidden()) || (tree && !tree->isHeaderHidden()))
            for (int c = 0; c < model->columnCount(); ++c)
                if (!(table && table->isColumnHidden(c)) && !(tree && tree->isColumnHidden(c)))
                    texts.insert(at + QStringLiteral(" column %1").arg(c),
                                 model->headerData(c, Qt::Horizontal).toString());
        if (table && !table->verticalHeader()->isHidden())
            for (int r = 0; r < model->rowCount(); ++r)
                texts.insert(at + QStringLiteral(" row %1").arg(r),
                             model->headerData(r, Qt::Vertical).toString());
    }
    return texts;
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

    // In Arabic the item menu's Net figure is drawn whole at 1024x768: the
    // caption beside it is wider, and the figure's font shrinks to the room
    // its framed box leaves.
    void itemMenuNetWhole() {
        // First of all: the table bill is still the current bill.
        ScriptedDialogs dialogs;
        till->enter("1001");  // 3,000.00
        QVERIFY(till->s->saveEdits().ok());
        platform::translator().setLanguage(2);
        Tf_touchcash w(*till->m);
        w.resize(1024, 768);
        showActive(w);
        auto* total = w.findChild<ui::FigureLabel*>(QStringLiteral("ltotal"));
        QVERIFY(total);
        QCOMPARE(total->text(), QStringLiteral("3,000.00"));
        // The figure's ink keeps clear of both edges of the box's inside.
        const QImage shot = total->grab().toImage();
        const QColor ground = shot.pixelColor(1, 1);
        const QRect inside = total->contentsRect();
        int left = inside.right(), right = inside.left();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (shot.pixelColor(x, y) != ground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(left > inside.left() && right < inside.right(),
                 qPrintable(QStringLiteral("ink %1-%2 in %3-%4")
                                .arg(left)
                                .arg(right)
                                .arg(inside.left())
                                .arg(inside.right())));
    }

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
        QTest::addColumn<bool>("chosenFirst");
        for (int i = 0; i < ::writtenTexts().size(); ++i)
            for (const auto& [language, suffix] : {std::pair{2, "Arabic"}, std::pair{3, "French"}})
                for (const bool chosenFirst : {false, true})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1: %2, %3%4")
                            .arg(QString::fromLatin1(::writtenTexts()[i].window),
                                 QString::fromUtf8(::writtenTexts()[i].english).left(24),
                                 QString::fromLatin1(suffix),
                                 chosenFirst ? QStringLiteral(", chosen before opening") : QString())))
                        << i << language << chosenFirst;
    }
    // Texts the windows write or draw themselves (grid captions, messages,
    // counts, card lines) are in the language too, from their first
    // showing when the language was chosen before.
    void textsTheWindowsWrite() {
        QFETCH(int, row);
        QFETCH(int, language);
        QFETCH(bool, chosenFirst);
        const WrittenText& t = ::writtenTexts()[row];
        ScriptedDialogs dialogs;
        if (chosenFirst) platform::translator().setLanguage(language);
        std::unique_ptr<QWidget> w(windows()[QString::fromLatin1(t.window)].make(*till));
        if (!chosenFirst) platform::translator().setLanguage(language);
        w->resize(1024, 768);
        showActive(*w);
        const QString shown = t.shown(*w);
        const QString english = QString::fromUtf8(t.english);
        const QString want = expected(english, language).trimmed();
        if (language == 2) QVERIFY2(want != english.trimmed(), "no Arabic entry");
        QVERIFY2(shown.startsWith(want), qPrintable(shown + QStringLiteral(" <> ") + want));
    }

    // Every text the translated windows list as their own (the prompts and
    // messages they ask, the captions they write or draw) has its entry in
    // the dictionary: a new prompt without one fails here.
    void listedTextsInTheDictionary_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        for (const QString& t : platform::windowTexts())
            for (const auto& [language, suffix] : {std::pair{2, ", Arabic"}, std::pair{3, ", French"}})
                QTest::newRow(qPrintable(t.left(48) + QString::fromLatin1(suffix))) << t << language;
    }
    void listedTextsInTheDictionary() {
        QFETCH(QString, text);
        QFETCH(int, language);
        QVERIFY2(platform::translator().dictionary().has(text, language), qPrintable(text));
    }

    // No text of a translated window's own stays in English: its controls'
    // captions, titles, hints and placeholders, its tab captions and its
    // grids' column and row captions each change with the language, or the
    // dictionary keeps them on purpose ("OK", "F2"). A new text without an
    // entry fails here. Controls that show data ("translate" false) are
    // left out.
    void noTextLeftInEnglish_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("language");
        for (const QString& name : windows().keys()) {
            if (!windows()[name].translated) continue;
            for (const auto& [language, suffix] : {std::pair{2, ", Arabic"}, std::pair{3, ", French"}})
                QTest::newRow(qPrintable(name + QString::fromLatin1(suffix))) << name << language;
        }
    }
    void noTextLeftInEnglish() {
        QFETCH(QString, window);
        QFETCH(int, language);
        ScriptedDialogs dialogs;
        std::unique_ptr<QWidget> w(windows()[window].make(*till));
        w->resize(1024, 768);
        showActive(*w);
        const QMap<QString, QString> english = ownTexts(*w);
        platform::translator().setLanguage(language);
        const QMap<QString, QString> shown = ownTexts(*w);
        const platform::Dictionary& dictionary = platform::translator().dictionary();
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QStringList missing;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            if (!it.value().contains(latin) || !shown.contains(it.key())) continue;
            // Unchanged is right only where the dictionary keeps the text as it is.
            if (shown[it.key()] == it.value() && (!dictionary.has(it.value(), language) ||
                                                  dictionary.translate(it.value(), language) != it.value()))
                missing << it.key().section(QLatin1Char(' '), 1) + QStringLiteral(": ") + it.value();
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // What the windows ask reaches the dialogs in the language.
    void promptsInTheLanguage_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("english");
        QTest::addColumn<int>("language");
        const struct {
            const char *window, *button, *kind, *answer, *english;
        } prompts[] = {
            {"cash invoice", "btnNote", "input", "", "Enter Customer Note :"},
            {"tables board", "RzBitBtn9", "tablenoC", "4711", "Wrong Table No!!!"},
        };
        for (const auto& p : prompts)
            for (const auto& [language, suffix] : {std::pair{2, ", Arabic"}, std::pair{3, ", French"}})
                QTest::newRow(qPrintable(QString::fromLatin1(p.english) + QString::fromLatin1(suffix)))
                    << p.window << p.button << p.kind << p.answer << p.english << language;
    }
    void promptsInTheLanguage() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, english);
        QFETCH(int, language);
        ScriptedDialogs dialogs;
        if (!answer.isEmpty()) dialogs.ok(kind, answer);
        std::unique_ptr<QWidget> w(windows()[window].make(*till));
        platform::translator().setLanguage(language);
        showActive(*w);
        auto* b = w->findChild<QAbstractButton*>(button);
        QVERIFY(b);
        b->click();
        QStringList texts;
        for (const ui::Question& q : dialogs.asked) texts << q.text;
        const QString want = platform::translator().dictionary().translate(english, language);
        QVERIFY(want != english);
        QVERIFY2(texts.contains(want), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    // The standard buttons of a question asked over a translated window
    // are in its language too (the French exit question's "Annuler").
    void standardButtonsInTheLanguage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("language");
        for (const auto& [language, suffix] : {std::pair{2, ", Arabic"}, std::pair{3, ", French"}}) {
            const QString in = QString::fromLatin1(suffix);
            QTest::newRow(qPrintable("OK / Cancel" + in))
                << "confirm" << ui::buttonNames(ui::Buttons::OkCancel) << QStringList{"OK", "Cancel"}
                << language;
            QTest::newRow(qPrintable("Yes / No" + in))
                << "confirm" << ui::buttonNames(ui::Buttons::YesNo) << QStringList{"Yes", "No"} << language;
            QTest::newRow(qPrintable("message" + in))
                << "message" << QStringList{} << QStringList{"OK"} << language;
            QTest::newRow(qPrintable("typed entry" + in))
                << "input" << QStringList{} << QStringList{"OK", "Cancel"} << language;
        }
    }
    void standardButtonsInTheLanguage() {
        QFETCH(QString, kind);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, buttons);
        QFETCH(int, language);
        ScriptedDialogs scripted;  // for the board's own questions while it opens
        Tf_mytoush w(*till->m);
        platform::translator().setLanguage(language);
        showActive(w);
        ui::WidgetDialogs real;
        ui::setDialogs(&real);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->isVisible()) shown << b->text();
            box->close();
        });
        ui::Question q;
        q.kind = kind;
        q.text = QStringLiteral("You are sure to open a booked Table?");
        q.icon = ui::Icon::Warning;
        q.choices = choices;
        ui::dialogs().ask(q);
        ui::setDialogs(&scripted);
        QStringList want;
        for (const QString& b : buttons) want << platform::translator().dictionary().translate(b, language);
        shown.sort();
        want.sort();
        QCOMPARE(shown, want);
    }

    // A table card's times are in the clock of the board's language: the
    // 24-hour clock in French, the Arabic names of the hours' halves.
    void cardTimesInTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("time");
        QTest::newRow("English") << 1 << QStringLiteral("03:16 PM");
        QTest::newRow("Arabic") << 2 << QStringLiteral("\u20663:16 م\u2069");
        QTest::newRow("French") << 3 << QStringLiteral("15:16");
    }
    void cardTimesInTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, time);
        ScriptedDialogs dialogs;
        till->m->pos().exec(QStringLiteral("update CURRFAC set LASTTIME = ?, CREATETIME = ? where ID = ?"),
                            {QDateTime(QDate::currentDate(), QTime(15, 16)),
                             QDateTime(QDate::currentDate(), QTime(15, 16)), till->id});
        platform::translator().setLanguage(language);
        Tf_mytoush w(*till->m);
        showActive(w);
        const QStringList lines =
            w.cxGrid1DBCardView1->index(0).data(restaurant::TableCardModel::LinesRole).toStringList();
        QCOMPARE(lines.value(2), time);
        QCOMPARE(lines.value(5), expected(QStringLiteral("To : "), language) + time);
    }

    // In Arabic a table card's lines read right to left with their figures
    // and times left to right ("حتى : 9:15 ص"), and the card is drawn
    // from its right edge.
    void tableCardsRightToLeft() {
        ScriptedDialogs dialogs;
        till->m->pos().exec(QStringLiteral("update CURRFAC set LASTTIME = ? where ID = ?"),
                            {QDateTime(QDate::currentDate(), QTime(9, 15)), till->id});
        platform::translator().setLanguage(2);
        Tf_mytoush w(*till->m);
        w.resize(1024, 768);
        showActive(w);
        const QModelIndex card = w.cxGrid1DBCardView1->index(0);
        const QStringList lines = card.data(restaurant::TableCardModel::LinesRole).toStringList();
        const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
        QCOMPARE(lines.value(5), expected(QStringLiteral("To : "), 2) + lri + QStringLiteral("9:15 ص") + pdi);
        for (int line : {0, 2}) QVERIFY2(lines.value(line).contains(lri), qPrintable(lines.value(line)));

        // The heading's ink starts well right of the card's left edge.
        const QRect at = w.cxGrid1->visualRect(card);
        const QImage shot = w.cxGrid1->viewport()->grab().toImage();
        const QColor ground = card.data(restaurant::TableCardModel::ColourRole).value<QColor>();
        int leftmost = at.right();
        for (int y = at.top() + 14; y < at.top() + 34; ++y)
            for (int x = at.left() + 12; x < at.right() - 12; ++x)
                if (QColor(shot.pixel(x, y)) != ground) leftmost = std::min(leftmost, x);
        QVERIFY2(leftmost - at.left() > 30, qPrintable(QString::number(leftmost - at.left())));
    }

    // A board layout saved in English (a designing user's card views) does
    // not hold the cards left to right in Arabic: they follow the language.
    void savedLayoutKeepsNoDirection() {
        ScriptedDialogs dialogs;
        const QString designs = till->m->touser->fieldByName(QStringLiteral("UDESIGN")).asString();
        till->setRight("UDESIGN", QStringLiteral("True"));
        {
            Tf_mytoush english(*till->m);
            showActive(english);
            english.reject();  // saves the layout
        }
        platform::translator().setLanguage(2);
        Tf_mytoush w(*till->m);
        showActive(w);
        till->setRight("UDESIGN", designs);
        QVERIFY(QFile::exists(QDir(till->folder.path()).filePath(QStringLiteral("MYTOUSH"))));
        for (QListView* cards : {static_cast<QListView*>(w.cxGrid1), static_cast<QListView*>(w.cxGrid2)})
            QCOMPARE(cards->layoutDirection(), Qt::RightToLeft);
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

    // The main window's printer line says the switch's state in the
    // language, and its clock names the month in it.
    void mainWindowStatusInTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Arabic") << 2 << QLocale(QLocale::Arabic);
        QTest::newRow("French") << 3 << QLocale(QLocale::French);
    }
    void mainWindowStatusInTheLanguage() {
        QFETCH(int, language);
        QFETCH(QLocale, locale);
        ScriptedDialogs dialogs;
        Tf_pospr w(*till->m);
        showActive(w);
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
        platform::translator().setLanguage(language);
        const QString printer = expected(QStringLiteral("Printer"), language) + QStringLiteral(": ") +
                                expected(QStringLiteral("ON"), language);
        QCOMPARE(w.DBTextPrinter->text(), printer);
        QCOMPARE(w.RzStatusPrinter->text(), printer);
        const int month = QDate::currentDate().month();
        QTRY_VERIFY2(w.RzClockStatus1->text().contains(locale.monthName(month)),
                     qPrintable(w.RzClockStatus1->text()));
        QVERIFY(!w.RzClockStatus1->text().contains(QLocale(QLocale::English).monthName(month)));
    }

    // No two keys of the cash invoice read alike in a language (the French
    // "Suppr" that clears the entry beside the "Suppr." that voids a line):
    // each says what it does, and shows whole on a 1024-pixel screen.
    void cashInvoiceKeysReadApart_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 1;
        QTest::newRow("Arabic") << 2;
        QTest::newRow("French") << 3;
    }
    void cashInvoiceKeysReadApart() {
        QFETCH(int, language);
        ScriptedDialogs dialogs;
        Tf_cashinv w(*till->m, *till->rep);
        platform::translator().setLanguage(language);
        w.resize(1024, 768);
        showActive(w);
        static const QRegularExpression marks(QStringLiteral("[\\s.:]"));
        QMap<QString, QString> read;  // caption as read -> the key's name
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty()) continue;
            const QString as = b->text().toLower().remove(marks);
            QVERIFY2(!read.contains(as),
                     qPrintable(b->objectName() + QStringLiteral(" and ") + read.value(as) +
                                QStringLiteral(" both read ") + b->text()));
            read.insert(as, b->objectName());
            if (!qobject_cast<QPushButton*>(b)) continue;
            const int need = b->fontMetrics().horizontalAdvance(b->text()) + 8;
            QVERIFY2(b->width() >= need, qPrintable(QStringLiteral("%1 \"%2\": %3 < %4")
                                                        .arg(b->objectName(), b->text())
                                                        .arg(b->width())
                                                        .arg(need)));
        }
    }

    // The main window's menus pop up in the language's direction: in Arabic
    // the Help menu's "Language" reads from the right, its submenu arrow
    // apart from it at the left.
    void menusFollowTheDirection() {
        ScriptedDialogs dialogs;
        Tf_pospr w(*till->m);
        showActive(w);
        platform::translator().setLanguage(2);
        const QList<QMenu*> menus = w.findChildren<QMenu*>();
        QVERIFY(menus.size() >= 4);
        for (QMenu* menu : menus) QCOMPARE(menu->layoutDirection(), Qt::RightToLeft);
        // "اللغة" ends at the item's right: its ink reaches the right half
        // and keeps clear of the arrow at the left.
        QMenu* help = nullptr;
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == expected(QStringLiteral("Help"), 2)) help = a->menu();
        QVERIFY(help);
        help->popup(w.mapToGlobal(QPoint(w.width() / 2, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QRect item = help->actionGeometry(help->actions().first());
        const QImage shot = help->grab(item).toImage();
        help->hide();
        QHash<QRgb, int> seen;  // the item's ground is its commonest colour
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y) ++seen[shot.pixel(x, y)];
        QRgb commonest = 0;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value() > seen.value(commonest)) commonest = it.key();
        const QColor ground(commonest);
        QList<int> inked;  // the columns with ink, inside the menu's frame
        for (int x = 4; x < shot.width() - 4; ++x)
            for (int y = 4; y < shot.height() - 4; ++y)
                if (qAbs(shot.pixelColor(x, y).lightness() - ground.lightness()) > 60) {
                    inked << x;
                    break;
                }
        QVERIFY(!inked.isEmpty());
        QVERIFY2(inked.last() > shot.width() / 2, qPrintable(QString::number(inked.last())));
        int gaps = 0;  // blank stretches of 8 columns between ink: arrow and text apart
        for (int i = 1; i < inked.size(); ++i)
            if (inked[i] - inked[i - 1] > 8) ++gaps;
        QVERIFY2(gaps >= 1,
                 qPrintable(QStringLiteral("the arrow touches the text: %1 columns from %2 to %3 in %4")
                                .arg(inked.size())
                                .arg(inked.first())
                                .arg(inked.last())
                                .arg(shot.width())));
        platform::translator().setLanguage(1);
        for (QMenu* menu : menus) QCOMPARE(menu->layoutDirection(), Qt::LeftToRight);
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
