// The video sample with its clip's file cut short, opened with "-scene" and read back from what the player
// wrote: the frames before the cut show, each at its time (the clip's time counted from the first sample of its
// sound in the WAV file, which holds exactly the frames' time); the 440 Hz track lasts until the cut's time and
// silence follows; each of the scene's two players logs its error once, and once stopped shows no frame.

#include "Tests/Support/AudioSamples.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"
#include "Tools/build-player-data/Tests/VideoRunChecks.h"
#include "Tools/build-player-data/VideoClipSource.h"
#include "Tools/build-player-data/VideoSampleSceneSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kStepOption = "0.0333333333";
constexpr double kStep = 0.0333333333;
constexpr double kClipPeriod = 1.0 / 30.0;

// The clip frame a screenshot shows in each half (the quad on the left, the far plane on the right), or -1.
bool FramesShown(const std::string& png, int& left, int& right)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadPNG(png, width, height, pixels) || width == 0 || height == 0)
        return false;
    const size_t row = size_t(height) / 2 * width;
    left = video_run::ClipFrameShown(&pixels[(row + width / 4) * 4]);
    right = video_run::ClipFrameShown(&pixels[(row + width * 3 / 4) * 4]);
    return true;
}

// The output's lines that start with "Error:".
std::vector<std::string> ErrorLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Error:", 0) == 0)
            lines.push_back(line);
    return lines;
}
} // namespace

class VideoCutClipRunTest : public SampleSceneRunTest
{
};

TEST_F(VideoCutClipRunTest, TheFramesAndSoundBeforeTheCutPlayThenEachPlayerStopsWithOneError)
{
    struct Case
    {
        uintmax_t size;
        int firstUnreadable;
    };
    const Case cases[] = {{6500, 15}, {4542, 2}};
    // A screenshot after every frame: whenever the sound starts in the first 0.2 s, some fall inside the clip's
    // readable frames and some after the stop.
    constexpr int kFrames = 30;
    constexpr int kLastShot = kFrames - 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string name = std::to_string(c.size);
        // Without the splash screen: the part of the clip before either cut plays out under the splash's fade,
        // which no input frame reaches.
        BuildSampleData();
        std::filesystem::resize_file(Bundle() + "/Data/" + sample_video::kResourceFile, c.size);
        const auto shotFile = [&](int shot) { return "cut" + name + "-" + std::to_string(shot) + ".png"; };
        std::string script;
        for (int shot = 1; shot <= kLastShot; ++shot)
            script += ShotAt(shot, shotFile(shot));
        const std::string wav = m_Folder.Path("cut" + name + ".wav");
        int status = -1;
        const std::string output = PlaySampleScene(
            video_sample_scene::kSceneName, {"-timestep", kStepOption, "-audio-file", wav}, kFrames, script, status);
        ASSERT_EQ(0, status) << FailureOutput(output);

        // One line a player, naming the first frame that could not be read.
        const std::string error =
            "Error: Unable to read frame " + std::to_string(c.firstUnreadable) + " of Assets/Video/Colours64.webm";
        EXPECT_EQ(ErrorLines(output), (std::vector<std::string>{error, error})) << output;

        const WavFile file = ReadWavFile(wav);
        ASSERT_EQ("", file.error);
        const int rate = file.audio.rate;
        const std::vector<float> left = file.audio.Channel(0, 0, file.audio.Frames());
        size_t first = 0;
        while (first < left.size() && std::fabs(left[first]) < 1e-4f)
            ++first;
        size_t last = left.size();
        while (last > first && std::fabs(left[last - 1]) < 1e-4f)
            --last;
        ASSERT_LT(first, last) << "the track is heard";
        const double cut = c.firstUnreadable * kClipPeriod;
        const double heard = double(last - first) / rate;
        EXPECT_NEAR(cut, heard, kClipPeriod) << "the sound lasts until the cut";
        if (last - first > size_t(rate) / 20)
        {
            const std::vector<float> tone(left.begin() + long(first), left.begin() + long(last));
            EXPECT_NEAR(video_sample_scene::kToneFrequency, DominantFrequency(tone, rate), 4.0);
        }
        EXPECT_GT(left.size() - last, size_t(rate) / 4) << "silence follows";

        // The sound starts with the clip's clock. A frame chooses its picture when it starts and its sound is
        // mixed to its end: a screenshot shows the frame due one frame before the sound's time, or the one due
        // then. The first presentation comes a frame after the clock starts (frame 0's time has passed), and
        // the player stops the frame after the clock passes the cut. Each player decodes on a thread of its own in
        // real time while the fixed step's frames come as fast as the machine allows, so on a loaded machine a
        // player may still show a frame or two before its time (no frame yet, early on, or the last readable one
        // just after the cut): it skips to catch up. Each player shows some frame between its first presentation
        // and its stop, never one ahead of its time.
        constexpr int kLag = 2;
        const double start = double(first) / rate;
        EXPECT_LT(start, 0.2) << "the sound starts within the frames the screenshots cover";
        int framesDue = 0, stopsSeen = 0;
        int shownBy[2] = {0, 0};
        for (int shot = 1; shot <= kLastShot; ++shot)
        {
            SCOPED_TRACE(shot);
            int quad = -2, plane = -2;
            ASSERT_TRUE(FramesShown(m_Folder.Path(shotFile(shot)), quad, plane));
            const int due = int(std::floor((shot * kStep - start) / kClipPeriod));
            const int earliest = due - 1, latest = std::min(due, c.firstUnreadable - 1);
            const std::pair<const char*, int> players[] = {{"the quad", quad}, {"the far plane", plane}};
            if (earliest >= 1 && earliest <= c.firstUnreadable + kLag)
            {
                // A frame is due, or the last readable one may still show before the stop.
                framesDue += earliest <= latest ? 1 : 0;
                const int lagging = std::min(earliest, c.firstUnreadable - 1) - kLag;
                for (int p = 0; p < 2; ++p)
                {
                    const int shown = players[p].second;
                    shownBy[p] += shown >= 0 ? 1 : 0;
                    EXPECT_TRUE((shown >= lagging && shown <= latest) ||
                                (shown == -1 && (lagging < 1 || earliest > latest)))
                        << shown << " on " << players[p].first << ", due " << due;
                }
            }
            else if (earliest > c.firstUnreadable + kLag)
            {
                ++stopsSeen;
                EXPECT_EQ(-1, quad) << "the quad's player has stopped";
                EXPECT_EQ(-1, plane) << "the far plane's player has stopped";
            }
        }
        EXPECT_GT(framesDue, 0);
        EXPECT_GT(stopsSeen, 0);
        EXPECT_GT(shownBy[0], 0) << "the quad's player showed no frame";
        EXPECT_GT(shownBy[1], 0) << "the far plane's player showed no frame";
    }
}
