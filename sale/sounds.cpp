/*
 * Finds or makes a WAV file for a named sound and plays it with a detached aplay process. play
 * first tells the observer, then checks once whether the machine has a playback device and aplay.
 * soundFile prefers an installed file. Otherwise it synthesises the notes into a folder of this
 * process and caches the path by name, so each sound is written at most once while its file still
 * exists.
 */
#include "sale/sounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "platform/paths.h"

namespace sale::sounds {

namespace {

// Samples per second; at 16-bit mono this gives a byte rate of 44100.
constexpr int kRate = 22050;

// A note of hz for ms milliseconds; hz 0 is silence.
struct Tone {
    double hz;
    int ms;
};

// The notes of each sound: a rising pair for a found item, a low double
// buzz for an error, a short fanfare.
QList<Tone> notesOf(const QString& name) {
    if (name == QLatin1String(kRecycle)) return {{880, 60}, {1320, 90}};
    if (name == QLatin1String(kRingin)) return {{330, 130}, {0, 50}, {330, 200}};
    if (name == QLatin1String(kTada)) return {{523, 90}, {659, 90}, {784, 90}, {1047, 220}};
    // Any unknown name gets a 20 ms click at 1000 Hz.
    return {{1000, 20}};
}

// WAV header fields and samples are little-endian.
void appendLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QString installedFile(const QString& name) {
    const QString file = name + QStringLiteral(".wav");
    // The working folder is searched first, then the program folder, then templates/sounds and
    // templates, and the first existing file wins; without an application object only the working
    // folder is searched.
    QStringList folders{platform::workingFolder()};
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        folders << app << QDir(app).filePath(QStringLiteral("templates/sounds"))
                << QDir(app).filePath(QStringLiteral("templates"));
    }
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).filePath(file);
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}

QString madeUpFile(const QString& name) {
    static QHash<QString, QString> made;
    const auto it = made.constFind(name);
    // A cached path is reused only while its file still exists; otherwise the sound is written
    // again.
    if (it != made.constEnd() && QFileInfo::exists(*it)) return *it;
    // A folder of this process, removed when it ends: two users of the same
    // machine never share (or block) each other's files.
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("till-sounds-XXXXXX")));
    // The folder is created once; if that fails, every later call returns empty.
    if (!folder.isValid()) return QString();
    const QString path = folder.filePath(name + QStringLiteral(".wav"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    // A failed write returns empty and caches nothing, so the next call tries again.
    if (f.write(synthesise(name)) < 0) return QString();
    f.close();
    made.insert(name, path);
    return path;
}

}  // namespace

QByteArray synthesise(const QString& name) {
    QByteArray pcm;
    for (const Tone& t : notesOf(name)) {
        // Integer arithmetic truncates: 22050 × 90 / 1000 gives 1984 samples.
        const int n = kRate * t.ms / 1000;
        for (int i = 0; i < n; ++i) {
            // A soft attack and release keep the notes from clicking.
            const double edge = std::min({1.0, i / 200.0, (n - i) / 400.0});
            const double v = t.hz > 0 ? std::sin(2 * M_PI * t.hz * i / kRate) * 0.45 * edge : 0.0;
            // A negative sample keeps its two's-complement bits through the unsigned cast.
            appendLe16(pcm, quint16(qint16(v * 32767)));
        }
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes that follow and the
    // samples.
    appendLe32(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    appendLe32(wav, 16);
    appendLe16(wav, 1);  // PCM
    appendLe16(wav, 1);  // mono
    appendLe32(wav, kRate);
    // The byte rate is rate × 2 bytes per mono 16-bit sample; the next two fields are a block of 2
    // bytes and 16 bits per sample.
    appendLe32(wav, kRate * 2);
    appendLe16(wav, 2);
    appendLe16(wav, 16);
    wav += "data";
    appendLe32(wav, quint32(pcm.size()));
    wav += pcm;
    return wav;
}

QString soundFile(const QString& name) {
    const QString installed = installedFile(name);
    return installed.isEmpty() ? madeUpFile(name) : installed;
}

bool audioAvailable() {
    static const bool available = [] {
        const QDir snd(QStringLiteral("/dev/snd"));
        // Needs an ALSA playback node (pcm…p) and aplay on the PATH; the answer is never
        // rechecked.
        if (snd.entryList({QStringLiteral("pcm*p")}, QDir::System | QDir::Files).isEmpty()) return false;
        return !QStandardPaths::findExecutable(QStringLiteral("aplay")).isEmpty();
    }();
    return available;
}

std::function<void(const QString&)>& playObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

void play(const QString& name) {
    // The observer hears every request, even on a machine that stays silent.
    if (const auto& watch = playObserver()) watch(name);
    if (!audioAvailable()) return;
    const QString file = soundFile(name);
    if (file.isEmpty()) return;
    QProcess::startDetached(QStandardPaths::findExecutable(QStringLiteral("aplay")),
                            {QStringLiteral("-q"), file});
}

}  // namespace sale::sounds
