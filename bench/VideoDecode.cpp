// The VP8 media's frame reads against a plain loop, in one run: every frame of a 640 x 360 clip of 30 frames
// read as RGBA through VP8VideoMedia::ReadFrameRGBA (open, demux, decode, flip, convert, close), against a loop
// that demuxes the same file with libwebm's callback parser, decodes with vpx_codec_decode, flips and converts
// with the same ConvertYUV420ToRGBA32. Both print the frames they made and a sum of their last picture's
// bytes, which match. Single-threaded: CPU time of the process.
//
// Then four clip playbacks of the clip, looping, each decoding 16 frames ahead through the playback manager's
// chained jobs on the job queue's workers, against the same 64 ReadFrameRGBA calls on one thread over four
// media reading on (rewound at their ends). Both sides print the frames decoded per iteration; real time, since
// the playbacks' work runs on the workers.

#include "Modules/Video/Public/Base/VideoMediaOutput.h"
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/VP8/VP8VideoMedia.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/make-webm/WebmClipWriter.h"
#include "bench/BenchmarkMain.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <webm/callback.h>
#include <webm/file_reader.h>
#include <webm/webm_parser.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Writes one clip to a temporary file on first use and times four ways of turning it into RGBA
// pictures. Each benchmark fetches the path before its timed loop, adds up the frames it made over
// all iterations and reports the average per iteration, so rows with different iteration counts
// can be compared. The first two open and read the whole clip in each iteration; the playback pair
// opens its clips once, outside the timing, and keeps reading from them.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 30;

const std::string& ClipPath()
{
    // The initialiser runs once, on the first call. The process id in the name keeps two runs at
    // the same time from sharing a file, and a failed or short write aborts, so no benchmark reads
    // a truncated clip.
    static const std::string path = [] {
        if (GetVirtualFileSystem() == nullptr)
            CreateVirtualFileSystem();
        webm_clip::ClipDescription clip;
        clip.width = kWidth;
        clip.height = kHeight;
        clip.frameCount = kFrames;
        const std::vector<uint8_t> bytes = webm_clip::WriteClip(clip);
        const std::string made = "/tmp/zorva-bench-video-" + std::to_string(getpid()) + ".webm";
        FILE* file = std::fopen(made.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            std::abort();
        std::fclose(file);
        std::atexit([] { std::remove(ClipPath().c_str()); });
        return made;
    }();
    return path;
}

uint64_t SumOf(const Image& image)
{
    uint64_t sum = 0;
    // Reads each row through its own pointer and only width * 4 bytes of it, so padding between
    // rows stays out of the sum. The largest sum, 640 * 360 * 4 * 255 = 235008000, is exact as a
    // double.
    for (int32_t row = 0; row < image.GetHeight(); ++row)
        for (int32_t x = 0; x < image.GetWidth() * 4; ++x)
            sum += image.GetRowPtr(row)[x];
    return sum;
}

void MediaReadFrameRGBA(benchmark::State& state)
{
    const std::string& path = ClipPath();
    Image image(kWidth, kHeight, 4);
    int64_t frames = 0;
    for (auto _ : state)
    {
        VP8VideoMedia media;
        if (!media.Open(path.c_str(), 0, 0, 'r', nullptr))
            state.SkipWithError("open failed");
        // A false return ends the clip. The image is overwritten by each frame, so after the loop
        // it holds the last picture, which is the one SumOf reads.
        while (media.ReadFrameRGBA(&image, nullptr))
            ++frames;
        media.Close();
    }
    state.SetItemsProcessed(frames);
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["last_sum"] = double(SumOf(image));
}

// The video track's frames, read whole in the parser's frame callback.
class FrameCollector : public webm::Callback
{
public:
    std::vector<std::vector<uint8_t>> frames;
    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                    webm::Action* action) override
    {
        // Remembered for OnFrame, which the parser calls after this for the frames of the same
        // block. The action kRead has them delivered and not skipped.
        m_Video = block.track_number == 1;
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader, std::uint64_t* remaining) override
    {
        // The base class skips the bytes of other tracks; they must still be consumed for the
        // parser to reach the next element.
        if (!m_Video)
            return webm::Callback::OnFrame(metadata, reader, remaining);
        // At this point remaining is the size of the whole frame, so the vector is sized to take
        // it in one read. Remaining must then drop by the bytes read, as the parser expects zero
        // once a frame is complete.
        std::vector<uint8_t>& frame = frames.emplace_back(*remaining);
        std::uint64_t read = 0;
        webm::Status status = reader->Read(frame.size(), frame.data(), &read);
        *remaining -= read;
        return status;
    }

private:
    bool m_Video = false;
};

