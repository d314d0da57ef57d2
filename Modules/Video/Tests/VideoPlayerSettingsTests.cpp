// The VideoPlayer's settings without a device: what the consistency check makes of them, the fit of a picture
// into a target, the cube-map layout a frame's shape picks, and the serialized form read back.

#include "Modules/Video/Public/VideoClip.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Exercises the parts of VideoPlayer that need no playback: tests write its fields directly, run
// the consistency check, the fitting, the cube grid choice or a binary round trip, and compare the
// results. Objects given to PlayerOn are destroyed in TearDown, before the base harness shuts
// down, while those made with CreateObjectFromCode are destroyed by the test that made them. The
// world counts as not playing from SetUp until the objects are gone.
class VideoPlayerSettingsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetIsWorldPlaying(false);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyGameObject(*object);
        SetIsWorldPlaying(true);
        EngineTest::TearDown();
    }
    VideoPlayer& PlayerOn(GameObject& object)
    {
        // The object is handed over for destruction here, so call this once per object; a second
        // call would list it twice.
        m_Objects.push_back(&object);
        return AddComponent<VideoPlayer>(object);
    }

    std::vector<GameObject*> m_Objects;
};

TEST_F(VideoPlayerSettingsTest, TheConsistencyCheckTrimsTheUrlAndSizesTheTrackArrays)
{
    VideoPlayer& player = PlayerOn(NewGameObject("video"));
    struct UrlCase
    {
        const char* stored;
        const char* kept;
    };
    // Blanks and tabs go from both ends only: the space inside "a b.webm" stays, and a string of
    // nothing else becomes empty.
    const UrlCase urls[] = {{" \t clip.webm\t ", "clip.webm"}, {" \t \t", ""}, {"a b.webm", "a b.webm"}};
    for (const UrlCase& c : urls)
    {
        player.m_Url = c.stored;
        player.CheckConsistency();
        EXPECT_EQ(core::string(c.kept), player.m_Url) << c.stored;
    }

    // A URL player keeps at most 64 tracks, each new one enabled, without a source, at full volume, unmuted.
    player.m_DataSource = kVideoSourceUrl;
    player.m_ControlledAudioTrackCount = 100;
    // Emptying the array makes every entry the check adds a new one, so entry 63, the last after
    // 100 is cut to 64, shows the default.
    player.m_EnabledAudioTracks.clear();
    player.CheckConsistency();
    EXPECT_EQ(64, player.m_ControlledAudioTrackCount);
    ASSERT_EQ(64u, player.m_EnabledAudioTracks.size());
    ASSERT_EQ(64u, player.m_TargetAudioSources.size());
    ASSERT_EQ(64u, player.m_DirectAudioVolumes.size());
    ASSERT_EQ(64u, player.m_DirectAudioMutes.size());
    EXPECT_TRUE(player.m_EnabledAudioTracks[63]);
    EXPECT_EQ(1.0f, player.m_DirectAudioVolumes[63]);
    EXPECT_FALSE(player.m_DirectAudioMutes[63]);

    // A clip player controls exactly the clip's tracks; without a clip its count stays.
    VideoClip* clip = CreateObjectFromCode<VideoClip>();
    // Three entries mean three tracks; the channel numbers in them do not add to the count. The
    // arrays shrink from 64 to match.
    clip->m_AudioChannelCount.push_back(1);
    clip->m_AudioChannelCount.push_back(2);
    clip->m_AudioChannelCount.push_back(6);
    player.m_DataSource = kVideoSourceClip;
    player.m_VideoClip = clip;
    player.CheckConsistency();
    EXPECT_EQ(3, player.m_ControlledAudioTrackCount);
    EXPECT_EQ(3u, player.m_DirectAudioMutes.size());
    player.m_VideoClip = nullptr;
    player.m_ControlledAudioTrackCount = 7;
    player.CheckConsistency();
    EXPECT_EQ(7, player.m_ControlledAudioTrackCount);
    DestroyObjectHighLevel(clip);
}

