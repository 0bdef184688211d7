#pragma once
// The sale screens' named sounds: "recycle" (an item found), "ringin" (an
// error) and "tada". Each is a short WAV file "<name>.wav" looked up in the
// working folder, beside the program and in its "templates/sounds" folder;
// when none is there the sound is made up on the spot. Playing never waits
// and never fails: without an audio device (or without the `aplay` player)
// the till stays silent.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace sale::sounds {

// The names the screens use.
inline constexpr const char* kRecycle = "recycle";
inline constexpr const char* kRingin = "ringin";
inline constexpr const char* kTada = "tada";

// Starts playing `name` and returns at once.
void play(const QString& name);

// A whole WAV file (16-bit mono PCM) for one of the names; a short click for
// any other name.
QByteArray synthesise(const QString& name);

// The file that `play` would use: an installed one, else a made-up one in a
// temporary folder of this process (never a shared fixed path). Empty when
// not even that could be written.
QString soundFile(const QString& name);

// Whether this machine can play at all (an ALSA playback device and the
// `aplay` program). Worked out once.
bool audioAvailable();

// Tests and the benchmarks watch what is played (called before playing).
std::function<void(const QString&)>& playObserver();

}  // namespace sale::sounds
