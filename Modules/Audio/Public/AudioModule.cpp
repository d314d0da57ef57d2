// The audio module's interface to the player: published at engine start with the three player-loop systems it
// runs, and withdrawn at shutdown.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Video/VideoTextureRegistry.h"

namespace
{
// For methods that call the sound system directly. Null means either no manager or a manager
// without a sound system, so callers need one test only.
AudioManager* RunningManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

// The IAudio implementation. It keeps no state of its own: methods that need the manager look it
// up on each call, so they can be called while there is none. Actions then do nothing and queries
// give 0 or false, except IsAudioDisabled, which gives true.
class AudioModule : public IAudio
{
public:
    void SetListenerPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetListenerPause(paused);
    }
    void SetSystemPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetSystemPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    uint64_t GetDSPClock() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetDSPClock() : 0;
    }
    uint32_t GetOutputSampleRate() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetOutputSampleRate() : 0;
    }
    // Gives the block length only; the number of buffers is not asked for, hence the null
    // argument. A failed query is logged by the report macro and gives 0, the same answer as
    // without a sound system.
    uint32_t GetDSPBufferSize() override
    {
        AudioManager* manager = RunningManager();
        if (manager == nullptr)
            return 0;
        unsigned int blockSize = 0;
        if (!ZORVA_FMOD_REPORT(manager->GetFMODSystem()->getDSPBufferSize(&blockSize, nullptr),
                               "m_FMODSystem->getDSPBufferSize(&blockSize, NULL)"))
            return 0;
        return blockSize;
    }
    void StopVideoTextures() override
    {
        VideoTexturesStop();
    }
    void UpdateVideoTextures() override
    {
        VideoTexturesUpdate();
    }
    void PauseVideoTextures() override
    {
        VideoTexturesPause();
    }
    void SuspendVideoTextures() override
    {
        VideoTexturesSuspend();
    }
    void ResumeVideoTextures() override
    {
        VideoTexturesResume();
    }
    // The caller gets either a clip whose stream was set up or null. The clip object exists before
    // InitStream can fail, so the failure path has to destroy it.
    AudioClip* CreateAudioClip(IWWWStream* download, const char* url, bool streamWhileDownloading, bool secondFlag,
                               int soundType) override
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        if (clip == nullptr)
            return nullptr;
        clip->EnsureLegacyData();
        if (!clip->InitStream(download, url, streamWhileDownloading, secondFlag, soundType))
        {
            DestroyObjectHighLevel(clip);
            return nullptr;
        }
        return clip;
    }
    // Unknown types are refused, and so is MPEG, although SoundTypeFromURL recognises it.
    bool IsSupportedAudioFile(const char* path) override
    {
        const int type = AudioClip::SoundTypeFromURL(path);
        return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_MPEG;
    }
    // May create the filter's DSP, unlike GetCustomFilterDSP, which returns what the filter has at
    // the moment.
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
    }
    // The caller owns the result and hands it back through DestroyCustomFilter, which deletes it
    // under the same memory label.
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour* behaviour) override
    {
        return ZORVA_NEW(AudioCustomFilter, kMemAudio)(behaviour);
    }
    void DestroyCustomFilter(AudioCustomFilter* filter) override
    {
        if (filter != nullptr)
            ZORVA_DELETE(filter, kMemAudio);
    }
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetDSP() : nullptr;
    }
    void SetDSPBypass(FMOD::DSP* dsp, bool bypass) override
    {
        // A failure is logged but not passed on to the caller.
        if (dsp != nullptr)
            ZORVA_FMOD_REPORT(dsp->setBypass(bypass), "dsp->setBypass(bypass)");
    }
    // The argument is ignored; the settings are applied by the manager's PostLoad.
    void ReapplySettings(int) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->PostLoad();
    }
    bool SetOutputDevice(const uint8_t* identifier) override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr && manager->SetOutputDevice(identifier);
    }
    void SetSecondDeviceIdentifier(const uint8_t* identifier) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetSecondDeviceIdentifier(identifier);
    }
    // 0 stands for no drivers, no running sound system and a failed query alike.
    int GetOutputDriverCount() override
    {
        AudioManager* manager = RunningManager();
        if (manager == nullptr)
            return 0;
        int drivers = 0;
        if (!ZORVA_FMOD_REPORT(manager->GetFMODSystem()->getNumDrivers(&drivers),
                               "m_FMODSystem->getNumDrivers(&numDrivers)"))
            return 0;
        return drivers;
    }
    bool IsAudioDisabled() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        // A missing manager counts as disabled audio, so callers need no separate check for it.
        return manager == nullptr || manager->IsAudioDisabled();
    }
};

