#pragma once
// Stand-in for the platform media framework as the video loader calls it: URL assets with asynchronous key
// loading and a resource-loader delegate, player items, players, mutable compositions that scale time,
// pixel-buffer outputs, audio mixes with processing taps, and the audio session's route-change notification.
// What it plays is MediaDecode's WebM; clip bytes come through the resource-loader delegate for custom
// schemes, http and https through the URL-session stand-in, file URLs from the file.
//
// Threads: keys load on the default global queue, the delegate is called on the queue it was set with, item
// status and seek completion come from the default global queue, and each player has a render thread of its
// own that advances the timeline, posts the end notification and runs the audio taps. Time is the stand-in's
// media clock (monotonic seconds unless a test installs its own).

#include "iOS/CoreMedia.h"
#include "iOS/CoreVideo.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ios
{
class DispatchQueue;
namespace media
{
class Media;
class VideoDecoder;
struct DecodedAudio;
} // namespace media

// The parts of a URL the loader reads. Texts are kept as given (percent escapes included).
struct URLValue
{
    std::string absoluteString;

    // Null URL when the text has no scheme.
    static URLValue FromString(const std::string& text);
    static URLValue FileURLWithPath(const std::string& path);
    std::string Scheme() const;
    // The part after "scheme://" up to a query, percent escapes decoded.
    std::string Path() const;
    bool IsNull() const { return absoluteString.empty(); }
};
// Percent escapes for every byte outside the unreserved characters and "/".
std::string AddPercentEscapes(const std::string& text);
std::string RemovePercentEscapes(const std::string& text);

// NSData whose deallocator runs when the last reference goes.
class Data
{
public:
    typedef std::function<void(void* bytes, size_t length)> Deallocator;
    Data(void* bytes, size_t length, Deallocator deallocator)
        : m_Bytes(bytes), m_Length(length), m_Deallocator(std::move(deallocator)) {}
    ~Data()
    {
        if (m_Deallocator)
            m_Deallocator(m_Bytes, m_Length);
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(m_Bytes); }
    size_t Length() const { return m_Length; }

private:
    void* m_Bytes;
    size_t m_Length;
    Deallocator m_Deallocator;
};
typedef std::shared_ptr<Data> DataRef;

struct Error
{
    int code = 0;
    std::string localizedDescription;
    // Empty when the error gives none.
    std::string localizedFailureReason;
};

namespace avtest
{
// The media clock; null restores monotonic seconds.
typedef double (*Clock)();
void SetClock(Clock clock);
double Now();
// Keys that answer failed instead of loading.
void SetFailingKeys(std::set<std::string> keys);
// Seconds each key load waits before it completes.
void SetKeyDelay(double seconds);
// Items that turn ready turn failed instead, with this description (empty: off).
void SetItemFailure(const std::string& description);
// Ready items answer an invalid duration, as for a source that states none (false: off).
void SetUnknownDurations(bool unknown);
// Key loads started since the process began (each asset's LoadValuesAsynchronously counts once).
uint64_t GetKeyLoadCount();
} // namespace avtest

// ---- resource loading ----

class AVAssetResourceLoadingRequest
{
public:
    struct ContentInformationRequest
    {
        std::string contentType;
        int64_t contentLength = 0;
        bool byteRangeAccessSupported = false;
    };
    struct DataRequest
    {
        int64_t requestedOffset = 0;
        int64_t requestedLength = 0;
        int64_t currentOffset = 0;
    };

    AVAssetResourceLoadingRequest(URLValue url, bool withContentInformation, bool withData, int64_t offset,
                                  int64_t length);

    const URLValue& GetURL() const { return m_URL; }
    ContentInformationRequest* GetContentInformationRequest() { return m_HasInformation ? &m_Information : nullptr; }
    DataRequest* GetDataRequest() { return m_HasData ? &m_Data : nullptr; }
    // The delegate's answers (any thread).
    void RespondWithData(const DataRef& data);
    void FinishLoading();
    void FinishLoadingWithError(const Error& error);
    bool IsCancelled() const { return m_Cancelled.load(); }

    // The framework's side.
    void Cancel() { m_Cancelled.store(true); }
    bool IsFinished() const;
    bool FailedWithError() const;
    // Waits until finished, cancelled with no answer pending, or the time passes; false on time-out.
    bool WaitUntilFinished(double seconds);
    // The bytes responded so far, in order.
    std::vector<uint8_t> TakeBytes();
    size_t GetResponseCount() const;
    // Called after each RespondWithData with the bytes of it (tests cancel from here).
    void SetResponseObserver(std::function<void(size_t bytes)> observer) { m_Observer = std::move(observer); }

private:
    URLValue m_URL;
    bool m_HasInformation;
    bool m_HasData;
    ContentInformationRequest m_Information;
    DataRequest m_Data;
    std::atomic<bool> m_Cancelled{false};
    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    bool m_Done = false;
    bool m_Failed = false;
    std::vector<uint8_t> m_Bytes;
    size_t m_Responses = 0;
    std::function<void(size_t)> m_Observer;
};
typedef std::shared_ptr<AVAssetResourceLoadingRequest> AVAssetResourceLoadingRequestRef;

class AVAssetResourceLoader;
class AVAssetResourceLoaderDelegate
{
public:
    virtual ~AVAssetResourceLoaderDelegate() = default;
    virtual bool ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader& loader,
                                                         const AVAssetResourceLoadingRequestRef& request) = 0;
    virtual void DidCancelLoadingRequest(AVAssetResourceLoader& loader, const AVAssetResourceLoadingRequestRef& request) = 0;
};

