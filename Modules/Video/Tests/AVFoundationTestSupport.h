#pragma once
// The media loader in tests: a playback that owns it the way the platform playback does (through the
// PlayerPriv record), the framework's media clock set by the test, and a pump that drains the loader's update
// queue on the test's thread until a condition holds.

#include "Modules/Video/Public/Base/VideoPlayback.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Modules/Video/Tests/VideoTestClips.h"

#include "iOS/AVFoundation.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace avf_test
{
inline std::atomic<double>& MediaNow()
{
    static std::atomic<double> now{1000.0};
    return now;
}
inline double MediaClock()
{
    return MediaNow().load();
}

// Puts the framework on the test's clock and clears every test hook at the end.
class MediaClockScope
{
public:
    MediaClockScope() { ios::avtest::SetClock(&MediaClock); }
    ~MediaClockScope()
    {
        ios::avtest::SetClock(nullptr);
        ios::avtest::SetFailingKeys({});
        ios::avtest::SetKeyDelay(0.0);
        ios::avtest::SetItemFailure("");
    }
    void Advance(double seconds) { MediaNow().store(MediaNow().load() + seconds); }
};

// The loader's owner, answering the playback's questions from it.
class LoaderPlayback : public VideoNativePlayback
{
public:
    AVFoundationMediaLoader* loader = nullptr;

    bool IsPlaying() const override { return loader->IsPlaying(); }
    bool CanSetTime() const override { return true; }
    double GetTime() const override { return ios::CMTimeGetSeconds(loader->GetCurrentTime()); }
    bool CanStep() const override { return loader->CanStep(); }
    bool GetLoop() const override { return loader->GetLoop(); }
    void SetLoop(bool loop) override { loader->SetLoop(loop); }
    uint32_t GetWidth() const override { return loader->GetWidth(); }
    uint32_t GetHeight() const override { return loader->GetHeight(); }
    float GetFrameRate() const override { return float(loader->GetFrameRate()); }
    float GetDuration() const override { return float(loader->GetDuration()); }
    uint64_t GetFrameCount() const override { return uint64_t(loader->GetDuration() * loader->GetFrameRate() + 0.5); }
    int32_t GetPixelFormat() const override { return loader->GetPixelFormat(); }
    int32_t GetStatus() const override { return loader->GetStatus(); }
    bool IsReady() const override { return loader->IsReady(); }
    uint16_t GetAudioTrackCount() const override { return loader->GetAudioTrackCount(); }
    core::string GetAudioLanguageCode(uint16_t track) const override { return loader->GetAudioLanguageCode(track); }
    uint16_t GetAudioChannelCount(uint16_t track) const override { return loader->GetAudioChannelCount(track); }
    uint32_t GetAudioSampleRate(uint16_t track) const override { return loader->GetAudioSampleRate(track); }
    bool CanSetDirectAudioVolume() const override { return true; }
    float GetDirectAudioVolume(uint16_t track) const override { return loader->GetDirectAudioVolume(track); }
    void SetDirectAudioVolume(uint16_t track, float volume) override { loader->SetDirectAudioVolume(volume, track); }
    bool GetDirectAudioMute(uint16_t track) const override { return loader->GetDirectAudioMute(track); }
    void SetDirectAudioMute(uint16_t track, bool mute) override { loader->SetDirectAudioMute(mute, track); }
    void PlayImpl() override { loader->Play(); }
    void PauseImpl() override { loader->Pause(); }
    void StopImpl() override { loader->Stop(); }
    void SeekImpl(double time, SeekDoneCallback, void*) override
    {
        loader->SeekTo(ios::CMTimeMakeWithSeconds(time, loader->GetTimeScale()));
    }
    void SeekToFrameImpl(int64_t, SeekDoneCallback, void*) override {}
    void StepForward() override { loader->StepForward(); }
    float GetPlaybackRate() const override { return loader->GetPlaybackRate(); }
    void SetPlaybackRate(float rate) override { loader->SetPlaybackRate(rate); }
    bool GetFrameAtClock(Texture2D*, int64_t&) override { return false; }
};

struct LoaderRig
{
    PlayerPriv priv;
    LoaderPlayback playback;
    std::shared_ptr<AVFoundationMediaLoader> loader;
    std::vector<std::string> errors;
    int readyCalls = 0;
    int endCalls = 0;

    explicit LoaderRig(bool splitAlpha = false)
    {
        loader = AVFoundationMediaLoader::Create(&priv, splitAlpha);
        priv.loader = loader;
        priv.playback = &playback;
        playback.loader = loader.get();
        loader->SetErrorCallback(
            [](void* target, const core::string& message) {
                static_cast<LoaderRig*>(target)->errors.push_back(message.c_str());
            },
            this);
        loader->SetReadyCallback([](void* target) { ++static_cast<LoaderRig*>(target)->readyCalls; }, this);
        loader->SetReachedEndCallback([](void* target) { ++static_cast<LoaderRig*>(target)->endCalls; }, this);
    }
    ~LoaderRig()
    {
        // The platform playback's teardown order.
        loader->StopOutput();
        playback.ReleaseAudio();
        playback.loader = nullptr;
        priv.loader.reset();
        std::weak_ptr<AVFoundationMediaLoader> gone = loader;
        loader.reset();
        // A framework callback running now holds the loader a moment longer; its last release closes it there.
        for (int i = 0; i < 5000 && !gone.expired(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LoaderRig(const LoaderRig&) = delete;
    LoaderRig& operator=(const LoaderRig&) = delete;

    // Flushes the update queue until `done` holds; false after ten seconds.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;)
        {
            loader->UpdateQueueFlush();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Flushes for a while without a condition (nothing more is to come).
    void PumpFor(double seconds)
    {
        PumpUntil([] { return false; }, seconds);
    }
    bool WaitReady() { return PumpUntil([this] { return loader->IsReady() || !errors.empty(); }) && loader->IsReady(); }
    // One render pass of the player at the media clock's present, then the queue.
    void Render()
    {
        if (std::shared_ptr<ios::AVPlayer> player = loader->GetPlayer())
            player->WaitForRenderPass();
        loader->UpdateQueueFlush();
    }
    bool SeekSettled()
    {
        return !ios::CMTimeIsValid(loader->GetPendingSeekTime()) && !loader->IsChangingCompositionRateMultiplier();
    }
};

// A clip stored behind `offset` bytes of other data, as in the player's resource files.
struct StoredClip
{
    std::string path;
    uint64_t offset = 0;
    uint64_t size = 0;
};
inline StoredClip StoreClip(const std::string& name, const webm_clip::ClipDescription& description, uint64_t offset = 1000)
{
    std::vector<uint8_t> bytes(offset, 0x5a);
    const std::vector<uint8_t> clip = webm_clip::WriteClip(description);
    bytes.insert(bytes.end(), clip.begin(), clip.end());
    return StoredClip{video_test::WriteBytes(name, bytes), offset, clip.size()};
}
} // namespace avf_test
