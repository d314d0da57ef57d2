// The player's sound output, read back from what it wrote: the WAV file of "-audio-file" (as long as the run's
// stepped time, silent while nothing plays), and SDL's audio device, opened only with a window.

#include "Tests/Support/AudioSamples.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <sndfile.h>

#include <cstdlib>
#include <string>

namespace
{
// An environment variable for as long as it lives.
struct EnvironmentScope
{
    EnvironmentScope(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* before = std::getenv(name))
            m_Before = before, m_Had = true;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope()
    {
        if (m_Had)
            setenv(m_Name, m_Before.c_str(), 1);
        else
            unsetenv(m_Name);
    }
    const char* m_Name;
    std::string m_Before;
    bool m_Had = false;
};
} // namespace

class AudioOutputRunTest : public GameRunTest
{
};

TEST_F(AudioOutputRunTest, TheAudioFileHoldsTheRunsSteppedTimeAsSilentFloatStereo)
{
    m_NamePlayer = false;
    const std::string path = m_Folder.Path("out.wav");
    int status = -1;
    const std::string output = PlayGame({"-timestep", "0.02", "-audio-file", path}, status, "30", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_NE(std::string::npos, output.find("Audio output: writing " + path + " (48000 Hz, 2 channels)\n")) << output;
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_FLOAT, file.format);
    EXPECT_EQ(48000, file.audio.rate);
    EXPECT_EQ(2, file.audio.channels);
    // 30 frames of 0.02 s: 0.6 s, to within the block that the last update rounds up to.
    EXPECT_NEAR(0.6 * 48000, double(file.audio.Frames()), 1024.0);
    EXPECT_NE(std::string::npos, output.find("Audio output: " + std::to_string(file.audio.Frames()) +
                                             " frames written to " + path + "\n"))
        << output;
    // Nothing plays yet.
    EXPECT_EQ(0.0, Peak(file.audio.samples));
}

TEST_F(AudioOutputRunTest, AWindowOpensSDLsAudioDeviceAndAHeadlessRunNeverStartsSDLAudio)
{
    m_NamePlayer = false;
    BuildSampleData();
    // SDL's disk driver writes what the device plays to a file: its existence shows the device was opened.
    EnvironmentScope video("SDL_VIDEODRIVER", "offscreen");
    EnvironmentScope audio("SDL_AUDIODRIVER", "disk");
    const std::string windowed = m_Folder.Path("windowed.raw");
    const std::string headless = m_Folder.Path("headless.raw");
    int status = -1;
    {
        EnvironmentScope file("SDL_DISKAUDIOFILE", windowed);
        const std::string output = RunGame({"-timestep", "0.02", "-window"}, status, "10", false);
        ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
        EXPECT_EQ(std::string::npos, output.find("FMOD initialized on nosound output")) << output;
        EXPECT_EQ(std::string::npos, output.find("running on emulated software output")) << output;
    }
    EXPECT_TRUE(m_Folder.Exists("windowed.raw"));
    EXPECT_FALSE(m_Folder.ReadFile("windowed.raw").empty());
    {
        EnvironmentScope file("SDL_DISKAUDIOFILE", headless);
        const std::string output = RunGame({"-timestep", "0.02"}, status, "10", false);
        ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    }
    EXPECT_FALSE(m_Folder.Exists("headless.raw"));
}

// The menu plays the game's music and window sounds: their clips open from the byte ranges of the player data's
// audio resource file, which they name relative to the data folder.
TEST_F(AudioOutputRunTest, TheGamesClipsOpenTheirBanksFromThePlayerDatasAudioResourceFile)
{
    int status = -1;
    const std::string output = PlayGame({}, status, "60");
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu")) << "the menu plays its music";
    for (const char* failure : {"Cannot create FMOD::Sound", "FSB data for", "Failed getting load state"})
        EXPECT_EQ(std::string::npos, output.find(failure)) << failure << "\n" << output;
}
