#pragma once
// The till's error policy, in one place.
//
// An operation that the cashier starts returns an Outcome:
//   - done:    it happened;
//   - refused: it did not happen because a rule says no (no right, a figure
//              that cannot be held, a text longer than its column, a bill
//              held by another till); message() is what the cashier reads;
//   - failed:  it did not happen because something broke (the database, a
//              printer, a file); message() names what failed and error()
//              carries the underlying error.
//
// The rules that go with it:
//   - a window shows every outcome that is not done (ui::show in
//     platform/dialogs.h): the system's own message where there is one,
//     otherwise a clear sentence naming what failed;
//   - a write that fails is rolled back before the failure is returned, so
//     nothing half-written stays;
//   - failures are logged with qWarning (or above); nothing is logged with
//     qDebug alone;
//   - no catch block is empty; `catch (...)` stands only at the edge of the
//     event loop (app/tillapplication.h): an exception that leaves an event
//     handler is shown with ui::show as a failure, logged, and the till goes
//     on with the next event;
//   - an error that knows how the user should read it (ReadableError, such
//     as a row another till holds) gives its words in place of the engine's
//     text; the engine's text still goes to the log.

#include <QString>
#include <QtGlobal>
#include <exception>
#include <type_traits>
#include <utility>

// An error with a sentence for the user in place of its technical text (or
// an empty one when it has none).
class ReadableError {
public:
    virtual ~ReadableError() = default;
    virtual QString readableText() const = 0;
};

// What the user reads for `e`: the words of a ReadableError that has them
// (the engine's text then goes to the log), otherwise the error's own text.
inline QString errorText(const std::exception& e) {
    if (const auto* readable = dynamic_cast<const ReadableError*>(&e)) {
        QString words = readable->readableText();
        if (!words.isEmpty()) {
            qWarning("%s", e.what());
            return words;
        }
    }
    return QString::fromUtf8(e.what());
}

class Outcome {
public:
    enum class Kind { Done, Refused, Failed };

    Outcome() = default;  // done
    static Outcome done() { return {}; }
    static Outcome refused(QString message) { return Outcome(Kind::Refused, std::move(message), {}); }
    // `what` says what failed, as the cashier reads it ("The bill could not
    // be saved."); `error` is the underlying error text.
    static Outcome failed(QString what, QString error) {
        return Outcome(Kind::Failed, std::move(what), std::move(error));
    }
    static Outcome failed(QString what, const std::exception& e) {
        return failed(std::move(what), errorText(e));
    }

    Kind kind() const { return kind_; }
    bool ok() const { return kind_ == Kind::Done; }
    bool isRefused() const { return kind_ == Kind::Refused; }
    bool isFailed() const { return kind_ == Kind::Failed; }
    explicit operator bool() const { return ok(); }

    const QString& message() const { return message_; }
    const QString& error() const { return error_; }
    // The message and, for a failure, the error on a second line.
    QString text() const { return error_.isEmpty() ? message_ : message_ + QLatin1Char('\n') + error_; }

private:
    Outcome(Kind k, QString message, QString error)
        : kind_(k), message_(std::move(message)), error_(std::move(error)) {}

    Kind kind_ = Kind::Done;
    QString message_;
    QString error_;
};

// Runs `f` and turns an exception it throws into a failure described by
// `what` (logged at warning level). `f` returns an Outcome or nothing.
template <typename F>
Outcome attempt(const QString& what, F&& f) {
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            return Outcome::done();
        } else {
            return f();
        }
    } catch (const std::exception& e) {
        Outcome o = Outcome::failed(what, e);
        qWarning("%s: %s", qPrintable(what), e.what());
        return o;
    }
}
