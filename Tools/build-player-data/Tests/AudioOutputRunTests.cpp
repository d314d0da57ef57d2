// The player's sound output, read back from what it wrote: the WAV file of "-audio-file" (as long as the run's
// stepped time, holding what the scene's sources play), and SDL's audio device, opened only with a window.

#include "Tests/Support/AudioSamples.h"
#include "Tools/build-player-data/AudioSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class AudioOutputRunTest : public GameRunTest
{
};

TEST_F(AudioOutputRunTest, TheAudioFileHoldsTheRunsSteppedTimeAsFloatStereo)
{
    m_NamePlayer = false;
    const std::string path = m_Folder.Path("out.wav");
    int status = -1;
    const std::string output = PlayGame({"-timestep", "0.02", "-audio-file", path}, status, "30");
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("Audio output: writing " + path + " (48000 Hz, 2 channels)\n")) << output;
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_FLOAT, file.format);
    EXPECT_EQ(48000, file.audio.rate);
    EXPECT_EQ(2, file.audio.channels);
    // The splash screen, then 30 frames of 0.02 s (0.6 s), to within the block that the last update rounds up to.
    EXPECT_NEAR((kSplashLogoSeconds + kSplashFadeSeconds + 0.6) * 48000, double(file.audio.Frames()), 1024.0);
    EXPECT_NE(std::string::npos, output.find("Audio output: " + std::to_string(file.audio.Frames()) +
                                             " frames written to " + path + "\n"))
        << output;
    // The game's first scene is heard.
    EXPECT_GT(Peak(file.audio.samples), 0.01);
}

TEST_F(AudioOutputRunTest, AWindowOpensSDLsAudioDeviceAndAHeadlessRunNeverStartsSDLAudio)
{
    m_NamePlayer = false;
    BuildGameData();
    // SDL's disk driver writes what the device plays to a file: its existence shows the device was opened.
    EnvironmentScope video("SDL_VIDEODRIVER", "offscreen");
    EnvironmentScope audio("SDL_AUDIODRIVER", "disk");
    const std::string windowed = m_Folder.Path("windowed.raw");
    const std::string headless = m_Folder.Path("headless.raw");
    int status = -1;
    {
        EnvironmentScope file("SDL_DISKAUDIOFILE", windowed);
        const std::string output = RunGame({"-timestep", "0.02", "-window"}, status, "10", false);
        ASSERT_EQ(0, status) << FailureOutput(output);
        EXPECT_EQ(std::string::npos, output.find("FMOD initialized on nosound output")) << output;
        EXPECT_EQ(std::string::npos, output.find("running on emulated software output")) << output;
    }
    EXPECT_TRUE(m_Folder.Exists("windowed.raw"));
    EXPECT_FALSE(m_Folder.ReadFile("windowed.raw").empty());
    {
        EnvironmentScope file("SDL_DISKAUDIOFILE", headless);
        const std::string output = RunGame({"-timestep", "0.02"}, status, "10", false);
        ASSERT_EQ(0, status) << FailureOutput(output);
    }
    EXPECT_FALSE(m_Folder.Exists("headless.raw"));
}

// The menu plays the game's music and window sounds: their clips open from the byte ranges of the player data's
// audio resource file, which they name relative to the data folder.
TEST_F(AudioOutputRunTest, TheGamesClipsOpenTheirBanksFromThePlayerDatasAudioResourceFile)
{
    int status = -1;
    const std::string output = PlayGame({}, status, "60");
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu")) << "the menu plays its music";
    for (const char* failure : {"Cannot create FMOD::Sound", "FSB data for", "Failed getting load state"})
        EXPECT_EQ(std::string::npos, output.find(failure)) << failure << "\n" << output;
}

