#pragma once
// The shell's movie tests: clips written once per process, the media framework on the test's clock, an
// application controller with a window and a root controller, and a pump of the main run loop.

#include "Classes/VideoPlayer.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/make-webm/WebmClipWriter.h"
#include "iOS/AVFoundation.h"
#include "iOS/RunLoop.h"
#include "iOS/View.h"
#include "iOS/ViewController.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace movie_test
{
inline std::atomic<double>& MediaNow()
{
    static std::atomic<double> now{500.0};
    return now;
}
inline double MediaClock()
{
    return MediaNow().load();
}

// A file URL of a clip with `audioTracks` mono tone tracks, written on first use.
inline ios::URLValue ClipURL(int width, int height, int frames, int frameTimeMs = 40, int audioTracks = 0)
{
    static TemporaryFolder folder;
    static std::map<std::string, ios::URLValue> written;
    const std::string name = std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(frames) + "-" +
                             std::to_string(frameTimeMs) + "-" + std::to_string(audioTracks) + ".webm";
    auto found = written.find(name);
    if (found != written.end())
        return found->second;
    webm_clip::ClipDescription clip;
    clip.width = width;
    clip.height = height;
    clip.frameCount = frames;
    clip.frameTimeMs = frameTimeMs;
    clip.frameRate = 1000.0 / frameTimeMs;
    clip.audio.resize(static_cast<size_t>(audioTracks));
    const std::vector<uint8_t> bytes = webm_clip::WriteClip(clip);
    const std::string path = folder.Path(name);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return written[name] = ios::URLValue::FileURLWithPath(path);
}

// Turns the main run loop until `done` holds or five seconds pass; answers `done`.
inline bool PumpUntil(const std::function<bool()>& done)
{
    // The limit only ends a wait that would never end: the framework's threads decode in real time, and a loaded
    // machine running the sanitizers takes seconds for what takes milliseconds alone.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < limit)
    {
        ios::RunLoop::Main().RunOnce(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Loading seeks the player to zero on a framework thread; landing after the clock has moved, that seek would put
// the time back. A seek of the test's own to the present time supersedes it, and once that one has landed none is
// left to land.
inline bool LandPendingSeeks(ios::AVPlayer& player)
{
    auto landed = std::make_shared<std::atomic<bool>>(false);
    player.SeekToTime(player.GetCurrentTime(), ios::kCMTimeZero, ios::kCMTimeZero,
                      [landed](bool) { landed->store(true); });
    return PumpUntil([&landed] { return landed->load(); });
}

// Every framework callback already queued has arrived.
inline void Drain()
{
    for (int i = 0; i < 20; ++i)
    {
        ios::RunLoop::Main().RunOnce(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The media framework on the test clock; every hook cleared at the end.
class MediaClockScope
{
public:
    MediaClockScope() { ios::avtest::SetClock(&MediaClock); }
    ~MediaClockScope()
    {
        ios::avtest::SetClock(nullptr);
        ios::avtest::SetItemFailure("");
        ios::avtest::SetUnknownDurations(false);
        ios::avtest::SetFailingKeys({});
    }
    void Advance(double seconds) { MediaNow().store(MediaNow().load() + seconds); }
};

// What the shell's player told its delegate.
struct RecordingPlayerDelegate : shell::VideoPlayerDelegate
{
    int ready = 0, finished = 0;
    std::vector<std::string> errors; // "" for an error given as text
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const ios::Error* error) override
    {
        errors.push_back(error != nullptr ? error->localizedDescription : std::string());
    }
};

// A root controller whose answers tests set.
class MovieRoot : public ios::ViewController
{
public:
    unsigned supportedInterfaceOrientations() const override { return orientations; }
    bool prefersStatusBarHidden() const override { return statusBarHidden; }
    unsigned orientations = ios::kInterfaceOrientationMaskAll;
    bool statusBarHidden = false;
};

// The application controller with a key window whose root controller shows a view of the screen's size.
class MovieAppController : public ZorvaAppController
{
public:
    MovieAppController(double width, double height)
        : m_Window(ios::Rect{0.0, 0.0, width, height}), m_View(ios::Rect{0.0, 0.0, width, height})
    {
        m_Root.setView(&m_View);
        m_Window.setRootViewController(&m_Root);
        m_Window.makeKeyAndVisible();
        ZorvaAppController::m_Window = &m_Window;
        m_RootView = &m_View;
        setRootController(&m_Root);
    }
    ~MovieAppController() override
    {
        ZorvaSetShellHandlers(ZorvaShellHandlers());
        ZorvaAppController::m_Window = nullptr;
        m_RootView = nullptr;
    }
    MovieRoot& root() { return m_Root; }
    ios::Window& hostWindow() { return m_Window; }

private:
    ios::Window m_Window;
    ios::View m_View;
    MovieRoot m_Root;
};
} // namespace movie_test
