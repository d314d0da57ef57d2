/*
 * Plays a movie through AVPlayer and reports to its owner through callbacks. Opening loads the
 * asset's keys asynchronously, Prepare then builds the item and the player, and once the observers
 * have seen both the current item and the track facts, ConfigureOutput attaches the video and
 * audio outputs. System callbacks may arrive on other threads, so they post blocks to an update
 * queue that UpdateQueueFlush runs for the owner. m_ObjectsLock guards the asset, composition,
 * item and player pointers and the pending seek time. Public times are media times; DivideTime
 * turns them into the time of a composition that is compressed for fast playback.
 */
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"

#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include "iOS/Dispatch.h"
#include "iOS/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

using namespace ios;

namespace
{
// So far back that SecondsSinceLastFrame is huge until MarkFrameTime has been called.
const double kDistantPast = -1.0e12;
const int32_t kDefaultTimeScale = 1000000000;

// The main queue's thread: the loader's owner runs every public operation there.
std::atomic<std::thread::id> g_MainThread{std::this_thread::get_id()};

bool OnMainThread()
{
    return std::this_thread::get_id() == g_MainThread.load();
}

// The swap partner of every loader's update queue.
std::vector<AVFoundationMediaLoader::Block>& SpareQueue()
{
    // Allocated once and not freed, so it remains usable while static objects are destroyed. It
    // has no lock of its own, so flushes must all happen on one thread.
    static std::vector<AVFoundationMediaLoader::Block>* spare = new std::vector<AVFoundationMediaLoader::Block>();
    return *spare;
}

// Judges by the first format description alone. An 'ap4h' track counts at depth 32, so one of
// depth 24 is reported as opaque.
bool TrackHasAlpha(const AVAssetTrack& track)
{
    if (track.formatDescriptions.empty())
        return false;
    const CMFormatDescription& description = track.formatDescriptions.front();
    if (description.mediaSubType == 32 || description.mediaSubType == FourCharCode("BGRA"))
        return true;
    if (description.mediaSubType == FourCharCode("ap4h"))
        return description.depth == 32;
    return false;
}
} // namespace

// The loader has to be owned by a shared_ptr, because its methods call shared_from_this and
// weak_from_this. The calling thread becomes the one OnMainThread compares with, for all loaders.
std::shared_ptr<AVFoundationMediaLoader> AVFoundationMediaLoader::Create(PlayerPriv* player, bool hasSplitAlpha)
{
    g_MainThread.store(std::this_thread::get_id());
    return std::shared_ptr<AVFoundationMediaLoader>(new AVFoundationMediaLoader(player, hasSplitAlpha));
}

AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* player, bool hasSplitAlpha)
    : m_PendingSeekTime(kCMTimeInvalid), m_HasSplitAlpha(hasSplitAlpha), m_LastProducedPixelBufferTime(kDistantPast),
      m_PlayerPriv(player), m_Pool(&ReadBufferPool::Get())
{
    s_Live.fetch_add(1, std::memory_order_acq_rel);
}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    Close();
    s_Live.fetch_sub(1, std::memory_order_acq_rel);
}

// Formats the text, cut to 2047 characters, and delivers it at once on the main thread or through
// the update queue from any other, so that the callback is called on the main thread.
void AVFoundationMediaLoader::ReportError(const char* format, ...)
{
    char buffer[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    const core::string message(buffer, kMemVideo);
    if (OnMainThread())
    {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, message);
        return;
    }
    // The block keeps the loader alive until it has run or been dropped. The callback is tested
    // when the block runs, so one that Close has cleared in between is not called.
    std::shared_ptr<AVFoundationMediaLoader> self = shared_from_this();
    UpdateQueueAdd([self, message] {
        if (self->m_ErrorCallback != nullptr)
            self->m_ErrorCallback(self->m_ErrorCallbackTarget, message);
    });
}

void AVFoundationMediaLoader::UpdateQueueAdd(Block block)
{
    m_UpdateQueueLock.WriteLock();
    if (!IsTerminated())
        m_UpdateQueue.push_back(std::move(block));
    m_UpdateQueueLock.WriteUnlock();
}

// Takes the waiting blocks with one swap, so the lock is not held while they run and a block may
// itself call UpdateQueueAdd. What it adds waits for the next flush.
void AVFoundationMediaLoader::UpdateQueueFlush()
{
    std::vector<Block>& blocks = SpareQueue();
    m_UpdateQueueLock.WriteLock();
    m_UpdateQueue.swap(blocks);
    m_UpdateQueueLock.WriteUnlock();
    // A block may close this loader or flush another one: work through a list of our own.
    std::vector<Block> running;
    // Empties the shared spare list before any block runs, so that a nested flush finds it free.
    running.swap(blocks);
    // Termination is tested before each block: once one of them ends the loader, the rest are
    // skipped.
    for (Block& block : running)
        if (!IsTerminated())
            block();
}

