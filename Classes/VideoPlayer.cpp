/*
 * Loads a video, plays it through a platform player and, for file URLs, also decodes its frames
 * into textures with a separate reader. loadVideo leads to prepareAsset on the main run loop, and
 * playback is refused until two independent reports, the item's status and the player's current
 * item, have both arrived. The player then acts as the clock, and curFrameTexture pulls samples
 * from the reader until they pass it. Callbacks move to the main run loop and hold only weak
 * references, so the object must be owned by a shared_ptr, and a late callback finds either a live
 * player or nothing to do.
 */
#include "Classes/VideoPlayer.h"

#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"

#include <cmath>
#include <cstdio>

using namespace ios;

namespace shell
{
namespace
{
// One flag for all players. A route change sets it, and curFrameTexture clears it when it restarts
// a stopped player.
bool s_AudioRouteChanged = false;
}

bool VideoPlayer::AudioRouteChanged()
{
    return s_AudioRouteChanged;
}

void VideoPlayer::SetAudioRouteChanged(bool changed)
{
    s_AudioRouteChanged = changed;
}

VideoPlayer::~VideoPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
}

bool VideoPlayer::CanPlayToTexture(const URLValue& url)
{
    return url.Scheme() == "file";
}

// True when scaling the video by the quotient of the two aspect ratios leaves its size unchanged
// after rounding up. A 1920 by 1080 video on a 1280 by 720 screen has quotient 1 and passes; on
// 1024 by 768 the quotient is about 1.33, the width becomes 2560 and the test fails. Rounding up
// forgives a quotient slightly below 1: 0.9999 still gives 1920 and 1080.
bool VideoPlayer::CheckScalingModeAspectFill(VideoSize videoSize, VideoSize screenSize)
{
    const double ratio = (videoSize.width / videoSize.height) / (screenSize.width / screenSize.height);
    const float width = static_cast<float>(videoSize.width * ratio);
    const float height = static_cast<float>(videoSize.height * ratio);
    return std::ceil(width) == videoSize.width && std::ceil(height) == videoSize.height;
}

// A true result means only that loading has begun; later failures reach the delegate. The callback
// keeps the asset alive but not this object, so dropping the player while loading simply ends the
// work.
bool VideoPlayer::loadVideo(const URLValue& url)
{
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url, false);
    if (asset == nullptr)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    asset->LoadValuesAsynchronously(keys,
                                    [weak, asset, keys]
                                    {
                                        RunLoop::Main().DispatchAsync(
                                            [weak, asset, keys]
                                            {
                                                if (std::shared_ptr<VideoPlayer> self = weak.lock())
                                                    self->prepareAsset(asset, keys);
                                            });
                                    });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    // Only a failed key stops the preparation, and the first one found is the one reported.
    for (const std::string& key : keys)
    {
        Error error;
        if (asset->StatusOfValueForKey(key, &error) == AVKeyValueStatus::kFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }

    NotificationCenter& center = NotificationCenter::Default();
    // When a video is loaded over an earlier one, the old item's observers are removed while the
    // pointer to it is still held. Removing by this token leaves the route observer alone, since
    // that one is registered under the address of m_Player.
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->RemoveStatusObserver(m_StatusObservation);
        center.RemoveObserver(this);
        m_PlayerItem = nullptr;
    }
    m_PlayerItem = AVPlayerItem::Create(asset);
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    // A plain pointer used only for its identity: the callbacks compare it with the current item
    // and never read through it.
    const AVPlayerItem* itemSender = m_PlayerItem.get();
    // Status changes come from framework threads; the value is taken where it changed.
    m_StatusObservation = m_PlayerItem->AddStatusObserver(
        [weak, itemSender](AVPlayerItem& item)
        {
            const AVPlayerItemStatus status = item.GetStatus();
            const Error error = item.GetError();
            RunLoop::Main().DispatchAsync(
                [weak, itemSender, status, error]
                {
                    if (std::shared_ptr<VideoPlayer> self = weak.lock())
                        self->observeItemStatus(itemSender, status, error);
                });
        },
        true);
    center.AddObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
                       [weak, itemSender](const Notification& note)
                       {
                           // The notification is posted for any item that ends, so other senders
                           // are filtered out here. The item is compared again on the main run
                           // loop, because it may have been replaced in between.
                           if (note.object != itemSender)
                               return;
                           RunLoop::Main().DispatchAsync(
                               [weak, itemSender]
                               {
                                   std::shared_ptr<VideoPlayer> self = weak.lock();
                                   if (self != nullptr && self->m_PlayerItem.get() == itemSender &&
                                       self->m_Delegate != nullptr)
                                       self->m_Delegate->onPlayerDidFinishPlayingVideo();
                               });
                       });

    // The player is made once and reused by later loads, so its two observers are registered once
    // as well.
    if (m_Player == nullptr)
    {
        m_Player = AVPlayer::Create(m_PlayerItem);
        const AVPlayer* playerSender = m_Player.get();
        m_CurrentItemObservation = m_Player->AddCurrentItemObserver(
            [weak, playerSender](const std::shared_ptr<AVPlayerItem>& item)
            {
                // Only the presence of an item matters to observeCurrentItem, so the item itself
                // is not kept alive by the queued block.
                const bool hasItem = item != nullptr;
                RunLoop::Main().DispatchAsync(
                    [weak, playerSender, hasItem]
                    {
                        std::shared_ptr<VideoPlayer> self = weak.lock();
                        if (self != nullptr && self->m_Player.get() == playerSender)
                            self->observeCurrentItem(hasItem);
                    });
            },
            true);
        center.AddObserver(&m_Player, AVAudioSessionRouteChangeNotification,
                           // Posted from a framework thread.
                           [](const Notification&)
                           { RunLoop::Main().DispatchAsync([] { SetAudioRouteChanged(true); }); });
    }
    // A player just created already holds the item and is sent to its start; a reused player still
    // holds the previous item and gets the new one.
    if (m_Player->GetCurrentItem() == m_PlayerItem)
        m_Player->SeekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero, nullptr);
    else
        m_Player->ReplaceCurrentItemWithPlayerItem(m_PlayerItem);
}

