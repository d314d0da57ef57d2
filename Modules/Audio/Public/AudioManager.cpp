/*
 * Brings up, feeds and tears down the FMOD sound system for the whole engine. Loading leads
 * through PostLoad to InitFMOD, which tries SetupOutput with falling demands and then builds the
 * channel groups, the clock and the sound layer; a changed setting or device runs CloseFMOD and
 * InitFMOD again through ResetSoundSystem. Update then drives mixers, pending starts, listeners,
 * sources and zones before it lets FMOD process the frame. The mixing callback shares two things
 * with this code: the clock state, advanced per mixed block, and an atomic pointer to the DSP
 * graph, which is withdrawn before that graph is reformatted or destroyed.
 */
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioClockState.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioFilter.h"
#include "Modules/Audio/Public/AudioKitHooks.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Runtime/Input/TimeManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/AudioScriptBuffers.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Declared ahead because the registration macro below takes their addresses at file scope, while
// the bodies come later in the other unnamed namespace block.
void InitializeAudioManagerClass();
void CleanupAudioManagerClass();
} // namespace

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AudioManager, 11, kTypeNoFlags, &InitializeAudioManagerClass, nullptr,
                                      &CleanupAudioManagerClass)

namespace
{
// The kit's debug level word the engine runs with: time stamps and threads on whatever it prints.
constexpr unsigned int kKitDebugLevel = (1u << 24) | (1u << 27);
constexpr int kDefaultSpeakerMode = FMOD_SPEAKERMODE_STEREO;
constexpr int kSpeakerModeNeverLowered = FMOD_SPEAKERMODE_STEREO_ENCODED;

// One clock for the process, not one per sound system: InitFMOD seeds it again after each reset,
// and Update refreshes its sample rate and flags while MasterProcess moves the tick forward.
AudioClockState s_ClockState = {};

// The pass-through unit on the master group: counts the frames mixed into the clock and passes its input on.
int32_t MasterProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t, int32_t outChannels)
{
    // The cast holds because InitFMOD hands the clock to CreateInstance as the effect's data.
    // Counting here ties the tick to frames really mixed, not to frame time: a block of 1024
    // frames moves it by 1024 whatever the channel count.
    AdvanceDSPTick(*static_cast<AudioClockState*>(state->effectData), length);
    // Without this copy the whole mix would be silent, since everything audible passes through
    // this unit. With 1024 frames and 2 channels it moves 1024 * 2 * 4 = 8192 bytes; a channel
    // count of zero or less copies nothing.
    std::memcpy(out, in, size_t(length) * size_t(outChannels > 0 ? outChannels : 0) * sizeof(float));
    return 0;
}

const AudioEffectDefinition& MasterDefinition()
{
    // Built once, on the first call, and shared by every later system. The zero-initialised struct
    // leaves all callbacks except the process one null and declares no parameters.
    static const AudioEffectDefinition definition = []
    {
        AudioEffectDefinition made = {};
        made.structSize = sizeof(AudioEffectDefinition);
        made.parameterStructSize = sizeof(AudioEffectParameterDefinition);
        std::strcpy(made.name, "MasterDSP");
        made.process = &MasterProcess;
        return made;
    }();
    return definition;
}

// The recorder output plug-in: one driver of its own name; its initialisation remembers what it is given and
// asks for float samples. Nothing in this program switches to it.
struct RecorderOutput
{
    FMOD::OUTPUT_STATE* state = nullptr;
    int rate = 0;
    int channels = 0;
};
RecorderOutput s_Recorder;
const char* const kRecorderName = "ZorvaAudioRenderer";

FMOD_RESULT RecorderDriverCount(FMOD::OUTPUT_STATE*, int* count)
{
    *count = 1;
    return FMOD_OK;
}

FMOD_RESULT RecorderDriverName(FMOD::OUTPUT_STATE*, int, char* name, int length)
{
    if (name != nullptr && length > 0)
    {
        // strncpy writes no terminator when the name fills the space, so one byte is held back and
        // set by hand: a buffer of 8 gets 7 characters and a zero.
        std::strncpy(name, kRecorderName, size_t(length) - 1);
        name[length - 1] = 0;
    }
    return FMOD_OK;
}

FMOD_RESULT RecorderInit(FMOD::OUTPUT_STATE* state, int, unsigned int, int* rate, int channels, int* format, int, int,
                         void*)
{
    s_Recorder.state = state;
    s_Recorder.rate = rate != nullptr ? *rate : 0;
    s_Recorder.channels = channels;
    if (format != nullptr)
        *format = FMOD_SOUND_FORMAT_PCMFLOAT;
    return FMOD_OK;
}

FMOD::OUTPUT_DESCRIPTION s_RecorderDescription = {
    kRecorderName, 0x10000, 0, &RecorderDriverCount, &RecorderDriverName, &RecorderInit, nullptr, nullptr};

// Sources compute their own distance attenuation: the kit's is neutral.
float NeutralRolloff(FMOD::Channel*, float)
{
    return 1.0f;
}

// Limits are inclusive and low must not exceed high. Clamped(12.0f, 0.0f, 10.0f) gives 10,
// Clamped(-1, 0, 8192) gives 0, and a value inside the range comes back unchanged.
template <class T> T Clamped(T value, T low, T high)
{
    // Not-a-number lies outside every range: it takes the low end.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

void InitializeAudioManagerClass() {}

void CleanupAudioManagerClass() {}

// Calls `step` on every object of a list, reading the next link first: an object may leave during its step.
template <class T, class Step> void ForEachLinked(const IntrusiveList<T>& list, Step step)
{
    const IntrusiveListNode<T>* node = list.front();
    // Both a null link and the list's end marker stop the walk, so an empty list runs no step.
    // Only the object being visited may leave during its step; the one whose link was saved has to
    // stay linked until its turn.
    while (node != nullptr && node != list.end())
    {
        const IntrusiveListNode<T>* next = node->GetNext();
        step(*node->GetData());
        node = next;
    }
}

// Looks among the effects carrying the given flags and returns the first whose name matches
// exactly, case included. Null means either that no plug-in name is set or that no registered
// effect has it, so callers have to expect it.
const AudioEffectInternal* FindNamedDefinition(uint64_t mask, const core::string& name)
{
    if (name.empty())
        return nullptr;
    // Only the array of pointers is temporary; the definition returned lives on in the manager's
    // own list.
    dynamic_array<const AudioEffectInternal*> candidates(kMemTempAlloc);
    CollectEffectsWithFlags(candidates, mask);
    for (const AudioEffectInternal* candidate : candidates)
        if (std::strcmp(candidate->GetName(), name.c_str()) == 0)
            return candidate;
    return nullptr;
}
} // namespace

AudioClockState& GetAudioClockState()
{
    return s_ClockState;
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerBySlot(ManagerContext::kAudioManager));
}

