// The kit's system: its settings, init and close, the mixer thread and the pace of each output, plug-in
// outputs, and the host's test capture.

#include "FMOD/FMODInternal.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace FMOD
{
namespace detail
{
namespace
{
// Runs the life of a sound system: its slot in a fixed registry, its settings, the opening of an
// output, mixing and teardown. The output's pace decides who asks for audio: a pull output drains
// a ring that the mixer thread refills, a clocked one gets blocks requested by update, a stepped
// one by StepCapture, and a plug-in reads the mix itself. The system's re-entrant lock guards
// settings, voices and mixing, while paceMutex guards the ring, the block counters and the stop
// flag. Changing a running output therefore means stopping the mixer thread, closing, opening, and
// starting the thread again.
constexpr int kMaxSystems = 256;
// A system sits at the slot given by its id modulo 256. Slots are written under the registry mutex
// but read without it by FindSystem, so they are atomic.
std::atomic<SystemImpl*> s_Systems[kMaxSystems];
std::mutex s_RegistryMutex;
uint32_t s_Serial = 0;
std::atomic<int> s_SystemCount{0};

// An output made from a registered output plug-in's description.
class PluginOutput : public Output
{
public:
    // The description is copied, so the plug-in's callbacks stay available whatever the caller
    // does with its own structure.
    PluginOutput(int outputType, const OUTPUT_DESCRIPTION& description)
        : Output(outputType), m_Description(description)
    {
        m_State.plugindata = nullptr;
        m_State.readfrommixer = &PluginOutput::ReadFromMixer;
        m_State.owner = this;
    }
    Pace GetPace() const override { return Pace::Plugin; }
    // A plug-in without the callback counts as one driver, and so does one whose callback succeeds
    // without writing a count. A failing callback gives 0, which makes init refuse the output.
    int DriverCount() override
    {
        int count = 1;
        if (m_Description.getnumdrivers != nullptr && m_Description.getnumdrivers(&m_State, &count) != FMOD_OK)
            return 0;
        return count;
    }
    bool Driver(int index, Host::Driver& driver) override
    {
        if (index < 0 || index >= DriverCount())
            return false;
        char name[64] = "";
        // A missing or failing name callback falls back to the plug-in's own name, and to an empty
        // string if that is null too.
        if (m_Description.getdrivername == nullptr ||
            m_Description.getdrivername(&m_State, index, name, int(sizeof(name))) != FMOD_OK)
            std::snprintf(name, sizeof(name), "%s", m_Description.name != nullptr ? m_Description.name : "");
        driver = Host::MakeDriver(name);
        return true;
    }
    // A plug-in without an init callback counts as opened. Whatever error init returns, the caller
    // sees FMOD_ERR_OUTPUT_INIT.
    FMOD_RESULT Open(SystemImpl& system, int driver, int rate, int channels, unsigned int frames, int buffers,
                     void* extradriverdata) override
    {
        m_System = &system;
        if (m_Description.init == nullptr)
            return FMOD_OK;
        int outputRate = rate;
        int outputFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
        const FMOD_RESULT result = m_Description.init(&m_State, driver, 0, &outputRate, channels, &outputFormat,
                                                      int(frames), buffers, extradriverdata);
        return result == FMOD_OK ? FMOD_OK : FMOD_ERR_OUTPUT_INIT;
    }
    // A non-null m_System marks the output as open, so a second Close does not run the plug-in's
    // close callback again.
    void Close() override
    {
        if (m_System != nullptr && m_Description.close != nullptr)
            m_Description.close(&m_State);
        m_System = nullptr;
    }
    void Update() override
    {
        if (m_System != nullptr && m_Description.update != nullptr)
            m_Description.update(&m_State);
    }

private:
    // The plug-in is handed a plain OUTPUT_STATE pointer. Deriving from it lets ReadFromMixer, a
    // static function, cast back and find the object it serves.
    struct State : OUTPUT_STATE
    {
        PluginOutput* owner;
    };
    static FMOD_RESULT ReadFromMixer(OUTPUT_STATE* state, void* buffer, unsigned int length)
    {
        PluginOutput* self = static_cast<State*>(state)->owner;
        if (self->m_System == nullptr || buffer == nullptr)
            return FMOD_ERR_UNINITIALIZED;
        // The length counts frames, so the buffer must hold length times MixChannels floats.
        self->m_System->ReadForPlugin(static_cast<float*>(buffer), length);
        // The mix is floating point and sums can pass full scale, so it is limited after mixing
        // and before the plug-in gets it.
        ClipToFullScale(static_cast<float*>(buffer), size_t(length) * size_t(self->m_System->MixChannels()));
        return FMOD_OK;
    }
    OUTPUT_DESCRIPTION m_Description;
    State m_State;
    SystemImpl* m_System = nullptr;
};

bool IsBuiltinType(int type)
{
    return type == FMOD_OUTPUTTYPE_NOSOUND || type == FMOD_OUTPUTTYPE_WAVWRITER || type == FMOD_OUTPUTTYPE_CAPTURE ||
           type == FMOD_OUTPUTTYPE_SDL || type == FMOD_OUTPUTTYPE_NULL;
}

bool Finite(float value)
{
    return std::isfinite(value);
}

// The body of the mixer thread. It waits under paceMutex, lets go, mixes under the system lock,
// lets go again, and then publishes the result under paceMutex. Other paths take paceMutex while
// holding the system lock, so this loop must never take the system lock inside paceMutex, or the
// two could deadlock.
void MixerLoop(SystemImpl* system)
{
    pthread_setname_np(pthread_self(), "Kit mixer");
    // Pace and block size are read once. That holds because an output is changed only while this
    // thread is stopped, and the buffer size cannot be set after init.
    const Pace pace = system->output->GetPace();
    const size_t blockFloats = size_t(system->bufferLength) * size_t(system->MixChannels());
    std::vector<float> block(blockFloats);
    for (;;)
    {
        {
            std::unique_lock<std::mutex> pacing(system->paceMutex);
            // A pull output is due a block when the ring has room for a whole one: with 1024
            // stereo frames and 4 buffers the ring holds 8192 floats, and mixing goes on while at
            // most 6144 are filled. Other paces wait for a request. Nothing requests blocks for a
            // plug-in, so there the thread sleeps until it is stopped.
            system->wake.wait(pacing,
                              [&]
                              {
                                  if (system->stopping)
                                      return true;
                                  if (pace == Pace::Pull)
                                      return system->ring.size() - system->ringFill >= blockFloats;
                                  return system->blocksRequested > system->blocksMixed;
                              });
            if (system->stopping)
                break;
        }
        system->lock.lock();
        system->MixBlock(block.data());
        system->lock.unlock();
        if (pace == Pace::Pull)
        {
            std::lock_guard<std::mutex> pacing(system->paceMutex);
            // The write position is derived from the read position and the fill: in a ring of
            // 8192, reading at 6144 with 4096 filled gives 10240 modulo 8192, so 2048. The copy
            // then wraps by itself at the end.
            size_t write = (system->ringRead + system->ringFill) % system->ring.size();
            for (size_t i = 0; i < blockFloats; ++i)
            {
                system->ring[write] = block[i];
                write = write + 1 == system->ring.size() ? 0 : write + 1;
            }
            // The fill grows only after the samples are in place, under the same mutex PullRing
            // takes.
            system->ringFill += blockFloats;
            continue;
        }
        // Delivery happens with neither lock held and before the counter moves, so a caller
        // waiting in MixBlocks wakes when the output already has the block.
        system->output->Deliver(block.data(), system->bufferLength, system->MixChannels());
        std::lock_guard<std::mutex> pacing(system->paceMutex);
        ++system->blocksMixed;
        system->done.notify_all();
    }
}
} // namespace

// Comparing the full id rejects one left over from an earlier system whose slot has since been
// reused.
SystemImpl* FindSystem(uint32_t id)
{
    SystemImpl* system = s_Systems[id % kMaxSystems].load(std::memory_order_acquire);
    return system != nullptr && system->id == id ? system : nullptr;
}

SystemImpl::SystemImpl() = default;

// A borrowed output belongs to the OutputInstance it came from and is deleted with that instance.
SystemImpl::~SystemImpl()
{
    if (!outputBorrowed)
        KitDelete(output);
}

// Resets the ring and counters before the thread exists, so it starts from an empty state. The
// block length, buffer count and channel count must be set by then, and no earlier mixer may still
// be joinable, since assigning over a running std::thread terminates the program.
void SystemImpl::StartMixer()
{
    {
        std::lock_guard<std::mutex> pacing(paceMutex);
        stopping = false;
        blocksRequested = 0;
        blocksMixed = 0;
        ring.assign(size_t(bufferLength) * size_t(m_MixChannels) * size_t(bufferCount), 0.0f);
        ringRead = 0;
        ringFill = 0;
    }
    mixer = std::thread(&MixerLoop, this);
    mixerRunning = true;
}

// Does nothing when no mixer runs, so it can be called twice. On return the thread has ended and
// the caller holds the system lock as deeply as before.
void SystemImpl::StopMixer()
{
    if (!mixerRunning)
        return;
    {
        std::lock_guard<std::mutex> pacing(paceMutex);
        // Setting the flag under paceMutex closes the gap between a waiter's test and its sleep;
        // without it the wake-up could be lost and the join would hang.
        stopping = true;
    }
    wake.notify_all();
    // This releases callers blocked in MixBlocks, whose blocks will no longer be mixed.
    done.notify_all();
    // A block the mixer thread waits to mix needs the lock this thread may hold.
    const int held = lock.ReleaseAll();
    mixer.join();
    // The lock is taken back to the same nesting depth. During the join it was free, so other
    // threads may have run under it.
    lock.Reacquire(held);
    mixerRunning = false;
}

// Mixes and delivers the given number of blocks before returning, either here or by waiting for
// the mixer thread. A stop ends the wait early, still with FMOD_OK. While no output is open it
// does nothing and succeeds.
FMOD_RESULT SystemImpl::MixBlocks(uint64_t count)
{
    if (count == 0 || !outputOpen)
        return FMOD_OK;
    // Called from inside the kit (a callback): the mixer thread could not take the lock, so mix here.
    if (lock.HeldByThisThread() || !mixerRunning)
    {
        std::lock_guard<KitLock> guard(lock);
        if (!initialized)
            return FMOD_ERR_UNINITIALIZED;
        for (uint64_t i = 0; i < count; ++i)
        {
            MixBlock(mixBlock.data());
            output->Deliver(mixBlock.data(), bufferLength, m_MixChannels);
            std::lock_guard<std::mutex> pacing(paceMutex);
            // Both counters move together, so the difference that the mixer thread and the waiters
            // look at stays the same.
            ++blocksMixed;
            ++blocksRequested;
        }
        return FMOD_OK;
    }
    std::unique_lock<std::mutex> pacing(paceMutex);
    blocksRequested += count;
    wake.notify_one();
    // The target is read afresh at each wake-up, so two callers asking for 2 and 3 blocks may both
    // wait until all 5 are done.
    done.wait(pacing, [&] { return blocksMixed >= blocksRequested || stopping; });
    return FMOD_OK;
}

// Passes time without mixing: 3 blocks of 1024 frames move every live voice, audible or virtual,
// and the DSP clock on by 3072 frames, and nothing reaches the output. The caller must hold the
// system lock.
void SystemImpl::SkipBlocks(uint64_t blocks)
{
    if (blocks == 0)
        return;
    const uint64_t frames = blocks * bufferLength;
    for (Voice& voice : voices)
        if (voice.used && !voice.ended)
            AdvanceVirtualSound(voice, frames);
    dspClock += frames;
    block += blocks;
    // The voices' positions have jumped, so the stream thread is asked for work at once.
    if (streamPlays > 0)
        RequestStreamWork();
}

// Serves a pull output without waiting for a mix. It takes paceMutex and not the system lock, so a
// long mix or API call does not hold it up. A negative frame count is treated as 0.
void SystemImpl::PullRing(float* out, int frames)
{
    const size_t wanted = size_t(frames > 0 ? frames : 0) * size_t(m_MixChannels);
    {
        std::lock_guard<std::mutex> pacing(paceMutex);
        const size_t taken = wanted < ringFill ? wanted : ringFill;
        for (size_t i = 0; i < taken; ++i)
        {
            out[i] = ring[ringRead];
            ringRead = ringRead + 1 == ring.size() ? 0 : ringRead + 1;
        }
        ringFill -= taken;
        // If 2048 floats are wanted and 1500 are ready, the last 548 are filled with silence.
        if (taken < wanted)
            std::memset(out + taken, 0, (wanted - taken) * sizeof(float));
    }
    // Room has been made in the ring, so the mixer thread tests again whether a whole block fits.
    wake.notify_one();
}

// Bridges the plug-in's read size and the mixer's fixed block size by carrying over what is left.
// With 1024-frame blocks a read of 1500 frames mixes two blocks and keeps 548 frames; the next
// read of 1500 mixes one more and keeps 72.
void SystemImpl::ReadForPlugin(float* out, unsigned int frames)
{
    std::lock_guard<KitLock> guard(lock);
    const size_t wanted = size_t(frames) * size_t(m_MixChannels);
    while (pluginCarry.size() < wanted)
    {
        MixBlock(mixBlock.data());
        pluginCarry.insert(pluginCarry.end(), mixBlock.begin(), mixBlock.end());
    }
    std::memcpy(out, pluginCarry.data(), wanted * sizeof(float));
    pluginCarry.erase(pluginCarry.begin(), pluginCarry.begin() + std::ptrdiff_t(wanted));
}

// Mixes one block into out, which must hold bufferLength times m_MixChannels floats. The caller
// holds the system lock. Voices are assigned before the graph is pulled, so the block is heard
// with the current choice of audible voices.
void SystemImpl::MixBlock(float* out)
{
    const size_t count = size_t(bufferLength) * size_t(m_MixChannels);
    // The callback gets the number of floats, not frames, packed into its pointer argument: 2048
    // for 1024 stereo frames.
    if (callback != nullptr)
        callback(this, FMOD_SYSTEM_CALLBACKTYPE_PREMIX, nullptr, reinterpret_cast<void*>(uintptr_t(count)));
    ++block;
    AssignVoices();
    // Virtual voices are not heard but still move on, so they stay in step with the clock.
    for (Voice& voice : voices)
        if (voice.used && !voice.ended && voice.isVirtual)
            AdvanceVirtualSound(voice, bufferLength);
    const float* mixed = Pull(outputUnit);
    std::memcpy(out, mixed, count * sizeof(float));
    if (callback != nullptr)
    {
        // The buffer is cleared first because whatever the callback leaves in it is added to the
        // mix; a callback that writes nothing changes nothing.
        std::fill(postMix.begin(), postMix.end(), 0.0f);
        callback(this, FMOD_SYSTEM_CALLBACKTYPE_POSTMIX, postMix.data(), reinterpret_cast<void*>(uintptr_t(count)));
        for (size_t i = 0; i < count; ++i)
            out[i] += postMix[i];
    }
    // The clock moves after the mix, so during the block and both callbacks it still shows the
    // block's first frame.
    dspClock += bufferLength;
    // The streams read this block: the stream thread decodes the next ones ahead.
    if (streamPlays > 0)
        RequestStreamWork();
}
} // namespace detail

using detail::Impl;
using detail::KitLock;
using detail::SystemImpl;
typedef std::lock_guard<KitLock> Locked;

// Takes the lowest free slot of the registry. On failure the caller's pointer is null, and running
// out of slots is reported as FMOD_ERR_MEMORY.
FMOD_RESULT System_Create(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = nullptr;
    // Held from the search to the store, so that two threads cannot pick the same slot.
    std::lock_guard<std::mutex> guard(detail::s_RegistryMutex);
    int slot = -1;
    for (int i = 0; i < detail::kMaxSystems && slot < 0; ++i)
        if (detail::s_Systems[i].load(std::memory_order_relaxed) == nullptr)
            slot = i;
    if (slot < 0)
        return FMOD_ERR_MEMORY;
    SystemImpl* created = detail::KitNew<SystemImpl>();
    if (created == nullptr)
        return FMOD_ERR_MEMORY;
    // The serial runs from 1 to 65535 and then returns to 1, so an id is never 0. Serial 3 in slot
    // 5 gives 0x305, or 773, and 773 modulo 256 finds slot 5 again.
    detail::s_Serial = detail::s_Serial % 0xFFFFu + 1;
    created->id = (detail::s_Serial << 8) | uint32_t(slot);
    // The id is written before this release store, so a thread that finds the pointer in
    // FindSystem also sees the id.
    detail::s_Systems[slot].store(created, std::memory_order_release);
    detail::s_SystemCount.fetch_add(1);
    *system = created;
    return FMOD_OK;
}

// Tears down in order: close ends the mixer and streamer threads first, so nothing is mixing while
// sounds, reverbs, groups and units are freed.
FMOD_RESULT System::release()
{
    SystemImpl* self = Impl(this);
    {
        Locked guard(self->lock);
        close();
        detail::ReleaseSounds(*self);
        self->FreeReverbs();
        // The list is read again on each turn because freeing a group takes it off the list; the
        // unit loop below works the same way.
        while (!self->groups.empty())
            self->FreeGroup(self->groups.back());
        while (!self->units.empty())
            self->ReleaseCustomUnit(self->units.back());
    }
    {
        std::lock_guard<std::mutex> guard(detail::s_RegistryMutex);
        // The slot is emptied before the object is deleted, so new lookups no longer find it.
        detail::s_Systems[self->id % detail::kMaxSystems].store(nullptr, std::memory_order_release);
        detail::s_SystemCount.fetch_sub(1);
    }
    // The lock is a member of the object, so its guard has to go out of scope before this.
    detail::KitDelete(self);
    return FMOD_OK;
}

namespace
{
// A setting of the system read under its lock.
template <class T> FMOD_RESULT ReadSetting(System* system, T* out, T SystemImpl::*field)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(system);
    Locked guard(self->lock);
    *out = self->*field;
    return FMOD_OK;
}

// The system's output object, made for its output type when there is none yet.
detail::Output* EnsureOutput(SystemImpl& self)
{
    if (self.output != nullptr)
        return self.output;
    // The automatic choice is written back, so from here on outputType names a concrete output and
    // getOutput reports it.
    if (self.outputType == FMOD_OUTPUTTYPE_AUTODETECT)
        self.outputType = detail::ResolveAutomaticOutput();
    if (self.outputType >= FMOD_OUTPUTTYPE_PLUGIN)
    {
        const size_t index = size_t(self.outputType - FMOD_OUTPUTTYPE_PLUGIN);
        // An index beyond the registered plug-ins leaves the output null, which callers have to
        // check.
        if (index < self.plugins.size())
            self.output = detail::KitNew<detail::PluginOutput>(self.outputType, self.plugins[index]);
    }
    else
        self.output = detail::MakeBuiltinOutput(self.outputType);
    return self.output;
}
} // namespace

