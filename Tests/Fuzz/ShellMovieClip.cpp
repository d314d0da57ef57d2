// Fuzzes a clip's bytes on the way the shell's own player takes a local movie file: the bytes are written as a
// file, the player loads it ("tracks", "playable") and prepares item and player on the main run loop, and a
// ready clip plays to a texture on Mesa: the asset reader decodes alongside playback while a clock the target
// moves steps through the clip, with a seek, a pause and a resume between, each frame's texture sampled
// through the texture cache; then the player is unloaded. An empty corpus is seeded with clips of the WebM
// writer.

#include "Classes/RenderingAPISelection.h"
#include "Classes/VideoPlayer.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/make-webm/WebmClipWriter.h"

#include "iOS/AVFoundation.h"
#include "iOS/EAGLContext.h"
#include "iOS/RunLoop.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string s_ClipPath;
double s_Now = 0.0;
const double kMaxPixels = 512.0 * 512.0;

double FuzzClock()
{
    return s_Now;
}

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Outcome : shell::VideoPlayerDelegate
{
    bool ready = false, failed = false;
    void onPlayerReady() override { ready = true; }
    void onPlayerDidFinishPlayingVideo() override {}
    void onPlayerError(const ios::Error*) override { failed = true; }
};

void WriteSeed(const std::string& folder, const char* name, const webm_clip::ClipDescription& clip)
{
    const std::vector<uint8_t> bytes = webm_clip::WriteClip(clip);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Seed(const std::string& folder)
{
    webm_clip::ClipDescription base;
    base.width = 32;
    base.height = 16;
    base.frameCount = 8;
    base.frameTimeMs = 100;
    base.frameRate = 10.0;
    base.framesPerCluster = 4;
    WriteSeed(folder, "tenths", base);
    webm_clip::ClipDescription sound = base;
    sound.audio.push_back({});
    sound.audio.back().sampleRate = 8000;
    WriteSeed(folder, "with-sound", sound);
    webm_clip::ClipDescription resized = base;
    resized.resizeFromFrame = 4;
    WriteSeed(folder, "resized", resized);
}

// Turns the main run loop until the condition holds or two seconds pass (framework threads answer there).
template <typename Done> void Pump(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < until)
    {
        ios::RunLoop::Main().RunOnce(0.0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void PlayToTexture()
{
    Outcome outcome;
    std::shared_ptr<shell::VideoPlayer> player = shell::VideoPlayer::Create();
    player->setDelegate(&outcome);
    if (player->loadVideo(ios::URLValue::FileURLWithPath(s_ClipPath)))
        Pump([&] { return outcome.ready || outcome.failed; });
    const shell::VideoSize size = player->videoSize();
    if (outcome.ready && size.width * size.height <= kMaxPixels && player->playToTexture())
    {
        const double duration = player->durationSeconds();
        for (int frame = 0; frame < 12; ++frame)
        {
            if (frame == 4)
                player->seekTo(float(duration / 2.0));
            if (frame == 6)
                player->pause();
            if (frame == 8)
                player->resume();
            s_Now += 1.0 / 15.0;
            player->curFrameTexture();
            player->curFrameTexture();
        }
    }
    player->unloadPlayer();
    player.reset();
    // Reports of the unloaded player still queued are dropped there.
    for (int i = 0; i < 10; ++i)
        ios::RunLoop::Main().RunOnce(0.0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string folder = fuzzcorpus::Folder(*argc, *argv);
    if (!folder.empty() && fuzzcorpus::IsEmptyFolder(folder))
        Seed(folder);
    SetConsoleLogCallback(&Quiet);
    ios::avtest::SetClock(&FuzzClock);
    // The main display's surface record on a context of the host's group: what the texture cache is made on.
    ios::EAGLContext* context = ios::EAGLContext::Create(3);
    if (context == nullptr)
        std::abort();
    ZorvaSetEAGLContext(context);
    DisplayManager::Instance().mainDisplay()->initRendering();
    if (ZorvaGetMainDisplayContextGLES() == nullptr)
        std::abort();
    SetCurrentContextGLES(ZorvaGetMainDisplayContextGLES());
    s_ClipPath = fuzzsandbox::Make("zorva-fuzz-shellmovie") + "/clip.webm";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    {
        std::ofstream out(s_ClipPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    PlayToTexture();
    std::remove(s_ClipPath.c_str());
    return 0;
}
