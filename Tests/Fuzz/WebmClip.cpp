// Fuzzes a video clip's WebM bytes the way a player takes them: the bytes are written into a resource file
// behind other data, a VideoClip names their byte range, the clip-media factory makes the media for the clip's
// format, which opens the range (the first option byte chooses no alpha, alpha in the stream or colour and
// alpha side by side); every frame is read as RGBA and as YUV planes, audio is taken from every track, then
// a seek to the middle, a frame, a rewind, a frame and the close. An empty corpus is seeded with clips of the
// WebM writer: colour and a Vorbis track, alpha in block additions, alpha beside the colour, no stated rate.
// A clip whose media opened then plays as a clip playback in RGBA mode: opened on the background queue, frames
// decoded on the job queue and presented into a texture on a clock the target moves, a seek, then the release.

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Base/VideoClipPlayback.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/make-webm/WebmClipWriter.h"

namespace
{
std::string s_ResourcePath;
const size_t kPadding = 24;
// Pictures beyond this are opened, sought and closed, but not read: the images would be the cost.
const int32_t kMaxReadPixels = 512 * 512;
const int kMaxFrames = 400;

class FuzzClock : public VideoSourceClock
{
public:
    double GetClockTime() const override { return now; }
    double now = 0.0;
};
FuzzClock s_Clock;
VideoPlaybackMgr* s_Manager = nullptr;

void WaitForChain(VideoClipPlayback& playback)
{
    JobFence fence = playback.GetLastFence();
    CompleteFence(fence);
}

// The player's way with a clip: open, play frames on the clock, seek to the middle, play on, release.
void PlayThrough(const VideoClip& clip, int32_t width, int32_t height)
{
    VideoPlayback* made = s_Manager->CreatePlayback(
        clip.m_ExternalResources.m_Source.c_str(), nullptr, clip.m_ExternalResources.m_Offset,
        clip.m_ExternalResources.m_Size, clip.m_Format, false, clip.m_HasSplitAlpha, nullptr, nullptr, nullptr, nullptr,
        false);
    if (made == nullptr)
        return;
    VideoClipPlayback& playback = *static_cast<VideoClipPlayback*>(made);
    for (int i = 0; i < 20000 && !playback.IsPrepared() && playback.GetStatus() == 0; ++i)
    {
        playback.Update();
        if (!playback.IsPrepared())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(std::max(width, 1), std::max(height, 1), 4, 0, 1, 1);
    if (playback.IsPrepared())
    {
        playback.SetLoop(true);
        playback.Play();
        const double step = 1.0 / std::max(1.0f, std::min(playback.GetFrameRate(), 240.0f));
        for (int frame = 0; frame < 24; ++frame)
        {
            if (frame == 12)
                playback.Seek(double(playback.GetDuration()) / 2.0, nullptr, nullptr);
            s_Manager->PreUpdate();
            playback.Update();
            playback.UpdateFrame(texture, nullptr);
            s_Manager->PostUpdate();
            WaitForChain(playback);
            s_Clock.now += step;
        }
    }
    s_Manager->ReleasePlayback(&playback);
    for (int i = 0; i < 20000 && (!s_Manager->GetClipPlaybacks().empty() ||
                                  s_Manager->GetDeferredDeletion().GetPendingCount() != 0);
         ++i)
    {
        s_Manager->PostUpdate();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    s_Manager->PostUpdate();
    DestroyObjectHighLevel(texture);
}

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void WriteSeed(const std::string& folder, const char* name, uint8_t mode, const webm_clip::ClipDescription& clip)
{
    const std::vector<uint8_t> bytes = webm_clip::WriteClip(clip);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(mode));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Seed(const std::string& folder)
{
    webm_clip::ClipDescription base;
    base.width = 32;
    base.height = 32;
    base.frameCount = 12;
    base.framesPerCluster = 4;
    webm_clip::ClipDescription withAudio = base;
    withAudio.audio.push_back({});
    withAudio.audio.back().sampleRate = 8000;
    WriteSeed(folder, "audio", 0, withAudio);
    webm_clip::ClipDescription additions = base;
    additions.alpha = webm_clip::AlphaLayout::BlockAdditions;
    WriteSeed(folder, "additions", 1, additions);
    webm_clip::ClipDescription split = base;
    split.alpha = webm_clip::AlphaLayout::SideBySide;
    WriteSeed(folder, "split", 2, split);
    webm_clip::ClipDescription noRate = base;
    noRate.frameRate = 0.0;
    noRate.frameTimeMs = 40;
    WriteSeed(folder, "norate", 0, noRate);
}

void ReadEveryFrame(VideoClipMedia& media, bool yuv)
{
    int32_t width = 0, height = 0;
    media.GetAttributes().GetSize(width, height);
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxReadPixels)
        return;
    const int32_t lumaWidth = media.GetAttributes().GetAlphaMode() != 0 ? width * 2 : width;
    Image rgba(width, height, 4);
    Image y(lumaWidth, height, 1), u((width + 1) / 2, (height + 1) / 2, 1), v((width + 1) / 2, (height + 1) / 2, 1);
    dynamic_array<float> samples(kMemTempAlloc);
    VideoFrameInfo info;
    for (int frame = 0; frame < kMaxFrames; ++frame)
    {
        const bool read = yuv ? media.ReadFrameYUV(&y, &u, &v, &info) : media.ReadFrameRGBA(&rgba, &info);
        for (uint16_t track = 0; track < media.GetAttributes().GetAudioTrackCount(); ++track)
        {
            samples.clear();
            media.ReadAudioSamples(track, samples);
        }
        // A refused frame is skipped as playback skips it; the end stops.
        if (!read && int64_t(info.frameIndex) + 1 >= int64_t(media.GetFrameCount()))
            break;
    }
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
    JobQueue::CreateGlobal("Job", "Worker", 2);
    CreateBackgroundJobQueue();
    s_Manager = new VideoPlaybackMgr();
    s_Manager->SetSourceClock(&s_Clock);
    s_ResourcePath = fuzzsandbox::Make("zorva-fuzz-webmclip") + "/clip.resource";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t choice = data[0];
    data += 1;
    size -= 1;
    {
        std::ofstream out(s_ResourcePath, std::ios::binary | std::ios::trunc);
        const std::vector<char> padding(kPadding, 'x');
        out.write(padding.data(), std::streamsize(padding.size()));
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    VideoClip* clip = CreateObjectFromCode<VideoClip>();
    clip->m_Format = 4;
    clip->m_ExternalResources.m_Source = s_ResourcePath.c_str();
    clip->m_ExternalResources.m_Offset = kPadding;
    clip->m_ExternalResources.m_Size = size;
    clip->m_HasSplitAlpha = (choice & 3) == 2;

    VideoClipMedia* media = CreateVideoClipMedia(clip->m_Format);
    int32_t width = 0, height = 0;
    bool opened = false;
    SimpleMediaAttributes desired;
    desired.SetAlphaMode((choice & 3) == 1 ? kVideoAlphaInStream : (choice & 3) == 2 ? kVideoAlphaSplit : 0);
    desired.SetAlphaLayout(1);
    if (media != nullptr &&
        media->Open(clip->m_ExternalResources.m_Source.c_str(), clip->m_ExternalResources.m_Offset,
                    clip->m_ExternalResources.m_Size, 'r', &desired))
    {
        opened = true;
        for (uint16_t track = 0; track < media->GetAttributes().GetAudioTrackCount(); ++track)
            media->SetAudioTrackEnabled(track, (choice & 0x10) == 0 || track != 0);
        ReadEveryFrame(*media, false);
        media->Rewind();
        ReadEveryFrame(*media, true);
        media->GetAttributes().GetSize(width, height);
        Image frame(std::max(1, std::min(width, 512)), std::max(1, std::min(height, 512)), 4);
        media->SeekToFrame(int64_t(media->GetFrameCount() / 2));
        if (int64_t(width) * height <= kMaxReadPixels)
            media->ReadFrame(&frame);
        media->Rewind();
        if (int64_t(width) * height <= kMaxReadPixels)
            media->ReadFrame(&frame);
        media->Close();
    }
    DestroyVideoClipMedia(media);
    // Sixteen frames of the picture are decoded ahead: pictures beyond the read limit are not played.
    if (opened && width > 0 && height > 0 && int64_t(width) * height <= kMaxReadPixels)
        PlayThrough(*clip, width, height);
    DestroyObjectHighLevel(clip);
    std::remove(s_ResourcePath.c_str());
    return 0;
}
