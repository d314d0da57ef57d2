#pragma once
// The shell's video player: one video at a time on the platform player, loaded asynchronously from a URL,
// ready once the player holds the item and the item is ready to play (whichever comes second), played into
// a view or, for a local file, into a texture: an asset reader decodes frames ahead of playback and the first
// one shown after the player's time is sampled into a GL texture. Readiness, the end of playback and errors
// go to the delegate. A second loadVideo reuses the player with a new item. Main thread only (the texture
// path with the rendering context current): framework callbacks hop to the main run loop first.

#include "Classes/Zorva/CMVideoSampling.h"
#include "iOS/AVAssetReader.h"
#include "iOS/AVFoundation.h"
#include "iOS/AVKit.h"
#include "iOS/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell
{
struct VideoSize
{
    double width = 0.0, height = 0.0;
};

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // Null when the failure came as text only.
    virtual void onPlayerError(const ios::Error* error) = 0;
};

// A view whose layer shows a player.
class VideoPlayerView : public ios::View
{
public:
    explicit VideoPlayerView(const ios::Rect& frame) : ios::View(frame) {}
    ~VideoPlayerView() override { setPlayer(nullptr); }
    const std::shared_ptr<ios::AVPlayer>& player() const { return m_PlayerLayer.player(); }
    void setPlayer(std::shared_ptr<ios::AVPlayer> player) { m_PlayerLayer.setPlayer(std::move(player)); }
    const ios::AVPlayerLayer& playerLayer() const { return m_PlayerLayer; }

private:
    ios::AVPlayerLayer m_PlayerLayer;
};

class VideoPlayer : public std::enable_shared_from_this<VideoPlayer>
{
public:
    static std::shared_ptr<VideoPlayer> Create() { return std::shared_ptr<VideoPlayer>(new VideoPlayer()); }
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const ios::URLValue& url);
    // Yes when the video's aspect ratio is the screen's, or smaller by less than a pixel's worth.
    static bool CheckScalingModeAspectFill(VideoSize videoSize, VideoSize screenSize);

    // Not owned; the delegate outlives the player's use of it (it unloads the player first).
    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }
    const std::shared_ptr<ios::AVPlayer>& player() const { return m_Player; }

    bool loadVideo(const ios::URLValue& url);
    void prepareAsset(const std::shared_ptr<ios::AVURLAsset>& asset, const std::vector<std::string>& keys);

    // The observations of the item's status and the player's current item, on the main thread; a status of an
    // item given up since is ignored.
    void observeItemStatus(const ios::AVPlayerItem* item, ios::AVPlayerItemStatus status, const ios::Error& error);
    void observeCurrentItem(bool hasItem);
    const std::shared_ptr<ios::AVPlayerItem>& playerItem() const { return m_PlayerItem; }

    bool readyToPlay() const { return m_PlayerReady; }
    VideoSize videoSize() const { return m_VideoSize; }
    ios::CMTime duration() const { return m_Duration; }
    double durationSeconds() const;

    bool playToView(VideoPlayerView* view);
    // Local files only; the reader is prepared first.
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds only: the fraction is lost.
    void seekTo(float seconds);
    void seekToTimestamp(ios::CMTime time);
    bool setAudioVolume(float volume);
    // Once per rendered frame: the texture of the frame due (a GL name widened), 0 without a reader or once
    // the reader has run out of frames.
    uint64_t curFrameTexture();
    const ios::AVAssetReader* assetReader() const { return m_Reader.get(); }
    const ios::AVAssetReaderTrackOutput* assetReaderOutput() const { return m_VideoOut.get(); }

    void reportError(const ios::Error& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    void unloadPlayer();

    // The process-wide audio-route-changed flag.
    static bool AudioRouteChanged();
    static void SetAudioRouteChanged(bool changed);

private:
    VideoPlayer() = default;
    bool playWithPrepare(const std::function<bool()>& prepare);
    bool prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();

    VideoPlayerDelegate* m_Delegate = nullptr;
    std::shared_ptr<ios::AVPlayerItem> m_PlayerItem;
    std::shared_ptr<ios::AVPlayer> m_Player;
    std::shared_ptr<ios::AVAssetReader> m_Reader;
    std::shared_ptr<ios::AVAssetReaderTrackOutput> m_VideoOut;
    ios::CMSampleBufferRef m_CMSampleBuffer;
    CMVideoSampling m_VideoSampling = {};
    ios::CMTime m_Duration = ios::kCMTimeZero;
    ios::CMTime m_CurTime = ios::kCMTimeZero;
    ios::CMTime m_CurFrameTimestamp = ios::kCMTimeZero;
    ios::CMTime m_LastFrameTimestamp = ios::kCMTimeZero;
    VideoSize m_VideoSize;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    uint64_t m_StatusObservation = 0;
    uint64_t m_CurrentItemObservation = 0;
};
} // namespace shell