bool AVFoundationMediaLoader::SchemeSupported(const std::string& scheme)
{
    return scheme == "zorvavideo";
}

std::string AVFoundationMediaLoader::URLString() const
{
    return m_URL.absoluteString;
}

bool AVFoundationMediaLoader::IsStreamingURL() const
{
    std::string scheme = m_URL.Scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

// Plays a byte range of a file through a private URL scheme. The data provider must exist before
// Open, because Open installs the loader as resource loader delegate just when there is one.
bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    // Close resets the status: the failure is set after it, so that the owner sees it.
    if (m_DataProvider != nullptr || path.empty())
    {
        Close();
        m_Status = 2;
        return false;
    }
    m_DataProvider = ZORVA_NEW(VideoDataFileProvider, kMemVideo)();
    if (!m_DataProvider->Init(path.c_str(), offset, size))
    {
        Close();
        m_Status = 2;
        return false;
    }
    const URLValue url = URLValue::FromString("zorvavideo://" + AddPercentEscapes(std::string(path.c_str())));
    if (!Open(url))
    {
        Close();
        m_Status = 2;
        return false;
    }
    return true;
}

// Accepts web addresses and file paths. Backslashes are turned into slashes first, then anything
// that is not http or https is treated as a path, so "clips\a.mp4" becomes a file URL for
// "clips/a.mp4".
bool AVFoundationMediaLoader::OpenWithURL(const core::string& text)
{
    if (text.empty())
    {
        Close();
        m_Status = 2;
        return false;
    }
    std::string changed(text.c_str());
    if (changed.find('\\') != std::string::npos)
    {
        WarningStringMsg("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They "
                         "were changed to '/'.\n%s\n",
                         text.c_str());
        std::replace(changed.begin(), changed.end(), '\\', '/');
    }
    URLValue url = URLValue::FromString(changed);
    std::string scheme = url.Scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "http" && scheme != "https")
        url = URLValue::FileURLWithPath(VideoUrlToPath(core::string(changed.c_str(), kMemVideo)).c_str());
    if (!Open(url))
    {
        Close();
        m_Status = 2;
        return false;
    }
    return true;
}

// Starts loading and returns before the result is known; true means no more than that the load has
// begun. It refuses while an asset is set, which is why Prepare clears m_Asset before it retries.
bool AVFoundationMediaLoader::Open(const URLValue& url)
{
    if (m_Asset != nullptr)
        return false;
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url, true);
    if (asset == nullptr)
        return false;
    if (m_DataProvider != nullptr)
        asset->GetResourceLoader().SetDelegate(weak_from_this(), &DispatchQueue::Global(DispatchPriority::kHigh));
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        m_Asset = asset;
        m_URL = url;
    }
    m_PlayerReady = false;
    m_PendingAudioTaps.store(0);
    m_PlayerItemReady.store(false);
    m_AssetTracksReady.store(false);
    m_ReadChunkSize.store(0);
    m_TrackWidth = m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_FrameRate = 0.0;
    m_SourceHasAlpha = false;
    m_Initialized = true;

    // Prepare goes through this same list, so a key left out here is not checked there. For
    // streams the duration is left out.
    std::vector<std::string> keys = {"tracks", "playable"};
    if (!IsStreamingURL())
        keys.push_back("duration");
    std::weak_ptr<AVFoundationMediaLoader> weak = weak_from_this();
    // The completion may come on another thread, so it does nothing but queue the real work. The
    // weak reference lets the loader die while the load is pending.
    asset->LoadValuesAsynchronously(keys, [weak, keys] {
        std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
        if (self == nullptr)
            return;
        self->UpdateQueueAdd([self, keys] {
            std::shared_ptr<AVURLAsset> current;
            {
                std::lock_guard<std::mutex> lock(self->m_ObjectsLock);
                // Read again when the block runs, because Close may have dropped the asset since;
                // then there is nothing to prepare.
                current = self->m_Asset;
            }
            if (current != nullptr)
                self->Prepare(current, keys);
        });
    });
    return true;
}

