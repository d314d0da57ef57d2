// The kit's outputs (null, no sound, WAV file, test capture, SDL audio through the host window) and what the
// host sets about them: the automatic choice, the clock, the drivers the built-in outputs report.

#include "FMOD/FMODCodecLibraries.h"
#include "FMOD/FMODInternal.h"
#include "iOS/HostWindow.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace FMOD
{
namespace detail
{
namespace
{
// Guards the host settings below and the driver tables; the generation counter is atomic and stays
// outside it. std::mutex is not recursive, so code that holds it must not call DriversOf,
// HostClockSeconds or another setter that locks it again.
std::mutex s_HostMutex;
// AUTODETECT here means the host has made no choice, and ResolveAutomaticOutput then decides from
// the window.
int s_AutomaticOutput = FMOD_OUTPUTTYPE_AUTODETECT;
KitString s_WavPath;
Host::Clock s_Clock = nullptr;
Host::Clock s_RealClock = nullptr;
Host::WavOpened s_WavOpened = nullptr;
Host::WavClosed s_WavClosed = nullptr;
std::atomic<uint32_t> s_DriverGeneration{1};

// A type's position here is also its slot in s_Drivers. SDL is left out because its device list
// comes from the host window, so SetDrivers has no effect on it.
constexpr int kBuiltinTypes[] = {FMOD_OUTPUTTYPE_NOSOUND, FMOD_OUTPUTTYPE_WAVWRITER, FMOD_OUTPUTTYPE_CAPTURE,
                                 FMOD_OUTPUTTYPE_NULL};
constexpr int kBuiltinCount = int(sizeof(kBuiltinTypes) / sizeof(kBuiltinTypes[0]));

// Returns -1 for a type with no driver table; callers test for that before they index s_Drivers.
int BuiltinIndex(int type)
{
    for (int i = 0; i < kBuiltinCount; ++i)
        if (kBuiltinTypes[i] == type)
            return i;
    return -1;
}

const char* DefaultDriverName(int type)
{
    switch (type)
    {
    case FMOD_OUTPUTTYPE_NOSOUND:
        return "No sound";
    case FMOD_OUTPUTTYPE_WAVWRITER:
        return "WAV file";
    case FMOD_OUTPUTTYPE_CAPTURE:
        return "Capture";
    default:
        return "Null output";
    }
}

struct DriverTable
{
    // Kept apart from the vector so that an empty list can be injected: the output then reports
    // zero drivers and Open fails, whereas with false it falls back to its one default driver.
    bool injected = false;
    std::vector<Host::Driver> drivers;
};
DriverTable s_Drivers[kBuiltinCount];

// Returns a copy taken under the lock, so callers can read it while SetDrivers replaces the table
// on another thread.
std::vector<Host::Driver> DriversOf(int type)
{
    std::lock_guard<std::mutex> guard(s_HostMutex);
    const int index = BuiltinIndex(type);
    if (index < 0)
        return {};
    if (s_Drivers[index].injected)
        return s_Drivers[index].drivers;
    return {Host::MakeDriver(DefaultDriverName(type))};
}

// CLOCK_MONOTONIC does not jump when the wall clock is set, so differences between two readings
// stay usable. For example, 12 s and 500000000 ns give 12.5.
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Has the plain function form that the window's callback takes. It does no more than bump the
// atomic counter, so it takes no lock.
void SDLDevicesChanged()
{
    Host::NotifyDriversChanged();
}

// Drivers of a built-in output: the table the host set, else the output's one driver.
class BuiltinOutput : public Output
{
public:
    explicit BuiltinOutput(int outputType) : Output(outputType) {}
    int DriverCount() override { return int(DriversOf(type).size()); }
    bool Driver(int index, Host::Driver& driver) override
    {
        // The list is fetched anew on each call and may have changed since DriverCount, so the
        // index is checked against this copy and not against an earlier count.
        const std::vector<Host::Driver> drivers = DriversOf(type);
        if (index < 0 || index >= int(drivers.size()))
            return false;
        driver = drivers[size_t(index)];
        return true;
    }
    // Shared opening steps for the built-in outputs: check the driver, keep the session data, then
    // hand over to OpenDevice, which a subclass overrides when it has something real to open.
    FMOD_RESULT Open(SystemImpl& system, int driver, int rate, int channels, unsigned int frames, int buffers,
                     void* extradriverdata) override
    {
        (void)system;
        (void)buffers;
        Host::Driver chosen;
        // An injected driver with failsInit set is listed like the others but refuses to open,
        // which lets a host exercise the failure path.
        if (!Driver(driver, chosen) || chosen.failsInit)
            return FMOD_ERR_OUTPUT_INIT;
        if (extradriverdata != nullptr)
        {
            // The struct is copied, so the caller's block need not outlive this call. The pointer
            // must refer to an FMOD_AUDIOSESSION, since nothing here can check its type.
            session = *static_cast<const FMOD_AUDIOSESSION*>(extradriverdata);
            hasSession = true;
        }
        return OpenDevice(rate, channels, frames);
    }
    virtual FMOD_RESULT OpenDevice(int rate, int channels, unsigned int frames)
    {
        (void)rate;
        (void)channels;
        (void)frames;
        return FMOD_OK;
    }
    void Close() override { hasSession = false; }
};

// Null and no sound: blocks are mixed at the clock's pace and dropped.
class DiscardOutput : public BuiltinOutput
{
public:
    explicit DiscardOutput(int outputType) : BuiltinOutput(outputType) {}
    Pace GetPace() const override { return Pace::Clock; }
    // Tells the caller that the mixed samples go nowhere, in contrast to the capture and WAV
    // outputs, which store them.
    bool KeepsWhatIsMixed() const override { return false; }
};

// Appends each delivered block to a vector owned by someone else. AttachCapture has to set that
// vector before the first Deliver, which writes through the pointer directly.
class CaptureOutput : public BuiltinOutput
{
public:
    CaptureOutput() : BuiltinOutput(FMOD_OUTPUTTYPE_CAPTURE) {}
    Pace GetPace() const override { return Pace::Stepped; }
    void Deliver(const float* samples, unsigned int frames, int channels) override
    {
        // Samples are interleaved, so the count is frames times channels: 512 stereo frames append
        // 1024 floats. The product is taken in size_t to avoid overflow in 32 bits.
        kept->insert(kept->end(), samples, samples + size_t(frames) * size_t(channels));
    }
    std::vector<float>* kept = nullptr;
};

// Writes the mix to a float WAV file through libsndfile's function table. Path and listeners are
// copied at opening, so changes the host makes later apply from the next opening, and the close
// report matches the open report.
class WavOutput : public BuiltinOutput
{
public:
    WavOutput() : BuiltinOutput(FMOD_OUTPUTTYPE_WAVWRITER) {}
    // During destruction this call resolves to WavOutput's own Close, so a file still open is
    // finished and reported. After an explicit Close it finds m_File null and does nothing more.
    ~WavOutput() override { Close(); }
    Pace GetPace() const override { return Pace::Clock; }
    FMOD_RESULT OpenDevice(int rate, int channels, unsigned int frames) override
    {
        (void)frames;
        {
            std::lock_guard<std::mutex> guard(s_HostMutex);
            m_Path = s_WavPath;
        }
        // No path set means no file to write, so opening fails before the library is even looked
        // up.
        if (m_Path.empty())
            return FMOD_ERR_OUTPUT_INIT;
        std::string why;
        // The library may be unavailable; the null result then comes with a reason in why, which
        // goes to the log.
        m_Sndfile = detail::Sndfile(why);
        if (m_Sndfile == nullptr)
        {
            KitDebug(FMOD_DEBUG_LEVEL_ERROR, "the WAV file %s could not be opened: %s", m_Path.c_str(), why.c_str());
            return FMOD_ERR_OUTPUT_INIT;
        }
        SF_INFO info = {};
        info.samplerate = rate;
        info.channels = channels;
        // For writing, libsndfile needs rate, channels and format filled in beforehand; the other
        // fields stay zero.
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        m_File = m_Sndfile->open(m_Path.c_str(), SFM_WRITE, &info);
        {
            std::lock_guard<std::mutex> guard(s_HostMutex);
            m_Opened = s_WavOpened;
            m_Closed = s_WavClosed;
        }
        if (m_File == nullptr)
        {
            // With no handle to ask, strerror(nullptr) gives libsndfile's error from the failed
            // open.
            KitDebug(FMOD_DEBUG_LEVEL_ERROR, "the WAV file %s could not be opened: %s", m_Path.c_str(),
                     m_Sndfile->strerror(nullptr));
            return FMOD_ERR_OUTPUT_INIT;
        }
        m_Frames = 0;
        // Called after s_HostMutex is released, so the listener may call Host setters without
        // deadlocking.
        if (m_Opened != nullptr)
            m_Opened(m_Path.c_str(), rate, channels);
        return FMOD_OK;
    }
    void Deliver(const float* samples, unsigned int frames, int channels) override
    {
        if (m_File == nullptr)
            return;
        // The input is const, so clipping works on a copy. A float WAV would otherwise store
        // values beyond full scale unchanged. The member vector keeps its capacity between blocks,
        // which saves an allocation each time.
        m_Clipped.assign(samples, samples + size_t(frames) * size_t(channels));
        ClipToFullScale(m_Clipped.data(), m_Clipped.size());
        // writef_float counts frames, not single samples, and returns how many it wrote, so a
        // short write adds only what reached the file.
        m_Frames +=
            static_cast<unsigned long long>(m_Sndfile->writef_float(m_File, m_Clipped.data(), sf_count_t(frames)));
    }
    void Close() override
    {
        BuiltinOutput::Close();
        if (m_File == nullptr)
            return;
        // Closing completes the file, so the listener is told afterwards and can read it at once.
        // m_File is cleared in between, which makes a second Close harmless and prevents a second
        // report.
        m_Sndfile->close(m_File);
        m_File = nullptr;
        if (m_Closed != nullptr)
            m_Closed(m_Path.c_str(), m_Frames);
    }

private:
    KitString m_Path;
    const detail::SndfileFunctions* m_Sndfile = nullptr; // set before m_File is
    SNDFILE* m_File = nullptr;
    unsigned long long m_Frames = 0;
    std::vector<float> m_Clipped;
    Host::WavOpened m_Opened = nullptr;
    Host::WavClosed m_Closed = nullptr;
};

// SDL's playback devices, pulled by SDL's audio thread from the system's ring of mixed blocks.
class SDLOutput : public Output
{
public:
    // The window holds one callback with no object attached, and the destructor clears it.
    SDLOutput() : Output(FMOD_OUTPUTTYPE_SDL) { ios::HostWindow::SetAudioDevicesChanged(&SDLDevicesChanged); }
    ~SDLOutput() override
    {
        // Audio is closed before the object goes away, so the device opened with Fill does not
        // outlive this output.
        Close();
        ios::HostWindow::SetAudioDevicesChanged(nullptr);
    }
    Pace GetPace() const override { return Pace::Pull; }
    // The device list, with SDL's default device first.
    int DriverCount() override { return ios::HostWindow::AudioDeviceCount() + 1; }
    bool Driver(int index, Host::Driver& driver) override
    {
        if (index == 0)
        {
            driver = Host::MakeDriver("Default device");
            return true;
        }
        char name[64] = "";
        int rate = 48000, channels = 2;
        if (!ios::HostWindow::AudioDeviceInfo(index - 1, name, int(sizeof(name)), rate, channels))
            return false;
        driver = Host::MakeDriver(name, rate, channels >= 2 ? FMOD_SPEAKERMODE_STEREO : FMOD_SPEAKERMODE_MONO);
        return true;
    }
    FMOD_RESULT Open(SystemImpl& system, int driver, int rate, int channels, unsigned int frames, int buffers,
                     void* extradriverdata) override
    {
        (void)buffers;
        Host::Driver chosen;
        if (!Driver(driver, chosen))
            return FMOD_ERR_OUTPUT_INIT;
        // The default device is requested with a null name, since the label from Driver is not a
        // device name. The system is passed as Fill's user pointer and must stay alive until
        // CloseAudio.
        if (!ios::HostWindow::OpenAudio(driver == 0 ? nullptr : chosen.name, rate, channels, int(frames),
                                        &SDLOutput::Fill, &system))
            return FMOD_ERR_OUTPUT_INIT;
        if (extradriverdata != nullptr)
        {
            session = *static_cast<const FMOD_AUDIOSESSION*>(extradriverdata);
            hasSession = true;
        }
        return FMOD_OK;
    }
    void Close() override
    {
        if (ios::HostWindow::IsAudioOpen())
            ios::HostWindow::CloseAudio();
        hasSession = false;
    }

private:
    static void Fill(void* user, float* samples, int count)
    {
        // Matches the &system pointer given to OpenAudio.
        SystemImpl* system = static_cast<SystemImpl*>(user);
        // SDL's count is in single samples while the ring works in frames: 1024 samples at 2
        // channels ask for 512 frames.
        system->PullRing(samples, count / system->MixChannels());
        // A negative count cast to size_t would become huge and run past the buffer, so it is
        // turned into zero.
        ClipToFullScale(samples, size_t(count > 0 ? count : 0));
    }
};
} // namespace

// The one place where a type number becomes an object. Null and no sound share a class and differ
// in the type they carry; an unknown type gives nullptr.
Output* MakeBuiltinOutput(int type)
{
    switch (type)
    {
    case FMOD_OUTPUTTYPE_NOSOUND:
    case FMOD_OUTPUTTYPE_NULL:
        return KitNew<DiscardOutput>(type);
    case FMOD_OUTPUTTYPE_WAVWRITER:
        return KitNew<WavOutput>();
    case FMOD_OUTPUTTYPE_CAPTURE:
        return KitNew<CaptureOutput>();
    case FMOD_OUTPUTTYPE_SDL:
        return KitNew<SDLOutput>();
    default:
        return nullptr;
    }
}

void AttachCapture(Output* output, std::vector<float>* kept)
{
    // The type test is what makes the downcast valid; other outputs are ignored. The vector stays
    // the caller's and must outlive its use by the output.
    if (output != nullptr && output->type == FMOD_OUTPUTTYPE_CAPTURE)
        static_cast<CaptureOutput*>(output)->kept = kept;
}

// The host's explicit choice wins. Otherwise an open window selects SDL and no window selects the
// null output. The lock is dropped before the window is asked.
int ResolveAutomaticOutput()
{
    {
        std::lock_guard<std::mutex> guard(s_HostMutex);
        if (s_AutomaticOutput != FMOD_OUTPUTTYPE_AUTODETECT)
            return s_AutomaticOutput;
    }
    return ios::HostWindow::IsOpen() ? FMOD_OUTPUTTYPE_SDL : FMOD_OUTPUTTYPE_NULL;
}

void ClipToFullScale(float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const float sample = samples[i];
        // The comparisons are ordered so that NaN fails both and becomes silence: 1.5 gives 1, -2
        // gives -1, NaN gives 0. A plain min and max could let NaN through.
        samples[i] = sample >= -1.0f ? (sample <= 1.0f ? sample : 1.0f) : (sample < -1.0f ? -1.0f : 0.0f);
    }
}

double HostClockSeconds()
{
    Host::Clock clock = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_HostMutex);
        clock = s_Clock;
    }
    // The pointer was copied under the lock but is called outside it, so a host clock may itself
    // use Host functions.
    return clock != nullptr ? clock() : MonotonicSeconds();
}

