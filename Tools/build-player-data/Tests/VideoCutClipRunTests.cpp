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
        std::vector<int> shots;
    };
    const Case cases[] = {{6500, 15, {3, 13, 16, 24}}, {4542, 2, {3, 5, 12}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string name = std::to_string(c.size);
        // Without the splash screen: the part of the clip before either cut plays out under the splash's fade,
        // which no input frame reaches.
        BuildSampleData();
        std::filesystem::resize_file(Bundle() + "/Data/" + sample_video::kResourceFile, c.size);
        std::string script;
        for (const int shot : c.shots)
            script += ShotAt(shot, "cut" + name + "-" + std::to_string(shot) + ".png");
        const std::string wav = m_Folder.Path("cut" + name + ".wav");
        int status = -1;
        const std::string output = PlaySampleScene(video_sample_scene::kSceneName,
                                                   {"-timestep", kStepOption, "-audio-file", wav}, 30, script, status);
        ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);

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
        // player may still show a frame or two before its time (no frame yet, early on): it skips to catch up.
        constexpr int kLag = 2;
        const double start = double(first) / rate;
        int framesSeen = 0, stopsSeen = 0;
        for (const int shot : c.shots)
        {
            SCOPED_TRACE(shot);
            int quad = -2, plane = -2;
            ASSERT_TRUE(FramesShown(m_Folder.Path("cut" + name + "-" + std::to_string(shot) + ".png"), quad, plane));
            const int due = int(std::floor((shot * kStep - start) / kClipPeriod));
            const int earliest = due - 1, latest = std::min(due, c.firstUnreadable - 1);
            if (earliest >= 1 && earliest <= latest)
            {
                ++framesSeen;
                const int lagging = earliest - kLag;
                for (const auto& [player, shown] : {std::pair{"the quad", quad}, {"the far plane", plane}})
                    EXPECT_TRUE((shown >= lagging && shown <= latest) || (shown == -1 && lagging < 1))
                        << shown << " on " << player << ", due " << due;
            }
            else if (earliest > c.firstUnreadable + kLag)
            {
                ++stopsSeen;
                EXPECT_EQ(-1, quad) << "the quad's player has stopped";
                EXPECT_EQ(-1, plane) << "the far plane's player has stopped";
            }
        }
        EXPECT_GT(framesSeen, 0);
        EXPECT_GT(stopsSeen, 0);
    }
}