class AVAssetResourceLoader
{
public:
    // The delegate is held weakly, as the platform holds it.
    void SetDelegate(std::weak_ptr<AVAssetResourceLoaderDelegate> delegate, DispatchQueue* queue);
    std::shared_ptr<AVAssetResourceLoaderDelegate> GetDelegate() const;
    DispatchQueue* GetDelegateQueue() const;

private:
    mutable std::mutex m_Lock;
    std::weak_ptr<AVAssetResourceLoaderDelegate> m_Delegate;
    DispatchQueue* m_Queue = nullptr;
};

// ---- assets and tracks ----

extern const char* const AVMediaTypeVideo;
extern const char* const AVMediaTypeAudio;
extern const char* const AVAudioTimePitchAlgorithmTimeDomain;
extern const char* const AVAudioTimePitchAlgorithmVarispeed;

struct AudioStreamBasicDescription
{
    double mSampleRate = 0.0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
};
struct AudioFormatListItem
{
    AudioStreamBasicDescription mASBD;
    uint32_t mChannelLayoutTag = 0;
};

constexpr uint32_t FourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

struct CMFormatDescription
{
    uint32_t mediaSubType = 0;
    // Video: presentation dimensions; the depth extension (0 when absent).
    double presentationWidth = 0.0, presentationHeight = 0.0;
    int32_t depth = 0;
    // Audio: the richest decodable format (null for video).
    std::shared_ptr<AudioFormatListItem> richestDecodableFormat;
};
// Null for a description that is no audio description.
inline const AudioFormatListItem* CMAudioFormatDescriptionGetRichestDecodableFormat(const CMFormatDescription& description)
{
    return description.richestDecodableFormat.get();
}

class AVAssetTrack
{
public:
    std::string mediaType;
    int32_t trackID = 0;
    bool playable = false;
    double naturalWidth = 0.0, naturalHeight = 0.0;
    int32_t naturalTimeScale = 0;
    CMTimeRange timeRange;
    float nominalFrameRate = 0.0f;
    // Bits per second.
    float estimatedDataRate = 0.0f;
    std::string languageCode;
    std::vector<CMFormatDescription> formatDescriptions;
    // The stand-in's: which track of the media this is.
    size_t mediaTrack = 0;
};
typedef std::shared_ptr<const AVAssetTrack> AVAssetTrackRef;

enum class AVKeyValueStatus
{
    kUnknown = 0,
    kLoading = 1,
    kLoaded = 2,
    kFailed = 3,
    kCancelled = 4
};

class AVAsset
{
public:
    virtual ~AVAsset() = default;
    virtual CMTime GetDuration() const = 0;
    virtual std::vector<AVAssetTrackRef> GetTracks() const = 0;
    std::vector<AVAssetTrackRef> TracksWithMediaType(const std::string& type) const;
    // The source asset and how many media seconds one second of this asset holds (2 for a composition
    // compressed twice).
    virtual std::shared_ptr<const class AVURLAsset> GetSourceAsset() const = 0;
    virtual double GetTimeCompression() const { return 1.0; }
};

class AVURLAsset : public AVAsset, public std::enable_shared_from_this<AVURLAsset>
{
public:
    // Null for a null URL.
    static std::shared_ptr<AVURLAsset> Create(const URLValue& url, bool preferPreciseDurationAndTiming);
    ~AVURLAsset() override;