// Dereferences without a test, so it may be called only while the manager sits in its slot. Code
// that can run earlier or later has to use the pointer form and check it, as SystemCallback does.
AudioManager& GetAudioManager()
{
    return *GetAudioManagerPtr();
}

// Sets fields only. No sound system exists until PostLoad runs, which is why nearly every method
// below first tests m_FMODSystem for null.
AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_PlatformHooks(kMemDynamicArray), m_AppliedVolume(1.0f),
      m_FMODSystem(nullptr), m_ChannelGroup_FMODMaster(nullptr), m_ChannelGroup_FX_IgnoreVol(nullptr),
      m_ChannelGroup_FX_UseVol(nullptr), m_ChannelGroup_NoFX_IgnoreVol(nullptr), m_ChannelGroup_NoFX_UseVol(nullptr),
      m_DriverCaps(0), m_DriverSpeakerMode(FMOD_SPEAKERMODE_STEREO), m_SetupDSPBufferSize(0), m_LastError(0),
      m_FMODDefaultDSPBufferLength(0), m_SoundManager(nullptr), m_MasterDSP(nullptr),
      m_EffectDefinitions(kMemDynamicArray), m_UsingEmulatedOutput(false), m_RecorderPluginHandle(0),
      m_RecorderOutput(nullptr), m_RecorderOutputType(0), m_ListenerPaused(false), m_Volume(1.0f),
      m_RolloffScale(1.0f), m_DopplerFactor(1.0f), m_DefaultSpeakerMode(kDefaultSpeakerMode), m_SampleRate(0),
      m_DSPBufferSize(0), m_VirtualVoiceCount(512), m_RealVoiceCount(32), m_DisableAudio(false),
      m_VirtualizeEffects(true), m_RequestedDSPBufferSize(0)
{
    ResetSpatializerData(m_DefaultSpatializerData);
    std::memset(m_CurrentDevice, 0, sizeof(m_CurrentDevice));
    std::memset(m_SecondDeviceIdentifier, 0, sizeof(m_SecondDeviceIdentifier));
}

AudioManager::~AudioManager()
{
    // An object taken apart without its destroy step (never published) still lets its sound system go.
    MainThreadCleanup();
}

// The field names and their order are the stored format: renaming or moving an entry breaks data
// already saved. A new field needs a place in this sequence and, if older data must yield
// something other than the default, a higher version with a conversion like the one at the end.
template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_AmbisonicDecoderPlugin, "m_AmbisonicDecoderPlugin");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    // Pads after the two bools, so that the integer that follows starts on an aligned offset.
    // Reading and writing both pass here and therefore agree on the layout.
    transfer.Align();
    transfer.Transfer(m_RequestedDSPBufferSize, "m_RequestedDSPBufferSize");
    // The first version asked for the buffer it stored.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_RequestedDSPBufferSize = m_DSPBufferSize;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioManager)

void AudioManager::Reset()
{
    // Restores the stored settings to the constructor's values, so the two lists must be changed
    // together. A running system is not touched; PostLoad notices the difference from
    // m_ActiveConfig later and rebuilds.
    Super::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = kDefaultSpeakerMode;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_AmbisonicDecoderPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    m_RequestedDSPBufferSize = 0;
    std::memset(m_CurrentDevice, 0, sizeof(m_CurrentDevice));
    std::memset(m_SecondDeviceIdentifier, 0, sizeof(m_SecondDeviceIdentifier));
}

