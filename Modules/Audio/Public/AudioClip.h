#pragma once
// Audio clips: the asset that names where a piece of sound's encoded data lies (a byte range of a file of the
// player data) and how it is to be loaded. Playing a clip asks the sound manager for a sound opened from that
// range in the mode the clip's settings give, then for a channel on it. `AudioClip` adds the legacy data
// through which a clip is fed by a download, by queued PCM data or by script callbacks instead.

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Utilities/WeakPtr.h"

#include <cstdint>

class IWWWStream;

class SampleClip : public NamedObject
{
    ZORVA_DECLARE_OBJECT(SampleClip, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SampleClip(MemLabelId label, ObjectCreationMode mode);
    ~SampleClip() override;
    void PrepareDestroy() override;

    virtual SoundHandle::LoadState GetLoadState() const;
    virtual void OnBeforeDomainUnload() {}

    FMOD_MODE GetFMODMode() const;
    uint32_t GetSoundFlags() const;
    void CreateSound();
    bool LoadAudioData();
    bool UnloadAudioData();
    // A paused channel starts silent until its owner unpauses it; a start time other than 0 is a DSP-clock start.
    SoundChannel CreateChannel(bool paused, uint64_t startTime = 0);

    // Seconds.
    float GetLength() const { return m_Length; }
    int32_t GetChannels() const { return m_Channels; }
    int32_t GetFrequency() const { return m_Frequency; }
    int32_t GetBitsPerSample() const { return m_BitsPerSample; }
    int32_t GetLoadType() const { return m_LoadType; }
    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    int32_t GetSubsoundIndex() const { return m_SubsoundIndex; }
    bool IsTrackerFormat() const { return m_IsTrackerFormat; }
    bool IsAmbisonic() const { return m_Ambisonic; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    bool GetLoadInBackground() const { return m_LoadInBackground; }
    bool GetLegacy3D() const { return m_Legacy3D; }
    const StreamedResource& GetResource() const { return m_Resource; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    // Fed by callbacks or a download rather than by its resource.
    bool IsLegacyFed() const { return m_LegacyFed; }
    uint32_t GetClipID() const { return m_ClipID; }

    // Settings as the data builder and tests give them (the stored form carries them otherwise).
    struct Settings
    {
        int32_t loadType = 0;
        int32_t channels = 0;
        int32_t frequency = 0;
        int32_t bitsPerSample = 0;
        float length = 0.0f;
        bool isTrackerFormat = false;
        bool ambisonic = false;
        int32_t subsoundIndex = 0;
        bool preloadAudioData = true;
        bool loadInBackground = false;
        StreamedResource resource;
        int32_t compressionFormat = 0;
    };
    void SetSettings(const Settings& settings);

    WeakPtr<SampleClip>::SharedData* GetWeakData() const { return m_Weak; }
    // Drops the clip's own handle when it refers to this instance (a stream that ended opens afresh).
    void DropSoundIfIs(const SoundHandle::Instance* instance);

    IntrusiveListNode<SampleClip> m_ModifiedNode;

protected:
    int32_t m_LoadType = 0;
    int32_t m_Channels = 0;
    int32_t m_Frequency = 0;
    int32_t m_BitsPerSample = 0;
    float m_Length = 0.0f;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;

    SoundHandle m_Sound;
    bool m_LegacyFed = false;

private:
    WeakPtr<SampleClip>::SharedData* m_Weak;
    uint32_t m_ClipID;
};

class AudioClip : public SampleClip
{
    ZORVA_DECLARE_OBJECT(AudioClip, SampleClip)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;
    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void OnBeforeDomainUnload() override;

    SoundHandle CreateSound();
    bool ReloadSound();
    void ReleaseSound();
    bool GetQueuedAudioData(void** destination, unsigned int length);
    // Appends PCM bytes to the queue a movie-fed sound reads.
    void QueueAudioData(const void* data, unsigned int length);
    // Feeds the clip from its script object's reader and position methods, as a clip a script makes with reader
    // callbacks is fed: `lengthFrames` frames of "m_Channels" channels at "m_Frequency", read as a stream or
    // whole when the sound opens. False when no sound could be opened.
    bool InitScriptFed(uint32_t lengthFrames, int channels, int frequency, bool stream);

    // The kit's callbacks of sounds fed by script, on the thread that opens or mixes the sound.
    static FMOD_RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int length);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subsound, unsigned int position,
                                                    unsigned int unit);

    // The type the URL's extension names, without regard to case: 0 when none.
    static int SoundTypeFromURL(const char* url);

    // Feeds the clip from a download (one counted reference kept): of `soundType`, or of the type the URL names
    // when it is 0. False after an error with the clip as context when no type is known, or when a tracker
    // module is to stream while downloading. The sound opens once the download is complete, or at once when it
    // streams while downloading.
    bool InitStream(IWWWStream* download, const char* url, bool streamWhileDownloading, bool secondFlag, int soundType);

    // The kit's file callbacks of sounds read from a download. The name is the download's address as "0x%p",
    // the user data the download itself. They run on the thread that opens or mixes the sound.
    static FMOD_RESULT DownloadStreamFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                              void** userData);
    static FMOD_RESULT DownloadStreamFileClose(void* handle, void* userData);
    static FMOD_RESULT DownloadStreamFileRead(void* handle, void* buffer, unsigned int size, unsigned int* read,
                                              void* userData);
    static FMOD_RESULT DownloadStreamFileSeek(void* handle, unsigned int position, void* userData);
    // How long an open waits for a download's size before giving up (5 s; tests shorten it).
    static void SetDownloadSizeWaitForTest(unsigned int milliseconds);

    // The read callback of a sound fed by a movie or a sample provider: the clip's queued PCM, or not ready.
    static FMOD_RESULT moviepcmread(FMOD::Sound* sound, void* data, unsigned int length);

    struct LegacyData;
    LegacyData* GetLegacyData() const { return m_Legacy; }
    LegacyData& EnsureLegacyData();

private:
    LegacyData* m_Legacy = nullptr;
};
