#pragma once
// The sound kit's inner parts, shared by its source files: kit memory, the lock, units (DSPs) and their
// connections, channel groups, voices, outputs and the system. Nothing outside Platform/FMOD includes this.

#include "FMOD/FMODHost.h"
#include "FMOD/FMODKit.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct SRC_STATE_tag;

namespace FMOD
{
namespace detail
{
// Memory through the hooks of FMOD_Memory_Initialize, or the C library's.
void* KitAlloc(size_t size, unsigned int type);
void KitFree(void* p);

template <class T, unsigned int Type = FMOD_MEMORY_NORMAL> struct KitAllocator
{
    typedef T value_type;
    KitAllocator() = default;
    template <class U> KitAllocator(const KitAllocator<U, Type>&) {}
    T* allocate(size_t n)
    {
        void* p = KitAlloc(n * sizeof(T), Type);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { KitFree(p); }
    template <class U> struct rebind
    {
        typedef KitAllocator<U, Type> other;
    };
    bool operator==(const KitAllocator&) const { return true; }
    bool operator!=(const KitAllocator&) const { return false; }
};
template <class T> using KitVector = std::vector<T, KitAllocator<T>>;
typedef std::vector<float, KitAllocator<float, FMOD_MEMORY_DSP_BUFFER>> SampleBuffer;
typedef std::basic_string<char, std::char_traits<char>, KitAllocator<char>> KitString;

template <class T, class... Args> T* KitNew(Args&&... args)
{
    void* p = KitAlloc(sizeof(T), FMOD_MEMORY_NORMAL);
    return p != nullptr ? new (p) T(std::forward<Args>(args)...) : nullptr;
}
template <class T> void KitDelete(T* p)
{
    if (p == nullptr)
        return;
    p->~T();
    KitFree(p);
}

// Prints a failing call or a warning as the debug level word asks.
void KitDebug(unsigned int levelBit, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The system's lock: recursive (callbacks on the mixer thread call the kit again). A thread that stops the mixer
// thread while holding it lets go of it for the wait, so that a block the mixer thread is waiting to mix can end.
class KitLock
{
public:
    void lock()
    {
        m_Mutex.lock();
        ++m_Depth;
        m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock()
    {
        if (--m_Depth == 0)
            m_Owner.store(std::thread::id(), std::memory_order_relaxed);
        m_Mutex.unlock();
    }
    bool HeldByThisThread() const { return m_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    // Lets go of every level this thread holds and answers how many; Reacquire takes them again.
    int ReleaseAll()
    {
        if (!HeldByThisThread())
            return 0;
        const int held = m_Depth;
        for (int i = 0; i < held; ++i)
            unlock();
        return held;
    }
    void Reacquire(int held)
    {
        for (int i = 0; i < held; ++i)
            lock();
    }

private:
    std::recursive_mutex m_Mutex;
    std::atomic<std::thread::id> m_Owner{};
    int m_Depth = 0;
};

class SystemImpl;
struct UnitImpl;
struct GroupImpl;
struct SoundImpl;
struct SoundPlay;

enum class UnitKind
{
    Custom,        // from a description
    Mixer,         // sums its inputs (createDSPByType)
    GroupHead,     // a group's top: its volume
    GroupMixer,    // mixes a group's channels and sub-groups
    ChannelHead,   // a voice's gains and panning
    ChannelSource, // a voice's bottom: its source at the mix rate, with its delays
    Output,        // the top of the network
    Reverb,        // the global reverb unit
    SoundSource,   // a played sound's reader (SoundPlay in its plug-in data)
};

struct ConnectionImpl : DSPConnection
{
    UnitImpl* input = nullptr;
    UnitImpl* output = nullptr;
    float mix = 1.0f;
    // The level mixed in the last block (a change ramps over the next one); negative before the first.
    float lastMix = -1.0f;
};

struct UnitImpl : DSP
{
    SystemImpl* system = nullptr;
    UnitKind kind = UnitKind::Custom;
    int type = FMOD_DSP_TYPE_UNKNOWN;
    DSP_DESCRIPTION description = {};
    DSP_STATE state = {};
    void* userData = nullptr;
    bool active = true;
    bool bypass = false;
    KitVector<ConnectionImpl*> inputs;
    KitVector<ConnectionImpl*> outputs;
    // The block this unit last produced, and its output.
    uint64_t producedBlock = 0;
    int outChannels = 0;
    SampleBuffer out;
    SampleBuffer in;
    bool visiting = false;
    GroupImpl* group = nullptr;
    int voice = -1;
    // The voice that plays this unit as its source, or -1.
    int playedBy = -1;
    // The gains the head last applied (a change ramps over the next block).
    float lastGain = -1.0f;
    // The kit's own structure, which the host may not rewire; the global reverb it may.
    bool internal() const
    {
        return kind != UnitKind::Custom && kind != UnitKind::Mixer && kind != UnitKind::Reverb;
    }
};

struct GroupImpl : ChannelGroup
{
    SystemImpl* system = nullptr;
    KitString name;
    float volume = 1.0f;
    float pitch = 1.0f;
    float audibilityFactor = 1.0f;
    bool mute = false;
    bool paused = false;
    GroupImpl* parent = nullptr;
    KitVector<GroupImpl*> children;
    UnitImpl* head = nullptr;
    UnitImpl* mixer = nullptr;
    void* userData = nullptr;
    bool master = false;
};

// A level in millibels as a gain; the floor of -10000 is silence.
float MillibelGain(float level);

// The SFX reverb unit's processing on its own, for the 3D reverbs: made, given a room record (each field held
// to the unit's range), run on interleaved blocks (wet only) and freed.
class RoomProcessor;
RoomProcessor* NewRoomProcessor();
void DeleteRoomProcessor(RoomProcessor* processor);
void SetRoom(RoomProcessor* processor, const FMOD_REVERB_PROPERTIES& room);
void ClearRoom(RoomProcessor* processor);
void RunRoom(RoomProcessor* processor, const float* in, float* out, unsigned int frames, int channels, int rate);

struct ReverbImpl : Reverb
{
    SystemImpl* system = nullptr;
    FMOD_VECTOR position = {0, 0, 0};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    FMOD_REVERB_PROPERTIES properties = {};
    bool active = true;
    void* userData = nullptr;
    RoomProcessor* processor = nullptr;
};

constexpr int kMaxChannelsPerUnit = 16;
constexpr int kMaxVoices = 4096;

struct Voice
{
    SystemImpl* system = nullptr;
    uint32_t generation = 0;
    bool used = false;
    bool ended = false;
    bool stopping = false;
    bool isVirtual = false;
    UnitImpl* head = nullptr;
    UnitImpl* source = nullptr;
    UnitImpl* played = nullptr;
    GroupImpl* group = nullptr;
    float volume = 1.0f;
    float frequency = 48000.0f;
    float pan = 0.0f;
    float spread = 0.0f;
    float panLevel3D = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    bool mute = false;
    bool paused = false;
    int priority = 128;
    // Its dry level into its group (Direct) and its send to the 3D reverbs (Room), in millibels; the flags and
    // the connection point kept as given.
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, 0, 0, nullptr};
    // The direct gain mixed in the last block (a change ramps over the next one); negative before the first.
    float lastDirect = -1.0f;
    FMOD_MODE mode = FMOD_2D | FMOD_LOOP_OFF | FMOD_SOFTWARE | FMOD_3D_LOGROLLOFF;
    FMOD_VECTOR position = {0, 0, 0};
    FMOD_VECTOR velocity = {0, 0, 0};
    uint64_t delay[4] = {0, 0, 0, 0};
    bool hasDelay[4] = {false, false, false, false};
    CHANNEL_CALLBACK callback = nullptr;
    void* userData = nullptr;
    float audibility = 1.0f;
    // Of the 3D position, refreshed every block: the distance gain and the direction in the listener's frame.
    float distanceGain = 1.0f;
    FMOD_VECTOR direction = {0, 0, 1};
    // Output gains per (output channel, source channel) of this block and of the last one.
    float gains[kMaxChannelsPerUnit * kMaxChannelsPerUnit] = {};
    float lastGains[kMaxChannelsPerUnit * kMaxChannelsPerUnit] = {};
    bool hasLastGains = false;
    float rateFactor = 1.0f;
    SRC_STATE_tag* converter = nullptr;
    int converterChannels = 0;
    SampleBuffer chunk;
};

// Where mixed blocks go and what drives their mixing.
enum class Pace
{
    Clock,   // System::update mixes as far as the host clock has gone (null, no sound, WAV)
    Stepped, // Host::StepCapture mixes
    Pull,    // the device asks (SDL)
    Plugin,  // the plug-in calls readfrommixer
};

class Output
{
public:
    explicit Output(int outputType) : type(outputType) {}
    virtual ~Output() = default;
    virtual Pace GetPace() const = 0;
    virtual int DriverCount() = 0;
    virtual bool Driver(int index, Host::Driver& driver) = 0;
    virtual FMOD_RESULT Open(SystemImpl& system, int driver, int rate, int channels, unsigned int frames,
                             int buffers, void* extradriverdata) = 0;
    virtual void Close() = 0;
    // A mixed block, on the mixer thread.
    virtual void Deliver(const float* samples, unsigned int frames, int channels)
    {
        (void)samples;
        (void)frames;
        (void)channels;
    }
    virtual void Update() {}
    // What the output takes is heard or kept; an output that discards it needs only the latest blocks mixed.
    virtual bool KeepsWhatIsMixed() const { return true; }

    const int type;
    FMOD_AUDIOSESSION session = {};
    bool hasSession = false;
};
// A built-in output of that type, or null.
Output* MakeBuiltinOutput(int type);
// Points the test capture at the system's kept samples.
void AttachCapture(Output* output, std::vector<float>* kept);
// The type the automatic choice stands for now.
int ResolveAutomaticOutput();
// Frames of the host clock since `start` at `rate`.
double HostClockSeconds();
// The real clock that unheard outputs keep to (Host::SetRealClock).
double RealClockSeconds();
uint32_t DriverListGeneration();
// Devices, plug-in outputs and the WAV writer take floats at full scale 1: louder samples are clipped to it, and
// one that is not a number (a sum of opposite infinities) is silence. The test capture keeps the mix as summed.
void ClipToFullScale(float* samples, size_t count);

class SystemImpl : public System
{
public:
    SystemImpl();
    ~SystemImpl();

    // Plays `blocks` blocks of the mixer thread's pace (clock or stepped) and returns once they are out.
    FMOD_RESULT MixBlocks(uint64_t blocks);
    // One block into `out` (frames x channels), under the lock.
    void MixBlock(float* out);
    void StartMixer();
    void StopMixer();
    // The SDL device's pull: interleaved floats from the ring, silence where it ran dry.
    void PullRing(float* out, int frames);
    // A plug-in output's read: mixes blocks as it needs.
    void ReadForPlugin(float* out, unsigned int frames);

    // Network.
    UnitImpl* NewUnit(UnitKind kind, const char* name);
    void DeleteUnit(UnitImpl* unit);
    ConnectionImpl* Connect(UnitImpl* output, UnitImpl* input);
    void Disconnect(ConnectionImpl* connection);
    void DisconnectAll(UnitImpl* unit, bool inputs, bool outputs);
    bool Reaches(UnitImpl* from, UnitImpl* to) const;
    GroupImpl* NewGroup(const char* name);
    void FreeGroup(GroupImpl* group);
    void SetParent(GroupImpl* group, GroupImpl* parent);
    // Puts `dsp` right below `head`, above what was there.
    ConnectionImpl* InsertBelow(UnitImpl* head, UnitImpl* dsp);
    void ReleaseCustomUnit(UnitImpl* unit);

    // Voices.
    Channel* HandleOf(int slot) const;
    Voice* VoiceOf(const Channel* channel, int* slot = nullptr);
    void StopVoice(int slot, bool callback);
    void AssignVoices();
    float GroupAudibility(const GroupImpl* group) const;
    bool GroupPaused(const GroupImpl* group) const;
    float GroupPitch(const GroupImpl* group) const;

    // Sounds.
    void ReadSound(UnitImpl* unit, Voice& voice, unsigned int frames, float* out);
    // A virtual voice's sound goes on in time without being read: it moves on by the frames from the DSP clock
    // (its start, end and pause delays kept), loops, or ends.
    void AdvanceVirtualSound(Voice& voice, uint64_t frames);
    // Lets `blocks` blocks pass unmixed: every voice moves on over them as a virtual one does, and so do the DSP
    // clock and the block count.
    void SkipBlocks(uint64_t blocks);
    // The stream thread carries out the seeks that channels of streams were asked for (the mixer does it first
    // when it reads such a channel before), then decodes each stream ahead of the mixer (the mixer decodes what
    // it finds missing itself). Started by the first stream play or seek, woken after each block, stopped by
    // close.
    void RequestStreamWork();
    void RunStreamSeeks();
    // Frames the stream thread has decoded ahead of the mixer, over every stream that plays.
    size_t CountFramesAhead();
    int streamPlays = 0;
    void StopStreamer();
    std::thread streamer;
    std::mutex streamMutex;
    std::condition_variable streamWake;
    bool streamRunning = false;
    bool streamStopping = false;
    bool streamHeld = false;
    uint64_t streamRequests = 0;
    void EndSoundPlay(UnitImpl* unit);
    KitVector<SoundImpl*> sounds;

    // Mixing.
    const float* Pull(UnitImpl* unit);
    void MixInputs(UnitImpl* unit);
    void ProcessChannelHead(UnitImpl* unit);
    void ProcessChannelSource(UnitImpl* unit);
    void RunSource(UnitImpl* dsp, Voice& voice, unsigned int frames, float* out);
    void ComputeGains(Voice& voice, int sourceChannels);
    bool VoiceSounds(const Voice& voice) const;
    // The global reverb unit's block: every sounding voice's send through the 3D reverbs around the listener.
    void ProcessReverbs(UnitImpl* unit);
    void FreeReverbs();
    KitVector<ReverbImpl*> reverbs;
    SampleBuffer reverbSend;
    SampleBuffer reverbWet;
    int UnitChannels(const UnitImpl* unit) const;

    void CloseNetwork();
    int MixChannels() const { return m_MixChannels; }

    KitLock lock;
    uint32_t id = 0;
    void* userData = nullptr;

    // Settings (kept across close).
    int outputType = FMOD_OUTPUTTYPE_AUTODETECT;
    Output* output = nullptr;
    int driver = 0;
    int softwareChannels = 64;
    int sampleRate = 48000;
    int format = FMOD_SOUND_FORMAT_PCMFLOAT;
    int numOutputChannels = 0;
    int maxInputChannels = 8;
    int resampler = FMOD_DSP_RESAMPLER_LINEAR;
    unsigned int bufferLength = 1024;
    int bufferCount = 4;
    unsigned int streamBufferSize = 16384;
    unsigned int streamBufferUnit = FMOD_TIMEUNIT_RAWBYTES;
    int speakerMode = FMOD_SPEAKERMODE_STEREO;
    SYSTEM_CALLBACK callback = nullptr;
    CB_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    FMOD_VECTOR listenerPosition = {0, 0, 0};
    FMOD_VECTOR listenerVelocity = {0, 0, 0};
    FMOD_VECTOR listenerForward = {0, 0, 1};
    FMOD_VECTOR listenerUp = {0, 1, 0};
    FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
    FMOD_FILE_READCALLBACK fileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
    KitVector<OUTPUT_DESCRIPTION> plugins;

    // Running state.
    bool initialized = false;
    bool outputOpen = false;
    // The output is a plug-in instance its creator owns.
    bool outputBorrowed = false;
    int m_MixChannels = 2;
    uint64_t dspClock = 0;
    uint64_t block = 0;
    double clockStart = 0.0;
    // An unheard output's frames the real clock allows mixing, carried from update to update (at most one
    // second's worth; below 0 after a block mixed ahead), and the real time of the last update.
    double unheardAllowance = 0.0;
    double unheardRealTime = 0.0;
    uint32_t seenDriverGeneration = 0;
    bool driverListChanged = false;
    UnitImpl* outputUnit = nullptr;
    UnitImpl* reverbUnit = nullptr;
    GroupImpl* masterGroup = nullptr;
    KitVector<Voice> voices;
    KitVector<GroupImpl*> groups;
    KitVector<UnitImpl*> units;
    KitVector<int> voiceOrder;
    SampleBuffer mixBlock;
    SampleBuffer postMix;
    SampleBuffer pluginCarry;

    // The mixer thread and its pace.
    std::thread mixer;
    std::mutex paceMutex;
    std::condition_variable wake;
    std::condition_variable done;
    uint64_t blocksRequested = 0;
    uint64_t blocksMixed = 0;
    bool stopping = false;
    bool mixerRunning = false;
    std::vector<float> ring;
    size_t ringRead = 0;
    size_t ringFill = 0;
    std::vector<float> captured;
};

// A played sound's position and sound, for the channel's calls (under the lock).
FMOD_RESULT SetPlayPosition(Voice& voice, unsigned int position, unsigned int postype);
FMOD_RESULT GetPlayPosition(Voice& voice, unsigned int* position, unsigned int postype);
Sound* SoundOfVoice(Voice& voice);
// Frees the sounds still open when the system is released.
void ReleaseSounds(SystemImpl& system);

// The system of a handle made by this kit.
inline SystemImpl* Impl(System* system)
{
    return static_cast<SystemImpl*>(system);
}
SystemImpl* FindSystem(uint32_t id);
// Fills `description` for one of the kit's own effect units; false for a type the kit does not make.
bool DescribeBuiltInUnit(int type, DSP_DESCRIPTION& description);
} // namespace detail

class OutputInstance
{
public:
    detail::Output* output = nullptr;
    int type = 0;
};
} // namespace FMOD
