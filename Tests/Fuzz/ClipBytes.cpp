// Fuzzes a clip's bytes on the platform player's path: the bytes are written into a resource file behind
// other data and opened by the media loader, which serves them to the media-framework stand-in through the
// "zorvavideo" scheme from pooled read buffers; the asset loads its keys, the item turns ready or fails (the
// error reported), and a ready clip plays: its first audio track tapped into a sample provider, the second
// played directly, frames copied out at media times on a clock the target moves, a rate that compresses the
// composition, a seek and a step; then the output is stopped and the loader closed. The same bytes then go the
// way a video player's clip of a platform format takes: the platform playback the manager's factory makes
// (split alpha asked for inputs of odd length) is updated until ready, played, and its frames presented on
// Mesa through the texture cache and the decode pass into a render texture, with a seek to a frame between;
// the playback is destroyed and the main run loop turned until the texture releases and the cache are done.
// An empty corpus is seeded with clips of the WebM writer.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Modules/Video/Public/Media/AVFoundation/TextureCache.h"
#include "Modules/Video/Tests/AVFoundationLoaderPlayback.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"
#include "Tools/make-webm/WebmClipWriter.h"

#include "iOS/AVFoundation.h"
#include "iOS/RunLoop.h"

namespace
{
std::string s_ResourcePath;
const size_t kPadding = 40;
const int64_t kMaxCopiedPixels = 512 * 512;
double s_Now = 0.0;
RenderTexture* s_Target = nullptr;

double FuzzClock()
{
    return s_Now;
}

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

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
    base.height = 32;
    base.frameCount = 12;
    base.framesPerCluster = 4;
    webm_clip::ClipDescription tracks = base;
    tracks.audio.push_back({});
    tracks.audio.back().sampleRate = 8000;
    tracks.audio.push_back({});
    tracks.audio.back().sampleRate = 11025;
    tracks.audio.back().channels = 2;
    WriteSeed(folder, "two-tracks", tracks);
    webm_clip::ClipDescription noRate = base;
    noRate.frameRate = 0.0;
    noRate.frameTimeMs = 40;
    WriteSeed(folder, "norate", noRate);
    webm_clip::ClipDescription resized = base;
    resized.resizeFromFrame = 6;
    WriteSeed(folder, "resized", resized);
}