// Owned by this file and set from CreateAudioModule to DestroyAudioModule. The systems below do
// not use it; they go through GetIAudio.
AudioModule* s_Module = nullptr;

// Skips the fixed step in frames in which the world is not playing.
void AudioFixedUpdateSystem()
{
    if (IsWorldPlayingThisFrame())
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
}

// Has no test for a playing world, so the manager's Update goes on while the fixed step above
// rests.
void UpdateAudioSystem()
{
    if (IAudio* audio = GetIAudio())
        audio->Update();
}

// Textures update only while the device is inside a frame.
void UpdateVideoTexturesSystem()
{
    // HasGfxDevice has to come before GetGfxDevice in this chain, as the device is asked about its
    // frame only once it is known to exist.
    if (IsPlayerLoopRenderingEnabled() != 0 && HasGfxDevice() && GetGfxDevice().IsInsideFrame())
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
}

// This and the next two are free functions because the director's clock source is a table of
// function pointers. Each gives 0 when no audio interface is published.
uint32_t DirectorSampleRate()
{
    IAudio* audio = GetIAudio();
    return audio != nullptr ? audio->GetOutputSampleRate() : 0;
}
uint32_t DirectorBufferSize()
{
    IAudio* audio = GetIAudio();
    return audio != nullptr ? audio->GetDSPBufferSize() : 0;
}
uint64_t DirectorClock()
{
    IAudio* audio = GetIAudio();
    return audio != nullptr ? audio->GetDSPClock() : 0;
}
// Filled by position: sample rate, buffer size, clock. The first two have the same signature, so
// swapping them would still compile. The director is given this table's address, hence the static
// storage.
const DspClockSource kDirectorClock = {&DirectorSampleRate, &DirectorBufferSize, &DirectorClock};

// A second call while the module exists does nothing. The interface is published before the
// player-loop systems and the director's clock are connected, since all of them reach the module
// through it.
void CreateAudioModule()
{
    if (s_Module != nullptr)
        return;
    s_Module = ZORVA_NEW(AudioModule, kMemAudio)();
    SetIAudio(s_Module);
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.systems[kPlayerLoop_FixedUpdate_AudioFixedUpdate] = &AudioFixedUpdateSystem;
    callbacks.systems[kPlayerLoop_PostLateUpdate_UpdateAudio] = &UpdateAudioSystem;
    callbacks.systems[kPlayerLoop_PostLateUpdate_UpdateVideoTextures] = &UpdateVideoTexturesSystem;
    SetDirectorDspClockSource(&kDirectorClock);
}

// Disconnects the player loop and the director first, then withdraws the interface and only then
// deletes the module, so none of them is left with a path to a deleted object. Does nothing if the
// module was not created or is already gone.
void DestroyAudioModule()
{
    if (s_Module == nullptr)
        return;
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.systems[kPlayerLoop_FixedUpdate_AudioFixedUpdate] = nullptr;
    callbacks.systems[kPlayerLoop_PostLateUpdate_UpdateAudio] = nullptr;
    callbacks.systems[kPlayerLoop_PostLateUpdate_UpdateVideoTextures] = nullptr;
    SetDirectorDspClockSource(nullptr);
    SetIAudio(nullptr);
    ZORVA_DELETE(s_Module, kMemAudio);
    s_Module = nullptr;
}

// This stage needs no work; the setup is done in CreateAudioModule.
void AudioModuleHook() {}
} // namespace

// Only registers the callbacks and creates nothing, so it has to run before the initialize event
// is raised.
void RegisterAudioModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleHook.Register(&AudioModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&CreateAudioModule, nullptr, nullptr);
    events.moduleCleanup.Register(&DestroyAudioModule, nullptr, nullptr);
}