// Checks the loaded keys, wraps the asset in a composition, and creates the item, its observers
// and the player. The loader is not ready afterwards: that takes the observations that follow.
void AVFoundationMediaLoader::Prepare(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        if (asset->StatusOfValueForKey(key, nullptr) == AVKeyValueStatus::kLoaded)
            continue;
        // Failed tracks are retried by reopening the same URL. Counting from 0, the values 0 to 3
        // each allow one more load, so the fifth failure in a row is the one reported.
        if (key == "tracks" && m_FailedLoadTracksAttempts <= 3)
        {
            ++m_FailedLoadTracksAttempts;
            {
                std::lock_guard<std::mutex> lock(m_ObjectsLock);
                m_Asset = nullptr;
            }
            if (Open(asset->GetURL()))
                return;
        }
        m_Status = 2;
        ReportError("Player failed to load \"%s\"", asset->GetURL().absoluteString.c_str());
        return;
    }
    m_FailedLoadTracksAttempts = 0;

    std::shared_ptr<AVPlayerItem> item;
    std::shared_ptr<AVMutableComposition> composition;
    // An asset that is not playable is tried without a composition. SetEffectivePlayerRate then
    // hands the rate to the player unchanged.
    if (!asset->IsPlayable())
    {
        WarningString("Video unsupported by hardware: may not play smoothly or play at all.");
        item = AVPlayerItem::Create(asset);
    }
    else
    {
        composition = AVMutableComposition::Create();
        const CMTime duration = asset->GetDuration();
        composition->InsertTimeRange(CMTimeRangeMake(kCMTimeZero, duration), asset, kCMTimeZero);
        {
            std::lock_guard<std::mutex> lock(m_ObjectsLock);
            m_Composition = composition;
        }
        // Must be stored before the scaling, since DivideTime reads it: a 10 s asset is squeezed
        // into 5 s here. ObserveStatus sets the factor to 1 and stretches the composition again
        // when the item is ready.
        m_CompositionRateMultiplier.store(2);
        composition->ScaleTimeRange(CMTimeRangeMake(kCMTimeZero, composition->GetDuration()), DivideTime(duration));
        item = AVPlayerItem::Create(composition);
        if (item != nullptr)
            item->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
    }
    if (item == nullptr)
    {
        ReportError("Player failed to create playback item for [%s]", URLString().c_str());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        m_PlayerItem = item;
    }
    std::weak_ptr<AVFoundationMediaLoader> weak = weak_from_this();
    NotificationCenter& center = NotificationCenter::Default();
    // Kept just for comparing addresses, so notifications of other items are ignored. It is not
    // dereferenced and does not keep the item alive.
    const void* itemSender = item.get();
    // The observers are registered under this loader's address, by which Close removes them
    // together. They capture it weakly, so a late notification finds nothing instead of a
    // destroyed loader.
    center.AddObserver(this, AVPlayerItemDidPlayToEndTimeNotification, [weak, itemSender](const Notification& note) {
        std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
        if (self != nullptr && note.object == itemSender)
            self->PlayerReachedEnd();
    });
    center.AddObserver(this, AVPlayerItemFailedToPlayToEndTimeNotification, [weak, itemSender](const Notification& note) {
        std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
        if (self == nullptr || note.object != itemSender)
            return;
        const auto found = note.userInfo.find(AVPlayerItemFailedToPlayToEndTimeErrorKey);
        self->PlayerItemFailedToPlayToEndTime(found != note.userInfo.end() ? found->second : std::string());
    });
    center.AddObserver(this, AVPlayerItemPlaybackStalledNotification, [weak, itemSender](const Notification& note) {
        std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
        if (self != nullptr && note.object == itemSender)
            self->HandleStallNotification();
    });
    // A route change concerns the device and not an item, so there is no sender to compare.
    center.AddObserver(this, AVAudioSessionRouteChangeNotification, [weak](const Notification& note) {
        std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
        if (self == nullptr)
            return;
        const auto found = note.userInfo.find(AVAudioSessionRouteChangeReasonKey);
        self->HandleAudioHardwareRouteChanged(found != note.userInfo.end() ? std::atoi(found->second.c_str()) : 0);
    });
    m_StatusObservation = item->AddStatusObserver(
        [weak](AVPlayerItem& observed) {
            std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
            if (self != nullptr)
                self->ObserveStatus(observed);
        },
        true);

    std::shared_ptr<AVPlayer> player = AVPlayer::Create(item);
    if (player == nullptr)
    {
        ReportError("Player failed to initialize with [%s]", URLString().c_str());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        m_Player = player;
    }
    m_CurrentItemObservation = player->AddCurrentItemObserver(
        [weak](const std::shared_ptr<AVPlayerItem>& current) {
            std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
            if (self != nullptr)
                self->ObserveCurrentItem(current);
        },
        true);
    player->ReplaceCurrentItemWithPlayerItem(item);
}