TEST_F(VideoPlayerSettingsTest, FitsPlaceThePictureInTheTarget)
{
    const Rectf fourByThree(10, 20, 120, 90);
    struct Case
    {
        const char* name;
        float width, height;
        uint32_t num, den;
        int32_t renderMode, aspect;
        Rectf fit;
    };
    // Worked through for the target at (10, 20) of 120 x 90: fitting within scales by 120 / 64 =
    // 1.875, giving height 67.5 and y = 20 + 22.5 / 2 = 31.25. Covering scales by 90 / 36 = 2.5,
    // giving width 160 and x = 10 - 40 / 2 = -10. Native size only centres, so x = 10 + 56 / 2 =
    // 38.
    const Case cases[] = {
        // 16:9 into 4:3: full width with a centred, shorter height; or full height with a centred, wider width.
        {"within", 64, 36, 1, 1, kVideoRenderFarPlane, kVideoAspectFitWithin, Rectf(10, 31.25f, 120, 67.5f)},
        {"covering", 64, 36, 1, 1, kVideoRenderFarPlane, kVideoAspectFitCovering, Rectf(-10, 20, 160, 90)},
        // A 2:1 pixel doubles the width in the camera modes only.
        {"wide pixels", 32, 36, 2, 1, kVideoRenderNearPlane, kVideoAspectFitWithin, Rectf(10, 31.25f, 120, 67.5f)},
        {"wide pixels, texture", 32, 36, 2, 1, kVideoRenderTargetTexture, kVideoAspectFitHeight,
         Rectf(30, 20, 80, 90)},
        {"native", 64, 36, 1, 1, kVideoRenderFarPlane, kVideoAspectNativeSize, Rectf(38, 47, 64, 36)},
        {"stretch", 64, 36, 1, 1, kVideoRenderFarPlane, kVideoAspectStretch, fourByThree},
        {"unknown", 64, 36, 1, 1, kVideoRenderFarPlane, 9, Rectf(0, 0, 0, 0)},
        {"no picture", 0, 0, 1, 0, kVideoRenderFarPlane, kVideoAspectFitWidth, Rectf(10, 65, 120, 0)},
    };
    for (const Case& c : cases)
    {
        // An unknown aspect value must yield an empty rectangle. A picture of size 0 with a zero
        // denominator must still give finite numbers: full width, no height, centred at y = 20 +
        // 90 / 2 = 65.
        const Rectf fit = VideoPlayer::FitVideoRect(fourByThree, c.width, c.height, c.num, c.den, c.renderMode, c.aspect);
        EXPECT_FLOAT_EQ(c.fit.x, fit.x) << c.name;
        EXPECT_FLOAT_EQ(c.fit.y, fit.y) << c.name;
        EXPECT_FLOAT_EQ(c.fit.width, fit.width) << c.name;
        EXPECT_FLOAT_EQ(c.fit.height, fit.height) << c.name;
    }
}

TEST_F(VideoPlayerSettingsTest, AFramesShapePicksItsCubeLayout)
{
    struct Case
    {
        float ratio;
        int32_t columns, rows;
    };
    // The ratio is width over height. 11/24 lies exactly halfway between 1/6 and 3/4 and goes to
    // the single column. A square picks 4 x 3 although 1 is nearer to 3/4 than to 4/3, so choosing
    // simply the nearest ratio would fail here.
    const Case cases[] = {{4.0f / 3.0f, 4, 3}, {1.0f / 6.0f, 1, 6}, {1.0f, 4, 3},
                          {3.0f / 4.0f, 3, 4}, {6.0f, 6, 1},        {11.0f / 24.0f, 1, 6}};
    for (const Case& c : cases)
    {
        // Zeroed for each case, so an output left unwritten cannot pass on the previous case's
        // values.
        int32_t columns = 0, rows = 0;
        ChooseVideoCubeGrid(c.ratio, columns, rows);
        EXPECT_EQ(c.columns, columns) << c.ratio;
        EXPECT_EQ(c.rows, rows) << c.ratio;
    }
}

TEST_F(VideoPlayerSettingsTest, TheSettingsReadBackFromTheirBinaryForm)
{
    // Players of no game object: the read one takes the written one's game object reference too.
    VideoPlayer& written = *CreateObjectFromCode<VideoPlayer>();
    written.m_Url = "movie.webm";
    written.m_DataSource = kVideoSourceUrl;
    written.m_RenderMode = kVideoRenderTargetTexture;
    written.m_TargetMaterialProperty = GetPropertyID("_DetailTex");
    written.m_ControlledAudioTrackCount = 3;
    written.m_EnabledAudioTracks.clear();
    for (bool enabled : {true, false, true})
        written.m_EnabledAudioTracks.push_back(enabled);
    // One volume against three enabled flags: each array must come back with its own length, not
    // one padded to the track count.
    written.m_DirectAudioVolumes.clear();
    written.m_DirectAudioVolumes.push_back(0.25f);
    written.m_Looping = true;
    written.m_FrameReadyEventEnabled = true;
    written.m_PlaybackSpeed = 1.5f;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        written.TransferFastBinaryWrite(write);
        // Writing has to be finished before the block ends, because the reader below takes its
        // range from bytes.size().
        write.GetCachedWriter().FinishWriting();
    }
    VideoPlayer& read = *CreateObjectFromCode<VideoPlayer>();
    {
        MemoryCacheReader cache(bytes);
        FastBinaryRead reader;
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        read.TransferFastBinaryRead(reader);
    }
    EXPECT_EQ(core::string("movie.webm"), read.m_Url);
    EXPECT_EQ(kVideoSourceUrl, read.m_DataSource);
    EXPECT_EQ(kVideoRenderTargetTexture, read.m_RenderMode);
    EXPECT_EQ(GetPropertyID("_DetailTex"), read.m_TargetMaterialProperty);
    EXPECT_EQ(3, read.m_ControlledAudioTrackCount);
    ASSERT_EQ(3u, read.m_EnabledAudioTracks.size());
    // The single false between two trues shows that the order of the flags survives, not only
    // their number.
    EXPECT_FALSE(read.m_EnabledAudioTracks[1]);
    EXPECT_TRUE(read.m_EnabledAudioTracks[2]);
    ASSERT_EQ(1u, read.m_DirectAudioVolumes.size());
    EXPECT_EQ(0.25f, read.m_DirectAudioVolumes[0]);
    EXPECT_TRUE(read.m_Looping && read.m_FrameReadyEventEnabled);
    EXPECT_EQ(1.5f, read.m_PlaybackSpeed);
    DestroyObjectHighLevel(&written);
    DestroyObjectHighLevel(&read);
}
} // namespace