// Brings loaded or edited values into the ranges the set-up code relies on. A real voice count of
// 0 becomes 1 and 300 becomes 255. Zero stays legal for the sample rate and the requested buffer
// size, where it stands for no request. SetupOutput calls this too, so values changed without a
// load are also covered.
void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = Clamped(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = Clamped(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = Clamped(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = Clamped(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = Clamped(m_SampleRate, 0, 96000);
    m_DSPBufferSize = Clamped(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = Clamped(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = Clamped(m_RealVoiceCount, 1, 255);
    m_RequestedDSPBufferSize = Clamped(m_RequestedDSPBufferSize, 0, 8192);
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PostLoad();
}

// The sound system goes first, while the base class part of the object is still whole; the base
// step follows.
void AudioManager::PrepareDestroy()
{
    MainThreadCleanup();
    Super::PrepareDestroy();
}

// Applies the current settings, on the first load and on every later one. The first call creates
// the system; later calls compare the settings with those the system was started with and rebuild
// it only when one differs, because a rebuild stops everything that is playing.
void AudioManager::PostLoad()
{
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitFMOD(FMOD_OUTPUTTYPE_AUTODETECT);
        m_ListenerPaused = false;
        // InitFMOD gives the system up altogether when not even the silent output starts, so the
        // pointer has to be tested again before use.
        if (m_FMODSystem == nullptr)
            return;
    }
    // Passing true keeps a graph that already exists in its present format and merely publishes it
    // again; with an empty handle this makes the first graph.
    ConfigureDSPGraph(m_FMODSystem, m_DSPGraph, true);
    // The requested buffer size is compared with the request used at set-up, not with the size in
    // use, because FMOD may grant another one. With a request of 0 and a granted 1024,
    // m_DSPBufferSize ends as 1024 while both request fields stay 0, so nothing is rebuilt.
    if (m_ActiveConfig.sampleRate != m_SampleRate || m_ActiveConfig.dspBufferSize != m_DSPBufferSize ||
        m_ActiveConfig.speakerMode != m_DefaultSpeakerMode ||
        m_ActiveConfig.virtualVoiceCount != m_VirtualVoiceCount ||
        m_ActiveConfig.realVoiceCount != m_RealVoiceCount || m_RequestedDSPBufferSize != m_SetupDSPBufferSize)
    {
        ResetSoundSystem();
        if (m_FMODSystem == nullptr)
            return;
    }
    // Comes after any rebuild, since that replaces the groups and their volumes. Only the two
    // UseVol groups are scaled; sounds placed directly in the IgnoreVol groups above them keep
    // their level.
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        ZORVA_FMOD_REPORT(m_ChannelGroup_FX_UseVol->setVolume(m_AppliedVolume),
                          "m_ChannelGroup_FX_UseVol->setVolume(m_AppliedVolume)");
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        ZORVA_FMOD_REPORT(m_ChannelGroup_NoFX_UseVol->setVolume(m_AppliedVolume),
                          "m_ChannelGroup_NoFX_UseVol->setVolume(m_AppliedVolume)");
    // The first argument is FMOD's own Doppler scale: zero keeps FMOD from shifting pitch by
    // itself. The second keeps one distance unit equal to one metre.
    ZORVA_FMOD_REPORT(m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale),
                      "m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale)");
}

// Turns an FMOD result into a bool for use in conditions, logging a failure with the caller's file
// and line. The last error is overwritten by the next failure but not cleared by a success, so it
// tells what last went wrong, not whether things are well now.
bool AudioManager::CheckFMODResult(FMOD_RESULT result, int line, const char* file, const char* message)
{
    if (result == FMOD_OK)
        return true;
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastError = result;
    DebugStringToFilePrintf(file, line, kLogModeError, "%s: \"%s\" (%d)", message, m_LastErrorString.c_str(),
                            int(result));
    return false;
}

bool AudioManager::CheckFMODResult(FMOD_RESULT result, const char* message)
{
    return CheckFMODResult(result, __LINE__, __FILE__, message);
}

// A macro so that __LINE__ and __FILE__ are those of the failing call. It expands to a call on the
// current object and works only inside member functions; it is undefined again once the last of
// them has used it.
#define ZORVA_CHECK_FMOD(result, message) CheckFMODResult((result), __LINE__, __FILE__, (message))

// Starts the system, either from nothing or on the closed system object that ResetSoundSystem
// leaves behind. Returns true only when output, groups, clock and sound layer are all in place.
// The order matters: output set-up has to be finished before rates and the clock can be read, and
// the groups need the master group.
bool AudioManager::InitFMOD(int outputType)
{
    if (m_DisableAudio)
        return false;
    unsigned int level = 0;
    if (FMOD_Debug_GetLevel(&level) == FMOD_OK && level != kKitDebugLevel &&
        FMOD_Debug_SetLevel(kKitDebugLevel) == FMOD_ERR_UNSUPPORTED)
        ErrorString("This version of FMOD does not support debug output. Please rebuild Zorva with the Debug (-D "
                    "postfixed) version of the FMOD libraries, or turn off the FMOD logging switches.");
    // Skipped during a reset: CloseFMOD closes the system but keeps the object, and with it the
    // file callbacks and user data set here.
    if (m_FMODSystem == nullptr)
    {
        // FMOD accepts its memory functions only before the first system is created, so this
        // cannot move below System_Create.
        FMOD_Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, FMOD_MEMORY_ALL);
        if (!ZORVA_CHECK_FMOD(FMOD::System_Create(&m_FMODSystem), "FMOD failed to create System object ... "))
            return false;
        m_FMODSystem->setFileSystem(&FMODFileOpen, &FMODFileClose, &FMODFileRead, &FMODFileSeek, nullptr, nullptr, -1);
        // The mixing callback finds its manager here.
        m_FMODSystem->setUserData(this);
    }
    unsigned int version = 0;
    ZORVA_FMOD_REPORT(m_FMODSystem->getVersion(&version), "m_FMODSystem->getVersion(&version)");
    // The chain stops at the first failure, and these settings have to be made before SetupOutput
    // calls init, as FMOD takes the stream buffer and output choice for the device it opens.
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->registerOutput(&s_RecorderDescription, &m_RecorderPluginHandle),
                          "FMOD failed to register internal output recorder ... ") ||
        !ZORVA_CHECK_FMOD(
            m_FMODSystem->createOutputInstance(m_RecorderPluginHandle, &m_RecorderOutput, &m_RecorderOutputType),
            "FMOD failed to create internal output recorder ... ") ||
        !ZORVA_CHECK_FMOD(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES),
                          "FMOD failed to set stream buffer size ... ") ||
        !ZORVA_CHECK_FMOD(m_FMODSystem->setCallback(&AudioManager::SystemCallback),
                          "FMOD failed to setup system callbacks ... ") ||
        !ZORVA_CHECK_FMOD(m_FMODSystem->set3DRolloffCallback(&NeutralRolloff), "FMOD failed to setup 3D rolloffs ... "))
        return false;

    // Attempt 0 uses the project's sample rate, attempt 1 goes straight to the driver's own rate.
    // If both fail, the silent output is tried, so that clocks and playback logic still run on a
    // machine without sound hardware.
    if (!SetupOutput(0, outputType) && !SetupOutput(1, outputType))
    {
        if (!SetupOutput(0, FMOD_OUTPUTTYPE_NOSOUND))
        {
            ErrorString("Unable to initalize any audio device (even FMOD nosound device), please check your audio "
                        "drivers and/or hardware for malfunction");
            CloseFMOD();
            m_FMODSystem->release();
            m_FMODSystem = nullptr;
            // From here on InitFMOD and PostLoad return at once, so a machine where nothing starts
            // does not repeat the whole failing sequence on each load.
            m_DisableAudio = true;
            return false;
        }
        if (IsInteractiveSession())
        {
            PrintConsole("FMOD failed to initialize any audio devices, running on emulated software output with no "
                         "sound. Please check your audio drivers and/or hardware for malfunction.\n");
            // Remembered so that SetSystemPause can try for a real device when the program
            // resumes.
            m_UsingEmulatedOutput = true;
        }
        else
            PrintConsole("FMOD initialized on nosound output\n");
    }

    if (!ZORVA_CHECK_FMOD(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                          "FMOD failed to setup master channel groups ... "))
        return false;

    AudioClockState& clock = GetAudioClockState();
    int rate = 0;
    ZORVA_FMOD_REPORT(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
                      "m_FMODSystem->getSoftwareFormat(&outputSampleRate, NULL, NULL, NULL, NULL, NULL)");
    StoreClockWord(clock.outputSampleRate, uint32_t(rate));
    unsigned int bufferLength = 0;
    ZORVA_FMOD_REPORT(m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr),
                      "m_FMODSystem->getDSPBufferSize(&dspBufferLength, NULL)");
    StoreClockWord(clock.dspBufferLength, bufferLength);
    // The tick is seeded before the counting unit is attached, so that MasterProcess carries on
    // from FMOD's own position. The halves join as hi * 2^32 + lo: hi = 1 and lo = 5 give
    // 4294967301.
    unsigned int hi = 0, lo = 0;
    ZORVA_FMOD_REPORT(m_FMODSystem->getDSPClock(&hi, &lo), "m_FMODSystem->getDSPClock(&hi, &lo)");
    StoreDSPTick(clock, uint64_t(hi) << 32 | lo);

    m_MasterDSP = AudioEffectInternal(MasterDefinition()).CreateInstance(m_FMODSystem, &clock, nullptr, nullptr, nullptr);
    ZORVA_FMOD_REPORT(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr),
                      "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");

    const char* const kGroupsFailed = "FMOD failed to setup channel groups ... ";
    // Builds two branches under the master group: FX_IgnoreVol holds FX_UseVol, and NoFX_IgnoreVol
    // holds NoFX_UseVol. The UseVol groups are the children so that the volume set on them in
    // PostLoad does not reach sounds playing in their parents.
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVol), kGroupsFailed) ||
        !ZORVA_CHECK_FMOD(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVol), kGroupsFailed) ||
        !ZORVA_CHECK_FMOD(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVol),
                          kGroupsFailed) ||
        !ZORVA_CHECK_FMOD(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVol), kGroupsFailed) ||
        !ZORVA_CHECK_FMOD(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVol), kGroupsFailed) ||
        !ZORVA_CHECK_FMOD(m_ChannelGroup_FX_IgnoreVol->addGroup(m_ChannelGroup_FX_UseVol), kGroupsFailed) ||
        !ZORVA_CHECK_FMOD(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVol), kGroupsFailed) ||
        !ZORVA_CHECK_FMOD(m_ChannelGroup_NoFX_IgnoreVol->addGroup(m_ChannelGroup_NoFX_UseVol), kGroupsFailed))
        return false;

    // Has to follow the attachment of the master DSP, because the new place of the reverb is found
    // by walking down from the head of the master group.
    ReRouteReverb();
    // Records the speaker mode as asked for, replacing the possibly lowered one from SetupOutput.
    // If the lowered mode stayed here, PostLoad would find a difference on each load and rebuild
    // each time.
    m_ActiveConfig.speakerMode = m_DefaultSpeakerMode;
    m_ActiveConfig.sampleRate = m_SampleRate;
    m_ActiveConfig.dspBufferSize = m_DSPBufferSize;
    m_ActiveConfig.virtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveConfig.realVoiceCount = m_RealVoiceCount;
    // Made last, so a non-null sound layer implies that the groups exist. The sound creation
    // methods test it along with the system.
    m_SoundManager = ZORVA_NEW(SoundManager, kMemAudio)();
    return true;
}

