#pragma once
// Hot keys for the whole program: a key registered here is caught before
// any control sees it, whichever window of the program is active, unless
// that window binds the key to a command of its own (the sale screens' F9
// "Void", for one): then the window's command runs.
// A key registered without a handler is swallowed and does nothing (the
// till keeps Alt+F4 from closing its windows that way).

#include <QHash>
#include <QKeyCombination>
#include <QObject>
#include <functional>

namespace platform {

class HotKeys : public QObject {
    Q_OBJECT
public:
    explicit HotKeys(QObject* parent = nullptr);
    ~HotKeys() override;

    void add(QKeyCombination key, std::function<void()> handler = {});
    bool has(QKeyCombination key) const { return keys_.contains(key.toCombined()); }

    // Starts (stops) catching the keys in every window of the application.
    void install();
    void uninstall();

    // Runs the key's handler as a key press would; false for a key not registered.
    bool trigger(QKeyCombination key);

    // Tells whether the window of `receiver` (the object a key goes to)
    // binds `key` to a command of its own. Without it every registered key
    // is caught.
    using WindowBinds = std::function<bool(QObject* receiver, QKeyCombination key)>;
    void setWindowBinds(WindowBinds binds) { windowBinds_ = std::move(binds); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<int, std::function<void()>> keys_;
    WindowBinds windowBinds_;
    bool installed_ = false;
    bool running_ = false;
};

}  // namespace platform
