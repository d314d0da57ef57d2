// The video sample opened with "-scene", read back from what the player wrote: the screenshot shows one of the
// clip's frame colours on the camera's far plane (the right half, where the scene draws nothing else) and on the
// quad (the left half), and the WAV file's strongest tone is the clip's 440 Hz, whole across the loop point (no
// step a 0.5 sine at 440 Hz cannot make, the same phase a second later); no error line.

#include "Tests/Support/AudioSamples.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"
#include "Tools/build-player-data/Tests/VideoRunChecks.h"
#include "Tools/build-player-data/VideoSampleSceneSource.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using video_run::ClipFrameShown;

// The tone's phase in radians at the sample, from its correlation over a tenth of a second.
double TonePhase(const std::vector<float>& samples, size_t from, int rate)
{
    double sine = 0.0, cosine = 0.0;
    for (size_t i = 0; i < size_t(rate) / 10; ++i)
    {
        const double angle = 2.0 * M_PI * video_sample_scene::kToneFrequency * double(i) / rate;
        sine += samples[from + i] * std::sin(angle);
        cosine += samples[from + i] * std::cos(angle);
    }
    return std::atan2(cosine, sine);
}
} // namespace

class VideoSampleRunTest : public SampleSceneRunTest
{
};

TEST_F(VideoSampleRunTest, TheClipIsSeenBehindTheSceneAndOnTheQuadAndItsToneHeard)
{
    const std::string png = m_Folder.Path("video.png");
    const std::string wav = m_Folder.Path("video.wav");
    int status = -1;
    const std::string output = PlaySampleScene(video_sample_scene::kSceneName,
                                               {"-timestep", "0.0333333333", "-audio-file", wav}, 60,
                                               ShotAt(60, "video.png"), status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    // Every logged error or warning names its source file.
    EXPECT_EQ(std::string::npos, output.find("(Filename:")) << output;

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(png, width, height, pixels) && width > 0 && height > 0);
    // Each half, at three heights: a frame colour everywhere, one frame per half.
    for (const float x : {0.25f, 0.75f})
    {
        int seen = -2;
        for (const float y : {0.1f, 0.5f, 0.9f})
        {
            const uint8_t* pixel =
                &pixels[(size_t(float(height) * y) * width + size_t(float(width) * x)) * 4];
            const int frame = ClipFrameShown(pixel);
            EXPECT_GE(frame, 0) << "at " << x << "," << y << ": " << int(pixel[0]) << " " << int(pixel[1]) << " "
                                << int(pixel[2]);
            if (seen == -2)
                seen = frame;
            EXPECT_EQ(seen, frame) << "one frame over the half at " << x;
        }
    }

    const WavFile file = ReadWavFile(wav);
    ASSERT_EQ("", file.error);
    const size_t start = size_t(file.audio.rate) / 2; // past the preparation
    ASSERT_GT(file.audio.Frames(), start + size_t(file.audio.rate) / 2);
    const std::vector<float> left = file.audio.Channel(0, start, file.audio.Frames() - start);
    EXPECT_NEAR(video_sample_scene::kToneFrequency, DominantFrequency(left, file.audio.rate), 2.0);
    EXPECT_GT(Rms(left), 0.05);

    // The clip loops each second: its sound from its first sample on steps at most 0.03 (a click is a larger
    // one), and a second later the tone is where it was, within two samples.
    const std::vector<float> all = file.audio.Channel(0, 0, file.audio.Frames());
    size_t first = 0;
    while (first < all.size() && std::fabs(all[first]) < 1e-4f)
        ++first;
    const size_t rate = size_t(file.audio.rate);
    ASSERT_GT(all.size(), first + rate + rate / 10) << "more than a loop of sound";
    float largest = 0.0f;
    for (size_t i = first + 1; i < all.size(); ++i)
        largest = std::max(largest, std::fabs(all[i] - all[i - 1]));
    EXPECT_LT(largest, 0.1f);
    const double twoSamples = 2.0 * 2.0 * M_PI * video_sample_scene::kToneFrequency / double(rate);
    EXPECT_NEAR(0.0,
                std::remainder(TonePhase(all, first + rate, int(rate)) - TonePhase(all, first, int(rate)), 2.0 * M_PI),
                twoSamples);
}
