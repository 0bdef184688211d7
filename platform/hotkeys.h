#pragma once
// Hot keys for the whole program: a key registered here is caught before
// any window or control sees it, whichever window of the program is active.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<int, std::function<void()>> keys_;
    bool installed_ = false;
    bool running_ = false;
};

}  // namespace platform
