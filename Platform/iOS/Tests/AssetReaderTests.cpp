// The asset reader stand-in: decoded frames of a WebM file's video track as BGRA samples in presentation
// order, limited to the reader's time range, and the refusals of outputs it cannot read.

#include "Tests/Support/TemporaryFolder.h"
#include "Tools/make-webm/WebmClipWriter.h"
#include "iOS/AVAssetReader.h"
#include "iOS/AVFoundation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace ios;

// Writes a 32 by 16 clip of 10 frames a second to the test's folder, so frame n is shown at n *
// 0.1 s, and opens it as an asset. Loading is asynchronous, hence the polling: up to 5000 sleeps
// of 1 ms for the completion callback to set the flag.
std::shared_ptr<AVURLAsset> LoadedClip(TemporaryFolder& folder, int frames, int audioTracks)
{
    webm_clip::ClipDescription clip;
    clip.width = 32;
    clip.height = 16;
    clip.frameCount = frames;
    clip.frameTimeMs = 100;
    clip.frameRate = 10.0;
    // One default description per audio track; 0 leaves a clip with video alone.
    clip.audio.resize(static_cast<size_t>(audioTracks));
    const std::vector<uint8_t> bytes = webm_clip::WriteClip(clip);
    const std::string path = folder.Path("clip.webm");
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(URLValue::FileURLWithPath(path), false);
    std::atomic<bool> loaded{false};
    asset->LoadValuesAsynchronously({"tracks"}, [&loaded] { loaded.store(true); });
    for (int i = 0; i < 5000 && !loaded.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return asset;
}

// Compares one colour channel with a tolerance, since decoded video need not give back the exact
// colour drawn: 100 matches 108 but not 109.
bool Near(uint8_t a, uint8_t b)
{
    return std::abs(int(a) - int(b)) <= 8;
}

TEST(AssetReader, FramesComeInOrderAsBGRAWithinTheTimeRange)
{
    TemporaryFolder folder;
    std::shared_ptr<AVURLAsset> asset = LoadedClip(folder, 10, 0);
    Error error;
    std::shared_ptr<AVAssetReader> reader = AVAssetReader::Create(asset, &error);
    ASSERT_NE(nullptr, reader) << error.localizedDescription;
    // The range runs from 0.3 s up to, but not including, 0.7 s. With frames 0.1 s apart that
    // holds frames 3 to 6; frame 7 starts exactly at the end and is left out.
    reader->setTimeRange(CMTimeRangeMake(CMTimeMake(300, 1000), CMTimeMake(400, 1000)));
    std::shared_ptr<AVAssetReaderTrackOutput> output =
        AVAssetReaderTrackOutput::Create(asset->TracksWithMediaType(AVMediaTypeVideo)[0], kCVPixelFormatType_32BGRA);
    ASSERT_TRUE(reader->canAddOutput(*output));
    reader->addOutput(output);
    EXPECT_FALSE(reader->canAddOutput(*output)) << "added once";
    ASSERT_TRUE(reader->startReading());
    EXPECT_EQ(AVAssetReaderStatus::kReading, reader->status());

    std::vector<int> frames;
    while (CMSampleBufferRef sample = output->copyNextSampleBuffer())
    {
        // Turns the time stamp back into a frame number. Adding 0.5 before the cast rounds to the
        // nearest, so 0.2999 s still gives 3 rather than 2.
        const int frame = int(CMTimeGetSeconds(CMSampleBufferGetPresentationTimeStamp(sample)) * 10.0 + 0.5);
        frames.push_back(frame);
        const CVPixelBufferRef pixels = CMSampleBufferGetImageBuffer(sample);
        ASSERT_EQ(kCVPixelFormatType_32BGRA, pixels->pixelFormat);
        ASSERT_EQ(32u, pixels->width);
        ASSERT_EQ(16u, pixels->height);
        // The pixel at row 8, column 16, 4 bytes to a pixel. The row offset uses bytesPerRow
        // instead of width * 4, so padded rows would be read correctly too.
        const uint8_t* middle = pixels->pixels.data() + 8 * pixels->bytesPerRow + 16 * 4;
        const webm_clip::Colour expected = webm_clip::FrameColour(frame);
        EXPECT_TRUE(Near(expected.b, middle[0]) && Near(expected.g, middle[1]) && Near(expected.r, middle[2]))
            << "frame " << frame << ": " << int(middle[2]) << "," << int(middle[1]) << "," << int(middle[0]);
    }
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6}), frames) << "from 0.3 s for 0.4 s";
    // A null sample ends the loop whatever its cause; the status tells the end of the range from a
    // failure. Asking again afterwards still gives null.
    EXPECT_EQ(AVAssetReaderStatus::kCompleted, reader->status());
    EXPECT_EQ(nullptr, output->copyNextSampleBuffer());
}

TEST(AssetReader, RefusesWhatItCannotRead)
{
    TemporaryFolder folder;
    std::shared_ptr<AVURLAsset> asset = LoadedClip(folder, 5, 1);
    Error error;
    // This asset was not asked to load, and its path names no file that the test wrote.
    EXPECT_EQ(nullptr,
              AVAssetReader::Create(AVURLAsset::Create(URLValue::FileURLWithPath(folder.Path("none")), false), &error))
        << "an asset that has not loaded";
    EXPECT_FALSE(error.localizedDescription.empty());

    EXPECT_EQ(nullptr, AVAssetReaderTrackOutput::Create(asset->TracksWithMediaType(AVMediaTypeVideo)[0], 875704438u))
        << "420v is not offered";
    std::shared_ptr<AVAssetReader> reader = AVAssetReader::Create(asset, &error);
    ASSERT_NE(nullptr, reader);
    std::shared_ptr<AVAssetReaderTrackOutput> audio =
        AVAssetReaderTrackOutput::Create(asset->TracksWithMediaType(AVMediaTypeAudio)[0], kCVPixelFormatType_32BGRA);
    // The pixel format is the accepted one, so the refusal here comes from the track being audio.
    EXPECT_FALSE(reader->canAddOutput(*audio));
    EXPECT_FALSE(reader->startReading()) << "no output";
    EXPECT_EQ(AVAssetReaderStatus::kFailed, reader->status());

    // A second reader, because the failed start above has left the first one in kFailed.
    std::shared_ptr<AVAssetReader> cancelled = AVAssetReader::Create(asset, &error);
    std::shared_ptr<AVAssetReaderTrackOutput> video =
        AVAssetReaderTrackOutput::Create(asset->TracksWithMediaType(AVMediaTypeVideo)[0], kCVPixelFormatType_32BGRA);
    cancelled->addOutput(video);
    ASSERT_TRUE(cancelled->startReading());
    // Cancelled before a sample was copied: the frames still unread are not handed out, and the
    // status differs from that of a finished read.
    cancelled->cancelReading();
    EXPECT_EQ(AVAssetReaderStatus::kCancelled, cancelled->status());
    EXPECT_EQ(nullptr, video->copyNextSampleBuffer());
}
} // namespace
