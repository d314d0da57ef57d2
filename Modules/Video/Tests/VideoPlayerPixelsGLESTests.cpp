// VideoPlayers drawing on Mesa through the built-in decode and composite shaders, read back in pixels: frames
// converted from their YUV planes into a render texture of the player's target (fitted with transparent bars, or
// written directly when it has the video's size), the faces of a cube map filled from a cross-shaped frame, RGBA
// frames copied into a render texture, and the quad depth of a stereo camera.

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Modules/Video/Public/VideoManager.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Modules/Video/Tests/VideoPixelsTestSupport.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestXRDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace videopixels
{
using cameraglestest::Pixel;

// Plays small generated clips on a live graphics device and compares the pixels read back with
// colours known in advance, usually looked up from the index of the frame on show. The fixture
// builds clips and players by hand and puts each player's playback on one manual clock, so video
// time moves only when a test moves it. GetVideoManager()->Update() brings frames in and
// UpdateRenderTextures() then fits them into targets, so pixel checks on a fitted target have to
// follow both. Decoding still takes real time, which is why the waiting loops sleep. Colours match
// within 8 per channel, and alpha is left out of that comparison.
bool Near(const Pixel& pixel, const webm_clip::Colour& colour)
{
    return std::abs(int(pixel[0]) - colour.r) <= 8 && std::abs(int(pixel[1]) - colour.g) <= 8 &&
           std::abs(int(pixel[2]) - colour.b) <= 8;
}

std::string Describe(const Pixel& pixel)
{
    return std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]) + "," +
           std::to_string(pixel[3]);
}

