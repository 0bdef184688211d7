// The sales sheet's template reader against templates made to exhaust it: each is refused,
// saying which limit it passed, by the reader running alone (tests/helpers/
// sheet_template_probe) under a 256 MB address-space limit and a 2-second processor-time
// limit (the system ends a reader that passes either); the shipped template still reads under
// the same limits.

#include <sys/resource.h>
#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "exchange/salessheet.h"

namespace {

// An address-space limit cannot hold AddressSanitizer's shadow memory: a sanitizer build runs
// the reader without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitMemory = false;
#else
// The compiler exposes neither sign of AddressSanitizer here, so the address-space limit is
// applied.
constexpr bool kLimitMemory = true;
#endif
#else
// Without __has_feature, only the GCC macro above can show a sanitizer build.
constexpr bool kLimitMemory = true;
#endif

// 256 << 20 = 268,435,456 bytes, which is 256 MB.
constexpr rlim_t kMemory = 256u << 20;
// Processor seconds, where the sanitizers' own work slows every step down several times.
constexpr rlim_t kSeconds = kLimitMemory ? 2 : 10;

struct Reading {
    bool finished = false;  // within the minute, by itself (not ended for passing a limit)
    // Stays -1 when the probe never started.
    int exitCode = -1;
    QString said;    // what the reader printed
    QString logged;  // its warnings
};

// Reads the sheet "Quenmar" of `path` in a process of its own, within kMemory.
Reading readUnderLimit(const QString& path) {
    QProcess p;
    // The modifier runs in the child after fork and before exec, so the limits bind only the
    // probe, never the test runner.
    p.setChildProcessModifier([] {
        // Soft limit kSeconds and hard limit one more: at 2 s the system sends SIGXCPU, and at 3 s
        // it kills the process outright.
        const rlimit seconds{kSeconds, kSeconds + 1};
        setrlimit(RLIMIT_CPU, &seconds);
        // The processor limit is set in every build; a sanitizer build skips only the
        // address-space limit.
        if (!kLimitMemory) return;
        const rlimit limit{kMemory, kMemory};
        // With soft and hard limits equal, an allocation that would pass 256 MB fails in the probe
        // rather than growing it.
        setrlimit(RLIMIT_AS, &limit);
    });
    p.start(QStringLiteral(TILL_BINARY_DIR "/tests/sheet_template_probe"), {path, salessheet::kSheet});
    Reading r;
    // If the probe never starts, finished stays false and said carries Qt's reason.
    if (!p.waitForStarted()) {
        r.said = p.errorString();
        return r;
    }
    // A probe ended by a signal, for example at a limit, is a CrashExit, so finished is false; so
    // is a run still going after 60 s.
    r.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
    if (!r.finished) {
        // The probe is killed and reaped so that its output can still be read below.
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitCode();
    // trimmed() drops the probe's closing newline but keeps any newline inside the message.
    r.said = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    r.logged = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return r;
}

}  // namespace

class TestSheetTemplate : public QObject {
    Q_OBJECT

private slots:
    void hostileTemplatesAreRefused_data();
    void hostileTemplatesAreRefused();
    void shippedTemplateReads();
};

// kind selects what to build (the generator's argument, or "fifo" / "zero" made in the test), and
// why is a phrase the refusal must contain.
void TestSheetTemplate::hostileTemplatesAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    // Made by hostile_sheet.py.
    QTest::newRow("300 MB of blanks packed small") << "bomb"
                                                   << "unpacks to more than 16 MB";
    // A size that claims more and one that claims less are both reported as damage, not as a size
    // limit.
    QTest::newRow("entry claims 3 GB") << "size claims more"
                                       << "is damaged";
    QTest::newRow("entry claims 10 bytes") << "size claims less"
                                           << "is damaged";
    QTest::newRow("20,000 column ranges") << "column ranges"
                                          << "more than 16,384 columns";
    QTest::newRow("a cell past column XFD") << "cell past the last column"
                                            << "more than 16,384 columns";
    QTest::newRow("a cell past the last row") << "cell past the last row"
                                              << "more than 1,048,576 rows";
    QTest::newRow("a 40,000-digit number") << "huge number"
                                           << "longer than 32,767 characters";
    QTest::newRow("a 40,000-character inline text") << "huge inline text"
                                                    << "longer than 32,767 characters";
    QTest::newRow("a 40,000-character shared text") << "huge shared text"
                                                    << "longer than 32,767 characters";
    QTest::newRow("200,000 cells") << "too many cells"
                                   << "more than 100,000 cells";
    QTest::newRow("elements two million deep") << "deep nesting"
                                               << "more than 64 deep";
    QTest::newRow("a 17 MB file") << "large file"
                                  << "larger than 16 MB";
    QTest::newRow("12,000 parts") << "too many parts"
                                  << "more than 10,000 parts";
    // All four entity kinds are refused for the document type declaration itself, before any
    // entity is expanded.
    QTest::newRow("entity amplification") << "entity amplification"
                                          << "holds a document type declaration";
    QTest::newRow("100,000 entity references in a text") << "entity references in a text"
                                                         << "holds a document type declaration";
    QTest::newRow("100,000 entity references in a value") << "entity references in a value"
                                                          << "holds a document type declaration";
    QTest::newRow("700,000 entity declarations") << "entity declarations"
                                                 << "holds a document type declaration";
    QTest::newRow("100,000 attributes") << "many attributes"
                                        << "has more than 256 attributes";
    QTest::newRow("a 40,000-character attribute value") << "long attribute value"
                                                        << "longer than 32,767 characters";
    QTest::newRow("400,000 ranges over every column") << "column ranges one over another"
                                                      << "column ranges cover more than 16,384 columns";
    QTest::newRow("20,000 empty column ranges") << "empty column ranges"
                                                << "more than 16,384 column ranges";
    QTest::newRow("two parts of one name") << "two parts of one name"
                                           << "holds two parts of the same name";
    QTest::newRow("parts laid over one another") << "parts laid over one another"
                                                 << "is inconsistent";
    QTest::newRow("ZIP64 sizes without their field") << "ZIP64 sizes without their field"
                                                     << "call for a ZIP64 field";
    // Made here: what is no regular file is never read.
    QTest::newRow("a pipe") << "fifo"
                            << "is not a regular file";
    // /dev/zero never ends, so reading it would run until a limit ended the probe; refusing
    // anything that is not a regular file stops that first.
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "is not a regular file";
}