// One half of the ready handshake with observeItemStatus. Whichever report comes second finds the
// other's flag set and announces readiness: if the item arrives first, only m_ItemReady is set
// here, and the later status report sets m_PlayerReady.
void VideoPlayer::observeCurrentItem(bool hasItem)
{
    if (!hasItem)
        return;
    m_ItemReady = true;
    if (m_AssetReady)
    {
        m_PlayerReady = true;
        if (m_Delegate != nullptr)
            m_Delegate->onPlayerReady();
    }
}

void VideoPlayer::observeItemStatus(const AVPlayerItem* item, AVPlayerItemStatus status, const Error& error)
{
    // A report of an item given up since.
    if (item != m_PlayerItem.get())
        return;
    if (status == AVPlayerItemStatus::kReadyToPlay)
    {
        // Size and duration are stored before onPlayerReady is called, so the delegate can read
        // them there. An item without a video track leaves the size as it was.
        const std::vector<AVAssetTrackRef> tracks = m_PlayerItem->GetAsset()->TracksWithMediaType(AVMediaTypeVideo);
        if (!tracks.empty())
            m_VideoSize = VideoSize{tracks[0]->naturalWidth, tracks[0]->naturalHeight};
        m_Duration = m_PlayerItem->GetDuration();
        m_AssetReady = true;
        if (m_ItemReady)
        {
            m_PlayerReady = true;
            if (m_Delegate != nullptr)
                m_Delegate->onPlayerReady();
        }
    }
    else if (status == AVPlayerItemStatus::kFailed)
        reportError(error, "prepareAsset");
}

// An invalid time would convert to NaN, so it is answered with 0 instead.
double VideoPlayer::durationSeconds() const
{
    return (m_Duration.flags & kCMTimeFlags_Valid) != 0 ? CMTimeGetSeconds(m_Duration) : 0.0;
}

// The common gate of all play calls. The prepare step is optional, runs only once the player is
// ready and can still refuse, in which case nothing is started and the frame marks stay as they
// were.
bool VideoPlayer::playWithPrepare(const std::function<bool()>& prepare)
{
    if (!m_PlayerReady || (prepare && !prepare()))
        return false;
    m_CurFrameTimestamp = kCMTimeZero;
    m_LastFrameTimestamp = kCMTimeZero;
    m_Player->Play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return playWithPrepare(
        [this, view]
        {
            view->setPlayer(m_Player);
            return true;
        });
}