// Reports a failed item, or reads the facts of the first video track once the item is ready to
// play. The test of m_AssetTracksReady makes later ready reports skip the reading.
void AVFoundationMediaLoader::ObserveStatus(AVPlayerItem& item)
{
    // Sampled before anything changes, so that AfterObservation can tell the step into readiness
    // from a repeated report.
    const bool wasReady = m_PlayerItemReady.load() && m_AssetTracksReady.load();
    std::shared_ptr<AVURLAsset> asset;
    std::shared_ptr<AVMutableComposition> composition;
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        // A late report from an item that has been replaced or closed is ignored.
        if (m_PlayerItem.get() != &item)
            return;
        asset = m_Asset;
        composition = m_Composition;
    }
    if (item.GetStatus() == AVPlayerItemStatus::kFailed)
        ReportError("Error decoding %s\n%s", URLString().c_str(), item.GetError().localizedDescription.c_str());
    else if (item.GetStatus() == AVPlayerItemStatus::kReadyToPlay && !m_AssetTracksReady.load() && asset != nullptr)
    {
        const std::vector<AVAssetTrackRef> tracks = asset->TracksWithMediaType(AVMediaTypeVideo);
        if (tracks.empty())
            ReportError("No video tracks found in %s", URLString().c_str());
        else
        {
            const AVAssetTrack& track = *tracks.front();
            // The presentation size of the format is preferred; the track's natural size serves
            // when there is no format description.
            if (!track.formatDescriptions.empty())
            {
                m_TrackWidth = track.formatDescriptions.front().presentationWidth;
                m_TrackHeight = track.formatDescriptions.front().presentationHeight;
            }
            else
            {
                m_TrackWidth = track.naturalWidth;
                m_TrackHeight = track.naturalHeight;
            }
            m_TimeScale = track.naturalTimeScale;
            m_Duration = CMTimeGetSeconds(track.timeRange.duration);
            m_FrameRate = track.nominalFrameRate;
            m_SourceHasAlpha = TrackHasAlpha(track);
            m_ReadChunkSize.store(ReadChunkSizeForDataRate(track.estimatedDataRate, track.nominalFrameRate));
            // Stored before the scaling for DivideTime's sake: with factor 1 the composition gets
            // the asset's full duration back.
            m_CompositionRateMultiplier.store(1);
            if (composition != nullptr)
            {
                composition->ScaleTimeRange(CMTimeRangeMake(kCMTimeZero, composition->GetDuration()),
                                            DivideTime(asset->GetDuration()));
                // Going through Varispeed makes both calls a change of value, and the item still
                // ends with the TimeDomain algorithm it had.
                item.SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmVarispeed);
                item.SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
            }
            // Published last: the main thread reads the facts once it sees the flag.
            m_AssetTracksReady.store(true);
        }
    }
    AfterObservation(wasReady);
}

void AVFoundationMediaLoader::ObserveCurrentItem(const std::shared_ptr<AVPlayerItem>& item)
{
    const bool wasReady = m_PlayerItemReady.load() && m_AssetTracksReady.load();
    if (item != nullptr)
        m_PlayerItemReady.store(true);
    AfterObservation(wasReady);
}

// The two flags may be set in either order; the observation that completes the pair queues
// ConfigureOutput. Should two threads both see the step, the second block returns at once because
// the video output exists.
void AVFoundationMediaLoader::AfterObservation(bool wasReady)
{
    if (wasReady || !m_PlayerItemReady.load() || !m_AssetTracksReady.load())
        return;
    std::shared_ptr<AVFoundationMediaLoader> self = shared_from_this();
    UpdateQueueAdd([self] { self->ConfigureOutput(); });
}

// Picks the power of two nearest to the bits of one frame, within 0x20000 to 0x1000000. At
// 21,000,000 bits per second and 30 frames, q is 700000 and r 1048576; q is 175712 above r / 2 but
// 348576 below r, so 524288 is chosen. A tie goes to the larger one.
uint64_t AVFoundationMediaLoader::ReadChunkSizeForDataRate(double bitsPerSecond, double frameRate)
{
    // A frame rate of zero, a negative result or one that is not finite all count as 0, which the
    // final clamp raises to 0x20000.
    double perFrame = frameRate > 0.0 ? bitsPerSecond / frameRate : 0.0;
    if (!std::isfinite(perFrame) || perFrame < 0.0)
        perFrame = 0.0;
    // The limit comes before the cast, because converting a double too large for uint32_t is
    // undefined.
    const uint64_t q = uint64_t(uint32_t(std::min(perFrame, 4294967295.0)));
    uint64_t r = 0;
    if (q > 0)
    {
        r = 1;
        while (r < q)
            r <<= 1;
    }
    uint64_t chosen = r;
    if (r > 0 && q - r / 2 < r - q)
        chosen = r / 2;
    return std::clamp<uint64_t>(chosen, 0x20000, 0x1000000);
}

