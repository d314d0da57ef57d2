// The player data's sample video clip, opened as the playback opens it: the clip's format chooses the media,
// which reads the clip's range of its resource file by the path relative to the data folder.

#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/build-player-data/VideoClipSource.h"
#include "Tools/make-webm/WebmClipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Writes the sample clip into a temporary folder, then opens it through the media its format
// selects and compares what is decoded with what the clip's asset declares and what the clip
// writer's colour function gives. The file system and its current directory are process-wide
// state, so the test sets them up first and puts them back last. Video frames are read in order
// before the audio track.
class VideoClipSourceTest : public EngineTest
{
};

TEST_F(VideoClipSourceTest, SampleClipPlaysItsThirtyColoursAndItsTone)
{
    // Remembered so that the end of the test destroys the file system only if it was created here.
    const bool madeFileSystem = GetVirtualFileSystem() == nullptr;
    if (madeFileSystem)
        CreateVirtualFileSystem();
    TemporaryFolder data;
    // The clip's source path is opened as stored, so it has to resolve against the data folder;
    // the old directory is kept for the restore below.
    const core::string previous = GetVirtualFileSystem()->SetCurrentDirectory(data.Path().c_str());
    std::vector<GameSettingsAsset> assets;
    std::string error;
    ASSERT_TRUE(MakeSampleVideoClipAsset(data.Path(), assets, error)) << error;
    ASSERT_EQ(1u, assets.size());
    EXPECT_EQ(sample_video::kClip, assets[0].resourcePath);
    VideoClip* clip = dynamic_cast<VideoClip*>(assets[0].asset);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(1, clip->GetAudioTrackCount());
    {
        VideoClipMedia* media = CreateVideoClipMedia(clip->m_Format);
        ASSERT_NE(nullptr, media);
        ASSERT_TRUE(media->Open(clip->m_ExternalResources.m_Source.c_str(), clip->m_ExternalResources.m_Offset,
                                clip->m_ExternalResources.m_Size, 'r', nullptr));
        EXPECT_EQ(clip->m_FrameCount, media->GetFrameCount());
        EXPECT_FLOAT_EQ(float(clip->m_FrameRate), media->GetAttributes().GetFrameRate());
        EXPECT_EQ(clip->m_AudioSampleRate[0], media->GetAttributes().GetAudioSampleRate(0));
        Image frame(64, 64, 4);
        for (int n = 0; n < 30; ++n)
        {
            // No seek takes place: the nth successful read has to deliver frame n, so a skipped or
            // repeated frame shows up as a wrong colour.
            ASSERT_TRUE(media->ReadFrameRGBA(&frame, nullptr)) << n;
            // The centre pixel: row 32, then 32 pixels of 4 bytes, 128 bytes into the row.
            const uint8_t* pixel = frame.GetRowPtr(32) + 32 * 4;
            const webm_clip::Colour expected = webm_clip::FrameColour(n);
            EXPECT_NEAR(expected.r, pixel[0], 8) << n;
            EXPECT_NEAR(expected.g, pixel[1], 8) << n;
            EXPECT_NEAR(expected.b, pixel[2], 8) << n;
        }
        dynamic_array<float> samples(kMemTempAlloc);
        ASSERT_TRUE(media->ReadAudioSamples(0, samples));
        // Most of a second of a tone at half level.
        EXPECT_GT(samples.size(), 40000u);
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        // The loudest sample, of either sign, may lie between 0.45 and 0.55.
        EXPECT_NEAR(0.5f, peak, 0.05f);
        DestroyVideoClipMedia(media);
    }
    DestroyObjectHighLevel(clip);
    GetVirtualFileSystem()->SetCurrentDirectory(previous.c_str());
    if (madeFileSystem)
        DestroyVirtualFileSystem();
}
} // namespace