double RealClockSeconds()
{
    Host::Clock clock = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_HostMutex);
        clock = s_RealClock;
    }
    return clock != nullptr ? clock() : MonotonicSeconds();
}

// Callers compare this with a remembered value to notice a change in the drivers. The acquire load
// pairs with the increment in NotifyDriversChanged, which follows the table update.
uint32_t DriverListGeneration()
{
    return s_DriverGeneration.load(std::memory_order_acquire);
}
} // namespace detail

namespace Host
{
Driver MakeDriver(const char* name, int systemRate, int speakerMode)
{
    Driver driver;
    // snprintf cuts a long name to the field and always terminates it. The hash below runs over
    // the cut name, so names that differ only past the cut share an identifier.
    std::snprintf(driver.name, sizeof(driver.name), "%s", name != nullptr ? name : "");
    // The identifier: the name's FNV-1a hash spread over the 16 bytes.
    uint64_t hash = 1469598103934665603ull;
    for (const char* c = driver.name; *c != 0; ++c)
        hash = (hash ^ uint8_t(*c)) * 1099511628211ull;
    for (int i = 0; i < 16; ++i)
    {
        // Bytes are taken from the lowest up: byte 1 is the hash shifted by 8, and byte 9 uses the
        // same shift on the hash remixed after byte 7. The same name therefore gives the same
        // identifier on each run.
        driver.guid.data[i] = uint8_t(hash >> ((i % 8) * 8));
        if (i == 7)
            hash = hash * 1099511628211ull + 0x9E3779B97F4A7C15ull;
    }
    driver.systemRate = systemRate;
    driver.speakerMode = speakerMode;
    return driver;
}

void SetAutomaticOutput(int outputType)
{
    std::lock_guard<std::mutex> guard(detail::s_HostMutex);
    detail::s_AutomaticOutput = outputType;
}

// Gives back the setting itself, so AUTODETECT is returned as such and not resolved to an output.
int GetAutomaticOutput()
{
    std::lock_guard<std::mutex> guard(detail::s_HostMutex);
    return detail::s_AutomaticOutput;
}

void SetWavPath(const char* path)
{
    std::lock_guard<std::mutex> guard(detail::s_HostMutex);
    detail::s_WavPath = path != nullptr ? path : "";
}

void SetClock(Clock clock)
{
    std::lock_guard<std::mutex> guard(detail::s_HostMutex);
    detail::s_Clock = clock;
}

void SetRealClock(Clock clock)
{
    std::lock_guard<std::mutex> guard(detail::s_HostMutex);
    detail::s_RealClock = clock;
}

// Replaces the list of one built-in output. A type without a table is ignored and leaves the
// generation as it was.
void SetDrivers(int outputType, const std::vector<Driver>& drivers)
{
    {
        std::lock_guard<std::mutex> guard(detail::s_HostMutex);
        const int index = detail::BuiltinIndex(outputType);
        if (index < 0)
            return;
        detail::s_Drivers[index].injected = true;
        detail::s_Drivers[index].drivers = drivers;
    }
    // Announced after the table is stored, so a reader that sees the new generation also finds the
    // new list.
    NotifyDriversChanged();
}

void ResetDrivers()
{
    {
        std::lock_guard<std::mutex> guard(detail::s_HostMutex);
        // A fresh table has injected false, which brings back the single default driver for each
        // built-in output.
        for (detail::DriverTable& table : detail::s_Drivers)
            table = detail::DriverTable();
    }
    NotifyDriversChanged();
}

void NotifyDriversChanged()
{
    detail::s_DriverGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Both pointers change under one lock, and OpenDevice reads them under one lock, so a file does
// not get a mixed pair. Null switches a callback off.
void SetWavListener(WavOpened opened, WavClosed closed)
{
    std::lock_guard<std::mutex> guard(detail::s_HostMutex);
    detail::s_WavOpened = opened;
    detail::s_WavClosed = closed;
}
} // namespace Host
} // namespace FMOD