// Attaches the video output, configures the audio and announces readiness, on the main thread. An
// existing output means that this has been done.
void AVFoundationMediaLoader::ConfigureOutput()
{
    if (m_VideoOutput != nullptr)
        return;
    AVPlayerItemVideoOutput::Attributes attributes;
    attributes.pixelFormatType = kCVPixelFormatType_32BGRA;
    attributes.openGLESCompatibility = true;
    attributes.ioSurfaceProperties = true;
    attributes.metalCompatibility = true;
    std::shared_ptr<AVPlayerItemVideoOutput> output = AVPlayerItemVideoOutput::Create(attributes);
    if (output == nullptr)
    {
        ReportError("Player failed to create video output.");
        return;
    }
    m_VideoOutput = output;
    m_PlayerItem->AddOutput(output);
    ConfigureAudioOutput();
    bool first = true;
    // Leaves the first video track enabled and switches the others off.
    for (const std::shared_ptr<AVPlayerItemTrack>& track : m_PlayerItem->GetTracks())
    {
        if (track->assetTrack->mediaType != AVMediaTypeVideo)
            continue;
        track->enabled.store(first);
        first = false;
    }
    // Set before the callback, so that the owner can already use the loader from inside it, unless
    // audio taps are still pending.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    // Carries out a Play that came too early. If taps are pending, Play records the request again
    // and TapPrepared starts the playback.
    if (m_PlayState.load() == kPlayRequested)
        Play();
}

// Most operations on the player depend on this. It stays false while an audio tap waits for
// TapPrepared, so that playback does not begin before the samples have somewhere to go.
bool AVFoundationMediaLoader::IsReady() const
{
    return m_Player != nullptr && m_PlayerReady && m_PendingAudioTaps.load() == 0;
}

double AVFoundationMediaLoader::GetFrameRate() const
{
    return m_AssetTracksReady.load() ? m_FrameRate : 0.0;
}

double AVFoundationMediaLoader::GetDuration() const
{
    return m_AssetTracksReady.load() ? m_Duration : 0.0;
}

int32_t AVFoundationMediaLoader::GetTimeScale() const
{
    return m_AssetTracksReady.load() ? m_TimeScale : kDefaultTimeScale;
}

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    if (!m_AssetTracksReady.load())
        return 0;
    const uint32_t width = uint32_t(m_TrackWidth);
    // With split alpha the picture holds colour and alpha side by side, so a track 2048 wide shows
    // 1024 pixels.
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const
{
    return m_AssetTracksReady.load() ? uint32_t(m_TrackHeight) : 0;
}

int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady.load() && m_SourceHasAlpha ? 1 : 0;
}

bool AVFoundationMediaLoader::CanStep() const
{
    return m_PlayerItem != nullptr && m_PlayerItem->CanStepForward();
}

// Converts media time to composition time. It multiplies the timescale where it can, which is
// exact: 6000/600 with factor 2 becomes 6000/1200, or 5 s.
CMTime AVFoundationMediaLoader::DivideTime(CMTime time) const
{
    const int32_t m = m_CompositionRateMultiplier.load();
    // Invalid, indefinite and infinite times pass through unchanged.
    if (!CMTimeIsNumeric(time))
        return time;
    // Close leaves the factor at 0. The result then follows division by zero: invalid for 0,
    // otherwise an infinity with the sign of the time.
    if (m == 0)
    {
        if (time.value == 0)
            return kCMTimeInvalid;
        return (time.value > 0) == (time.timescale > 0) ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    }
    int64_t scale = 0;
    // A timescale of 1000000000 with factor 2 still fits in 32 bits. With factor 4 it does not,
    // and the value is multiplied by 0.25 instead, which may round.
    if (!__builtin_mul_overflow(int64_t(time.timescale), int64_t(m), &scale) && scale <= INT32_MAX && scale > 0)
    {
        CMTime divided = time;
        divided.timescale = int32_t(scale);
        return divided;
    }
    return CMTimeMultiplyByFloat64(time, 1.0 / double(m));
}

CMTime AVFoundationMediaLoader::GetPendingSeekTime() const
{
    std::lock_guard<std::mutex> lock(m_ObjectsLock);
    return m_PendingSeekTime;
}

CMTime AVFoundationMediaLoader::GetCurrentTime() const
{
    if (!IsReady())
        return kCMTimeZero;
    // While the composition is being rescaled, the item's position and the factor may not belong
    // together, so the target of the running seek is reported.
    if (m_ChangingCompositionRateMultiplier.load())
        return GetPendingSeekTime();
    return CMTimeMultiply(m_PlayerItem->GetCurrentTime(), m_CompositionRateMultiplier.load());
}

// Returns a reference of its own, so the item stays alive for the caller even if Close drops the
// member meanwhile. The two getters below work the same way.
std::shared_ptr<AVPlayerItem> AVFoundationMediaLoader::GetPlayerItem() const
{
    std::lock_guard<std::mutex> lock(m_ObjectsLock);
    return m_PlayerItem;
}

std::shared_ptr<AVPlayer> AVFoundationMediaLoader::GetPlayer() const
{
    std::lock_guard<std::mutex> lock(m_ObjectsLock);
    return m_Player;
}

std::shared_ptr<AVMutableComposition> AVFoundationMediaLoader::GetComposition() const
{
    std::lock_guard<std::mutex> lock(m_ObjectsLock);
    return m_Composition;
}

void AVFoundationMediaLoader::MarkFrameTime()
{
    m_LastProducedPixelBufferTime.store(avtest::Now());
}