// Chooses the output before init; a running system changes it through switchOutput instead.
FMOD_RESULT System::setOutput(int output)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (self->initialized)
        return FMOD_ERR_INITIALIZED;
    const int resolved = output == FMOD_OUTPUTTYPE_AUTODETECT ? detail::ResolveAutomaticOutput() : output;
    const bool plugin = resolved >= FMOD_OUTPUTTYPE_PLUGIN &&
                        size_t(resolved - FMOD_OUTPUTTYPE_PLUGIN) < self->plugins.size();
    if (!plugin && !detail::IsBuiltinType(resolved))
        return FMOD_ERR_INVALID_PARAM;
    // Asking for the same type again keeps the existing object and the chosen driver.
    if (self->output != nullptr && self->output->type == resolved)
        return FMOD_OK;
    detail::KitDelete(self->output);
    self->output = nullptr;
    self->outputType = resolved;
    // A driver index means nothing for another output, so the choice returns to the first.
    self->driver = 0;
    return EnsureOutput(*self) != nullptr ? FMOD_OK : FMOD_ERR_OUTPUT_INIT;
}

FMOD_RESULT System::getOutput(int* output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    EnsureOutput(*self);
    *output = self->outputType;
    return FMOD_OK;
}

FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    detail::Output* output = EnsureOutput(*self);
    *numdrivers = output != nullptr ? output->DriverCount() : 0;
    return FMOD_OK;
}

