#pragma once
// The media loader in tests: a playback that owns it the way the platform playback does (through the
// PlayerPriv record), the framework's media clock set by the test, and a pump that drains the loader's update
// queue on the test's thread until a condition holds.

#include "Modules/Video/Tests/AVFoundationLoaderPlayback.h"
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
        // A framework callback running now (a warning logged with its stack, slow under the sanitizers) may hold
        // the loader a moment longer; its last release then closes it on that thread. Rigs go one at a time.
        const int32_t live = AVFoundationMediaLoader::CountLive();
        loader.reset();
        for (int i = 0; i < 60000 && AVFoundationMediaLoader::CountLive() >= live; ++i)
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
