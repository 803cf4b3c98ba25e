/*
 * Sounds a tone by trying outputs in turn until one reports success: sound card, console speaker,
 * desktop beep. play() is the entry point and rejects non-positive values before the helpers
 * divide by or allocate from them. The state kept between calls is the hook, which replaces all
 * output when set, and the table of ALSA functions, loaded once. The first two outputs block for
 * the length of the tone.
 */
#include "platform/ui/tone.h"

#include <QApplication>
#include <QThread>
#include <QVector>

#include <cmath>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Tone {

namespace {

std::function<void(int, int)>& hook() {
    static std::function<void(int, int)> h;
    return h;
}

// ALSA writes its complaints (no card, no configuration) to stderr unless told otherwise.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The few calls of ALSA's simple playback interface, found at run time so that a machine without
// the library still builds and runs (it then beeps).
struct Alsa {
    using Open = int (*)(void**, const char*, int, int);
    using SetParams = int (*)(void*, int, int, unsigned, unsigned, int, unsigned);
    using WriteI = long (*)(void*, const void*, unsigned long);
    using Drain = int (*)(void*);
    using Close = int (*)(void*);
    Open open = nullptr;
    SetParams setParams = nullptr;
    WriteI writei = nullptr;
    Drain drain = nullptr;
    Close close = nullptr;
    bool ok = false;

    Alsa() {
        // The library is never unloaded, since the pointers taken from it serve for the rest of
        // the process.
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        open = reinterpret_cast<Open>(dlsym(lib, "snd_pcm_open"));
        setParams = reinterpret_cast<SetParams>(dlsym(lib, "snd_pcm_set_params"));
        writei = reinterpret_cast<WriteI>(dlsym(lib, "snd_pcm_writei"));
        drain = reinterpret_cast<Drain>(dlsym(lib, "snd_pcm_drain"));
        close = reinterpret_cast<Close>(dlsym(lib, "snd_pcm_close"));
        ok = open && setParams && writei && drain && close;
        using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetErrorHandler = int (*)(ErrorHandler);
        // Optional: a library lacking this call still counts as usable.
        if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quietAlsa);
    }
};

bool soundCard(int hz, int ms) {
    // Loaded on the first tone only; a failed load is remembered too and not retried.
    static const Alsa alsa;
    if (!alsa.ok) return false;
    constexpr int kPlayback = 0, kS16LE = 2, kInterleaved = 3;
    constexpr unsigned kRate = 22050;
    void* pcm = nullptr;
    if (alsa.open(&pcm, "default", kPlayback, 0) < 0 || !pcm) return false;
    bool done = false;
    if (alsa.setParams(pcm, kS16LE, kInterleaved, 1, kRate, 1, 50000) >= 0) {
        // 200 ms makes 22050 * 200 / 1000 = 4410 frames. The int product holds up to 97391 ms.
        const int frames = int(kRate) * ms / 1000;
        QVector<qint16> wave(frames);
        for (int i = 0; i < frames; ++i)
            wave[i] = qint16(12000 * std::sin(2 * M_PI * hz * double(i) / kRate));
        done = alsa.writei(pcm, wave.constData(), static_cast<unsigned long>(frames)) > 0;
        // Writing returns once the samples are queued; without draining, closing would cut off
        // what has not yet sounded.
        if (done) alsa.drain(pcm);
    }
    alsa.close(pcm);
    return done;
}

// The PC speaker through the console, where the user may drive it.
bool console(int hz, int ms) {
    const int fd = ::open("/dev/console", O_WRONLY | O_NOCTTY);
    if (fd < 0) return false;
    // The ioctl takes a clock divisor, not a pitch: 1000 Hz gives 1193. hz must not be zero.
    const bool ok = ioctl(fd, KIOCSOUND, 1193180 / hz) == 0;
    if (ok) {
        // The speaker sounds until told to stop, so the wait sets the length and the second call,
        // with 0, silences it.
        QThread::msleep(static_cast<unsigned long>(ms));
        ioctl(fd, KIOCSOUND, 0);
    }
    ::close(fd);
    return ok;
}

}  // namespace

void setHook(std::function<void(int, int)> h) { hook() = std::move(h); }

void play(int hz, int ms) {
    // Checked before the range test, so a hook also sees zero or negative values.
    if (hook()) {
        hook()(hz, ms);
        return;
    }
    if (hz <= 0 || ms <= 0) return;
    if (soundCard(hz, ms) || console(hz, ms)) return;
    QApplication::beep();
}

}  // namespace Tone
