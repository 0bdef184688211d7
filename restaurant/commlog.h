#pragma once
// The caller-ID port's log, "nrcommlib.log" in the working folder: one
// line per event of the port (opened, closed, bytes sent and received,
// errors), with the time. The file never grows past its limit: a line that
// would take it past starts the file again.

#include <QString>

namespace restaurant {

inline constexpr qint64 kCommLogLimit = 204800;
inline const QString kCommLogName = QStringLiteral("nrcommlib.log");

class CommLog {
public:
    explicit CommLog(QString path, qint64 limit = kCommLogLimit);

    // Appends "yyyy-MM-dd HH:mm:ss.zzz <event>". A log that cannot be
    // written is reported at warning level; the port goes on.
    void write(const QString& event);
    // Bytes as readable text: printable characters as they are, others as
    // \r, \n or \xNN.
    static QString readable(const QByteArray& bytes);

    const QString& path() const { return path_; }

private:
    QString path_;
    qint64 limit_;
};

}  // namespace restaurant
