#include "platform/prndevice.h"

#include <QFile>
#include <QFileInfo>

#include "platform/paths.h"
#include "platform/tillconfig.h"

namespace platform {

QString prnDevicePath() {
    const QString device = readTillConfig().prnDevice;
    return QFileInfo(device).isAbsolute() ? device : localFile(device);
}

Outcome writeToPrn(const QByteArray& bytes) {
    const QString what = QStringLiteral("The cash drawer could not be opened.");
    return attempt(what, [&]() -> Outcome {
        const QString path = prnDevicePath();
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qWarning("prn %s: %s", qPrintable(path), qPrintable(device.errorString()));
            return Outcome::failed(what, path + QStringLiteral(": ") + device.errorString());
        }
        if (device.write(bytes) != bytes.size() || !device.flush()) {
            qWarning("prn %s: %s", qPrintable(path), qPrintable(device.errorString()));
            return Outcome::failed(what, path + QStringLiteral(": ") + device.errorString());
        }
        return Outcome::done();
    });
}

}  // namespace platform