double AVFoundationMediaLoader::SecondsSinceLastFrame() const
{
    return avtest::Now() - m_LastProducedPixelBufferTime.load();
}

// Before readiness the wish is just recorded, and ConfigureOutput or TapPrepared acts on it.
void AVFoundationMediaLoader::Play()
{
    if (IsReady())
    {
        m_PlayState.store(kPlaying);
        SetEffectivePlayerRate(m_PlaybackRate.load());
        // Restarts the clock that CopyPixelBufferForItemTime uses to detect a stream that delivers
        // no frames, so time spent paused does not count.
        MarkFrameTime();
    }
    else
        m_PlayState.store(kPlayRequested);
}

void AVFoundationMediaLoader::Pause()
{
    if (std::shared_ptr<AVPlayer> player = GetPlayer())
        player->Pause();
    m_PlayState.store(kPaused);
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->Pause();
        SeekTo(kCMTimeZero, true, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
    }
    m_PlayState.store(kPaused);
}

// While not playing the rate is just stored, and the next Play applies it.
void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate.store(rate);
    if (m_PlayState.load() == kPlaying)
        SetEffectivePlayerRate(rate);
}

// Splits the rate into a power-of-two compression of the composition and a remaining player rate.
// Rate 6 from factor 1 gives factor 8 and player rate 0.75. Without a composition the player gets
// the rate directly.
void AVFoundationMediaLoader::SetEffectivePlayerRate(float rate)
{
    std::shared_ptr<AVPlayer> player;
    std::shared_ptr<AVPlayerItem> item;
    std::shared_ptr<AVMutableComposition> composition;
    std::shared_ptr<AVURLAsset> asset;
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        player = m_Player;
        item = m_PlayerItem;
        composition = m_Composition;
        asset = m_Asset;
    }
    if (player == nullptr)
        return;
    if (composition == nullptr)
    {
        player->SetRate(rate);
        return;
    }
    const double a = std::fabs(double(rate));
    const int32_t m = m_CompositionRateMultiplier.load();
    int32_t next = m;
    // The factor moves just when the rate leaves a band around it, which avoids rescaling for
    // small changes: factor 8 stays for rates above 4 and up to 16. No change starts while an
    // earlier one is unfinished. A rate below 1 gives factor 1, because the logarithm is held at 0
    // or more.
    if (!m_ChangingCompositionRateMultiplier.load() && ((m >= 2 && a <= double(m / 2)) || a > 2.0 * m))
        next = int32_t(std::exp2(std::floor(std::max(std::log2(a), 0.0) + 0.5)));
    const float playerRate = next != 0 ? rate / float(next) : rate;
    if (next == m && player->GetRate() == playerRate)
        return;
    player->Pause();
    CMTime target;
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        // The position is converted with the old factor, so it has to be read before the new one
        // is stored. A seek already under way keeps its target, which would otherwise be lost.
        if (!CMTimeIsValid(m_PendingSeekTime))
            m_PendingSeekTime = item != nullptr ? CMTimeMultiply(item->GetCurrentTime(), m) : kCMTimeZero;
        target = m_PendingSeekTime;
    }
    if (next != m)
    {
        m_CompositionRateMultiplier.store(next);
        // Stays set until the seek below completes; meanwhile GetCurrentTime reports the target
        // and end notifications are ignored.
        m_ChangingCompositionRateMultiplier.store(true);
        if (asset != nullptr)
            composition->ScaleTimeRange(CMTimeRangeMake(kCMTimeZero, composition->GetDuration()),
                                        DivideTime(asset->GetDuration()));
        if (item != nullptr)
        {
            item->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmVarispeed);
            item->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
        }
    }
    // The seek may miss by half a second of media at normal speed, scaled by the rate: rate 6 and
    // factor 8 allow 0.375 s of composition time. The slack lies in the direction of play, so the
    // position does not jump backwards.
    const CMTime tolerance = CMTimeMakeWithSeconds(a * 0.5 / double(next), GetTimeScale());
    SeekTo(target, false, nullptr, nullptr, rate > 0.0f ? kCMTimeZero : tolerance, rate < 0.0f ? kCMTimeZero : tolerance);
    // Play sets the player's rate to 1, so the wanted rate has to follow it.
    player->Play();
    player->SetRate(playerRate);
}