// Drains the loader's queue until the condition holds or two seconds pass.
template <typename Done> void Pump(AVFoundationMediaLoader& loader, Done done)
{
    for (int i = 0; i < 20000; ++i)
    {
        loader.UpdateQueueFlush();
        if (done())
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// The media loader alone, on a player record of the tests' playback.
void PlayThroughLoader(size_t size)
{
    PlayerPriv priv;
    avf_test::LoaderPlayback playback;
    priv.playback = &playback;
    playback.SetAudioTrackTarget(0, true, true, nullptr);
    playback.SetAudioTrackTarget(1, true, false, nullptr);
    std::shared_ptr<AVFoundationMediaLoader> loader = AVFoundationMediaLoader::Create(&priv, false);
    priv.loader = loader;
    playback.loader = loader.get();
    bool failed = false;
    loader->SetErrorCallback([](void* target, const core::string&) { *static_cast<bool*>(target) = true; }, &failed);

    if (loader->OpenWithFile(core::string(s_ResourcePath.c_str()), kPadding, size))
    {
        playback.Play();
        Pump(*loader, [&] { return loader->IsReady() || failed; });
        if (loader->IsReady())
        {
            const bool copy = int64_t(loader->GetWidth()) * loader->GetHeight() <= kMaxCopiedPixels;
            const double duration = loader->GetDuration();
            for (int frame = 0; frame < 12; ++frame)
            {
                if (frame == 4)
                    loader->SetPlaybackRate(3.0f);
                if (frame == 8)
                    loader->SeekTo(ios::CMTimeMakeWithSeconds(duration / 2.0, loader->GetTimeScale()));
                if (frame == 10)
                    loader->StepForward();
                s_Now += 1.0 / 30.0;
                if (std::shared_ptr<ios::AVPlayer> player = loader->GetPlayer())
                    player->WaitForRenderPass();
                loader->UpdateQueueFlush();
                if (copy)
                    loader->CopyPixelBufferForItemTime(loader->GetCurrentTime());
            }
            loader->SetDirectAudioVolume(0.5f, 1);
            loader->GetAudioChannelCount(0);
            loader->GetAudioSampleRate(1);
        }
    }
    loader->StopOutput();
    playback.ReleaseAudio();
    priv.loader.reset();
    loader.reset();
}

// The last release may come from a framework thread: the next step waits for the close.
void WaitForLoaders()
{
    for (int i = 0; i < 20000 && AVFoundationMediaLoader::CountLive() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// The platform playback of the manager's factory, presenting into the target until its frames run out.
void PresentThroughPlatformPlayback(size_t size, bool splitAlpha)
{
    bool failed = false;
    const VideoPlatformPlaybackArgs args{
        s_ResourcePath.c_str(),
        kPadding,
        size,
        VideoPlaybackMgr::kMaximumFrames,
        0,
        true,
        splitAlpha,
        reinterpret_cast<void*>(+[](void* target, const char*) { *static_cast<bool*>(target) = true; }),
        nullptr,
        nullptr,
        &failed};
    AVFoundationVideoPlayback* playback =
        static_cast<AVFoundationVideoPlayback*>(AVFoundationPlaybackFactory::Create(args));
    for (int i = 0; i < 20000 && !playback->IsReady() && playback->GetStatus() == 0 && !failed; ++i)
    {
        playback->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (playback->IsReady() && int64_t(playback->GetWidth()) * playback->GetHeight() <= kMaxCopiedPixels)
    {
        playback->Play();
        int64_t index = -1;
        for (int frame = 0; frame < 6; ++frame)
        {
            if (frame == 3)
                playback->SeekToFrameImpl(int64_t(playback->GetFrameCount() / 2), nullptr, nullptr);
            s_Now += 1.0 / 30.0;
            if (std::shared_ptr<ios::AVPlayer> player = playback->GetPlayerPriv()->loader->GetPlayer())
                player->WaitForRenderPass();
            playback->Update();
            playback->GetFrameAtClock(s_Target, index);
            playback->GetTime();
        }
    }
    ZORVA_DELETE(playback, kMemVideo);
}

// Releases wait for their fences, polled every 10 ms on the main run loop; each cache goes after its releases.
void DrainTextureCaches()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (TextureCache::CountLive() > 0 && std::chrono::steady_clock::now() < until)
        ios::RunLoop::Main().RunOnce(ios::RunLoop::Main().Now() + 0.002);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string folder = fuzzcorpus::Folder(*argc, *argv);
    if (!folder.empty() && fuzzcorpus::IsEmptyFolder(folder))
        Seed(folder);
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    CreateVirtualFileSystem();
    ios::avtest::SetClock(&FuzzClock);
    GfxDeviceGLES* device = fuzzdevice::StartGLESDevice();
    if (device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    device->BeginFrame();
    CreateRenderTextureMap();
    InitializeRenderBufferManager();
    ResolveStaticMeshVertexFormats();
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    mapper->AddShader(*fuzzshaders::LoadStoredBuiltinShader("Hidden/VideoDecode"));
    SetManagerInSlot(ManagerContext::kScriptMapper, mapper);
    s_Target = CreateObjectFromCode<RenderTexture>();
    s_Target->SetWidth(128);
    s_Target->SetHeight(128);
    if (!s_Target->Create())
        std::abort();
    s_ResourcePath = fuzzsandbox::Make("zorva-fuzz-clipbytes") + "/clip.resource";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    {
        std::ofstream out(s_ResourcePath, std::ios::binary | std::ios::trunc);
        const std::vector<char> padding(kPadding, 'x');
        out.write(padding.data(), std::streamsize(padding.size()));
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    PlayThroughLoader(size);
    WaitForLoaders();
    PresentThroughPlatformPlayback(size, (size & 1) != 0);
    WaitForLoaders();
    DrainTextureCaches();
    std::remove(s_ResourcePath.c_str());
    return 0;
}