// The audio sample's scene, heard in what the player wrote: the 2D source's 440 Hz alike in both channels (through
// the mixer's "Music" group, at most half the clip's level), and
// the 3D source to the listener's right in the right channel only, and of the low-passed source only its low tone.
TEST_F(AudioOutputRunTest, TheAudioScenePlaysItsFlatToneInBothChannelsAndItsRightToneOnTheRight)
{
    m_NamePlayer = false;
    const std::string path = m_Folder.Path("out.wav");
    int status = -1;
    const std::string output = PlayGame(
        {"-scene", audio_sample_scene::kSceneName, "-timestep", "0.02", "-audio-file", path}, status, "100");
    ASSERT_EQ(0, status) << FailureOutput(output);
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    EXPECT_NEAR((kSplashLogoSeconds + kSplashFadeSeconds + 2.0) * 48000, double(file.audio.Frames()), 1024.0);
    const int rate = file.audio.rate;
    // The scene plays from the splash screen's fade on.
    const double scene = kSplashLogoSeconds;
    const size_t start = size_t(scene * rate) + 4800; // past the first update
    const size_t count = file.audio.Frames() - start;
    const std::vector<float> left = file.audio.Channel(0, start, count);
    const std::vector<float> right = file.audio.Channel(1, start, count);
    // The 440 Hz source plays into the mixer's "Music" group: -6.02 dB in the "Default" snapshot halves the clip's
    // level of 0.5, and the duck keyed by the 660 Hz source in "SFX" lowers it further.
    const double centreLeft = ToneLevel(left, rate, audio_sample_scene::kCentreFrequency);
    EXPECT_GT(centreLeft, 0.02);
    EXPECT_LT(centreLeft, 0.5 * 0.5 * 0.8);
    EXPECT_NEAR(centreLeft, ToneLevel(right, rate, audio_sample_scene::kCentreFrequency), centreLeft * 0.05);
    const double rightOnRight = ToneLevel(right, rate, audio_sample_scene::kRightFrequency);
    EXPECT_GT(rightOnRight, 0.05);
    EXPECT_GT(rightOnRight, 4.0 * ToneLevel(left, rate, audio_sample_scene::kRightFrequency));
    const double low = ToneLevel(left, rate, audio_sample_scene::kLowPassedFrequency);
    EXPECT_GT(low, 0.05);
    const double high = ToneLevel(left, rate, audio_sample_scene::kRemovedFrequency);
    EXPECT_LT(20.0 * std::log10(high / low), -20.0) << low << " " << high;
    // The one-shot (0.25 s from the first update) has ended by 0.4 s: what is heard of its tone from then on is
    // the reverb zone's tail, on both sides, dying away (until the sample script's one-shot at 1 s).
    const size_t tailLength = size_t(0.1 * rate);
    for (int channel = 0; channel < 2; ++channel)
    {
        const double early = ToneLevel(file.audio.Channel(channel, size_t((scene + 0.4) * rate), tailLength), rate,
                                       audio_sample_scene::kReverberatedFrequency);
        const double late = ToneLevel(file.audio.Channel(channel, size_t((scene + 0.85) * rate), tailLength), rate,
                                      audio_sample_scene::kReverberatedFrequency);
        EXPECT_GT(early, 5e-3) << channel;
        EXPECT_LT(late, early / 4.0) << channel;
    }
}

// The audio sample's script heard in what the player wrote: its one-shot's 880 Hz starts at 1 s, and the music
// it fades through the mixer's exposed volume from 1.5 s is silent from 2 s on.
TEST_F(AudioOutputRunTest, TheAudioSampleScriptPlaysItsOneShotAtOneSecondAndFadesTheMusicOut)
{
    m_NamePlayer = false;
    const std::string path = m_Folder.Path("out.wav");
    int status = -1;
    const std::string output = PlayGame(
        {"-scene", audio_sample_scene::kSceneName, "-timestep", "0.02", "-audio-file", path}, status, "150");
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(PlayerRuns::InOrder(output, {"Audio sample: one-shot at 1.00 s", "Audio sample: music faded at 2.00 s"}))
        << output;
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    const int rate = file.audio.rate;
    // The scene plays from the splash screen's fade on, and its script counts its time from there.
    const double scene = kSplashLogoSeconds;
    // The onset is where the tone's level, in short windows, first reaches half its peak: the middle of that
    // window. The reverb zone's tail of the scene's first one-shot lies far below it.
    const size_t block = 1024;
    const size_t window = 512;
    std::vector<std::pair<size_t, double>> levels;
    for (size_t first = size_t((scene + 0.6) * rate); first + window < size_t((scene + 1.4) * rate); first += 64)
        levels.emplace_back(first + window / 2,
                            ToneLevel(file.audio.Channel(0, first, window), rate,
                                      audio_sample_scene::kReverberatedFrequency));
    double peak = 0.0;
    for (const auto& entry : levels)
        peak = std::max(peak, entry.second);
    ASSERT_GT(peak, 0.1) << "the one-shot is heard";
    size_t onset = 0;
    for (const auto& entry : levels)
        if (onset == 0 && entry.second >= peak / 2.0)
            onset = entry.first;
    EXPECT_NEAR(scene + audio_sample_scene::kOneShotSeconds, double(onset) / rate, double(block) / rate);

    const size_t silentFrom = size_t((scene + audio_sample_scene::kFadeEndSeconds + 0.05) * rate);
    const std::vector<float> after = file.audio.Channel(0, silentFrom, file.audio.Frames() - silentFrom);
    const double music = ToneLevel(after, rate, audio_sample_scene::kCentreFrequency);
    EXPECT_LT(20.0 * std::log10(std::max(music, 1e-12)), -60.0) << music;
    // The other tones go on: the fade is the music's alone.
    EXPECT_GT(ToneLevel(after, rate, audio_sample_scene::kLowPassedFrequency), 0.05);
    const std::vector<float> before = file.audio.Channel(0, size_t((scene + 0.5) * rate), size_t(0.4 * rate));
    EXPECT_GT(ToneLevel(before, rate, audio_sample_scene::kCentreFrequency), 0.02) << "the music played before";
}