    const URLValue& GetURL() const { return m_URL; }
    AVAssetResourceLoader& GetResourceLoader() { return m_ResourceLoader; }
    // Loads every key on a framework thread, then calls the handler there.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    AVKeyValueStatus StatusOfValueForKey(const std::string& key, Error* error) const;
    bool IsPlayable() const;
    CMTime GetDuration() const override;
    std::vector<AVAssetTrackRef> GetTracks() const override;
    std::shared_ptr<const AVURLAsset> GetSourceAsset() const override { return shared_from_this(); }
    // Loaded bytes, null until the keys have loaded them.
    std::shared_ptr<const media::Media> GetMedia() const;

private:
    explicit AVURLAsset(URLValue url) : m_URL(std::move(url)) {}
    void LoadBytes();
    bool ReadThroughDelegate(const std::shared_ptr<AVAssetResourceLoaderDelegate>& delegate,
                             std::vector<uint8_t>& bytes, std::string& error);
    bool ReadThroughURLSession(std::vector<uint8_t>& bytes, std::string& error);
    void BuildTracks();

    URLValue m_URL;
    AVAssetResourceLoader m_ResourceLoader;
    mutable std::mutex m_Lock;
    std::map<std::string, AVKeyValueStatus> m_Keys;
    bool m_Loaded = false;
    std::string m_LoadError;
    std::shared_ptr<const media::Media> m_Media;
    std::vector<AVAssetTrackRef> m_Tracks;
    std::atomic<bool> m_Released{false};
};

class AVMutableComposition : public AVAsset
{
public:
    static std::shared_ptr<AVMutableComposition> Create() { return std::make_shared<AVMutableComposition>(); }
    // Inserts the asset's range at the time; only a whole asset at zero is taken by the stand-in.
    bool InsertTimeRange(CMTimeRange range, const std::shared_ptr<const AVURLAsset>& asset, CMTime at);
    // The range plays in `duration` instead.
    void ScaleTimeRange(CMTimeRange range, CMTime duration);

    CMTime GetDuration() const override;
    std::vector<AVAssetTrackRef> GetTracks() const override;
    std::shared_ptr<const AVURLAsset> GetSourceAsset() const override;
    double GetTimeCompression() const override;

private:
    mutable std::mutex m_Lock;
    std::shared_ptr<const AVURLAsset> m_Asset;
    double m_SourceSeconds = 0.0;
    double m_ScaledSeconds = 0.0;
};

// ---- audio mixes and taps ----

struct AudioBuffer
{
    uint32_t mNumberChannels = 0;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};
struct AudioBufferList
{
    uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[8];
};

class MTAudioProcessingTap;
typedef std::shared_ptr<MTAudioProcessingTap> MTAudioProcessingTapRef;
typedef uint32_t MTAudioProcessingTapFlags;
constexpr uint32_t kMTAudioProcessingTapCreationFlag_PostEffects = 2;

struct MTAudioProcessingTapCallbacks
{
    int version = 0;
    void* clientInfo = nullptr;
    void (*init)(MTAudioProcessingTap* tap, void* clientInfo, void** tapStorageOut) = nullptr;
    void (*finalize)(MTAudioProcessingTap* tap) = nullptr;
    void (*prepare)(MTAudioProcessingTap* tap, long maxFrames, const AudioStreamBasicDescription* format) = nullptr;
    void (*unprepare)(MTAudioProcessingTap* tap) = nullptr;
    void (*process)(MTAudioProcessingTap* tap, long numberFrames, MTAudioProcessingTapFlags flags,
                    AudioBufferList* bufferListInOut, long* numberFramesOut, MTAudioProcessingTapFlags* flagsOut) = nullptr;
};

// 0 on success.
int MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks& callbacks, uint32_t flags,
                               MTAudioProcessingTapRef* tapOut);
void* MTAudioProcessingTapGetStorage(MTAudioProcessingTap* tap);
// Inside a process call: the source audio of the call into the list (float, one buffer per channel).
int MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTap* tap, long numberFrames, AudioBufferList* bufferListInOut,
                                       MTAudioProcessingTapFlags* flagsOut, CMTimeRange* timeRangeOut,
                                       long* numberFramesOut);

class MTAudioProcessingTap
{
public:
    // What a process call fetches: frames copied into the list's buffers, the time range they cover.
    typedef std::function<long(long frames, AudioBufferList& list, CMTimeRange& range)> SourceAudio;