// Name and guid are both optional. A name that does not fit is cut to namelen - 1 characters and
// still terminated.
FMOD_RESULT System::getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    detail::Output* output = EnsureOutput(*self);
    Host::Driver driver;
    if (output == nullptr || !output->Driver(id, driver))
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && namelen > 0)
        std::snprintf(name, size_t(namelen), "%s", driver.name);
    if (guid != nullptr)
        *guid = driver.guid;
    return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, unsigned int* caps, int* controlpaneloutputrate,
                                  int* controlpanelspeakermode)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    detail::Output* output = EnsureOutput(*self);
    Host::Driver driver;
    if (output == nullptr || !output->Driver(id, driver))
        return FMOD_ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = driver.caps;
    if (controlpaneloutputrate != nullptr)
        *controlpaneloutputrate = driver.systemRate;
    if (controlpanelspeakermode != nullptr)
        *controlpanelspeakermode = driver.speakerMode;
    return FMOD_OK;
}

// Before init this only records the index. On a running system it reopens the output on the new
// driver, keeping voices and the DSP clock, and stores the index only once the open succeeds.
FMOD_RESULT System::setDriver(int driver)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    detail::Output* output = EnsureOutput(*self);
    if (output == nullptr || driver < 0 || driver >= output->DriverCount())
        return FMOD_ERR_INVALID_PARAM;
    if (!self->initialized)
    {
        self->driver = driver;
        return FMOD_OK;
    }
    // A running output reopens on the other driver; the DSP clock goes on.
    self->StopMixer();
    // The session is copied before Close, so the same one can be passed to Open whatever the
    // output does with its own fields.
    FMOD_AUDIOSESSION session = output->session;
    const bool hadSession = output->hasSession;
    output->Close();
    self->outputOpen = false;
    if (output->Open(*self, driver, self->sampleRate, self->MixChannels(), self->bufferLength, self->bufferCount,
                     hadSession ? &session : nullptr) != FMOD_OK)
        return FMOD_ERR_OUTPUT_INIT;
    self->outputOpen = true;
    self->driver = driver;
    detail::AttachCapture(output, &self->captured);
    // Moves the start time so that elapsed time matches the frames already mixed: with 96000
    // frames at 48000 Hz it lies 2 seconds back. Otherwise update would count the time of the
    // reopening as overdue audio.
    self->clockStart = detail::HostClockSeconds() - double(self->dspClock) / double(self->sampleRate);
    self->StartMixer();
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    return ReadSetting(this, driver, &SystemImpl::driver);
}