// One complete try at opening an output: choose it, read the driver's abilities, settle speaker
// mode, buffer and rate, then call init. All of these settings must precede init. False means that
// this try failed and the caller may start another with a different attempt number or output type.
bool AudioManager::SetupOutput(int attempt, int outputType)
{
    CheckConsistency();
    if (m_DisableAudio)
        outputType = FMOD_OUTPUTTYPE_NOSOUND;
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->setOutput(outputType),
                          Format("FMOD was unable to select requested output: %d", outputType).c_str()))
        return false;
    // Runs on each attempt that gets this far, so a hook can be called several times during one
    // InitFMOD and has to cope with that.
    for (PlatformHook* hook : m_PlatformHooks)
        hook->BeforeOutputSetup(*this);

    int drivers = 0;
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... ") ||
        drivers < 1)
        return false;
    int driver = 0;
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->getDriver(&driver), "FMOD failed to get driver the current driver ... "))
        return false;
    int driverRate = 0;
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, &driverRate, &m_DriverSpeakerMode),
                          "FMOD failed to get driver capabilities ... "))
        return false;

    // The request is copied three ways: m_SetupDSPBufferSize keeps it for PostLoad's comparison,
    // while m_DSPBufferSize is only a starting value that the granted length replaces at the end.
    m_SetupDSPBufferSize = m_RequestedDSPBufferSize;
    m_DSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveConfig.dspBufferSize = m_RequestedDSPBufferSize;
    m_ActiveConfig.speakerMode = m_DefaultSpeakerMode;
    m_ActiveConfig.sampleRate = m_SampleRate;
    m_ActiveConfig.virtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveConfig.realVoiceCount = m_RealVoiceCount;
    // Lowers the mode to what the driver reports, by comparing the enum numbers: a project asking
    // for 6 on a driver reporting 2 gets 2. One mode is exempt and is passed on as it is.
    if (m_DefaultSpeakerMode != kSpeakerModeNeverLowered && m_DriverSpeakerMode < m_ActiveConfig.speakerMode)
        m_ActiveConfig.speakerMode = m_DriverSpeakerMode;

    if (m_FMODSystem->setSpeakerMode(m_ActiveConfig.speakerMode) != FMOD_OK)
    {
        WarningStringMsg("FMOD could not set speaker mode to the one specified in the project settings (%d). Falling "
                         "back to stereo.",
                         m_DefaultSpeakerMode);
        if (!ZORVA_CHECK_FMOD(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }

    unsigned int bufferLength = 0;
    int bufferCount = 0;
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->getDSPBufferSize(&bufferLength, &bufferCount),
                          "FMOD failed to get number of DSP buffers"))
        return false;
    // The kit's own length, as it was the first time: a later reset with no request goes back to it.
    if (m_FMODDefaultDSPBufferLength == 0)
        m_FMODDefaultDSPBufferLength = int32_t(bufferLength);
    // A request of 512 sets 512. With no request the length remembered from the first set-up is
    // used; without it, a system that once ran at 512 would stay there after the request was taken
    // back, since FMOD would report 512 as its current length. The buffer count is handed back as
    // read.
    bufferLength = unsigned(m_RequestedDSPBufferSize != 0 ? m_DSPBufferSize : m_FMODDefaultDSPBufferLength);
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->setDSPBufferSize(bufferLength, bufferCount),
                          "FMOD failed to set DSP Buffer size ... "))
        return false;

    int softwareRate = 0, format = 0, resampler = 0;
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->getSoftwareFormat(&softwareRate, &format, nullptr, nullptr, &resampler, nullptr),
                          "FMOD failed to get software format ... "))
        return false;
    bool rateSet = false;
    // Rates are tried from most to least wanted: the project's, then the one FMOD already had,
    // then the driver's. Attempt 1 skips the first two, because FMOD may accept a rate here and
    // still fail in init; repeating it would fail the same way.
    if (attempt == 0 && m_SampleRate != 0)
    {
        rateSet = m_FMODSystem->setSoftwareFormat(m_SampleRate, format, 0, 8, resampler) == FMOD_OK;
        if (!rateSet)
            WarningStringMsg("FMOD failed to set the software format to the custom sample rate %d, trying software "
                             "fallback rate %d",
                             m_SampleRate, softwareRate);
    }
    if (attempt == 0 && !rateSet)
    {
        rateSet = m_FMODSystem->setSoftwareFormat(softwareRate, format, 0, 8, resampler) == FMOD_OK;
        if (!rateSet)
            WarningStringMsg("FMOD failed to set the software format to the previously acquired software sample rate "
                             "%d, trying device driver's system output rate %d",
                             softwareRate, driverRate);
    }
    if (!rateSet)
    {
        WarningStringMsg("Forced to initialize FMOD to to the device driver's system output rate %d, this may impact "
                         "performance and/or give inconsistent experiences compared to selected sample rate %d",
                         driverRate, m_SampleRate != 0 ? m_SampleRate : softwareRate);
        if (!ZORVA_CHECK_FMOD(m_FMODSystem->setSoftwareFormat(driverRate, format, 0, 8, resampler),
                              "FMOD failed to set the software format to the device driver's system output rate"))
            return false;
    }
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount),
                          "FMOD failed to set software channel count ... "))
        return false;

    // The platform's audio session, as the player settings ask for it.
    FMOD_AUDIOSESSION session = {};
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const bool recording = player != nullptr && player->prepareIOSForRecording;
    const bool muteOthers = player != nullptr && player->muteOtherAudioSources;
    // Recording takes precedence over muting others when both are set. Without player settings the
    // session neither records nor mutes, and it mixes with other programs.
    session.category = recording ? 4 : (muteOthers ? 2 : 1);
    session.forceSpeakersWhenRecording = player != nullptr && player->forceIOSSpeakersWhenRecording ? 1 : 0;
    session.mixWithOthers = muteOthers ? 0 : 1;
    if (!ZORVA_CHECK_FMOD(m_FMODSystem->init(m_VirtualVoiceCount, 0, &session),
                          "FMOD failed to initialize the output device."))
        return false;
    // FMOD may round the length, so the value in use is read back; it is this one that
    // m_DSPBufferSize holds from now on.
    if (m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr) == FMOD_OK)
        m_DSPBufferSize = int32_t(bufferLength);
    return true;
}