bool VideoPlayer::playToTexture()
{
    return playWithPrepare([this] { return prepareReader(); });
}

// Builds a new reader over the whole video, with 32-bit BGRA output for the texture path. Every
// failure is reported to the delegate and returns false, which keeps playToTexture from starting
// the player.
bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    cleanupAssetReader();
    std::shared_ptr<AVURLAsset> asset = std::dynamic_pointer_cast<AVURLAsset>(m_PlayerItem->GetAsset());
    // The cast gives null for an asset that is not URL based, which is refused like a non-file
    // URL.
    if (asset == nullptr || !CanPlayToTexture(asset->GetURL()))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    Error error;
    m_Reader = AVAssetReader::Create(asset, &error);
    if (m_Reader == nullptr)
    {
        // The platform's reader stays usable after reporting; this one gives none, so the steps cannot go on.
        reportError(error, "prepareReader");
        return false;
    }
    m_Reader->setTimeRange(CMTimeRangeMake(kCMTimeZero, m_Duration));
    const std::vector<AVAssetTrackRef> tracks = asset->TracksWithMediaType(AVMediaTypeVideo);
    if (tracks.empty())
    {
        reportErrorWithString("no video track. no video to texture.", "prepareReader");
        return false;
    }
    m_VideoOut = AVAssetReaderTrackOutput::Create(tracks[0], kCVPixelFormatType_32BGRA);
    // Without copying, the buffers may share memory with the reader, so they must be treated as
    // read-only. This has to be set before reading starts.
    m_VideoOut->setAlwaysCopiesSampleData(false);
    if (!m_Reader->canAddOutput(*m_VideoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->addOutput(m_VideoOut);
    // The output is added first because a reader accepts no more outputs once it is reading.
    if (!m_Reader->startReading())
    {
        reportError(m_Reader->error(), "prepareReader");
        return false;
    }
    // Any sample and sampling state left from an earlier run is released before the state is
    // initialised again.
    cleanupCVTextureCache();
    CMVideoSampling_Initialize(&m_VideoSampling);
    return true;
}

// Returns the texture for the player's present time, or 0 without a reader or when the samples run
// out. When there is nothing newer it hands back the last texture, so it can be called on every
// rendered frame.
uint64_t VideoPlayer::curFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    uint64_t result = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    const CMTime now = m_Player != nullptr ? m_Player->GetCurrentTime() : kCMTimeZero;
    // A route change may have stopped the player: restart it once, so that a later pause on purpose holds.
    if (AudioRouteChanged() && m_Player != nullptr && m_Player->GetRate() == 0.0f)
    {
        m_Player->SetRate(1.0f);
        SetAudioRouteChanged(false);
    }
    // If the clock has not moved since the last call, or the reader is no longer reading, no
    // sample is taken.
    if (CMTimeCompare(now, m_CurTime) == 0 || m_Reader->status() != AVAssetReaderStatus::kReading)
        return result;
    m_CurTime = now;
    // Skips samples until one lies past the clock. With the current sample at 40 ms, the clock at
    // 100 ms and samples every 40 ms, it reads 80, then 120, and stops with 120; the one at 80 is
    // never turned into a texture. If the clock reads 110 next time, 120 is already ahead and
    // nothing is read.
    while (m_Reader->status() == AVAssetReaderStatus::kReading)
    {
        if (CMTimeCompare(m_CurFrameTimestamp, m_CurTime) > 0)
            break;
        // The old sample is released before the next is requested, so two are not held at once.
        m_CMSampleBuffer = nullptr;
        m_CMSampleBuffer = m_VideoOut->copyNextSampleBuffer();
        // No sample means the end of the video or a failed read; the textures are released, so the
        // caller gets 0.
        if (m_CMSampleBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        m_CurFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(m_CMSampleBuffer);
    }
    // Still the same sample as last time, so its texture is reused and no upload is made.
    if (CMTimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0)
        return result;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    size_t width = 0, height = 0;
    result = CMVideoSampling_SampleBuffer(&m_VideoSampling, m_CMSampleBuffer, &width, &height);
    // The size of the decoded frame replaces the natural size taken from the track.
    m_VideoSize = VideoSize{double(width), double(height)};
    return result;
}

bool VideoPlayer::playVideoPlayer()
{
    return playWithPrepare(nullptr);
}

bool VideoPlayer::isPlaying() const
{
    return m_PlayerReady && m_Player->GetRate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (isPlaying())
        m_Player->Pause();
}

// Does nothing while playing. Otherwise it seeks to the present position first, which brings the
// frame marks in line with the clock before playback goes on.
void VideoPlayer::resume()
{
    if (!m_PlayerReady || m_Player->GetRate() != 0.0f)
        return;
    seekToTimestamp(m_Player->GetCurrentTime());
    m_Player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kCMTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    // A time scale of 1 expresses the target in whole seconds.
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

// Moves the player with zero tolerance, so it lands on the exact time, and sets both frame marks
// to the target. After a jump forward from 2 s to 10 s, curFrameTexture therefore reads on until a
// sample lies past 10 s. The marks are set even when there is no player.
void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (m_Player != nullptr)
        m_Player->SeekToTime(time, kCMTimeZero, kCMTimeZero, nullptr);
    m_CurFrameTimestamp = time;
    m_LastFrameTimestamp = time;
}

// Builds a new mix with one entry per audio track, all at the same volume, and replaces the item's
// earlier mix as a whole. An item without audio tracks gets an empty mix and the answer is still
// true.
bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    std::shared_ptr<AVAudioMix> mix = std::make_shared<AVAudioMix>();
    for (const AVAssetTrackRef& track : m_PlayerItem->GetAsset()->TracksWithMediaType(AVMediaTypeAudio))
    {
        std::shared_ptr<AVAudioMixInputParameters> parameters = std::make_shared<AVAudioMixInputParameters>();
        parameters->trackID = track->trackID;
        parameters->hasVolume = true;
        parameters->volume = volume;
        mix->inputParameters.push_back(parameters);
    }
    m_PlayerItem->SetAudioMix(mix);
    return true;
}