// The audio sample's script with its one-shot's stored volume scale damaged to 1e30: the source keeps the scale
// to 1, so the one-shot sounds as loud as at scale 1 (a clipped square wave would read louder), and no sample the
// player writes lies beyond full scale.
TEST_F(AudioOutputRunTest, AOneShotAtAVolumeScaleOf1e30SoundsAtFullScaleAndNoLouder)
{
    m_NamePlayer = false;
    BuildGameData();
    const std::string level = "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                                            audio_sample_scene::kSceneName));
    ChangeDataFile(level,
                   [](const SerializedFile& opened, std::string& bytes)
                   {
                       // The scene's only script component, the sample's: its volume scale (1) is its last field.
                       int scripts = 0;
                       size_t at = std::string::npos;
                       for (const SerializedObjectRecord& record : opened.GetObjects())
                           if (opened.GetTypes()[record.typeIndex].type == TypeOf<MonoBehaviour>() &&
                               record.byteSize >= 4)
                           {
                               ++scripts;
                               at = record.byteStart + record.byteSize - 4;
                           }
                       float stored = 0.0f;
                       if (at != std::string::npos)
                           std::memcpy(&stored, bytes.data() + at, 4);
                       if (scripts != 1 || stored != 1.0f)
                           return false;
                       const float loud = 1e30f;
                       std::memcpy(&bytes[at], &loud, 4);
                       return true;
                   });
    const std::string path = m_Folder.Path("loud.wav");
    int status = -1;
    const std::string output =
        RunGame({"-scene", audio_sample_scene::kSceneName, "-timestep", "0.02", "-audio-file", path}, status, "70");
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("Audio sample: one-shot at 1.00 s")) << output;
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    const int rate = file.audio.rate;
    // The scene plays from the splash screen's fade on.
    const double scene = kSplashLogoSeconds;
    ASSERT_GT(file.audio.Frames(), size_t((scene + 1.3) * rate));
    EXPECT_LE(Peak(file.audio.samples), 1.0);
    // The one-shot's 880 Hz over its first 0.2 s, as loud as the sample's own at scale 1 (above 0.1, below the
    // clip's level of 0.5).
    const double oneShot = ToneLevel(
        file.audio.Channel(0, size_t((scene + audio_sample_scene::kOneShotSeconds + 0.05) * rate), size_t(0.2 * rate)),
        rate, audio_sample_scene::kReverberatedFrequency);
    EXPECT_GT(oneShot, 0.1);
    EXPECT_LT(oneShot, 0.55);
}

// The menu's music heard in what the player wrote: the home screen's "music_default" (channel 0's 220 Hz tone)
// from the time the home screen shows to the end of the run.
TEST_F(AudioOutputRunTest, TheMenuPlaysItsDefaultMusic)
{
    m_NamePlayer = false;
    const std::string path = m_Folder.Path("menu.wav");
    int status = -1;
    const std::string output =
        PlayGame({"-timestep", "0.0333333333", "-audio-file", path}, status, "300");
    ASSERT_EQ(0, status) << FailureOutput(output);
    ASSERT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu")) << output;
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    const int rate = file.audio.rate;
    // The last three seconds, a second at a time.
    for (int second = 0; second < 3; ++second)
    {
        const size_t first = file.audio.Frames() - size_t(3 - second) * size_t(rate);
        const std::vector<float> left = file.audio.Channel(0, first, size_t(rate));
        EXPECT_NEAR(220.0, DominantFrequency(left, rate), 1.0) << second;
        EXPECT_GT(ToneLevel(left, rate, 220.0), 0.05) << second;
    }
}
