/*
 * Opens and feeds the sound behind an audio clip, which can come from a stored resource, from
 * script callbacks or from a download. SampleClip holds the settings, the sound handle and the
 * resource path, while AudioClip adds a lazily made LegacyData for the other two. InitScriptFed
 * and InitStream fill that data and then call ReloadSound, which releases the old sound and lets
 * CreateSound choose the path. FMOD later calls back into the static functions for samples, seeks
 * and downloaded bytes. A separate byte queue, guarded by one mutex, supplies moviepcmread.
 */
#include "Modules/Audio/Public/AudioClip.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Modules/Audio/Public/AudioScriptBuffers.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/ZorvaWebRequest/Public/IWWWStream.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "artifacts/iOS/codegenerator/AudioScriptingClasses.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <thread>

ZORVA_IMPLEMENT_OBJECT(SampleClip, 271, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(AudioClip, 83, kTypeNoFlags)

namespace
{
// One lock for every clip's queued data.
Mutex s_QueueMutex;

// Most work on sounds starts with this gate. Once it returns true, callers use GetSoundManager()
// without a null test of their own.
bool AudioUsable()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetSoundManager() != nullptr;
}
} // namespace

// State for clips that are not opened from a resource. EnsureLegacyData makes it on first need and
// the destructor deletes it, so a null m_Legacy means the clip was never fed by script, download
// or queue.
struct AudioClip::LegacyData
{
    int soundType = 0;
    int sampleFormat = 0;
    // Guarded by s_QueueMutex, since QueueAudioData and GetQueuedAudioData may be called from
    // different threads.
    dynamic_array<uint8_t> queued{kMemAudio};
    bool callbackFed = false;
    uint32_t lengthFrames = 0;
    bool stream = false;
    // Starts at 3 and becomes 0 once ReloadSound obtains a sound.
    int legacyState = 3;
    // The script side of a clip fed by script: its domain, its object and the two methods the callbacks call.
    ScriptingDomainPtr domain = nullptr;
    // A strong handle, so the script object cannot be collected while FMOD may still ask it for
    // samples. It is released in the clip's destructor.
    ScriptingGCHandle scriptObject;
    ScriptingMethodPtr readMethod = nullptr;
    ScriptingMethodPtr positionMethod = nullptr;
    // A clip fed by a download.
    IWWWStream* download = nullptr;
    // Stays true after DropDownload. CreateSound then returns an empty handle for such a clip
    // instead of falling back to the resource path.
    bool downloadFed = false;
    bool streamWhileDownloading = false;
    bool secondFlag = false;

    void DropDownload()
    {
        // The clip owns one reference to the download. Clearing the pointer lets PrepareDestroy
        // and the destructor both call this without releasing twice.
        if (download != nullptr)
            download->Release();
        download = nullptr;
    }
};

// ---- SampleClip ----

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ModifiedNode(this), m_ClipID(NextSoundIdentifier())
{
    // Holders of this shared record can ask whether the clip still exists without keeping it
    // alive.
    m_Weak = WeakPtr<SampleClip>::CreateSharedData(kMemAudio, this);
}

SampleClip::~SampleClip()
{
    // Normally PrepareDestroy has already cleared the record. This covers a clip that is deleted
    // without that call.
    if (m_Weak != nullptr)
    {
        m_Weak->ClearTarget();
        m_Weak->Release();
        m_Weak = nullptr;
    }
}

void SampleClip::PrepareDestroy()
{
    Super::PrepareDestroy();
    // The node is a member of the clip, so it must leave its list before the clip's memory goes.
    m_ModifiedNode.RemoveFromList();
    // Sound instances see their clip as gone from here on.
    if (m_Weak != nullptr)
    {
        m_Weak->ClearTarget();
        m_Weak->Release();
        m_Weak = nullptr;
    }
}

template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    // Nothing is added here: the settings that SampleClip holds are transferred by
    // AudioClip::Transfer.
    Super::Transfer(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SampleClip)

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (!AudioUsable() || !m_Sound.IsValid())
        return SoundHandle::kLoadStateUnloaded;
    return m_Sound->GetLoadState();
}