void PlainLoopDemuxDecodeConvert(benchmark::State& state)
{
    const std::string& path = ClipPath();
    Image image(kWidth, kHeight, 4);
    int64_t frames = 0;
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        // The reader takes ownership of the file and closes it when it is destroyed at the end of
        // the iteration, so there is no fclose here.
        webm::FileReader reader(file);
        FrameCollector collector;
        webm::WebmParser parser;
        // The whole file is parsed before the first decode, so the compressed frames of the clip
        // are all in memory at once.
        parser.Feed(&collector, &reader);
        vpx_codec_ctx_t decoder;
        vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), nullptr, 0);
        for (const std::vector<uint8_t>& frame : collector.frames)
        {
            // Frames go in file order, because a VP8 frame can be predicted from earlier ones. One
            // that fails to decode, or yields no picture, is not counted and lowers the frames
            // counter.
            if (vpx_codec_decode(&decoder, frame.data(), unsigned(frame.size()), nullptr, 0) != VPX_CODEC_OK)
                continue;
            // The iterator must start at null after each decode. The picture belongs to the
            // decoder and is valid only until its next call, so it is converted before the loop
            // goes on.
            vpx_codec_iter_t it = nullptr;
            vpx_image_t* decoded = vpx_codec_get_frame(&decoder, &it);
            if (decoded == nullptr)
                continue;
            // Flipping copies no pixels: it points each plane at its last row and negates the
            // stride. The pointers and strides must therefore be read after it; with 360 rows and
            // stride s, the Y plane starts 359 * s further on and steps by -s.
            vpx_img_flip(decoded);
            VideoYUVPlanes planes;
            planes.y = decoded->planes[VPX_PLANE_Y];
            planes.u = decoded->planes[VPX_PLANE_U];
            planes.v = decoded->planes[VPX_PLANE_V];
            planes.yStride = decoded->stride[VPX_PLANE_Y];
            planes.uStride = decoded->stride[VPX_PLANE_U];
            planes.vStride = decoded->stride[VPX_PLANE_V];
            ConvertYUV420ToRGBA32(planes, image);
            ++frames;
        }
        vpx_codec_destroy(&decoder);
    }
    state.SetItemsProcessed(frames);
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["last_sum"] = double(SumOf(image));
}
// Both playback benchmarks aim at 4 * 16 = 64 frames per iteration.
constexpr int kPlaybacks = 4;
constexpr uint32_t kAhead = 16;

void BringUpJobQueues()
{
    // A queue that already exists is kept as it is, so kPlaybacks matters only when the queue is
    // created here.
    if (!JobQueueExists())
        JobQueue::CreateGlobal("Job", "Worker", kPlaybacks);
    if (GetBackgroundJobQueue() == nullptr)
        CreateBackgroundJobQueue();
}

// The time stays at 0, so the playbacks see no time pass on this clock, however long a decode
// round takes.
class StillClock : public VideoSourceClock
{
public:
    double GetClockTime() const override { return 0.0; }
};

