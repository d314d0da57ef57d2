// The shell's player into a texture on Mesa: a local file's frames are read alongside playback and the first
// one shown after the player's time is the texture; queries at one time read nothing; the reader running out
// drops the texture. A streamed URL has no texture path. A route change
// restarts a stopped player once, and a pause on purpose holds after it.

#include "Classes/Tests/MovieTestSupport.h"
#include "Classes/Tests/VideoTextureTestSupport.h"
#include "Classes/VideoPlayer.h"
#include "Tools/make-webm/WebmClipWriter.h"
#include "iOS/AVFoundation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace movie_test;
using namespace video_texture_test;
using shell::VideoPlayer;

// Serves one clip's bytes for any URL of a custom scheme.
class ClipBytesLoader : public ios::AVAssetResourceLoaderDelegate
{
public:
    // The bytes are moved into the loader, and requests are then served from this one vector for
    // the loader's whole life.
    explicit ClipBytesLoader(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    bool ShouldWaitForLoadingOfRequestedResource(ios::AVAssetResourceLoader&,
                                                 const ios::AVAssetResourceLoadingRequestRef& request) override
    {
        // One request may ask for the content information, for data, or for both, so the two parts
        // are tested separately and neither excludes the other.
        if (auto* information = request->GetContentInformationRequest())
        {
            information->contentType = "org.webmproject.webm";
            information->contentLength = int64_t(m_Bytes.size());
            information->byteRangeAccessSupported = true;
        }
        if (auto* data = request->GetDataRequest())
        {
            // The offset is clamped to the clip's size first, so the subtraction in the next line
            // cannot wrap. With 1000 bytes, a request for 200 from offset 900 gets 100, and one
            // starting beyond the end gets none.
            const size_t from = std::min(size_t(data->requestedOffset), m_Bytes.size());
            const size_t length = std::min(size_t(data->requestedLength), m_Bytes.size() - from);
            // The copy belongs to the release callback handed over with the data, so the served
            // bytes do not depend on how long the loader or its vector lives.
            std::vector<uint8_t>* copy = new std::vector<uint8_t>(m_Bytes.begin() + long(from),
                                                                  m_Bytes.begin() + long(from + length));
            request->RespondWithData(std::make_shared<ios::Data>(copy->data(), copy->size(),
                                                                 [copy](void*, size_t) { delete copy; }));
        }
        request->FinishLoading();
        return true;
    }
    void DidCancelLoadingRequest(ios::AVAssetResourceLoader&, const ios::AVAssetResourceLoadingRequestRef&) override {}

private:
    std::vector<uint8_t> m_Bytes;
};

// Frame n is due at n * 100 ms, so the last of the ten starts at 0.9 s.
webm_clip::ClipDescription TenthsClip()
{
    webm_clip::ClipDescription clip;
    clip.width = 32;
    clip.height = 18;
    clip.frameCount = 10;
    clip.frameTimeMs = 100;
    clip.frameRate = 10.0;
    return clip;
}

class ShellVideoTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Display.IsValid());
        m_Player->setDelegate(&m_Delegate);
    }
    void TearDown() override
    {
        // The player is unloaded while the display context and the delegate still exist. The route
        // flag is static and outlives the player, so it is reset here or it would carry over into
        // the next test.
        m_Player->unloadPlayer();
        VideoPlayer::SetAudioRouteChanged(false);
        Drain();
    }
    bool LoadAndWait(const ios::URLValue& url)
    {
        // The order of the conditions matters: player() is dereferenced only once the load was
        // accepted and the player has become ready.
        return m_Player->loadVideo(url) && PumpUntil([this] { return m_Player->readyToPlay(); }) &&
               LandPendingSeeks(*m_Player->player());
    }
    // An asset loaded by the test and prepared on the player, until ready.
    bool PrepareAndWait(const std::shared_ptr<ios::AVURLAsset>& asset)
    {
        // The flag is atomic because the completion handler may run on a thread other than the one
        // pumping here.
        std::atomic<bool> loaded{false};
        asset->LoadValuesAsynchronously({"tracks", "playable"}, [&loaded] { loaded.store(true); });
        if (!PumpUntil([&loaded] { return loaded.load(); }))
            return false;
        m_Player->prepareAsset(asset, {"tracks", "playable"});
        return PumpUntil([this] { return m_Player->readyToPlay(); });
    }
    void ExpectFrameColour(uint64_t texture, int frame)
    {
        // A fatal assertion in a helper returns from the helper alone, so the calling test goes on
        // with its next step after a zero texture.
        ASSERT_NE(0u, texture);
        // (16, 9) is the middle of the 32 x 18 picture, away from its edges. The comparison allows
        // 8 steps per channel, which leaves room for colour lost in coding and conversion.
        const Rgba pixel = TexturePixel(uint32_t(texture), 16, 9);
        const webm_clip::Colour expected = webm_clip::FrameColour(frame);
        EXPECT_TRUE(Near(expected.r, pixel[0]) && Near(expected.g, pixel[1]) && Near(expected.b, pixel[2]))
            << "frame " << frame << " is " << int(expected.r) << "," << int(expected.g) << "," << int(expected.b)
            << "; the texture holds " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
    }

    // Members are destroyed in reverse order, so the player goes first and the context last.
    // Moving the display below the player would take the context away before the player is
    // destroyed.
    MainDisplayContext m_Display{3};
    MediaClockScope m_Clock;
    RecordingPlayerDelegate m_Delegate;
    std::shared_ptr<VideoPlayer> m_Player = VideoPlayer::Create();
};