FMOD_RESULT System::setSoftwareChannels(int numsoftwarechannels)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (self->initialized)
        return FMOD_ERR_INITIALIZED;
    if (numsoftwarechannels < 0 || numsoftwarechannels > detail::kMaxVoices)
        return FMOD_ERR_INVALID_PARAM;
    self->softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareChannels(int* numsoftwarechannels)
{
    return ReadSetting(this, numsoftwarechannels, &SystemImpl::softwareChannels);
}

// Every value is checked before one is stored, so a refused call leaves the format settings as
// they were. Zero output channels is allowed and means that init takes the count from the speaker
// mode.
FMOD_RESULT System::setSoftwareFormat(int samplerate, int format, int numoutputchannels, int maxinputchannels,
                                      int resamplemethod)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (self->initialized)
        return FMOD_ERR_INITIALIZED;
    if (samplerate < 8000 || samplerate > 192000 || format < FMOD_SOUND_FORMAT_PCM8 ||
        format > FMOD_SOUND_FORMAT_PCMFLOAT || numoutputchannels < 0 ||
        numoutputchannels > detail::kMaxChannelsPerUnit || maxinputchannels < 1 ||
        maxinputchannels > detail::kMaxChannelsPerUnit || resamplemethod < FMOD_DSP_RESAMPLER_LINEAR ||
        resamplemethod > FMOD_DSP_RESAMPLER_SPLINE)
        return FMOD_ERR_INVALID_PARAM;
    detail::Output* output = EnsureOutput(*self);
    Host::Driver driver;
    // A driver that lists no rates accepts any rate in the range above; one with a list must
    // contain the exact rate.
    if (output != nullptr && output->Driver(self->driver, driver) && !driver.rates.empty())
    {
        bool accepted = false;
        for (int rate : driver.rates)
            accepted = accepted || rate == samplerate;
        if (!accepted)
            return FMOD_ERR_OUTPUT_FORMAT;
    }
    self->sampleRate = samplerate;
    self->format = format;
    self->numOutputChannels = numoutputchannels;
    self->maxInputChannels = maxinputchannels;
    self->resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, int* format, int* numoutputchannels, int* maxinputchannels,
                                      int* resamplemethod, int* bits)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (samplerate != nullptr)
        *samplerate = self->sampleRate;
    if (format != nullptr)
        *format = self->format;
    // After init this is the channel count really mixed. Before it, it is the explicit setting, or
    // the speaker mode's count when that setting is 0.
    if (numoutputchannels != nullptr)
        *numoutputchannels =
            self->initialized ? self->MixChannels()
                              : (self->numOutputChannels != 0 ? self->numOutputChannels
                                                              : FMOD_SpeakerModeChannels(self->speakerMode));
    if (maxinputchannels != nullptr)
        *maxinputchannels = self->maxInputChannels;
    if (resamplemethod != nullptr)
        *resamplemethod = self->resampler;
    if (bits != nullptr)
    {
        // Indexed by sample format: format 2 gives 16 bits, while 4 and 5 both give 32.
        static const int kBits[] = {0, 8, 16, 24, 32, 32};
        *bits = kBits[self->format];
    }
    return FMOD_OK;
}