    ~MTAudioProcessingTap();
    void Prepare(long maxFrames, const AudioStreamBasicDescription& format);
    bool IsPrepared() const { return m_Prepared; }
    // Runs the process callback; the buffers it leaves non-empty are what the player plays.
    void Process(long frames, AudioBufferList& list, SourceAudio source, long* framesOut);

private:
    friend int MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks&, uint32_t, MTAudioProcessingTapRef*);
    friend void* MTAudioProcessingTapGetStorage(MTAudioProcessingTap*);
    friend int MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTap*, long, AudioBufferList*,
                                                  MTAudioProcessingTapFlags*, CMTimeRange*, long*);
    MTAudioProcessingTapCallbacks m_Callbacks;
    void* m_Storage = nullptr;
    bool m_Prepared = false;
    SourceAudio* m_Source = nullptr;
};

struct AVAudioMixInputParameters
{
    int32_t trackID = 0;
    bool hasVolume = false;
    float volume = 1.0f;
    MTAudioProcessingTapRef audioTapProcessor;
};
typedef std::shared_ptr<const AVAudioMixInputParameters> AVAudioMixInputParametersRef;

struct AVAudioMix
{
    std::vector<AVAudioMixInputParametersRef> inputParameters;
};
typedef std::shared_ptr<const AVAudioMix> AVAudioMixRef;

// ---- items, outputs, players ----

extern const char* const AVPlayerItemDidPlayToEndTimeNotification;
extern const char* const AVPlayerItemFailedToPlayToEndTimeNotification;
extern const char* const AVPlayerItemPlaybackStalledNotification;
extern const char* const AVPlayerItemFailedToPlayToEndTimeErrorKey;
extern const char* const AVAudioSessionRouteChangeNotification;
extern const char* const AVAudioSessionRouteChangeReasonKey;
constexpr int AVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2;

// Posts the route change from a framework thread, as the audio session does.
void PostAudioSessionRouteChange(int reason);

class AVPlayerItem;

class AVPlayerItemVideoOutput
{
public:
    struct Attributes
    {
        uint32_t pixelFormatType = 0;
        bool openGLESCompatibility = false;
        bool metalCompatibility = false;
        bool ioSurfaceProperties = false;
    };
    // Null unless the attributes ask for BGRA.
    static std::shared_ptr<AVPlayerItemVideoOutput> Create(const Attributes& attributes);
    ~AVPlayerItemVideoOutput();

    bool HasNewPixelBufferForItemTime(CMTime itemTime);
    CVPixelBufferRef CopyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime);
    // Frames decoded so far (tests).
    uint64_t GetDecodedCount() const;

private:
    friend class AVPlayerItem;
    AVPlayerItemVideoOutput() = default;
    void Attach(std::shared_ptr<const media::Media> media, std::shared_ptr<const AVAsset> timeline);

    mutable std::mutex m_Lock;
    std::shared_ptr<const media::Media> m_Media;
    std::unique_ptr<media::VideoDecoder> m_Decoder;
    // Item time to media time: the item's asset (a composition may be rescaled while the output is attached).
    std::shared_ptr<const AVAsset> m_Timeline;
    int64_t m_LastCopied = -1;
    uint64_t m_Decoded = 0;
};

enum class AVPlayerItemStatus
{
    kUnknown = 0,
    kReadyToPlay = 1,
    kFailed = 2
};

struct AVPlayerItemTrack
{
    AVAssetTrackRef assetTrack;
    std::atomic<bool> enabled{true};
};

class AVPlayer;

class AVPlayerItem : public std::enable_shared_from_this<AVPlayerItem>
{
public:
    static std::shared_ptr<AVPlayerItem> Create(const std::shared_ptr<AVAsset>& asset);

    const std::shared_ptr<AVAsset>& GetAsset() const { return m_Asset; }
    AVPlayerItemStatus GetStatus() const { return m_Status.load(); }
    Error GetError() const;
    // Key-value observation of "status"; with `initial` the observer is called at once. Observers run on the
    // thread that changes the status.
    typedef std::function<void(AVPlayerItem& item)> StatusObserver;
    uint64_t AddStatusObserver(StatusObserver observer, bool initial);
    void RemoveStatusObserver(uint64_t token);

    const std::vector<std::shared_ptr<AVPlayerItemTrack>>& GetTracks() const { return m_Tracks; }
    void SetAudioMix(AVAudioMixRef mix);
    AVAudioMixRef GetAudioMix() const;
    void SetAudioTimePitchAlgorithm(const std::string& algorithm);
    std::string GetAudioTimePitchAlgorithm() const;
    void AddOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
    void RemoveOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
    size_t GetOutputCount() const;
    bool CanStepForward() const;
    void StepByCount(int count);
    CMTime GetCurrentTime() const;
    CMTime GetDuration() const;