void TestSheetTemplate::hostileTemplatesAreRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(salessheet::kTemplate);
    // Opening a FIFO for reading blocks until a writer opens it, which costs no processor time;
    // only the 60-second wait in readUnderLimit would end that.
    if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link("/dev/zero", path));
    } else {
        QProcess make;
        // The generator's output and errors go straight into the test log.
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TILL_SOURCE_DIR "/tests/exchange/hostile_sheet.py"), kind, path});
        // Generating allows two minutes, since some templates are large (one is 17 MB).
        QVERIFY(make.waitForFinished(120000));
        QCOMPARE(make.exitCode(), 0);
    }
    const Reading r = readUnderLimit(path);
    // A probe that was ended, timed out or never started fails here, showing its warnings.
    QVERIFY2(r.finished, qPrintable(r.logged));
    // The probe exits 1 only when it refuses the template; 0 means it was read, and 2 means its
    // arguments were wrong.
    QCOMPARE(r.exitCode, 1);
    // The message starts with the template's full path and a newline, and the reason comes after
    // it.
    QVERIFY2(r.said.startsWith("The workbook " + path + " could not be read.\n"), qPrintable(r.said));
    QVERIFY2(r.said.contains(why), qPrintable(r.said));
}

// The shipped template, under the same limit: every cell of its layout.
void TestSheetTemplate::shippedTemplateReads() {
    // Same limits as the hostile templates, so a reader that only passes by refusing everything
    // would fail here.
    const Reading r = readUnderLimit(QStringLiteral(TILL_SOURCE_DIR "/templates/items3.xlsx"));
    QVERIFY2(r.finished, qPrintable(r.logged));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.said.startsWith("read "), qPrintable(r.said));
    // "read 0 " catches a template that reads but yields no cells.
    QVERIFY2(!r.said.startsWith("read 0 "), qPrintable(r.said));
}

QTEST_GUILESS_MAIN(TestSheetTemplate)
#include "tst_sheettemplate.moc"