// The delegate gets the address of the caller's error, which it should copy if it needs it after
// the call returns.
void VideoPlayer::reportError(const Error& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        std::printf("%s\n", error.localizedFailureReason.c_str());
    std::fflush(stdout);
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(&error);
}

// Here the delegate receives null, as there is no platform error behind the text, so delegates
// must accept a null pointer.
void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(nullptr);
}

void VideoPlayer::cleanupCVTextureCache()
{
    // The sample is released before the sampling state that made textures from it.
    m_CMSampleBuffer = nullptr;
    CMVideoSampling_Uninitialize(&m_VideoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    // Reading is cancelled explicitly before the reader is let go, so it does not depend on this
    // being its last owner.
    if (m_Reader != nullptr)
        m_Reader->cancelReading();
    m_Reader = nullptr;
    m_VideoOut = nullptr;
}

// Removes the observers before pausing and releasing, so the teardown itself is not reported back.
// Blocks already queued do no harm: their stored pointers no longer match the cleared members.
void VideoPlayer::cleanupPlayer()
{
    NotificationCenter& center = NotificationCenter::Default();
    if (m_Player != nullptr)
    {
        center.RemoveObserver(&m_Player);
        if (std::shared_ptr<AVPlayerItem> current = m_Player->GetCurrentItem())
            current->RemoveStatusObserver(m_StatusObservation);
        m_Player->RemoveCurrentItemObserver(m_CurrentItemObservation);
        m_Player->Pause();
        m_Player = nullptr;
    }
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->RemoveStatusObserver(m_StatusObservation);
        center.RemoveObserver(this);
        m_PlayerItem = nullptr;
    }
}

// Returns the object to its state before loading, except for the delegate, which stays. Clearing
// all three flags makes the next loadVideo wait for both reports again, and play calls are refused
// until then.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    m_VideoSize = VideoSize();
    m_Duration = kCMTimeZero;
    m_CurTime = kCMTimeZero;
    m_CurFrameTimestamp = kCMTimeZero;
    m_LastFrameTimestamp = kCMTimeZero;
    m_PlayerReady = false;
    m_AssetReady = false;
    m_ItemReady = false;
}
} // namespace shell