// Locked after init, because the mix buffers, the ring and the mixer thread's block are all sized
// from these values.
FMOD_RESULT System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (self->initialized)
        return FMOD_ERR_INITIALIZED;
    // The product sets the size of the ring: 1024 frames in 4 buffers hold 4096 frames, about 85
    // ms at 48000 Hz.
    if (bufferlength < 16 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 32)
        return FMOD_ERR_INVALID_PARAM;
    self->bufferLength = bufferlength;
    self->bufferCount = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (bufferlength != nullptr)
        *bufferlength = self->bufferLength;
    if (numbuffers != nullptr)
        *numbuffers = self->bufferCount;
    return FMOD_OK;
}

// Unlike the mixer's buffer size, this can be changed after init. The size is stored with its unit
// and not converted here.
FMOD_RESULT System::setStreamBufferSize(unsigned int filebuffersize, unsigned int filebuffersizetype)
{
    if (filebuffersize == 0 || (filebuffersizetype != FMOD_TIMEUNIT_MS && filebuffersizetype != FMOD_TIMEUNIT_PCM &&
                                filebuffersizetype != FMOD_TIMEUNIT_PCMBYTES &&
                                filebuffersizetype != FMOD_TIMEUNIT_RAWBYTES))
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    self->streamBufferSize = filebuffersize;
    self->streamBufferUnit = filebuffersizetype;
    return FMOD_OK;
}