    // Test hook: the stalled notification from a framework thread.
    void PostStall();

private:
    friend class AVPlayer;
    explicit AVPlayerItem(std::shared_ptr<AVAsset> asset);
    // A player took the item: it turns ready or failed on a framework thread.
    void Attach();
    void SetStatus(AVPlayerItemStatus status, const std::string& error);
    double ItemSeconds() const;
    double Compression() const;
    double FramePeriodSeconds() const;

    std::shared_ptr<AVAsset> m_Asset;
    std::vector<std::shared_ptr<AVPlayerItemTrack>> m_Tracks;
    std::atomic<AVPlayerItemStatus> m_Status{AVPlayerItemStatus::kUnknown};
    mutable std::mutex m_Lock;
    Error m_Error;
    std::map<uint64_t, StatusObserver> m_Observers;
    uint64_t m_NextObserver = 1;
    AVAudioMixRef m_Mix;
    std::string m_PitchAlgorithm;
    std::vector<std::shared_ptr<AVPlayerItemVideoOutput>> m_Outputs;
    bool m_Attached = false;

    // The timeline, in media seconds, under m_TimeLock.
    mutable std::mutex m_TimeLock;
    double m_MediaPosition = 0.0;
    double m_PositionClock = 0.0;
    double m_MediaRate = 0.0;
    bool m_EndPosted = false;
    double m_AudioMediaTime = 0.0;
};

enum class AVPlayerActionAtItemEnd
{
    kAdvance = 0,
    kPause = 1,
    kNone = 2
};

class AVPlayer : public std::enable_shared_from_this<AVPlayer>
{
public:
    // Null without an item.
    static std::shared_ptr<AVPlayer> Create(const std::shared_ptr<AVPlayerItem>& item);
    ~AVPlayer();
    AVPlayer(const AVPlayer&) = delete;
    AVPlayer& operator=(const AVPlayer&) = delete;

    float GetRate() const;
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // Seeks the current item to an item time; the completion (a framework thread) says whether the seek
    // finished: a seek overtaken by a later one answers false.
    void SeekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, std::function<void(bool finished)> completion);
    CMTime GetCurrentTime() const;
    AVPlayerActionAtItemEnd GetActionAtItemEnd() const { return m_ActionAtEnd.load(); }
    void SetActionAtItemEnd(AVPlayerActionAtItemEnd action) { m_ActionAtEnd.store(action); }

    std::shared_ptr<AVPlayerItem> GetCurrentItem() const;
    void ReplaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    // Key-value observation of "currentItem", on the thread that changes it.
    typedef std::function<void(const std::shared_ptr<AVPlayerItem>& item)> CurrentItemObserver;
    uint64_t AddCurrentItemObserver(CurrentItemObserver observer, bool initial);
    void RemoveCurrentItemObserver(uint64_t token);

    // The tolerances of the latest seek asked for (tests).
    void GetLastSeekTolerances(CMTime& before, CMTime& after) const;
    // Test hook: returns once a render pass that began after the call has ended.
    void WaitForRenderPass();
    // Frames the render thread has played out of the player (direct tracks, and what taps left audible).
    uint64_t GetDirectAudioFramesPlayed() const { return m_DirectFrames.load(); }
    // Direct tracks play at the volume of their input parameters in the item's mix, at time zero.
    static float EffectiveVolume(const AVAudioMixRef& mix, int32_t trackID);

private:
    AVPlayer() = default;
    void RenderLoop();
    void RenderPass();
    void RunAudio(AVPlayerItem& item, double fromMedia, double toMedia, double realSeconds);

    mutable std::mutex m_Lock;
    std::shared_ptr<AVPlayerItem> m_Item;
    std::map<uint64_t, CurrentItemObserver> m_Observers;
    uint64_t m_NextObserver = 1;
    std::atomic<float> m_Rate{0.0f};
    std::atomic<AVPlayerActionAtItemEnd> m_ActionAtEnd{AVPlayerActionAtItemEnd::kPause};
    std::atomic<uint64_t> m_SeekGeneration{0};
    CMTime m_LastToleranceBefore, m_LastToleranceAfter; // under m_Lock

    // Shared with the render thread, which holds the player only during a pass (and may drop its last
    // reference there).
    struct RenderState;
    std::shared_ptr<RenderState> m_Render;
    double m_LastRenderClock = -1.0;
    double m_AudioFrameCarry = 0.0;
    std::map<const MTAudioProcessingTap*, bool> m_PreparedTaps;
    std::shared_ptr<const media::Media> m_AudioMedia;
    std::vector<std::shared_ptr<media::DecodedAudio>> m_Audio;
    std::atomic<uint64_t> m_DirectFrames{0};
};
} // namespace ios