// Takes media time; the tolerances go to the player as they are, in composition time. Without
// doCallbacks an earlier registered completion stays in place and is not called for this seek.
void AVFoundationMediaLoader::SeekTo(CMTime time, bool doCallbacks, TargetCallback completion, void* target,
                                     CMTime before, CMTime after)
{
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = target;
    }
    std::shared_ptr<AVPlayer> player;
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        m_PendingSeekTime = time;
        player = m_Player;
    }
    if (player == nullptr)
        return;
    std::weak_ptr<AVFoundationMediaLoader> weak = weak_from_this();
    player->SeekToTime(DivideTime(time), before, after, [weak, doCallbacks](bool finished) {
        std::shared_ptr<AVFoundationMediaLoader> self = weak.lock();
        // A seek interrupted by a newer one reports false. It must leave the pending time alone,
        // which by then belongs to the newer seek.
        if (self == nullptr || !finished)
            return;
        self->UpdateQueueAdd([self, doCallbacks] {
            {
                std::lock_guard<std::mutex> lock(self->m_ObjectsLock);
                // Cleared before the rate is applied again, so that SetEffectivePlayerRate starts
                // from the actual position and not from the old target.
                self->m_PendingSeekTime = kCMTimeInvalid;
            }
            self->MarkFrameTime();
            // A rate set during the change could not alter the factor, so the latest one is
            // applied now. The exchange lowers the flag first, as the method would refuse a new
            // factor while it is set.
            if (self->m_ChangingCompositionRateMultiplier.exchange(false))
                self->SetEffectivePlayerRate(self->m_PlaybackRate.load());
            if (doCallbacks && self->m_SeekCompletedCallback != nullptr)
                self->m_SeekCompletedCallback(self->m_SeekCompletedCallbackTarget);
        });
    });
}

