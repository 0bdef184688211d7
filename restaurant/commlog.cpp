/*
 * Writes time-stamped lines to the caller-ID log, opening the file again for each line. It also
 * turns raw port bytes into escaped text for those lines.
 */
#include "restaurant/commlog.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace restaurant {

CommLog::CommLog(QString path, qint64 limit) : path_(std::move(path)), limit_(limit) {}

void CommLog::write(const QString& event) {
    QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + event).toUtf8();
    // A single line longer than the whole log keeps its end.
    if (line.size() + 1 > limit_) line = line.right(limit_ - 1);
    line += '\n';
    QFile f(path_);
    // When the file's size plus this line would pass the limit, the file is truncated and this
    // line starts it again. A file that does not exist has size 0.
    const bool full = QFileInfo(path_).size() + line.size() > limit_;
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (full ? QIODevice::Truncate : QIODevice::Append);
    if (!f.open(mode) || f.write(line) != line.size())
        qWarning() << "caller ID log" << path_ << f.errorString();
}

QString CommLog::readable(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += QStringLiteral("\\r");
        else if (c == '\n')
            out += QStringLiteral("\\n");
        else if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (u >= 0x20 && u < 0x7f)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

}  // namespace restaurant