// Moves FMOD's built-in reverb from beside the master group to below its head, so that the
// reverb's sound passes through the master group's units like the rest of the mix. Does nothing
// when the expected chain of units is not there.
void AudioManager::ReRouteReverb()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    // Lets FMOD carry out graph changes still waiting from the preceding set-up, so that the walk
    // below sees the finished connections.
    ZORVA_FMOD_REPORT(m_FMODSystem->update(), "m_FMODSystem->update()");
    FMOD::DSP* dspMaster = nullptr;
    ZORVA_FMOD_REPORT(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster),
                      "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)");
    FMOD::DSP* dspMasterParent = nullptr;
    if (dspMaster != nullptr)
        ZORVA_FMOD_REPORT(dspMaster->getOutput(0, &dspMasterParent, nullptr),
                          "dspMaster->getOutput(0, &dspMasterParent, NULL)");
    if (dspMaster == nullptr || dspMasterParent == nullptr)
        return;
    // Two units down from the master group's head: the mix right below the master DSP.
    FMOD::DSP* dspTarget = nullptr;
    ZORVA_FMOD_REPORT(dspMaster->getInput(0, &dspTarget, nullptr), "dspMaster->getInput(0, &dspTarget, NULL)");
    if (dspTarget != nullptr)
        ZORVA_FMOD_REPORT(dspTarget->getInput(0, &dspTarget, nullptr), "dspTarget->getInput(0, &dspTarget, NULL)");
    if (dspTarget == nullptr)
        return;
    int inputs = 0;
    ZORVA_FMOD_REPORT(dspMasterParent->getNumInputs(&inputs), "dspMasterParent->getNumInputs(&numInputs)");
    for (int n = 0; n < inputs; ++n)
    {
        FMOD::DSP* input = nullptr;
        if (!ZORVA_FMOD_REPORT(dspMasterParent->getInput(n, &input, nullptr),
                               "dspMasterParent->getInput(n, &dspInput, NULL)"))
            continue;
        char name[32] = {};
        ZORVA_FMOD_REPORT(input->getInfo(name, nullptr, nullptr, nullptr, nullptr),
                          "dspInput->getInfo(name, NULL, NULL, NULL, NULL)");
        if (std::strcmp(name, "SFX Reverb") != 0)
            continue;
        // False and true drop the unit's outputs but keep its inputs, so the signals that feed the
        // reverb stay connected while its result is sent elsewhere.
        ZORVA_FMOD_REPORT(input->disconnectAll(false, true), "dspInput->disconnectAll(false, true)");
        ZORVA_FMOD_REPORT(dspTarget->addInput(input, nullptr), "dspTarget->addInput(dspInput, NULL)");
    }
}

// Opens a sound whose bytes come from a running download through the AudioClip file callbacks. The
// download is passed to them as user data and must therefore outlive the sound's reading. An empty
// handle is returned when there is no system or FMOD refuses.
SoundHandle AudioManager::CreateStreamSound(IWWWStream* download, int soundType, int sampleFormat, int sampleRate,
                                            int channels, bool stream, bool compressed, AudioClip* clip)
{
    if (m_FMODSystem == nullptr || m_SoundManager == nullptr || download == nullptr)
        return SoundHandle();
    FMOD_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = sampleRate;
    exinfo.format = sampleFormat;
    exinfo.decodebuffersize = 16384;
    exinfo.suggestedsoundtype = soundType;
    exinfo.useropen = &AudioClip::DownloadStreamFileOpen;
    exinfo.userclose = &AudioClip::DownloadStreamFileClose;
    exinfo.userread = &AudioClip::DownloadStreamFileRead;
    exinfo.userseek = &AudioClip::DownloadStreamFileSeek;
    exinfo.fileuserdata = download;
    FMOD_MODE mode = soundType == FMOD_SOUND_TYPE_MPEG ? 0x8051u : 0x2000051u;
    // Streaming wins over compressed: asking for both gives a stream.
    mode |= stream ? FMOD_CREATESTREAM : compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE;
    if (soundType == FMOD_SOUND_TYPE_RAW)
        mode |= 0x1000u;
    char name[32];
    // No file stands behind this sound, so the download's address serves as a name that differs
    // between live downloads.
    std::snprintf(name, sizeof(name), "0x%p", static_cast<void*>(download));
    SoundHandle sound;
    const FMOD_RESULT result = m_SoundManager->CreateSoundInternal(name, mode, &exinfo, sound, 0, clip);
    if (result != FMOD_OK)
    {
        // Recorded without a log entry, unlike the checked calls elsewhere; the caller learns of
        // the failure from the empty handle.
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastError = result;
        return SoundHandle();
    }
    return sound;
}

SoundHandle AudioManager::CreateMovieSound(AudioClip* clip)
{
    if (m_FMODSystem == nullptr || m_SoundManager == nullptr)
        return SoundHandle();
    FMOD_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // The largest length possible, since a movie's sound is produced on demand. In bytes, at 22050
    // mono 16-bit samples a second (44100 bytes), it lasts about 27 hours.
    exinfo.length = 0xFFFFFFFFu;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 22050;
    exinfo.format = FMOD_SOUND_FORMAT_PCM16;
    exinfo.decodebuffersize = 4096;
    exinfo.pcmreadcallback = &AudioClip::moviepcmread;
    // Opened through the sound layer, so that the read callback finds its clip by the sound's instance.
    SoundHandle sound;
    ZORVA_CHECK_FMOD(m_SoundManager->CreateSoundInternal(nullptr, 0x20004D1u, &exinfo, sound, 0, clip),
                     "Failed to create FMOD sound from movie");
    return sound;
}