class VideoPlayerPixelsTest : public video_test::VideoPixelsTest
{
protected:
    VideoPlayerPixelsTest()
        : VideoPixelsTest(64, 48, {"VideoDecode.shader", "VideoComposite.shader", "BlitCopy.shader"})
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VideoPixelsTest::SetUp());
        SetIsWorldPlaying(false);
    }
    void DestroyAfterGameObjects() override
    {
        // Playbacks go before the clips they were opened from, and the decode materials go last,
        // when no playback is left to draw with them.
        ShutdownVideoPlaybacks();
        for (VideoClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        m_Clips.clear();
        ReleaseVideoDecodeMaterials();
    }
    VideoClip* NewClip(const std::string& name, const webm_clip::ClipDescription& description)
    {
        // The clip is filled in field by field instead of being imported, so frame rate and count
        // must agree with the description the file is made from; tests rely on them when they turn
        // a frame index into a colour. The fixture keeps the pointer in m_Clips and destroys the
        // clip after the test, so callers must not.
        VideoClip* clip = CreateObjectFromCode<VideoClip>();
        clip->m_OriginalPath = name.c_str();
        clip->m_Format = 4;
        clip->m_FrameRate = description.frameRate;
        clip->m_FrameCount = uint64_t(description.frameCount);
        clip->m_ExternalResources.m_Source = video_test::ClipPath(name, description).c_str();
        m_Clips.push_back(clip);
        return clip;
    }
    VideoPlayer& NewPlayer(VideoClip* clip, int32_t renderMode)
    {
        VideoPlayer& player = AddComponent<VideoPlayer>(NewTracked("video"));
        player.m_VideoClip = clip;
        player.m_RenderMode = renderMode;
        // Stretch makes the picture cover the whole target, so corners can be checked as well as
        // the centre; tests about fitting overwrite it. The target texture is left to the caller
        // and has to be set before playing.
        player.m_AspectRatio = kVideoAspectStretch;
        player.m_AudioOutputMode = kVideoAudioNone;
        return player;
    }
    // Plays on the test's clock until the player has shown a frame (ten seconds at most).
    void PlayUntilShown(VideoPlayer& player)
    {
        // Play comes first because the playback may not exist before it, and the clock can only be
        // attached to an existing playback. The cast holds because these players play clips. A
        // failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // stop the test too.
        player.Play();
        if (player.GetPlayback() != nullptr)
            static_cast<VideoClipPlayback*>(player.GetPlayback())->SetSourceClock(&m_Clock);
        // The manual clock stands still here: 5000 rounds of 2 ms give the decoder real time
        // without moving the presentation time on. A playback that disappears ends the wait early,
        // and the assertion below then fails.
        for (int i = 0; i < 5000 && !player.IsFirstFrameShown() && player.GetPlayback() != nullptr; ++i)
        {
            GetVideoManager()->Update();
            if (!player.IsFirstFrameShown())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(player.IsFirstFrameShown());
    }
    // One video frame: the clock moves a thirtieth of a second, then the manager's update.
    void Step()
    {
        m_Clock.now += 1.0 / 30.0;
        GetVideoManager()->Update();
        // Moving the clock does not make a frame ready; the workers need this real time to decode
        // the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<VideoClip*> m_Clips;
    // Playbacks keep a pointer to this clock, so it has to outlive them; DestroyAfterGameObjects
    // shuts them down while the fixture still exists.
    video_test::ManualSourceClock m_Clock;
};

TEST_F(VideoPlayerPixelsTest, FramesReachATargetTextureCopiedWhenItsSizeDiffersAndDirectlyWhenItMatches)
{
    LogCapture log;
    VideoClip* clip = NewClip("player30.webm", video_test::Clip(30));
    RenderTexture& large = NewTarget(128, 128);
    VideoPlayer& copied = NewPlayer(clip, kVideoRenderTargetTexture);
    copied.m_TargetTexture = &large;
    ASSERT_NO_FATAL_FAILURE(PlayUntilShown(copied));
    EXPECT_FALSE(copied.IsOutputTheTargetTexture());
    // The counter tells the two paths apart: a fitted target gains exactly one update per
    // UpdateRenderTextures call, while the matching target further down gains none.
    const int32_t before = large.GetUpdateCount();
    GetVideoManager()->UpdateRenderTextures();
    EXPECT_EQ(before + 1, large.GetUpdateCount()) << "fitted each PostLateUpdate";
    // Which frame is on show depends on decoding speed, so the expected colour is derived from the
    // reported index and not from a fixed frame.
    const int64_t shown = copied.GetPlayback()->GetLastFrameIndex();
    for (const auto& at : {std::array<int32_t, 2>{0, 0}, std::array<int32_t, 2>{64, 64}, std::array<int32_t, 2>{127, 127}})
    {
        const Pixel pixel = ReadFrom(large, at[0], at[1]);
        EXPECT_TRUE(Near(pixel, webm_clip::FrameColour(int(shown))))
            << "frame " << shown << " at " << at[0] << "," << at[1] << ": " << Describe(pixel);
    }

    // A target of the video's size is the output itself: nothing is copied into it.
    RenderTexture& exact = NewTarget(64, 64);
    VideoPlayer& direct = NewPlayer(clip, kVideoRenderTargetTexture);
    direct.m_TargetTexture = &exact;
    ASSERT_NO_FATAL_FAILURE(PlayUntilShown(direct));
    EXPECT_TRUE(direct.IsOutputTheTargetTexture());
    EXPECT_EQ(&exact, direct.GetOutputTexture());
    const int32_t exactBefore = exact.GetUpdateCount();
    GetVideoManager()->UpdateRenderTextures();
    EXPECT_EQ(exactBefore, exact.GetUpdateCount());
    const int64_t directShown = direct.GetPlayback()->GetLastFrameIndex();
    const Pixel pixel = ReadFrom(exact, 32, 32);
    EXPECT_TRUE(Near(pixel, webm_clip::FrameColour(int(directShown)))) << Describe(pixel);
    // Leaving out the first letter lets the search match both "Error" and "error".
    EXPECT_EQ(0, log.Count("rror")) << log.Console();
}

TEST_F(VideoPlayerPixelsTest, AWideFrameFittedWithinAFourByThreeTargetLeavesTransparentBars)
{
    VideoClip* clip = NewClip("wide.webm", video_test::Clip(30, 30.0, 64, 36));
    RenderTexture& target = NewTarget(64, 48);
    VideoPlayer& player = NewPlayer(clip, kVideoRenderTargetTexture);
    player.m_TargetTexture = &target;
    player.m_AspectRatio = kVideoAspectFitWithin;
    ASSERT_NO_FATAL_FAILURE(PlayUntilShown(player));
    GetVideoManager()->UpdateRenderTextures();
    const webm_clip::Colour colour = webm_clip::FrameColour(int(player.GetPlayback()->GetLastFrameIndex()));
    // 64 x 36 across the full width, six rows of bars above and below.
    const Pixel clear = {0, 0, 0, 0};
    // The scale is 64 / 64 = 1, so the picture is 36 rows high and starts at (48 - 36) / 2 = 6,
    // covering rows 6 to 41. Rows 2 and 45 lie in the bars, while 8 and 39 lie two rows inside the
    // picture, clear of any blending at its edges. The bars are compared exactly, alpha included.
    for (int32_t x : {0, 31, 63})
    {
        EXPECT_EQ(clear, ReadFrom(target, x, 2)) << x;
        EXPECT_EQ(clear, ReadFrom(target, x, 45)) << x;
        EXPECT_TRUE(Near(ReadFrom(target, x, 8), colour)) << Describe(ReadFrom(target, x, 8));
        EXPECT_TRUE(Near(ReadFrom(target, x, 39), colour)) << Describe(ReadFrom(target, x, 39));
    }
}

TEST_F(VideoPlayerPixelsTest, ACrossShapedFrameFillsTheFacesOfACubeTarget)
{
    // 4 x 3 cells of 16 pixels, each its own colour; cell rows are counted from the bottom of the picture.
    const auto cellColour = [](int column, int row) -> webm_clip::Colour
    { return {uint8_t(40 + column * 60), uint8_t(40 + row * 80), uint8_t(200 - column * 40)}; };
    webm_clip::ClipDescription description = video_test::Clip(30, 30.0, 64, 48);
    // The generator's row counts from the top while cellColour counts from the bottom, hence 2 -
    // row / 16. Pixel x 20, row 40 falls in column 1, cell row 2 - 2 = 0, and gets (100, 40, 160).
    // The first argument is ignored, so the picture does not depend on which frame is shown.
    // Neighbouring cells differ by at least 60 in red or green, far beyond the tolerance of Near.
    description.pixel = [cellColour](int, int x, int row) { return cellColour(x / 16, 2 - row / 16); };
    VideoClip* clip = NewClip("cross.webm", description);
    RenderTexture& cube = NewTarget(16, 16, kTexDimCube);
    VideoPlayer& player = NewPlayer(clip, kVideoRenderTargetTexture);
    player.m_TargetTexture = &cube;
    ASSERT_NO_FATAL_FAILURE(PlayUntilShown(player));
    GetVideoManager()->UpdateRenderTextures();
    // Column and row of the cell each face must show. The middle row holds faces 1, 4, 0 and 5
    // from left to right, and column 1 holds face 2 above and face 3 below; the other six cells of
    // the grid are not used.
    const int kCells[6][2] = {{2, 1}, {0, 1}, {1, 2}, {1, 0}, {1, 1}, {3, 1}};
    for (int face = 0; face < 6; ++face)
    {
        const Pixel pixel = ReadFrom(cube, 8, 8, face);
        EXPECT_TRUE(Near(pixel, cellColour(kCells[face][0], kCells[face][1])))
            << "face " << face << ": " << Describe(pixel);
    }
}

TEST_F(VideoPlayerPixelsTest, RGBAFramesAreCopiedIntoARenderTexture)
{
    // A playback of RGBA frames presents into a render texture through a texture of its own.
    const std::string path = video_test::ClipPath("rgba30.webm", video_test::Clip(30));
    VideoPlayback* made =
        CreateVideoPlaybackFromClip(path.c_str(), nullptr, 0, 0, 4, false, false, nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(nullptr, made);
    VideoClipPlayback& playback = *static_cast<VideoClipPlayback*>(made);
    ASSERT_TRUE(video_test::WaitUntilPrepared(playback));
    RenderTexture& target = NewTarget(128, 128);
    playback.Play();
    // The index stays at -1 until a frame has been presented, which makes it the loop's exit
    // condition.
    int64_t index = -1;
    for (int i = 0; i < 2000 && index < 0; ++i)
    {
        // No player or manager update drives this playback, so the test makes the calls of one
        // update itself: the shared pre-update, the playback's own update, the frame upload, then
        // the shared post-update.
        PreUpdateVideoPlaybacks();
        playback.Update();
        playback.UpdateFrame(&target, &index);
        PostUpdateVideoPlaybacks();
        if (index < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(index, 0);
    const Pixel pixel = ReadFrom(target, 100, 20);
    EXPECT_TRUE(Near(pixel, webm_clip::FrameColour(int(index)))) << "frame " << index << ": " << Describe(pixel);
    ReleaseVideoPlayback(made);
}

TEST_F(VideoPlayerPixelsTest, ConversionThroughAnEmptySlotLeavesTheTargetAlone)
{
    RenderTexture& target = NewTarget(8, 8);
    RenderTexture::SetActive(&target);
    // Green is laid down first so that an untouched target can be told from one that was drawn on
    // or cleared to black. The target must be active before the clear.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    Texture2D* plane = CreateObjectFromCode<Texture2D>();
    Own(plane)->InitTexture(8, 8, 1, 0);
    // With decoding known to be available, the two false results below can only come from the slot
    // and not from missing shaders.
    EXPECT_TRUE(IsVideoDecodeAvailable());
    EXPECT_FALSE(ConvertPlanes3(11, plane, plane, plane, &target));
    EXPECT_FALSE(BlitVideoDecodePass(11, plane, &target));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadFrom(target, 4, 4));
    EXPECT_EQ(3, GetVideoDecodePass(kVideoDecodeFlipRGBAToRGBA).pass);
}

TEST_F(VideoPlayerPixelsTest, AStereoCameraPlacesTheNearQuadHalfAUnitAway)
{
    TestXRDevice xr(16, 8);
    Camera& camera = AddComponent<Camera>(NewTracked("eyes"));
    camera.SetNear(0.01f);
    camera.SetFar(1000.0f);
    camera.SetTargetEye(3);
    ASSERT_TRUE(camera.IsStereoEnabled());
    // In stereo the quad stands 0.5 away instead of on the near plane at 0.01; with the target eye
    // at 0 it is back at 0.01.
    EXPECT_FLOAT_EQ(0.5f, VideoPlayer::CameraQuadDepth(camera, kVideoRenderNearPlane));
    // The far quad is pulled in by a share of the range 1000 - 0.01 = 999.99: 5 percent in stereo,
    // giving about 950, and 1 percent otherwise, giving about 990.
    EXPECT_FLOAT_EQ(1000.0f - 0.05f * 999.99f, VideoPlayer::CameraQuadDepth(camera, kVideoRenderFarPlane));
    camera.SetTargetEye(0);
    EXPECT_FLOAT_EQ(0.01f, VideoPlayer::CameraQuadDepth(camera, kVideoRenderNearPlane));
    EXPECT_FLOAT_EQ(1000.0f - 0.01f * 999.99f, VideoPlayer::CameraQuadDepth(camera, kVideoRenderFarPlane));
}
TEST_F(VideoPlayerPixelsTest, TheTexturePropertyFollowsTheRenderModeAtTheNextApplicationPoint)
{
    VideoClip* clip = NewClip("player30.webm", video_test::Clip(30));
    GameObject& quad = NewTracked("quad");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(quad);
    VideoPlayer& player = AddComponent<VideoPlayer>(quad);
    player.m_VideoClip = clip;
    player.m_RenderMode = kVideoRenderMaterialProperty;
    player.m_AudioOutputMode = kVideoAudioNone;
    player.m_TargetMaterialProperty = GetPropertyID("_MainTex");
    ASSERT_NO_FATAL_FAILURE(PlayUntilShown(player));
    const auto bound = [&]() -> TextureID
    {
        // The sheet and offset are looked up afresh on each call, since applying or clearing the
        // property may change them. A negative offset means the property is absent and reads as
        // the default TextureID.
        ShaderPropertySheet* sheet = renderer.GetWritableCustomProperties();
        const int32_t offset = sheet->FindPropertyOffset(GetPropertyID("_MainTex"), kShaderPropTexture);
        return offset < 0 ? TextureID() : sheet->ValueAt<ShaderTextureProperty>(uint32_t(offset))->textureID;
    };
    // The renderer beside the player takes the output texture, which holds the frame.
    EXPECT_EQ(renderer.GetInstanceID(), player.GetOverriddenRenderer());
    EXPECT_EQ(player.GetOutputTexture()->GetTextureID(), bound());
    const Pixel pixel = ReadFrom(*player.GetOutputTexture(), 32, 32);
    EXPECT_TRUE(Near(pixel, webm_clip::FrameColour(int(player.GetPlayback()->GetLastFrameIndex())))) << Describe(pixel);
    // Another mode leaves the property until the next application point clears it.
    player.m_RenderMode = kVideoRenderTargetTexture;
    GetVideoManager()->Update();
    EXPECT_EQ(player.GetOutputTexture()->GetTextureID(), bound());
    player.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(TextureID(), bound());
    EXPECT_EQ(-1, player.GetOverriddenProperty());
}

TEST_F(VideoPlayerPixelsTest, PlayAtTheEndOfAClipThatDoesNotLoopSeeksBackToItsStart)
{
    VideoClip* clip = NewClip("short.webm", video_test::Clip(6));
    RenderTexture& target = NewTarget(64, 64);
    VideoPlayer& player = NewPlayer(clip, kVideoRenderTargetTexture);
    player.m_TargetTexture = &target;
    ASSERT_NO_FATAL_FAILURE(PlayUntilShown(player));
    // The end clears the request and pauses the playback.
    for (int i = 0; i < 500 && player.GetPlayCondition(kVideoPlayRequested); ++i)
        Step();
    ASSERT_FALSE(player.GetPlayCondition(kVideoPlayRequested));
    EXPECT_FALSE(player.GetPlayback()->IsPlaying());
    EXPECT_EQ(5, player.GetPlayback()->GetLastFrameIndex());
    // Play seeks to 0 (a seek that will report its completion) and starts again.
    player.Play();
    EXPECT_TRUE(player.GetPlayback()->IsPlaying());
    ASSERT_EQ(1u, player.GetQueuedEvents().size());
    EXPECT_EQ(kVideoEventStarted, player.GetQueuedEvents()[0].kind);
    // Starting from 5, the last index, lets the loop run until any other index is reported. A
    // value of -1 would also end it, which the check for at least 0 catches.
    int64_t shown = 5;
    for (int i = 0; i < 500 && shown == 5; ++i)
    {
        Step();
        shown = player.GetPlayback()->GetLastFrameIndex();
    }
    EXPECT_GE(shown, 0);
    EXPECT_LT(shown, 3) << "shown again from the start";
    EXPECT_LT(player.GetTime(), 0.1);
}

// Reset on Mesa: cameras need the device.
TEST_F(VideoPlayerPixelsTest, ResetChoosesTheTargetByTheComponentsBesideThePlayer)
{
    struct Case
    {
        bool renderer, camera, source;
        int32_t renderMode, audioMode;
        bool targetsCamera;
    };
    // A renderer wins over a camera, so the first row leaves the camera untargeted; a camera
    // without a renderer gets the far plane, and neither means a target texture. Audio goes
    // through an AudioSource only where one is present.
    const Case cases[] = {
        {true, true, false, kVideoRenderMaterialProperty, kVideoAudioDirect, false},
        {false, true, true, kVideoRenderFarPlane, kVideoAudioThroughAudioSource, true},
        {false, false, false, kVideoRenderTargetTexture, kVideoAudioDirect, false},
    };
    for (const Case& c : cases)
    {
        GameObject& object = NewTracked("video");
        if (c.renderer)
            AddComponent<MeshRenderer>(object);
        Camera* camera = c.camera ? &AddComponent<Camera>(object) : nullptr;
        AudioSource* source = c.source ? &AddComponent<AudioSource>(object) : nullptr;
        VideoPlayer& player = AddComponent<VideoPlayer>(object);
        // The URL and speed are moved off their defaults first, so the checks below show that
        // Reset really restores them.
        player.m_Url = "x.webm";
        player.m_PlaybackSpeed = 3.0f;
        player.Reset();
        EXPECT_EQ(c.renderMode, player.m_RenderMode);
        EXPECT_EQ(c.audioMode, player.m_AudioOutputMode);
        EXPECT_EQ(c.targetsCamera ? camera : nullptr, static_cast<Camera*>(player.m_TargetCamera));
        EXPECT_EQ(source, static_cast<AudioSource*>(player.m_TargetAudioSources[0]));
        EXPECT_TRUE(player.m_Url.empty());
        EXPECT_EQ(1.0f, player.m_PlaybackSpeed);
        EXPECT_EQ(kVideoAspectFitWidth, player.m_AspectRatio);
        EXPECT_EQ(GetPropertyID("_MainTex"), player.m_TargetMaterialProperty);
        EXPECT_EQ(1, player.m_ControlledAudioTrackCount);
        EXPECT_TRUE(player.m_PlayOnAwake && player.m_WaitForFirstFrame && player.m_SkipOnDrop);
        EXPECT_FALSE(player.m_Looping || player.m_FrameReadyEventEnabled);
    }
}

} // namespace videopixels
