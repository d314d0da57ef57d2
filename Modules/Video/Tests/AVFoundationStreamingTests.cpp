// A remote clip on the platform player: read over loopback HTTP through the URL sessions, its frames and its
// tapped tone as for clip bytes, and the watchdog that reports a stream that stopped delivering frames.

#include "Modules/Video/Tests/AVFoundationAudioFixture.h"
#include "Tests/Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using AVFoundationHttpSourceTest = avf_test::AudioSourceLoaderTest;
using avf_test::LoaderRig;

// Serves one clip at "/clip.webm"; every other path is not found.
class ClipServer
{
public:
    // The handler captures this and reads m_Body, so the object must stay where it is while the
    // server runs.
    explicit ClipServer(const webm_clip::ClipDescription& clip)
        : m_Body(ToText(webm_clip::WriteClip(clip))),
          m_Server([this](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection) {
              if (request.target == "/clip.webm")
                  connection.Send(LoopbackHttpServer::Response(200, m_Body, "Content-Type: video/webm\r\n"));
              else
                  connection.Send(LoopbackHttpServer::Response(404, "missing"));
          })
    {
    }
    std::string Url(const std::string& path = "/clip.webm") const { return m_Server.Url(path); }

private:
    static std::string ToText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
    // Declared before the server: it is filled before the first request can come and outlives the
    // server at the end.
    std::string m_Body;
    LoopbackHttpServer m_Server;
};

// Pixels are read as four bytes, blue first, and alpha is skipped. The largest difference over the
// whole picture is returned, so one wrong pixel is enough to fail; an empty buffer gives 0.
int WorstChannelError(const ios::CVPixelBuffer& buffer, const webm_clip::Colour& colour)
{
    int worst = 0;
    for (size_t i = 0; i < buffer.pixels.size(); i += 4)
    {
        worst = std::max(worst, std::abs(int(buffer.pixels[i + 0]) - colour.b));
        worst = std::max(worst, std::abs(int(buffer.pixels[i + 1]) - colour.g));
        worst = std::max(worst, std::abs(int(buffer.pixels[i + 2]) - colour.r));
    }
    return worst;
}


TEST_F(AVFoundationHttpSourceTest, ARemoteClipDeliversItsFramesAndItsTappedTone)
{
    webm_clip::ClipDescription description = video_test::SampleClip();
    description.frameCount = 60;
    ClipServer server(description);
    AudioSource& source = Source(nullptr);
    LoaderRig rig;
    rig.playback.SetAudioTrackTarget(0, true, false, &source);
    ASSERT_TRUE(rig.loader->OpenWithURL(core::string(server.Url().c_str())));
    ASSERT_TRUE(rig.WaitReady()) << (rig.errors.empty() ? "" : rig.errors.front());
    EXPECT_EQ(64u, rig.loader->GetWidth());

    for (double seconds : {0.0, 0.4, 1.3, 1.9})
    {
        // Frames are 33 ms apart: 1.3 s is 39.39 frames in, so frame 39 shows. The 1e-9 keeps a
        // time on a frame's own start from rounding down to the frame before.
        const int frame = std::min(59, int(std::floor(seconds * 1000.0 / 33.0 + 1e-9)));
        ios::CVPixelBufferRef buffer = rig.loader->CopyPixelBufferForItemTime(ios::CMTimeMakeWithSeconds(seconds, 600000));
        ASSERT_NE(nullptr, buffer) << seconds;
        EXPECT_LE(WorstChannelError(*buffer, webm_clip::FrameColour(frame)), 8) << "frame " << frame;
    }

    rig.playback.Play();
    // Play can leave a seek or a rate change pending; the tone is listened to only once both have
    // settled.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    const AudioSamples heard = PlayAndHear(rig);
    const std::vector<float> tone = heard.Channel(0, 2048, 4096);
    EXPECT_NEAR(440.0, DominantFrequency(tone, heard.rate), 2.0);
    // A peak at 440 Hz could come from a trace of sound, so the level is checked too.
    EXPECT_GT(Rms(tone), 0.05);
    EXPECT_TRUE(rig.errors.empty());
}

class AVFoundationStreamingTest : public video_test::VideoFileTest
{
protected:
    avf_test::MediaClockScope m_Clock;
};

TEST_F(AVFoundationStreamingTest, AStreamWithoutNewFramesForTheLimitIsReportedOnceUntilAFrameArrives)
{
    webm_clip::ClipDescription description;
    description.frameCount = 300; // ten seconds, longer than the limit
    ClipServer server(description);
    LoaderRig rig;
    ASSERT_TRUE(rig.loader->OpenWithURL(core::string(server.Url().c_str())));
    ASSERT_TRUE(rig.WaitReady()) << (rig.errors.empty() ? "" : rig.errors.front());
    const std::string expected = "Player having difficulty streaming video \"" + server.Url() + "\"";
    const ios::CMTime start = ios::CMTimeMakeWithSeconds(0.0, 600000);
    // A frame is handed out once, so asking for the same time again gives null. That is how the
    // test makes a stall although nothing is wrong with the stream itself.
    auto copy = [&](const ios::CMTime& time) { return rig.loader->CopyPixelBufferForItemTime(time) != nullptr; };

    // Paused: never reported.
    ASSERT_TRUE(copy(start));
    m_Clock.Advance(100.0);
    EXPECT_FALSE(copy(start));
    EXPECT_TRUE(rig.errors.empty());

    rig.loader->Play();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    // 30 frames a second at rate 1: the limit is 5 s.
    m_Clock.Advance(4.9);
    // The 100 paused seconds are not counted, or 4.9 s would already be over the limit.
    EXPECT_FALSE(copy(start));
    EXPECT_TRUE(rig.errors.empty());
    m_Clock.Advance(0.2);
    EXPECT_FALSE(copy(start));
    ASSERT_EQ(1u, rig.errors.size());
    EXPECT_EQ(expected, rig.errors.front());
    m_Clock.Advance(3.0);
    EXPECT_FALSE(copy(start));
    EXPECT_EQ(1u, rig.errors.size()) << "once until a frame arrives";

    // A time not yet shown brings a new frame, which restarts the count and allows the next
    // report.
    EXPECT_TRUE(copy(ios::CMTimeMakeWithSeconds(2.0, 600000)));
    m_Clock.Advance(5.1);
    EXPECT_FALSE(copy(ios::CMTimeMakeWithSeconds(2.0, 600000)));
    EXPECT_EQ(2u, rig.errors.size()) << "reported again after the next stall";
}

TEST_F(AVFoundationStreamingTest, AMissingRemoteClipFailsToLoad)
{
    webm_clip::ClipDescription description;
    ClipServer server(description);
    LoaderRig rig;
    // The open only starts the load, so it succeeds even here; the 404 comes back later as an
    // error and status 2.
    ASSERT_TRUE(rig.loader->OpenWithURL(core::string(server.Url("/other.webm").c_str())));
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.errors.empty(); }));
    EXPECT_EQ("Player failed to load \"" + server.Url("/other.webm") + "\"", rig.errors.front());
    EXPECT_EQ(2, rig.loader->GetStatus());
}
} // namespace