// Makes the buffers on first use and returns the same ones until CloseFMOD deletes them. The
// result is null while audio is disabled or no system exists, and a pointer should not be kept
// across a reset.
AudioScriptBuffers* AudioManager::GetScriptBuffers()
{
    if (m_ScriptBuffers != nullptr || IsAudioDisabled() || m_FMODSystem == nullptr)
        return m_ScriptBuffers;
    unsigned int blockLength = 0;
    int blocks = 0;
    int rate = 0, format = 0, outputs = 0, inputs = 0;
    m_FMODSystem->getDSPBufferSize(&blockLength, &blocks);
    m_FMODSystem->getSoftwareFormat(&rate, &format, &outputs, &inputs, nullptr, nullptr);
    // Room for one block at the larger of the output and input channel counts, and at least one
    // channel: 1024 frames with 2 outputs and no inputs give 1024 * 2 = 2048 samples.
    m_ScriptBuffers =
        ZORVA_NEW(AudioScriptBuffers, kMemAudio)(size_t(blockLength) * size_t(std::max(std::max(outputs, inputs), 1)));
    return m_ScriptBuffers;
}

// Undoes InitFMOD but leaves the system object itself, so the caller can either release it or
// start it again. Everything that holds FMOD objects lets go before the final close; afterwards
// those pointers would be dangling.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Withdrawn first, so that the next mixed block finds no graph and stops calling into it while
    // the rest is taken down.
    m_MixGraph.store(nullptr, std::memory_order_release);
    for (PlatformHook* hook : m_PlatformHooks)
        hook->OnClose(*this);
    if (m_IsRecording)
        StopRecording();
    // Mixers keep their constant data and build their runtimes again on the next system.
    ForEachLinked(m_Mixers, [](AudioMixer& mixer) { mixer.DestroyRuntime(); });
    // Sources let go of their channels and groups before the system that made them closes.
    dynamic_array<Object*> sources(kMemTempAlloc);
    FindObjectsOfType(TypeOf<AudioSource>(), sources, false);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->RemoveFromManager();
    // Filter DSPs are made again for the next system.
    dynamic_array<Object*> filters(kMemTempAlloc);
    FindObjectsOfType(TypeOf<AudioFilter>(), filters, false);
    for (Object* filter : filters)
        static_cast<AudioFilter*>(filter)->ReleaseDSP();
    // Script filters hang on behaviours rather than being objects of their own, so every behaviour
    // is asked; those without a filter return null and are passed over.
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindObjectsOfType(TypeOf<MonoBehaviour>(), behaviours, false);
    for (Object* behaviour : behaviours)
        if (AudioCustomFilter* script = static_cast<MonoBehaviour*>(behaviour)->GetAudioCustomFilter())
            script->Cleanup();
    dynamic_array<Object*> zones(kMemTempAlloc);
    FindObjectsOfType(TypeOf<AudioReverbZone>(), zones, false);
    for (Object* zone : zones)
        static_cast<AudioReverbZone*>(zone)->ReleaseReverb();
    ForEachLinked(m_PlayableOutputs, [](AudioPlayableOutput& output) { ResetAudioPlayableOutput(output); });
    AudioSampleProviderChannel::ReleaseAll();
    // The sounds and their channels go while the groups they play in are still there.
    if (m_SoundManager != nullptr)
        ZORVA_DELETE(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    // Sized for this system's blocks and channels.
    if (m_ScriptBuffers != nullptr)
        ZORVA_DELETE(m_ScriptBuffers, kMemAudio);
    m_ScriptBuffers = nullptr;
    if (m_RecorderOutput != nullptr)
        m_FMODSystem->releaseOutputInstance(m_RecorderOutput);
    m_RecorderOutput = nullptr;
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVol, &m_ChannelGroup_NoFX_IgnoreVol,
                                     &m_ChannelGroup_FX_UseVol, &m_ChannelGroup_NoFX_UseVol};
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            ZORVA_FMOD_REPORT((*group)->release(), "channelGroup->release()");
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        ZORVA_FMOD_REPORT(m_MasterDSP->release(), "m_MasterDSP->release()");
    m_MasterDSP = nullptr;
    // Only forgotten, not released: the master group belongs to the system, unlike the four groups
    // made by createChannelGroup.
    m_ChannelGroup_FMODMaster = nullptr;
    ZORVA_FMOD_REPORT(m_FMODSystem->close(), "m_FMODSystem->close()");
}

// Rebuilds the system on the same FMOD object and then brings the scene's audio objects back onto
// it. previousOutput, if given, receives the output type in use before the close. defaultDevice
// drops the chosen device in favour of driver 0.
void AudioManager::ResetSoundSystem(int* previousOutput, bool defaultDevice)
{
    if (m_FMODSystem == nullptr)
        return;
    if (previousOutput != nullptr)
        ZORVA_FMOD_REPORT(m_FMODSystem->getOutput(previousOutput), "m_FMODSystem->getOutput(previousOutput)");
    CloseFMOD();
    // The kit keeps its driver across a close; a driver that is gone would fail every set-up attempt.
    if (defaultDevice)
    {
        std::memset(m_CurrentDevice, 0, sizeof(m_CurrentDevice));
        ZORVA_FMOD_REPORT(m_FMODSystem->setDriver(0), "m_FMODSystem->setDriver(0)");
    }
    // The handle is set aside during the rebuild and the graph is then reformatted for the new
    // rate and block length, so holders of the handle keep the same graph. It is put back even
    // when InitFMOD fails, since MainThreadCleanup still needs it to destroy the graph.
    AudioHandle graph = m_DSPGraph;
    m_DSPGraph = AudioHandle();
    if (InitFMOD(FMOD_OUTPUTTYPE_AUTODETECT))
        ConfigureDSPGraph(m_FMODSystem, graph, false);
    m_DSPGraph = graph;
    // CloseFMOD took channels and groups away from these sources, so each goes through its load
    // step again to attach to the new system. Listener filters and reverb zones follow for the
    // same reason.
    dynamic_array<Object*> sources(kMemTempAlloc);
    FindObjectsOfType(TypeOf<AudioSource>(), sources, false);
    for (Object* source : sources)
        source->AwakeFromLoad(kDefaultAwakeFromLoad);
    ForEachLinked(m_Listeners, [](AudioListener& listener) { listener.ApplyFilters(); });
    ForEachLinked(m_ReverbZones, [](AudioReverbZone& zone) { zone.Init(); });
    m_ConfigChanged = true;
    AnnounceConfigurationChange();
}

