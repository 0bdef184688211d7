#pragma once
// A private CUPS server on 127.0.0.1 for tests: its own configuration,
// spool and state in a temporary folder, a free loopback port, and
// CUPS_SERVER pointing this process (and the tools it starts) at it.
// Queues use the ipp backend, which comes with cupsd itself; they accept
// jobs whether or not anything listens at their device address.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CupsServer {
public:
    CupsServer() = default;
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts cupsd and waits for its port; false with error() when it cannot.
    bool start();
    // A queue that takes jobs (lpadmin -E); false with error() on failure.
    bool addQueue(const QString& name);
    // The queue refuses new jobs (cupsreject).
    bool reject(const QString& name);
    // Jobs CUPS holds for `queue`, finished or not.
    int jobCount(const QString& queue) const;
    const QString& error() const { return error_; }

private:
    bool run(const QString& tool, const QStringList& args);

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString server_;
    QString error_;
};