FMOD_RESULT System::getStreamBufferSize(unsigned int* filebuffersize, unsigned int* filebuffersizetype)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (filebuffersize != nullptr)
        *filebuffersize = self->streamBufferSize;
    if (filebuffersizetype != nullptr)
        *filebuffersizetype = self->streamBufferUnit;
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(int speakermode)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (self->initialized)
        return FMOD_ERR_INITIALIZED;
    if (speakermode < FMOD_SPEAKERMODE_RAW || speakermode >= FMOD_SPEAKERMODE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    detail::Output* output = EnsureOutput(*self);
    Host::Driver driver;
    // The driver's modes are a bit mask in which mode n is bit n, so mode 3 tests the value 8. A
    // mask of 0 means the driver states nothing, and any mode passes.
    if (output != nullptr && output->Driver(self->driver, driver) && driver.speakerModes != 0 &&
        (driver.speakerModes >> speakermode & 1u) == 0)
        return FMOD_ERR_INVALID_SPEAKER;
    self->speakerMode = speakermode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(int* speakermode)
{
    return ReadSetting(this, speakermode, &SystemImpl::speakerMode);
}

// Replaces all four file callbacks together, null ones included. Asynchronous reading is refused
// before anything is stored.
FMOD_RESULT System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                                  FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek,
                                  FMOD_FILE_ASYNCREADCALLBACK userasyncread,
                                  FMOD_FILE_ASYNCCANCELCALLBACK userasynccancel, int blockalign)
{
    (void)blockalign;
    if (userasyncread != nullptr || userasynccancel != nullptr)
        return FMOD_ERR_UNSUPPORTED;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    self->fileOpen = useropen;
    self->fileClose = userclose;
    self->fileRead = userread;
    self->fileSeek = userseek;
    return FMOD_OK;
}

// The callback runs with the system lock held: on whichever thread mixes for the pre- and post-mix
// calls, and on update's caller for a device list change. A long callback therefore delays every
// call that needs the lock. Null turns it off.
FMOD_RESULT System::setCallback(SYSTEM_CALLBACK callback)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    self->callback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(CB_3D_ROLLOFFCALLBACK callback)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    self->rolloffCallback = callback;
    return FMOD_OK;
}