// Matches the DSP graph to the system's current format and publishes it to the mixer. The handle
// is both input and output: one that no longer resolves is replaced by a new graph.
void AudioManager::ConfigureDSPGraph(FMOD::System* system, AudioHandle& graph, bool keepExisting)
{
    if (system == nullptr)
        return;
    unsigned int bufferLength = 0;
    int rate = 0, channels = 0, speakerMode = 0;
    ZORVA_FMOD_REPORT(system->getDSPBufferSize(&bufferLength, nullptr), "system->getDSPBufferSize(&bufferLength, NULL)");
    ZORVA_FMOD_REPORT(system->getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr),
                      "system->getSoftwareFormat(&sampleRate, NULL, &channels, NULL, NULL, NULL)");
    ZORVA_FMOD_REPORT(system->getSpeakerMode(&speakerMode), "system->getSpeakerMode(&speakerMode)");
    DSPGraphFactory& factory = GetDSPGraphFactory();
    DSPGraph* existing = factory.Resolve(graph);
    // A kept graph may be mixing right now: only a system made anew (nothing mixes it yet) changes its format.
    if (existing != nullptr && keepExisting)
    {
        m_MixGraph.store(existing, std::memory_order_release);
        return;
    }
    // The mixer must not pick up a graph whose format is half changed. It sees null while the work
    // goes on, and the release store at the end pairs with the acquire load in SystemCallback, so
    // a graph seen there is fully set up.
    m_MixGraph.store(nullptr, std::memory_order_release);
    if (existing != nullptr)
        existing->InitializeFormat(speakerMode, uint32_t(channels), bufferLength, uint32_t(rate), 1);
    else
        graph = factory.Create(speakerMode, uint32_t(channels), bufferLength, uint32_t(rate), 1);
    m_MixGraph.store(factory.Resolve(graph), std::memory_order_release);
}

FMOD_RESULT AudioManager::SystemCallback(FMOD::System* system, int type, void* first, void* second)
{
    // Type 7 refuses what comes with a second argument; the mixing hooks belong to the DSP graph.
    if (type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->OnDeviceListChanged();
        return FMOD_OK;
    }
    if (type == 7 && second != nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (type != FMOD_SYSTEM_CALLBACKTYPE_PREMIX && type != FMOD_SYSTEM_CALLBACKTYPE_POSTMIX)
        return FMOD_OK;
    // The manager comes from the system's user data here rather than from the global slot, so a
    // block is always mixed with the graph of the manager that owns that system.
    void* userData = nullptr;
    if (system == nullptr || system->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return FMOD_OK;
    AudioManager& manager = *static_cast<AudioManager*>(userData);
    // FMOD passes the block's sample count in the pointer argument itself; it is a number and must
    // not be dereferenced.
    const uint32_t samples = uint32_t(reinterpret_cast<uintptr_t>(second));
    if (type == FMOD_SYSTEM_CALLBACKTYPE_PREMIX)
    {
        // Loaded once per block and kept for the matching post-mix call. If the main code swaps
        // the graph between the two, the block still ends on the graph it began with.
        manager.m_BlockGraph = manager.m_MixGraph.load(std::memory_order_acquire);
        if (manager.m_BlockGraph != nullptr)
            manager.m_BlockGraph->BeginMix(samples);
    }
    else if (manager.m_BlockGraph != nullptr && first != nullptr)
        manager.m_BlockGraph->ReadMix(static_cast<float*>(first), samples);
    return FMOD_OK;
}

// One frame of audio work. Object updates come before FMOD's own update, so that positions and
// levels set in this frame take effect in the same pass rather than one frame late.
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    // Mixers in update mode 1 advance by unscaled time and so keep moving when the game's time is
    // slowed or stopped.
    if (TimeManager* time = GetTimeManagerPtr())
        ForEachLinked(m_Mixers, [&](AudioMixer& mixer)
                      { mixer.Update(mixer.GetUpdateMode() == 1 ? time->GetUnscaledDeltaTime() : time->GetDeltaTime()); });
    ProcessPendingStarts();
    ForEachLinked(m_Listeners, [](AudioListener& listener) { listener.Update(); });
    ForEachLinked(m_Sources, [](AudioSource& source) { source.Update(); });
    ForEachLinked(m_ReverbZones, [](AudioReverbZone& zone) { zone.Update(); });
    AudioClockState& clock = GetAudioClockState();
    int rate = 0;
    if (m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) == FMOD_OK)
        StoreClockWord(clock.outputSampleRate, uint32_t(rate));
    const uint32_t paused = GetPlayerPause() != kPlayerRunning ? uint32_t(kAudioClockPaused) : 0u;
    // Only the paused bit is cleared and set anew; the updated bit is added and other flags
    // survive.
    StoreClockWord(clock.flags,
                   (ReadClockWord(clock.flags) & ~uint32_t(kAudioClockPaused)) | uint32_t(kAudioClockUpdated) | paused);
    ZORVA_FMOD_REPORT(m_FMODSystem->update(), "m_FMODSystem->update()");
    if (DSPGraph* graph = GetDSPGraphFactory().Resolve(m_DSPGraph))
        graph->ProcessEvents(false);
    if (m_ResetNeeded)
    {
        // Raised when the device in use could not be selected again.
        m_ResetNeeded = false;
        ResetSoundSystem(nullptr, true);
    }
    AnnounceConfigurationChange();
    // Read again after a possible reset, which deletes the old sound layer and leaves none when
    // the restart fails.
    if (m_SoundManager != nullptr)
        m_SoundManager->Update();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    ForEachLinked(m_Listeners, [](AudioListener& listener) { listener.FixedUpdate(); });
    ForEachLinked(m_Sources, [](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::AddListener(IntrusiveListNode<AudioListener>& node)
{
    // Unlinking first makes a repeated call move the listener to the front instead of linking it
    // twice. GetFirstListener therefore returns the one added last.
    node.RemoveFromList();
    m_Listeners.push_front(node);
}

void AudioManager::RemoveListener(IntrusiveListNode<AudioListener>& node)
{
    node.RemoveFromList();
}

// A source has separate nodes for waiting to start and for being active, and both must go, or a
// pending start could still reach a source that has left.
void AudioManager::RemoveSource(AudioSource& source)
{
    source.m_WaitingNode.RemoveFromList();
    source.m_ActiveNode.RemoveFromList();
}

AudioListener* AudioManager::GetFirstListener() const
{
    const IntrusiveListNode<AudioListener>* node = m_Listeners.front();
    return node != nullptr ? node->GetData() : nullptr;
}

// Turns requested start times into FMOD clock ticks and moves the waiting sources on. The clock is
// read once, so sources with equal relative delays in one batch start on the same tick.
void AudioManager::ProcessPendingStarts()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t now = GetDSPClock();
    const double rate = double(GetOutputSampleRate());
    ForEachLinked(m_WaitingSources,
                  [&](AudioSource& source)
                  {
                      SoundChannel& channel = source.m_Channel;
                      if (!channel.IsValid())
                          return;
                      const double start = source.m_StartTime;
                      if (start != 0.0)
                      {
                          // A positive time is absolute and leaves paused time out, so the paused
                          // ticks are added back: at 48000 Hz, 2.0 seconds with 4800 paused ticks
                          // gives 96000 + 4800 = 100800. A negative one counts from now: -0.5 at
                          // tick 100000 gives 24000 + 100000 = 124000. Zero sets no delay.
                          const uint64_t ticks = start > 0.0 ? uint64_t(start * rate) + m_TotalPausedTicks
                                                             : uint64_t(-start * rate) + now;
                          channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, uint32_t(ticks >> 32), uint32_t(ticks));
                          source.m_HasScheduledStart = true;
                      }
                      AddSource(source.m_ActiveNode);
                      source.UpdatePause();
                  });
    // Also drops the sources skipped above for want of a valid channel, so each request is looked
    // at once.
    m_WaitingSources.clear();
}

void AudioManager::SetListenerPause(bool paused)
{
    if (m_ListenerPaused == paused)
        return;
    m_ListenerPaused = paused;
    UpdatePauseStates();
}

void AudioManager::SetSystemPause(bool paused)
{
    if (m_SystemPaused == paused)
        return;
    m_SystemPaused = paused;
    // Resuming is used to leave the silent fallback: the reset looks for a real output again.
    if (!paused && m_UsingEmulatedOutput)
    {
        ResetSoundSystem();
        m_UsingEmulatedOutput = false;
    }
    UpdatePauseStates();
}

// Keeps the count of ticks spent paused, which scheduled starts need because FMOD's clock runs on
// during a pause. Listener and system pause share one interval: it opens with the first and closes
// when neither holds.
void AudioManager::UpdatePauseStates()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t now = GetDSPClock();
    if (m_ListenerPaused || m_SystemPaused)
    {
        // Zero marks that no interval is open. A second pause reason must not move the start:
        // pausing at 48000, again at 50000, and resuming fully at 96000 adds 96000 - 48000 = 48000
        // ticks.
        if (m_PauseStartTick == 0)
            m_PauseStartTick = now;
    }
    else if (m_PauseStartTick != 0)
    {
        m_TotalPausedTicks += now - m_PauseStartTick;
        m_PauseStartTick = 0;
    }
    ForEachLinked(m_Sources, [](AudioSource& source) { source.UpdatePause(); });
}