TEST_F(ShellVideoTextureTest, ALocalFileShowsTheFrameDueAtThePlayersTimeUntilTheReaderRunsOut)
{
    ASSERT_TRUE(LoadAndWait(ClipURL(32, 18, 10, 100)));
    EXPECT_EQ(0u, m_Player->curFrameTexture()) << "no reader before playing to texture";
    ASSERT_TRUE(m_Player->playToTexture());
    EXPECT_TRUE(m_Player->isPlaying());
    ASSERT_NE(nullptr, m_Player->assetReaderOutput());
    EXPECT_EQ(0u, m_Player->curFrameTexture()) << "the player has not moved from zero";

    // At 0.25 s frames 0, 1 and 2 (0, 0.1 and 0.2 s) are already past, so they are read and
    // skipped, and frame 3 at 0.3 s is shown.
    m_Clock.Advance(0.25);
    const uint64_t at025 = m_Player->curFrameTexture();
    ExpectFrameColour(at025, 3);
    const uint64_t read = m_Player->assetReaderOutput()->samplesCopied();
    EXPECT_EQ(4u, read) << "frames 0 to 3: the first one after 0.25 s";
    EXPECT_EQ(at025, m_Player->curFrameTexture());
    EXPECT_EQ(read, m_Player->assetReaderOutput()->samplesCopied()) << "the same time reads no new sample";
    EXPECT_EQ(32.0, m_Player->videoSize().width);
    EXPECT_EQ(18.0, m_Player->videoSize().height);

    // The time is now 0.55 s, and the first frame after it is number 6, at 0.6 s.
    m_Clock.Advance(0.3);
    ExpectFrameColour(m_Player->curFrameTexture(), 6);
    m_Clock.Advance(0.01);
    SCOPED_TRACE("frame 6 is still ahead of 0.56 s");
    ExpectFrameColour(m_Player->curFrameTexture(), 6);

    // At 2.56 s no frame lies ahead. The second query checks that the result stays zero once the
    // reader has run out.
    m_Clock.Advance(2.0);
    EXPECT_EQ(0u, m_Player->curFrameTexture()) << "past the last frame";
    EXPECT_EQ(0u, m_Player->curFrameTexture());

    m_Player->unloadPlayer();
    EXPECT_EQ(nullptr, m_Player->assetReader());
    EXPECT_EQ(0u, m_Player->curFrameTexture());
}

TEST_F(ShellVideoTextureTest, AStreamedURLHasNoTexturePath)
{
    // The scheme is not a file URL, so the bytes come through the resource loader's delegate, and
    // it is also what makes the reader's preparation refuse the asset.
    std::shared_ptr<ios::AVURLAsset> asset =
        ios::AVURLAsset::Create(ios::URLValue::FromString("zorvaclip://clips/tenths.webm"), false);
    // Held weakly by the loader.
    std::shared_ptr<ClipBytesLoader> loader = std::make_shared<ClipBytesLoader>(webm_clip::WriteClip(TenthsClip()));
    asset->GetResourceLoader().SetDelegate(loader, nullptr);
    // The asset is brought to ready first, so that the refusal below comes from the texture path
    // and not from a failed load.
    ASSERT_TRUE(PrepareAndWait(asset));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_Player->playToTexture());
    EXPECT_EQ("[prepareReader]Error: non-file url. no video to texture.\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{""}), m_Delegate.errors) << "told without an error object";
    EXPECT_FALSE(m_Player->isPlaying()) << "not played";
    EXPECT_EQ(nullptr, m_Player->assetReader());
    EXPECT_EQ(0u, m_Player->curFrameTexture());
}

TEST_F(ShellVideoTextureTest, ARouteChangeRestartsAStoppedPlayerOnceAndAPauseOnPurposeHolds)
{
    ASSERT_TRUE(LoadAndWait(ClipURL(32, 18, 10, 100)));
    ASSERT_TRUE(m_Player->playToTexture());
    // The pause goes straight to the inner player, not through the shell's pause(), so the shell
    // does not count it as made on purpose.
    m_Player->player()->Pause(); // what the old route's going away does
    ios::PostAudioSessionRouteChange(ios::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    ASSERT_TRUE(PumpUntil([] { return VideoPlayer::AudioRouteChanged(); }));
    // The returned texture does not matter here: the query itself notices the flag, restarts the
    // player and clears the flag.
    m_Player->curFrameTexture();
    EXPECT_TRUE(m_Player->isPlaying()) << "restarted after the route change";
    EXPECT_FALSE(VideoPlayer::AudioRouteChanged());

    // This pause goes through the shell's player. The three queries that follow, 0.1 s apart,
    // would each be a chance to restart it wrongly.
    m_Player->pause();
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Clock.Advance(0.1);
        m_Player->curFrameTexture();
        EXPECT_FALSE(m_Player->isPlaying()) << "query " << frame;
    }
}
} // namespace