void AVFoundationMediaLoader::SeekTo(CMTime time)
{
    SeekTo(time, false, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
}

void AVFoundationMediaLoader::StepForward()
{
    if (CanStep())
        m_PlayerItem->StepByCount(1);
}

// Has no effect until the loader is ready. With looping the player does nothing at the end, and
// PlayerReachedEnd seeks back to zero.
void AVFoundationMediaLoader::SetLoop(bool loop)
{
    if (!IsReady())
        return;
    m_Looping.store(loop);
    m_Player->SetActionAtItemEnd(loop ? AVPlayerActionAtItemEnd::kNone : AVPlayerActionAtItemEnd::kPause);
}

void AVFoundationMediaLoader::SetErrorCallback(ErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(TargetCallback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(TargetCallback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

// Called by the notification, possibly off the main thread, so the owner's callback goes through
// the queue.
void AVFoundationMediaLoader::PlayerReachedEnd()
{
    // While the composition changes its length, an end notice may not mean the end of the clip.
    if (m_ChangingCompositionRateMultiplier.load())
        return;
    if (m_Looping.load())
        SeekTo(kCMTimeZero);
    else
        m_PlayState.store(kPaused);
    std::shared_ptr<AVFoundationMediaLoader> self = shared_from_this();
    UpdateQueueAdd([self] {
        if (self->m_ReachedEndCallback != nullptr)
            self->m_ReachedEndCallback(self->m_ReachedEndCallbackTarget);
    });
}

void AVFoundationMediaLoader::PlayerItemFailedToPlayToEndTime(const std::string& description)
{
    ReportError("Player failed to play to end \"%s\"\n%s", URLString().c_str(), description.c_str());
}

void AVFoundationMediaLoader::HandleStallNotification()
{
    std::shared_ptr<AVPlayerItem> item = GetPlayerItem();
    // The item's time is composition time; multiplied by the factor it becomes the media time that
    // SeekTo expects.
    const CMTime now = item != nullptr ? CMTimeMultiply(item->GetCurrentTime(), m_CompositionRateMultiplier.load())
                                       : kCMTimeZero;
    WarningStringMsg("Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.",
                     CMTimeGetSeconds(now));
    SeekTo(now);
}

// Acts just when a device in use has gone away during playback, such as unplugged headphones.
void AVFoundationMediaLoader::HandleAudioHardwareRouteChanged(int reason)
{
    if (m_PlayState.load() != kPlaying || reason != AVAudioSessionRouteChangeReasonOldDeviceUnavailable)
        return;
    LogString("Restarting video playback after audio device change");
    if (std::shared_ptr<AVPlayer> player = GetPlayer())
        player->Pause();
    SetEffectivePlayerRate(m_PlaybackRate.load());
}

// Returns the frame for a media time, or null when there is no new one. A frame resets both the
// stall clock and the report flag, so each interruption of a stream is reported once.
CVPixelBufferRef AVFoundationMediaLoader::CopyPixelBufferForItemTime(CMTime mediaTime)
{
    const CMTime itemTime = DivideTime(mediaTime);
    if (m_VideoOutput != nullptr && m_VideoOutput->HasNewPixelBufferForItemTime(itemTime))
    {
        CVPixelBufferRef buffer = m_VideoOutput->CopyPixelBufferForItemTime(itemTime, nullptr);
        if (buffer != nullptr)
        {
            MarkFrameTime();
            m_HaveReportedConnectivityError = false;
            return buffer;
        }
    }
    if (!m_HaveReportedConnectivityError && m_PlayState.load() == kPlaying && !CMTimeIsValid(GetPendingSeekTime()) &&
        IsStreamingURL() && m_Player != nullptr)
    {
        // The wait is two frame times but at least 5 s: 30 frames per second at rate 1 gives 5 s,
        // 0.25 frames per second gives 8 s.
        const double limit = std::max(2.0 / (m_FrameRate * double(m_Player->GetRate())), 5.0);
        if (SecondsSinceLastFrame() > limit)
        {
            m_HaveReportedConnectivityError = true;
            ReportError("Player having difficulty streaming video \"%s\"", URLString().c_str());
        }
    }
    return nullptr;
}

// Cuts the link to the player record, drops the waiting blocks and stops the taps, so that the
// audio thread no longer uses the playback.
void AVFoundationMediaLoader::StopOutput()
{
    m_PlayerPriv.store(nullptr);
    m_UpdateQueueLock.WriteLock();
    std::vector<Block> dropped;
    // The blocks are moved out under the lock and destroyed after it is released, since they may
    // hold the last references to other objects.
    dropped.swap(m_UpdateQueue);
    m_UpdateQueueLock.WriteUnlock();
    dropped.clear();
    std::shared_ptr<AVPlayerItem> item = GetPlayerItem();
    const AVAudioMixRef mix = item != nullptr ? item->GetAudioMix() : nullptr;
    if (mix != nullptr)
        for (const AVAudioMixInputParametersRef& parameters : mix->inputParameters)
            if (parameters->audioTapProcessor != nullptr)
                MarkTapStopped(parameters->audioTapProcessor.get());
    // A direct track's volume mix replaces the one that held the taps: those taps are stopped all the same.
    for (const MTAudioProcessingTapRef& tap : m_AudioTaps)
        if (tap != nullptr)
            MarkTapStopped(tap.get());
}

// Takes everything down and returns the fields to the closed state, including the callbacks and
// the playback rate, which an owner has to set again after reopening. It also works on a loader
// that was not fully opened, as each object is tested first.
void AVFoundationMediaLoader::Close()
{
    std::shared_ptr<AVPlayer> player;
    std::shared_ptr<AVPlayerItem> item;
    std::shared_ptr<AVURLAsset> asset;
    std::shared_ptr<AVMutableComposition> composition;
    {
        std::lock_guard<std::mutex> lock(m_ObjectsLock);
        // The pointers move into locals under the lock, so other threads see null from here on
        // while the teardown runs without holding it.
        player.swap(m_Player);
        item.swap(m_PlayerItem);
        asset.swap(m_Asset);
        composition.swap(m_Composition);
        m_PendingSeekTime = kCMTimeInvalid;
    }
    if (player != nullptr)
    {
        player->Pause();
        if (std::shared_ptr<AVPlayerItem> current = player->GetCurrentItem())
            current->RemoveStatusObserver(m_StatusObservation);
        player->RemoveCurrentItemObserver(m_CurrentItemObservation);
    }
    // The player may have no current item or a different one, so the observer is also removed from
    // the loader's own item.
    if (item != nullptr)
        item->RemoveStatusObserver(m_StatusObservation);
    NotificationCenter::Default().RemoveObserver(this);
    if (asset != nullptr)
        asset->GetResourceLoader().SetDelegate(std::weak_ptr<AVAssetResourceLoaderDelegate>(), nullptr);
    if (item != nullptr && m_VideoOutput != nullptr)
        item->RemoveOutput(m_VideoOutput);
    if (player != nullptr)
        player->ReplaceCurrentItemWithPlayerItem(nullptr);
    m_AudioTaps.clear();
    m_DirectAudioInfos.clear();
    m_VideoOutput.reset();
    m_CompositionRateMultiplier.store(0);
    m_ChangingCompositionRateMultiplier.store(false);
    item.reset();
    composition.reset();
    asset.reset();
    player.reset();
    if (m_DataProvider != nullptr)
    {
        // Deleting and clearing happen under one lock, so whoever holds it sees either a live
        // provider or null.
        SimpleLock::AutoLock lock(m_DataProviderLock);
        ZORVA_DELETE(m_DataProvider, kMemVideo);
        m_DataProvider = nullptr;
    }
    m_TrackWidth = m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_PlaybackRate.store(1.0f);
    m_SourceHasAlpha = false;
    m_PlayerReady = false;
    m_PendingAudioTaps.store(0);
    m_PlayerItemReady.store(false);
    m_AssetTracksReady.store(false);
    m_FailedLoadTracksAttempts = 0;
    m_PlayState.store(kPaused);
    m_Status = 0;
    m_LastProducedPixelBufferTime.store(kDistantPast);
    m_HaveReportedConnectivityError = false;
    m_Looping.store(false);
    m_ErrorCallback = nullptr;
    m_ReadyCallback = nullptr;
    m_ReachedEndCallback = nullptr;
    m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    m_Initialized = false;
}