void AudioManager::SetListenerAttributes(const float position[3], const float velocity[3], const float up[3],
                                         const float forward[3])
{
    if (m_FMODSystem == nullptr)
        return;
    const FMOD_VECTOR pos = {position[0], position[1], position[2]};
    const FMOD_VECTOR vel = {velocity[0], velocity[1], velocity[2]};
    const FMOD_VECTOR fwd = {forward[0], forward[1], forward[2]};
    const FMOD_VECTOR upward = {up[0], up[1], up[2]};
    // FMOD takes forward before up, the reverse of this method's own parameter order, and a swap
    // would compile without complaint.
    ZORVA_FMOD_REPORT(m_FMODSystem->set3DListenerAttributes(0, &pos, &vel, &fwd, &upward),
                      "m_FMODSystem->set3DListenerAttributes(0, &pos, &vel, &forward, &up)");
    // The matrix is taken from the front listener rather than built from the arguments; with no
    // listener the previous one stays.
    if (AudioListener* first = GetFirstListener())
        std::memcpy(m_DefaultSpatializerData.listenerMatrix, first->GetListenerMatrix().GetPtr(),
                    sizeof(m_DefaultSpatializerData.listenerMatrix));
}

// Returns the position in output samples, or 0 when there is no system or the query fails, so 0
// does not by itself prove that the clock has just begun.
uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned int hi = 0, lo = 0;
    if (m_FMODSystem->getDSPClock(&hi, &lo) != FMOD_OK)
        return 0;
    return (uint64_t(hi) << 32) | lo;
}

uint32_t AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    if (m_FMODSystem == nullptr ||
        m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != FMOD_OK)
        return 0;
    return uint32_t(rate);
}

int AudioManager::GetSpeakerCount() const
{
    if (m_FMODSystem == nullptr)
        return 2;
    static const int kCounts[] = {1, 2, 4, 5, 6, 8};
    const int mode = m_ActiveConfig.speakerMode;
    // The table is indexed by mode minus one: mode 4 reads entry 3 and gives 5 speakers. Modes
    // outside 1 to 6 count as stereo, as does having no system.
    return mode >= 1 && mode <= 6 ? kCounts[mode - 1] : 2;
}

// Final teardown, called from both PrepareDestroy and the destructor. Pointers and handles are
// cleared as they go, so the second call finds nothing left to release.
void AudioManager::MainThreadCleanup()
{
    if (m_FMODSystem != nullptr)
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    // Clearing only unlinks the nodes; the sources, listeners and zones belong to others and live
    // on.
    m_Sources.clear();
    m_WaitingSources.clear();
    m_PlayableOutputs.clear();
    m_Listeners.clear();
    m_ReverbZones.clear();
    // These the manager does own. They go after the system, so that no unit created from a
    // definition is still being mixed.
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        ZORVA_DELETE(effect, kMemAudio);
    m_EffectDefinitions.clear_dealloc();
    // The system is gone, so no mixer thread reads the graph any more.
    m_MixGraph.store(nullptr, std::memory_order_release);
    // Asks only for an existing factory, so that shutting down does not create one just to destroy
    // nothing.
    if (DSPGraphFactory* factory = GetDSPGraphFactoryIfExists())
        factory->Destroy(m_DSPGraph);
    m_DSPGraph = AudioHandle();
}

// Null and hooks already present are ignored, so each hook is called once per event. The list
// stores bare pointers and never deletes them: a hook has to be removed before it is destroyed, as
// CloseFMOD calls every one still listed.
void AudioManager::AddPlatformHook(PlatformHook* hook)
{
    if (hook != nullptr && std::find(m_PlatformHooks.begin(), m_PlatformHooks.end(), hook) == m_PlatformHooks.end())
        m_PlatformHooks.push_back(hook);
}

void AudioManager::RemovePlatformHook(PlatformHook* hook)
{
    for (size_t i = 0; i < m_PlatformHooks.size(); ++i)
        if (m_PlatformHooks[i] == hook)
        {
            m_PlatformHooks.erase(m_PlatformHooks.begin() + i);
            return;
        }
}

#undef ZORVA_CHECK_FMOD

dynamic_array<AudioEffectInternal*>& AudioManager::GetEffectDefinitions()
{
    // Space for 1024 pointers is taken on first use, so adding definitions up to that number does
    // not move the array. MainThreadCleanup gives the memory back, after which the next call
    // reserves again.
    if (m_EffectDefinitions.capacity() == 0)
        m_EffectDefinitions.reserve(1024);
    return m_EffectDefinitions;
}

const AudioEffectInternal* AudioManager::GetSpatializerDefinition() const
{
    return FindNamedDefinition(kAudioEffectSpatializer, m_SpatializerPlugin);
}

const AudioEffectInternal* AudioManager::GetAmbisonicDecoderDefinition(int mask) const
{
    // Widened through uint32_t so that a mask with its top bit set is not sign-extended: -1
    // becomes 0xFFFFFFFF and not all 64 bits, which would match flags the caller did not name.
    return FindNamedDefinition(uint64_t(uint32_t(mask)), m_AmbisonicDecoderPlugin);
}