FMOD_MODE SampleClip::GetFMODMode() const
{
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    FMOD_MODE mode = hardware ? 0x32u : 0x52u;
    // A tracker clip does not get FMOD_NONBLOCKING even when background loading is set, so its
    // open blocks the caller.
    if (m_IsTrackerFormat)
    {
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject(
                "At present background loading of tracked music files is not supported and will therefore "
                "block the system. Consider changing the load type of the AudioClip such that it is loaded "
                "when the scene is initialized.",
                GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;
    // Works on a copy, so the stored m_LoadType stays as it was set. A stereo clip of 0.3 seconds
    // with type 2 is opened as type 1 instead of a stream. A six-channel clip with type 1 and a
    // nonzero compression format goes the other way and becomes a stream.
    int loadType = m_LoadType;
    if (m_Channels < 3)
    {
        if (m_Length < 0.5f && loadType == 2)
            loadType = 1;
    }
    else if (loadType == 1 && m_CompressionFormat != 0)
        loadType = 2;
    if (loadType == 2)
        mode |= FMOD_CREATESTREAM;
    else if (loadType == 1)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else if (loadType == 0)
        mode |= FMOD_CREATESAMPLE;
    return mode;
}

uint32_t SampleClip::GetSoundFlags() const
{
    // Asks the finished mode instead of m_LoadType, because GetFMODMode may switch a clip to or
    // from streaming.
    const bool streams = (GetFMODMode() & FMOD_CREATESTREAM) != 0;
    // The conditional binds more loosely than ||, so either condition is enough to give the flag.
    return streams || (m_IsTrackerFormat && m_LoadType == 1) ? SoundHandle::kFlagOneSoundPerChannel : 0u;
}

void SampleClip::CreateSound()
{
    // A clip without a resource source leaves m_Sound untouched. Script-fed and download-fed clips
    // open through AudioClip::CreateSound instead.
    if (!AudioUsable() || m_Resource.m_Source.empty())
        return;
    m_Sound = GetSoundManager()->GetHandle(m_Resource, m_SubsoundIndex, GetFMODMode(), GetSoundFlags(), this, false);
}

bool SampleClip::LoadAudioData()
{
    if (!AudioUsable())
        return true;
    CreateSound();
    // A clip is registered as modified when its load state departs from its preload setting. Here
    // that means loading one that is not preloaded; UnloadAudioData does the same for one that is.
    if (!m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(this);
    // The result is true even when audio is off or the open fails, so callers have to use
    // GetLoadState to learn the outcome.
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (!AudioUsable())
        return true;
    if (m_Sound.IsValid())
    {
        const SoundHandle::LoadState state = m_Sound->GetLoadState();
        // This only warns, and the unload below goes ahead in any case.
        if (state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
            WarningStringObject(
                "Dynamically unloading a sound that hasn't finished loading yet. If you see this message "
                "a lot, some scripts may be doing too many dynamic load/unload operations which will "
                "negatively affect performance.",
                GetInstanceID());
    }
    m_Sound.Release();
    GetSoundManager()->UnloadClip(this);
    if (m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(this);
    return true;
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (!AudioUsable())
        return SoundChannel();
    // This is SampleClip's own CreateSound, which knows only the resource path. A clip fed by
    // script or download must already have its sound from ReloadSound.
    if (!m_Sound.IsValid())
        CreateSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // A start time of 0 means no scheduling. Otherwise the 64-bit DSP clock value is split in two
    // for FMOD: 0x100000002 is passed as high word 1 and low word 2.
    if (channel.IsValid() && startTime != 0)
        ZORVA_FMOD_REPORT(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, uint32_t(startTime >> 32),
                                            uint32_t(startTime & 0xFFFFFFFFu)),
                          "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Zorva_HiWord(startTime), "
                          "Zorva_LoWord(startTime))");
    return channel;
}

// Only copies the values. A sound that is already open keeps the mode it was opened with until the
// clip is loaded again.
void SampleClip::SetSettings(const Settings& settings)
{
    m_LoadType = settings.loadType;
    m_Channels = settings.channels;
    m_Frequency = settings.frequency;
    m_BitsPerSample = settings.bitsPerSample;
    m_Length = settings.length;
    m_IsTrackerFormat = settings.isTrackerFormat;
    m_Ambisonic = settings.ambisonic;
    m_SubsoundIndex = settings.subsoundIndex;
    m_PreloadAudioData = settings.preloadAudioData;
    m_LoadInBackground = settings.loadInBackground;
    m_Resource = settings.resource;
    m_CompressionFormat = settings.compressionFormat;
}

void SampleClip::DropSoundIfIs(const SoundHandle::Instance* instance)
{
    // The comparison lets a clip that has since taken another instance keep it. A null instance is
    // ignored.
    if (instance != nullptr && m_Sound.GetInstance() == instance)
        m_Sound.Release();
}

// ---- AudioClip ----

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : SampleClip(label, mode) {}

AudioClip::~AudioClip()
{
    if (m_Legacy != nullptr)
    {
        m_Legacy->scriptObject.Release();
        m_Legacy->DropDownload();
        ZORVA_DELETE(m_Legacy, kMemAudio);
    }
    m_Legacy = nullptr;
}

// The order matters: listeners hear of the clip's end by its ID first, then the sound and the
// download are let go, and the base clears the weak record last.
void AudioClip::PrepareDestroy()
{
    SoundInstanceDestroyedCallbacks().Invoke(GetClipID());
    ReleaseSound();
    if (m_Legacy != nullptr)
        m_Legacy->DropDownload();
    Super::PrepareDestroy();
}

// The length test is written as a negated >= because every comparison with NaN is false. A plain
// "less than 0" would let NaN through.
void AudioClip::CheckConsistency()
{
    Super::CheckConsistency();
    // A negative or NaN length from damaged data would make a source play for ever or never.
    if (!(m_Length >= 0.0f))
        m_Length = 0.0f;
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Opened when loaded unless the clip streams or waits for its first play.
    if (AudioUsable() && m_PreloadAudioData && m_LoadType != 2 && !m_Resource.m_Source.empty())
        ReloadSound();
}

void AudioClip::OnBeforeDomainUnload()
{
    if (!AudioUsable() || m_Legacy == nullptr)
        return;
    // With no domain the script callbacks return early, so FMOD cannot call into script code that
    // is being unloaded.
    m_Legacy->domain = nullptr;
    // Its script methods go with the domain.
    if (m_Legacy->callbackFed)
    {
        ReleaseSound();
        // Must stay the last step, as the clip may not be touched after it has been destroyed.
        DestroyObjectHighLevel(this);
    }
}

AudioClip::LegacyData& AudioClip::EnsureLegacyData()
{
    // An existing record is reused with its old contents, so the functions that set up a feed must
    // assign the fields they depend on.
    if (m_Legacy == nullptr)
        m_Legacy = ZORVA_NEW(LegacyData, kMemAudio)();
    return *m_Legacy;
}

// Tries the download first, then the resource, then the script callbacks. The resource and script
// paths also store the sound in m_Sound, while the download path only returns it and relies on
// ReloadSound to keep it.
SoundHandle AudioClip::CreateSound()
{
    if (m_Legacy != nullptr && m_Legacy->downloadFed)
    {
        IWWWStream* download = m_Legacy->download;
        // Until the download is done, a clip that does not stream while downloading gets an empty
        // handle. ReloadSound has to be called again later to obtain the sound.
        if (!AudioUsable() || download == nullptr || !(m_Legacy->streamWhileDownloading || download->IsDone()))
            return SoundHandle();
        return GetAudioManager().CreateStreamSound(download, m_Legacy->soundType, m_Legacy->sampleFormat, m_Frequency,
                                                   m_Channels, m_Legacy->streamWhileDownloading, m_Legacy->secondFlag,
                                                   this);
    }
    if (m_Legacy == nullptr || !m_Legacy->callbackFed)
    {
        SampleClip::CreateSound();
        return m_Sound;
    }
    if (!AudioUsable())
        return m_Sound;
    FMOD_CREATESOUNDEXINFO exinfo;
    // Zeroing makes FMOD treat the fields not set below as unused, and cbsize tells it which size
    // of the structure it was given.
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // The length is in bytes, with 4 bytes for each float sample: 44100 frames in 2 channels make
    // 352800. It has to agree with the PCMFLOAT format that InitScriptFed sets.
    exinfo.length = unsigned(m_Channels) * m_Legacy->lengthFrames * 4u;
    exinfo.numchannels = m_Channels;
    exinfo.defaultfrequency = m_Frequency;
    exinfo.format = m_Legacy->sampleFormat;
    exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    const FMOD_MODE mode = m_Legacy->stream ? 0x4D2u : 0x552u;
    // The callbacks run in the domain the sound opens in (a sample's reads run during the open), and find the
    // script arrays made here rather than on the kit's threads.
    m_Legacy->domain = GetScriptingDomain();
    GetAudioManager().GetScriptBuffers();
    ZORVA_FMOD_REPORT(GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this),
                      "GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this)");
    return m_Sound;
}

void AudioClip::ReleaseSound()
{
    if (!AudioUsable())
        return;
    m_Sound.Release();
    // Only a clip with a resource source is unloaded from the sound manager by clip.
    if (!m_Resource.m_Source.empty())
        GetSoundManager()->UnloadClip(this);
    // Cleared after the release so that a late callback does nothing. CreateSound sets the domain
    // again when it reopens a script-fed clip.
    if (m_Legacy != nullptr)
        m_Legacy->domain = nullptr;
}

bool AudioClip::InitScriptFed(uint32_t lengthFrames, int channels, int frequency, bool stream)
{
    LegacyData& legacy = EnsureLegacyData();
    m_Channels = channels;
    m_Frequency = frequency;
    // Divides in double because a float holds whole numbers exactly only up to 2^24. 88200 frames
    // at 44100 Hz give 2 seconds, and a frequency of 0 or less gives 0.
    m_Length = frequency > 0 ? float(double(lengthFrames) / double(frequency)) : 0.0f;
    m_LegacyFed = true;
    legacy.callbackFed = true;
    legacy.lengthFrames = lengthFrames;
    legacy.stream = stream;
    legacy.sampleFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
    legacy.scriptObject.AcquireStrong(GetOrCreateScriptingWrapper(this));
    const AudioScriptingClasses& classes = AudioScriptingClasses::Get();
    legacy.readMethod = classes.audioClip_InvokePCMReaderCallback_Internal;
    legacy.positionMethod = classes.audioClip_InvokePCMSetPositionCallback_Internal;
    // Has to come last: the open may call the read callback at once, which needs the script object
    // and the methods set above.
    return ReloadSound();
}

namespace
{
// The clip of a sound the sound layer opened, when it is alive and has legacy data; null after reporting otherwise.
AudioClip* LegacyClipOf(FMOD::Sound* sound, const char* function)
{
    void* record = nullptr;
    // A sound without a usable record gives null without a message. Only a clip that lacks legacy
    // data is reported below.
    if (sound == nullptr || sound->getUserData(&record) != FMOD_OK)
        return nullptr;
    SoundHandle::Instance* instance =
        SoundUserDataGeneric::OwnerOf<SoundHandle::Instance>(record, SoundHandle::Instance::kTypeName);
    // The cast also gives null when the instance belongs to a clip that is not an AudioClip.
    AudioClip* clip = instance != nullptr ? dynamic_cast<AudioClip*>(instance->GetClip()) : nullptr;
    if (clip != nullptr && clip->GetLegacyData() == nullptr)
    {
        ErrorStringMsg("Trying to call %s on non-legacy AudioClip!", function);
        return nullptr;
    }
    return clip;
}
} // namespace

// Fills FMOD's buffer by having the script write floats into a managed array and copying them out.
// Once a clip has been found the result is FMOD_OK, even if no sample or only some of them could
// be written.
FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int length)
{
    AudioClip* clip =
        LegacyClipOf(sound, "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
    if (clip == nullptr || clip->GetLegacyData() == nullptr)
        return FMOD_ERR_FILE_EOF;
    LegacyData& legacy = *clip->GetLegacyData();
    ScriptingObjectPtr target = legacy.scriptObject.Resolve();
    if (target == nullptr || legacy.domain == nullptr)
        return FMOD_OK;
    // FMOD can call this on a thread of its own, and script code may only run on a thread attached
    // to the domain.
    if (!ScriptingIsThreadAttached())
        ScriptingThreadAttach(legacy.domain);
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBuffers* buffers = manager != nullptr ? manager->GetScriptBuffers() : nullptr;
    if (buffers == nullptr)
        return FMOD_OK;
    // The array holds 4,096 floats: a longer read is served in several script calls.
    uint8_t* out = static_cast<uint8_t*>(data);
    // A read of 40000 bytes is 10000 floats and takes three calls, of 4096, 4096 and 1808 floats.
    // A remainder shorter than one float ends the loop.
    for (unsigned int done = 0; done < length;)
    {
        const size_t floats = std::min<size_t>((length - done) / sizeof(float), AudioScriptBuffers::kClipReadFloats);
        if (floats == 0)
            break;
        // Held from taking the array until its contents are copied, so another clip's read cannot
        // overwrite it in between. It is freed after each piece, which lets other reads in.
        Mutex::AutoLock lock(buffers->ClipReadMutex());
        ScriptingArrayPtr array = buffers->TakeClipReadArray(floats);
        if (array == nullptr)
            break;
        ScriptingInvocation invocation(target, legacy.readMethod);
        invocation.AddArray(array);
        invocation.objectInstanceIDContextForException = clip->GetInstanceID();
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // A failed call's array is not copied, and the rest of the buffer stays as FMOD passed it.
        if (exception != nullptr)
            break;
        std::memcpy(out + done, ScriptingArrayElementPtr(array, sizeof(float), 0), floats * sizeof(float));
        done += unsigned(floats * sizeof(float));
    }
    return FMOD_OK;
}

// Tells the script where reading will go on. The time unit is ignored, and an exception from the
// script does not change the result.
FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned int position, unsigned int)
{
    AudioClip* clip = LegacyClipOf(sound, "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, "
                                          "int, unsigned int, FMOD_TIMEUNIT)");
    if (clip == nullptr || clip->GetLegacyData() == nullptr)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    LegacyData& legacy = *clip->GetLegacyData();
    ScriptingObjectPtr target = legacy.scriptObject.Resolve();
    if (target == nullptr || legacy.domain == nullptr)
        return FMOD_OK;
    if (!ScriptingIsThreadAttached())
        ScriptingThreadAttach(legacy.domain);
    ScriptingInvocation invocation(target, legacy.positionMethod);
    invocation.AddInt(int32_t(position));
    invocation.objectInstanceIDContextForException = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::moviepcmread(FMOD::Sound* sound, void* data, unsigned int length)
{
    AudioClip* clip =
        LegacyClipOf(sound, "static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)");
    if (clip == nullptr || clip->GetLegacyData() == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    // Reports not ready until the queue holds the whole request. No partial block is handed out.
    return clip->GetQueuedAudioData(&data, length) ? FMOD_OK : FMOD_ERR_NOTREADY;
}

// Releases first and then opens, so the clip has no sound if the open fails. A false result can
// also just mean that a download is not finished.
bool AudioClip::ReloadSound()
{
    ReleaseSound();
    m_Sound = CreateSound();
    const bool obtained = m_Sound.IsValid();
    if (obtained && m_Legacy != nullptr)
        m_Legacy->legacyState = 0;
    return obtained;
}

bool AudioClip::InitStream(IWWWStream* download, const char* url, bool streamWhileDownloading, bool secondFlag,
                           int soundType)
{
    // With a null download this is all that happens, and the result is still true.
    LegacyData& legacy = EnsureLegacyData();
    if (download != nullptr)
    {
        // A type given by the caller wins, and the URL is looked at only when the type is unknown.
        const int type = soundType != FMOD_SOUND_TYPE_UNKNOWN ? soundType : SoundTypeFromURL(url);
        if (type == FMOD_SOUND_TYPE_UNKNOWN)
        {
            ErrorStringObject(
                Format("Unable to determine the audio type from the URL (%s). Please specify the type.", url ? url : "")
                    .c_str(),
                GetInstanceID());
            return false;
        }
        const bool tracker = type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M ||
                             type == FMOD_SOUND_TYPE_XM;
        if (streamWhileDownloading && tracker)
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                              "downloaded before they can play.",
                              GetInstanceID());
            return false;
        }
        // Retains the new download before dropping the old one. If both are the same stream, the
        // other order could free it in between.
        download->Retain();
        legacy.DropDownload();
        legacy.download = download;
        legacy.soundType = type;
        legacy.downloadFed = true;
        legacy.streamWhileDownloading = streamWhileDownloading;
        legacy.secondFlag = secondFlag;
        m_LegacyFed = true;
        {
            Mutex::AutoLock lock(s_QueueMutex);
            legacy.queued.reserve(65536);
        }
        // The result is ignored because a download still in progress has no sound yet, which is
        // not a failure here.
        ReloadSound();
    }
    return true;
}

namespace
{
std::atomic<unsigned int> s_DownloadSizeWaitMs{5000};

// Where a sound's reads of a download stand.
struct DownloadCursor
{
    // The cursor holds its own reference, taken on open and released on close, so reads stay valid
    // after the clip drops the download.
    IWWWStream* download;
    size_t position;
    size_t total;
};
} // namespace

void AudioClip::SetDownloadSizeWaitForTest(unsigned int milliseconds)
{
    // The open loop reads this value on each pass, so a change also affects a wait already under
    // way.
    s_DownloadSizeWaitMs = milliseconds;
}

FMOD_RESULT AudioClip::DownloadStreamFileOpen(const char* name, int, unsigned int* fileSize, void** handle,
                                              void** userData)
{
    void* parsed = nullptr;
    // The name only stands for the download the sound was opened with: any other address is refused.
    if (name == nullptr || fileSize == nullptr || handle == nullptr || std::sscanf(name, "0x%p", &parsed) != 1 ||
        parsed == nullptr || userData == nullptr || parsed != *userData)
    {
        ErrorStringMsg("Error obtaining IWWWStream from formatted string: %s", name != nullptr ? name : "");
        return FMOD_ERR_INVALID_PARAM;
    }
    IWWWStream* download = static_cast<IWWWStream*>(parsed);
    if (download->HasFailed())
        return FMOD_ERR_FILE_EOF;
    const auto start = std::chrono::steady_clock::now();
    // FMOD needs the file size at open, so the calling thread polls every millisecond until it is
    // known, by default for up to 5000 ms. A failure during the wait ends it early.
    while (!download->HasTotalSize())
    {
        if (download->HasFailed())
            return FMOD_ERR_FILE_EOF;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(s_DownloadSizeWaitMs.load()))
        {
            ErrorStringMsg("Playback of audio clip not yet possible; headers are %sdone, %d/? (%.2f%%) bytes "
                           "downloaded but size is still not known",
                           download->AreHeadersDone() ? "" : "not ", int(download->GetReceivedSize()),
                           double(download->GetProgress()) * 100.0);
            return FMOD_ERR_HTTP_TIMEOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // FMOD takes a 32-bit size, so a larger total is reported as 4294967295. The cursor keeps the
    // full value.
    const size_t total = download->GetTotalSize();
    *fileSize = unsigned(std::min<size_t>(total, 0xFFFFFFFFu));
    download->Retain();
    *handle = ZORVA_NEW(DownloadCursor, kMemAudio)(DownloadCursor{download, 0, total});
    return FMOD_OK;
}

FMOD_RESULT AudioClip::DownloadStreamFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadCursor* cursor = static_cast<DownloadCursor*>(handle);
    // The reference is released first because the pointer to the stream lives in the cursor
    // deleted next.
    cursor->download->Release();
    ZORVA_DELETE(cursor, kMemAudio);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::DownloadStreamFileRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    // Zeroed before any check, so every early return reports that no bytes were read.
    if (read != nullptr)
        *read = 0;
    if (handle == nullptr || (buffer == nullptr && size != 0))
        return FMOD_ERR_INVALID_PARAM;
    DownloadCursor& cursor = *static_cast<DownloadCursor*>(handle);
    if (cursor.position >= cursor.total)
        return FMOD_ERR_FILE_EOF;
    IWWWStream& download = *cursor.download;
    // Size and data pointer must be read under one lock, as incoming bytes could otherwise change
    // the buffer during the copy. Both paths below unlock it.
    download.LockReceived();
    const size_t received = std::min(download.GetReceivedSize(), cursor.total);
    if (received <= cursor.position)
    {
        download.UnlockReceived();
        // No new bytes means the end of the file if the download failed, and otherwise asks FMOD
        // to try again later.
        return download.HasFailed() ? FMOD_ERR_FILE_EOF : FMOD_ERR_NOTREADY;
    }
    // Short reads are normal: at position 1000 with 1500 bytes received, a request for 4096 copies
    // 500 and moves the position to 1500.
    const size_t count = std::min<size_t>(received - cursor.position, size);
    std::memcpy(buffer, download.GetReceivedData() + cursor.position, count);
    download.UnlockReceived();
    cursor.position += count;
    if (read != nullptr)
        *read = unsigned(count);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::DownloadStreamFileSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadCursor& cursor = *static_cast<DownloadCursor*>(handle);
    // Seeking is refused until the download is done, even back to bytes already received.
    if (!cursor.download->IsDone())
        return FMOD_ERR_FILE_COULDNOTSEEK;
    // A position equal to the received size is accepted, and a read from the end then reports the
    // end of the file.
    if (position > cursor.download->GetReceivedSize())
        return FMOD_ERR_FILE_EOF;
    cursor.position = position;
    return FMOD_OK;
}

int AudioClip::SoundTypeFromURL(const char* url)
{
    if (url == nullptr)
        return FMOD_SOUND_TYPE_UNKNOWN;
    // Everything after the last dot must match an entry, ignoring case. "a/b.MP3" gives MPEG,
    // while "song.ogg?id=1" matches nothing and needs an explicit type.
    const char* dot = std::strrchr(url, '.');
    if (dot == nullptr)
        return FMOD_SOUND_TYPE_UNKNOWN;
    const char* extension = dot + 1;
    struct Entry
    {
        const char* extension;
        int type;
    };
    static const Entry kTypes[] = {{"ogg", FMOD_SOUND_TYPE_OGGVORBIS}, {"mp2", FMOD_SOUND_TYPE_MPEG},
                                   {"mp3", FMOD_SOUND_TYPE_MPEG},      {"wav", FMOD_SOUND_TYPE_WAV},
                                   {"it", FMOD_SOUND_TYPE_IT},         {"xm", FMOD_SOUND_TYPE_XM},
                                   {"s3m", FMOD_SOUND_TYPE_S3M},       {"mod", FMOD_SOUND_TYPE_MOD}};
    for (const Entry& entry : kTypes)
        if (strcasecmp(extension, entry.extension) == 0)
            return entry.type;
    return FMOD_SOUND_TYPE_UNKNOWN;
}

void AudioClip::QueueAudioData(const void* data, unsigned int length)
{
    LegacyData& legacy = EnsureLegacyData();
    Mutex::AutoLock lock(s_QueueMutex);
    const size_t used = legacy.queued.size();
    // The new bytes need no clearing because the copy below fills all of them.
    legacy.queued.resize_uninitialized(used + length);
    std::memcpy(legacy.queued.data() + used, data, length);
}

bool AudioClip::GetQueuedAudioData(void** destination, unsigned int length)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return false;
    if (m_Legacy == nullptr)
    {
        ErrorStringMsg("Trying to call %s on non-legacy AudioClip!",
                       "bool AudioClip::GetQueuedAudioData(void **, unsigned int)");
        return false;
    }
    Mutex::AutoLock lock(s_QueueMutex);
    dynamic_array<uint8_t>& queued = m_Legacy->queued;
    // All or nothing: with 1000 bytes queued, a request for 400 leaves 600, and a following one
    // for 700 returns false and takes none.
    if (queued.size() < length || destination == nullptr || *destination == nullptr)
        return false;
    std::memcpy(*destination, queued.data(), length);
    // Taken bytes leave from the front, so data comes out in the order it was queued.
    queued.erase(queued.begin(), queued.begin() + length);
    return true;
}

// Stores the settings that SampleClip holds. Nothing of LegacyData is written, so a script or
// download feed has to be set up again after a load.
template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Transfer(m_Ambisonic, "m_Ambisonic");
    // Pads after the run of one-byte flags so that the next field starts on an aligned position.
    // Moving a flag across an Align call changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioClip)