void ManagerDecodesFourPlaybacks(benchmark::State& state)
{
    const std::string& path = ClipPath();
    BringUpJobQueues();
    // Declared before the manager, which is given its address, so that it is destroyed after the
    // manager.
    StillClock clock;
    VideoPlaybackMgr manager;
    manager.SetSourceClock(&clock);
    std::vector<VideoClipPlayback*> playbacks;
    for (int i = 0; i < kPlaybacks; ++i)
    {
        VideoClipPlayback* playback = static_cast<VideoClipPlayback*>(
            manager.CreatePlayback(path.c_str(), nullptr, 0, 0, 4, false, false, nullptr, nullptr, nullptr, nullptr, false));
        // Preparation goes on over several updates, so this polls with a short sleep and gives up
        // once the status is no longer 0. It all happens before the timed loop.
        while (playback != nullptr && !playback->IsPrepared() && playback->GetStatus() == 0)
        {
            playback->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (playback == nullptr || !playback->IsPrepared())
        {
            state.SkipWithError("open failed");
            return;
        }
        playback->SetLoop(true);
        playback->Play();
        playbacks.push_back(playback);
    }
    int64_t frames = 0;
    for (auto _ : state)
    {
        // Every pool empty (a job on each chain), then decode rounds until each holds 16 frames.
        for (VideoClipPlayback* playback : playbacks)
            playback->Stop();
        for (VideoClipPlayback* playback : playbacks)
            playback->Play();
        // Each round lets the manager update, waits for the last fence of each playback and only
        // then reads the ready counts, so the counts include what those jobs finished. The loop
        // ends when all four playbacks hold at least 16 frames in the same round.
        for (;;)
        {
            manager.PostUpdate();
            bool full = true;
            for (VideoClipPlayback* playback : playbacks)
            {
                JobFence fence = playback->GetLastFence();
                CompleteFence(fence);
            }
            for (VideoClipPlayback* playback : playbacks)
                full = full && playback->GetOutput()->GetReadyFrameCount() >= kAhead;
            if (full)
                break;
        }
        // Adds the frames really held, not 16 per playback, so a pool that filled further would
        // show in the counter.
        for (VideoClipPlayback* playback : playbacks)
            frames += playback->GetOutput()->GetReadyFrameCount();
    }
    state.SetItemsProcessed(frames);
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["playbacks"] = kPlaybacks;
    for (VideoClipPlayback* playback : playbacks)
        manager.ReleasePlayback(playback);
    // Released playbacks may still wait for deletion, so Drain is repeated until it returns true,
    // before the manager and the clock go out of scope.
    while (!manager.GetDeferredDeletion().Drain())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void OneThreadReadFrameRGBA(benchmark::State& state)
{
    const std::string& path = ClipPath();
    // One image serves all four media, as the pictures are only counted and each may overwrite the
    // one before.
    Image image(kWidth, kHeight, 4);
    VP8VideoMedia media[kPlaybacks];
    for (VP8VideoMedia& one : media)
        if (!one.Open(path.c_str(), 0, 0, 'r', nullptr))
            state.SkipWithError("open failed");
    int64_t frames = 0;
    VideoFrameInfo info;
    for (auto _ : state)
    {
        for (VP8VideoMedia& one : media)
            for (uint32_t i = 0; i < kAhead; ++i)
            {
                // A failed read is taken as the end of the clip: rewind and try once more. The
                // media keep their position between iterations, so with 30 frames the first
                // iteration reads 16, and the second reads the other 14, rewinds and reads 2. A
                // second failure is not counted.
                if (!one.ReadFrameRGBA(&image, &info))
                {
                    one.Rewind();
                    if (!one.ReadFrameRGBA(&image, &info))
                        continue;
                }
                ++frames;
            }
    }
    for (VP8VideoMedia& one : media)
        one.Close();
    state.SetItemsProcessed(frames);
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["playbacks"] = kPlaybacks;
}
} // namespace

BENCHMARK(OneThreadReadFrameRGBA)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerDecodesFourPlaybacks)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoopDemuxDecodeConvert)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MediaReadFrameRGBA)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The names must match the counters set above. The first pair alone sets last_sum and the second
// pair alone sets playbacks, while all four rows set frames.
ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoopDemuxDecodeConvert", "MediaReadFrameRGBA"},
                               {"OneThreadReadFrameRGBA", "ManagerDecodesFourPlaybacks"}},
                     .same = {"frames", "last_sum", "playbacks", "items"});