// Stores a copy of the description. The handle is its index plus one, so 0 is never a valid
// handle.
FMOD_RESULT System::registerOutput(OUTPUT_DESCRIPTION* description, unsigned int* handle)
{
    if (description == nullptr || description->name == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    self->plugins.push_back(*description);
    *handle = unsigned(self->plugins.size());
    return FMOD_OK;
}

// Makes an output that the caller owns and can pass to switchOutput. The system does not delete
// it; releaseOutputInstance does.
FMOD_RESULT System::createOutputInstance(unsigned int handle, OutputInstance** instance, int* outputtype)
{
    if (instance == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *instance = nullptr;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (handle == 0 || handle > self->plugins.size())
        return FMOD_ERR_INVALID_PARAM;
    OutputInstance* made = detail::KitNew<OutputInstance>();
    if (made == nullptr)
        return FMOD_ERR_MEMORY;
    // Handle 1 gives the first plug-in type, matching the index arithmetic in EnsureOutput.
    made->type = FMOD_OUTPUTTYPE_PLUGIN + int(handle) - 1;
    made->output = detail::KitNew<detail::PluginOutput>(made->type, self->plugins[handle - 1]);
    *instance = made;
    if (outputtype != nullptr)
        *outputtype = made->type;
    return FMOD_OK;
}

// Moves a running system to another output while its voices and DSP clock go on. An instance with
// an output takes precedence over outputtype, which otherwise names a built-in output. The new
// output always starts on driver 0.
FMOD_RESULT System::switchOutput(int outputtype, OutputInstance* instance)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_ERR_UNINITIALIZED;
    detail::Output* next = instance != nullptr ? instance->output : nullptr;
    bool owned = false;
    if (next == nullptr)
    {
        next = detail::MakeBuiltinOutput(outputtype == FMOD_OUTPUTTYPE_AUTODETECT ? detail::ResolveAutomaticOutput()
                                                                                 : outputtype);
        // Records that the system made this output, so it must delete it on failure or at a later
        // switch.
        owned = true;
    }
    if (next == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The new output is made before the old one is stopped, so an unknown type is refused without
    // interrupting the sound.
    self->StopMixer();
    detail::Output* previous = self->output;
    FMOD_AUDIOSESSION session = previous->session;
    const bool hadSession = previous->hasSession;
    previous->Close();
    if (next->Open(*self, 0, self->sampleRate, self->MixChannels(), self->bufferLength, self->bufferCount,
                   hadSession ? &session : nullptr) != FMOD_OK)
    {
        if (owned)
            detail::KitDelete(next);
        // The new output would not open, so the old one is opened again on its former driver. The
        // call still reports the error, and outputOpen tells MixBlocks whether there is anything
        // to mix for.
        self->outputOpen = previous->Open(*self, self->driver, self->sampleRate, self->MixChannels(),
                                          self->bufferLength, self->bufferCount,
                                          hadSession ? &session : nullptr) == FMOD_OK;
        self->StartMixer();
        return FMOD_ERR_OUTPUT_INIT;
    }
    // A plug-in instance stays its creator's; a built-in output the system made is the system's.
    if (self->outputBorrowed)
        self->output = nullptr;
    else
        detail::KitDelete(previous);
    self->output = next;
    // The destructor and the next switch use this to decide whether the output is theirs to
    // delete.
    self->outputBorrowed = !owned;
    self->outputType = next->type;
    self->outputOpen = true;
    self->driver = 0;
    detail::AttachCapture(next, &self->captured);
    // The clock start is shifted as in setDriver, so that the time spent switching is not mixed as
    // a backlog.
    self->clockStart = detail::HostClockSeconds() - double(self->dspClock) / double(self->sampleRate);
    self->StartMixer();
    return FMOD_OK;
}

// An instance whose output is in use is refused, since the system still calls it; switch to
// another output first.
FMOD_RESULT System::releaseOutputInstance(OutputInstance* instance)
{
    if (instance == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (self->output == instance->output)
        return FMOD_ERR_INVALID_PARAM;
    detail::KitDelete(instance->output);
    detail::KitDelete(instance);
    return FMOD_OK;
}

// Opens the output, builds the basic graph, sets up voices and clocks, and starts the mixer.
// Calling it on an initialised system is an error, so a change of the frozen settings needs a
// close in between.
FMOD_RESULT System::init(int maxchannels, unsigned int flags, void* extradriverdata)
{
    (void)flags;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (self->initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxchannels < 1 || maxchannels > detail::kMaxVoices)
        return FMOD_ERR_INVALID_PARAM;
    detail::Output* output = EnsureOutput(*self);
    if (output == nullptr || output->DriverCount() < 1)
        return FMOD_ERR_OUTPUT_INIT;
    // The number of drivers may have dropped since setDriver, so an index now out of range falls
    // back to the first.
    if (self->driver >= output->DriverCount())
        self->driver = 0;
    // An explicit channel count wins, then the speaker mode's count; a mode that gives none falls
    // back to stereo.
    int channels = self->numOutputChannels != 0 ? self->numOutputChannels : FMOD_SpeakerModeChannels(self->speakerMode);
    if (channels <= 0)
        channels = 2;
    self->m_MixChannels = channels;
    if (output->Open(*self, self->driver, self->sampleRate, channels, self->bufferLength, self->bufferCount,
                     extradriverdata) != FMOD_OK)
        return FMOD_ERR_OUTPUT_INIT;
    self->outputOpen = true;
    detail::AttachCapture(output, &self->captured);
    self->captured.clear();
    self->outputUnit = self->NewUnit(detail::UnitKind::Output, "Output");
    self->initialized = true;
    self->masterGroup = self->NewGroup("Master");
    self->reverbUnit = self->NewUnit(detail::UnitKind::Reverb, "SFX Reverb");
    self->Connect(self->outputUnit, self->reverbUnit);
    // This fixes the number of voice slots until the next init. The old slots are overwritten, so
    // no voice carries over.
    self->voices.assign(size_t(maxchannels), detail::Voice());
    for (detail::Voice& voice : self->voices)
        voice.system = self;
    self->dspClock = 0;
    self->block = 0;
    self->clockStart = detail::HostClockSeconds();
    self->unheardAllowance = 0.0;
    self->unheardRealTime = detail::RealClockSeconds();
    // The current generation is taken as already seen, so only later changes to the driver list
    // reach the callback.
    self->seenDriverGeneration = detail::DriverListGeneration();
    self->driverListChanged = false;
    self->mixBlock.assign(size_t(self->bufferLength) * size_t(channels), 0.0f);
    self->postMix.assign(self->mixBlock.size(), 0.0f);
    self->pluginCarry.clear();
    // The thread starts last, because it may mix at once and needs the voices, the output unit and
    // the buffers prepared above.
    self->StartMixer();
    return FMOD_OK;
}

// Closing a system that is not initialised succeeds and does nothing. Sounds, groups and units
// stay until release.
FMOD_RESULT System::close()
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_OK;
    // The mixer thread delivers into the output, so it must have ended before the output is
    // closed.
    self->StopMixer();
    self->StopStreamer();
    self->output->Close();
    self->outputOpen = false;
    self->CloseNetwork();
    self->initialized = false;
    return FMOD_OK;
}

// Works out under the lock how many blocks are due, mixes them without it, then takes it again for
// housekeeping. The gap matters: if this thread still held the lock, MixBlocks would mix here
// instead of handing the work to the mixer thread.
FMOD_RESULT System::update()
{
    SystemImpl* self = Impl(this);
    uint64_t due = 0;
    {
        Locked guard(self->lock);
        if (!self->initialized)
            return FMOD_ERR_UNINITIALIZED;
        // For other paces nothing falls due here, and the MixBlocks call below returns at once.
        if (self->output->GetPace() == detail::Pace::Clock)
        {
            const double elapsed = detail::HostClockSeconds() - self->clockStart;
            const uint64_t target = elapsed > 0.0 ? uint64_t(elapsed * double(self->sampleRate)) : 0;
            // Rounds up to whole blocks: at 48000 Hz, 0.05 seconds make 2400 frames, and with the
            // clock at 1024 and blocks of 1024 the result is 2399 / 1024, so 2 blocks. The clock
            // may thus run ahead of the target, and later updates mix nothing until time catches
            // up.
            if (target > self->dspClock)
                due = (target - self->dspClock + self->bufferLength - 1) / self->bufferLength;
            // Nobody hears an output that discards its blocks: it is mixed no faster than the real clock goes,
            // and never more than its last second at once. What a host clock running ahead asks beyond that (a
            // stepped frame clock, a large frame step) passes unmixed before the blocks that are mixed, the DSP
            // clock and every voice moving on over it as virtual voices do.
            if (!self->output->KeepsWhatIsMixed())
            {
                const double real = detail::RealClockSeconds();
                const double rate = double(self->sampleRate);
                // The allowance grows with real time, up to one second of frames. If the host
                // clock jumps 1 second while 0.016 real seconds pass, 47 blocks of 1024 are due at
                // 48000 Hz but only 768 frames are allowed. That rounds up to 1 block, so 46 are
                // skipped.
                self->unheardAllowance =
                    std::min(self->unheardAllowance + std::max(real - self->unheardRealTime, 0.0) * rate, rate);
                self->unheardRealTime = real;
                const double allowed = std::ceil(self->unheardAllowance / double(self->bufferLength));
                const uint64_t heard = allowed > 0.0 ? uint64_t(allowed) : 0;
                if (due > heard)
                {
                    self->SkipBlocks(due - heard);
                    due = heard;
                }
                // Only mixed blocks are charged. In the example above the allowance falls to 768 -
                // 1024 = -256, and a negative balance permits no block until real time has made it
                // good.
                self->unheardAllowance -= double(due * self->bufferLength);
            }
        }
        const uint32_t generation = detail::DriverListGeneration();
        if (generation != self->seenDriverGeneration)
        {
            self->seenDriverGeneration = generation;
            // The change is only noted here; the callback is made after the mixing below.
            self->driverListChanged = true;
        }
    }
    self->MixBlocks(due);
    Locked guard(self->lock);
    // The lock was free while mixing, so another thread may have closed the system; that is not an
    // error for update.
    if (!self->initialized)
        return FMOD_OK;
    // Voices that finished during mixing are marked as ended and cleared up here, on the caller's
    // thread.
    for (size_t slot = 0; slot < self->voices.size(); ++slot)
        if (self->voices[slot].used && self->voices[slot].ended)
            self->StopVoice(int(slot), true);
    if (self->driverListChanged)
    {
        // Cleared before the call, so an update made from inside the callback does not report the
        // same change again.
        self->driverListChanged = false;
        if (self->callback != nullptr)
            self->callback(self, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    }
    // The callback may have closed the system, in which case the output must not be touched.
    if (!self->initialized)
        return FMOD_OK;
    self->AssignVoices();
    self->output->Update();
    return FMOD_OK;
}

FMOD_RESULT System::getVersion(unsigned int* version)
{
    if (version == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *version = FMOD_VERSION;
    return FMOD_OK;
}

// Splits the 64-bit frame count in two: 4294967301 gives hi 1 and lo 5. Both halves are read under
// one lock, so they belong to the same moment.
FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (hi != nullptr)
        *hi = unsigned(self->dspClock >> 32);
    if (lo != nullptr)
        *lo = unsigned(self->dspClock & 0xFFFFFFFFu);
    return FMOD_OK;
}

// A doppler or rolloff scale of 0 is allowed, but the distance factor must be above 0. All three
// are checked before one is stored.
FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    if (!detail::Finite(dopplerscale) || !detail::Finite(distancefactor) || !detail::Finite(rolloffscale))
        return FMOD_ERR_INVALID_FLOAT;
    if (dopplerscale < 0.0f || distancefactor <= 0.0f || rolloffscale < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    self->dopplerScale = dopplerscale;
    self->distanceFactor = distancefactor;
    self->rolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (dopplerscale != nullptr)
        *dopplerscale = self->dopplerScale;
    if (distancefactor != nullptr)
        *distancefactor = self->distanceFactor;
    if (rolloffscale != nullptr)
        *rolloffscale = self->rolloffScale;
    return FMOD_OK;
}

namespace
{
// Null passes, because the listener call takes a null vector to mean that this attribute stays as
// it is.
bool FiniteVector(const FMOD_VECTOR* v)
{
    return v == nullptr || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}
} // namespace

// There is one listener, with index 0. The vectors are all checked first, so a bad one leaves the
// others unapplied too.
FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                            const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    if (!FiniteVector(pos) || !FiniteVector(vel) || !FiniteVector(forward) || !FiniteVector(up))
        return FMOD_ERR_INVALID_FLOAT;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (pos != nullptr)
        self->listenerPosition = *pos;
    if (vel != nullptr)
        self->listenerVelocity = *vel;
    if (forward != nullptr)
        self->listenerForward = *forward;
    if (up != nullptr)
        self->listenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT System::get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward,
                                            FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    if (pos != nullptr)
        *pos = self->listenerPosition;
    if (vel != nullptr)
        *vel = self->listenerVelocity;
    if (forward != nullptr)
        *forward = self->listenerForward;
    if (up != nullptr)
        *up = self->listenerUp;
    return FMOD_OK;
}

FMOD_RESULT System::setUserData(void* userdata)
{
    SystemImpl* self = Impl(this);
    Locked guard(self->lock);
    self->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userdata)
{
    return ReadSetting(this, userdata, &SystemImpl::userData);
}

namespace Host
{
size_t CountStreamFramesAhead(System* system)
{
    if (system == nullptr)
        return 0;
    SystemImpl* self = Impl(system);
    Locked guard(self->lock);
    return self->CountFramesAhead();
}

// The flag has its own mutex, so this does not wait for the system lock. It changes before the
// wake-up, so a waiting stream thread sees the new value.
void HoldStreamThread(System* system, bool hold)
{
    if (system == nullptr)
        return;
    SystemImpl* self = Impl(system);
    {
        std::lock_guard<std::mutex> guard(self->streamMutex);
        self->streamHeld = hold;
    }
    self->streamWake.notify_all();
}

// Mixes exactly the given blocks for a stepped output and returns when they have been delivered,
// so their result can be read straight away. Zero blocks succeed without mixing.
FMOD_RESULT StepCapture(System* system, int blocks)
{
    if (system == nullptr || blocks < 0)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = Impl(system);
    {
        Locked guard(self->lock);
        if (!self->initialized)
            return FMOD_ERR_UNINITIALIZED;
        if (self->output->GetPace() != detail::Pace::Stepped)
            return FMOD_ERR_UNSUPPORTED;
    }
    // Called after the lock is released, so that the mixer thread can take it and do the work.
    return self->MixBlocks(uint64_t(blocks));
}

// This is the live vector and not a copy: init and ClearCaptured empty it, and the reference lasts
// only as long as the system.
const std::vector<float>& CapturedSamples(System* system)
{
    return Impl(system)->captured;
}

void ClearCaptured(System* system)
{
    SystemImpl* self = Impl(system);
    Locked guard(self->lock);
    self->captured.clear();
}

// False before init, for an output without a session, or for a null pointer; the caller's
// structure is then left unchanged.
bool GetOutputSession(System* system, FMOD_AUDIOSESSION* session)
{
    SystemImpl* self = Impl(system);
    Locked guard(self->lock);
    if (!self->initialized || self->output == nullptr || !self->output->hasSession || session == nullptr)
        return false;
    *session = self->output->session;
    return true;
}

int CountSystems()
{
    return detail::s_SystemCount.load();
}
} // namespace Host
} // namespace FMOD
