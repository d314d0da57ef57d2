// The player data's tone clips heard on the test capture: the banks the builder writes into the audio resource
// file, opened through the clips by the file's path relative to the data folder.

#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Tools/build-player-data/AudioClipsSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class AudioClipsSourceTest : public ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        ClipPlaybackTest::SetUp();
        // The player's current folder is its data folder.
        m_Previous = GetVirtualFileSystem()->SetCurrentDirectory(m_Folder.Path("").c_str());
    }
    void TearDown() override
    {
        GetVirtualFileSystem()->SetCurrentDirectory(m_Previous.c_str());
        ClipPlaybackTest::TearDown();
    }

    AudioClip* Listed(const std::vector<GameSettingsAsset>& assets, const char* path)
    {
        for (const GameSettingsAsset& entry : assets)
            if (entry.resourcePath == path)
                return dynamic_cast<AudioClip*>(entry.asset);
        return nullptr;
    }

    // The clip as it was built but for its load type; its sound opens again on the next play.
    static void SetLoadType(AudioClip& clip, int loadType)
    {
        SampleClip::Settings settings;
        settings.loadType = loadType;
        settings.channels = clip.GetChannels();
        settings.frequency = clip.GetFrequency();
        settings.bitsPerSample = clip.GetBitsPerSample();
        settings.length = clip.GetLength();
        settings.resource = clip.GetResource();
        settings.compressionFormat = clip.GetCompressionFormat();
        clip.SetSettings(settings);
        clip.ReleaseSound();
    }

    core::string m_Previous;
};
} // namespace

TEST_F(AudioClipsSourceTest, EveryToneClipReadsItsPitchAndLevelInEveryLoadTypeAndEndsWhereItsLengthSays)
{
    AudioResourceFile file;
    std::vector<GameSettingsAsset> assets;
    std::string error;
    ASSERT_TRUE(MakeSampleClipAssets(file, assets, error)) << error;
    // A clip as the game's database makes them: a low-rate Vorbis loop that streams.
    ToneClipSource loop;
    loop.name = "loop";
    loop.frequency = 233.0;
    loop.seconds = 1.0f;
    loop.rate = 22050;
    loop.vorbis = true;
    loop.loadType = 2;
    AudioClip* looped = MakeToneClip(file, loop, error);
    ASSERT_NE(nullptr, looped) << error;
    ASSERT_TRUE(WriteAudioResourceFile(file, m_Folder.Path(""), error)) << error;
    for (const GameSettingsAsset& entry : assets)
        m_Clips.push_back(dynamic_cast<AudioClip*>(entry.asset));
    m_Clips.push_back(looped);

    struct Case
    {
        AudioClip* clip;
        double frequency;
        float seconds;
        int codec;
    };
    const Case cases[] = {
        {Listed(assets, sample_clips::kTone440), 440.0, 1.0f, 0},
        {Listed(assets, sample_clips::kTone440Vorbis), 440.0, 1.0f, 1},
        {Listed(assets, sample_clips::kTone660), 660.0, 1.0f, 0},
        {Listed(assets, sample_clips::kOneShot880), 880.0, 0.25f, 0},
        {looped, 233.0, 1.0f, 1},
    };
    double firstRms = 0.0;
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.clip);
        const std::string name = c.clip->GetName();
        EXPECT_EQ(sample_clips::kResourceFile, std::string(c.clip->GetResource().m_Source.c_str())) << name;
        EXPECT_FLOAT_EQ(c.seconds, c.clip->GetLength()) << name;
        EXPECT_EQ(c.codec, c.clip->GetCompressionFormat()) << name;
        for (int loadType : {0, 1, 2})
        {
            SetLoadType(*c.clip, loadType);
            SoundChannel channel = c.clip->CreateChannel(true, 0);
            ASSERT_TRUE(channel.IsValid()) << name << " " << loadType << m_Log.Console();
            // The game loops its long clips; a one-shot plays once.
            const bool oneShot = c.seconds < 0.5f;
            channel->SetLoop(!oneShot);
            Audible(channel);
            const AudioSamples heard = StepCapture(System(), 60);
            const size_t length = size_t(c.seconds * float(heard.rate));
            // Past the start and before the end, so that a one-shot's ramps are left out.
            const std::vector<float> steady = heard.Channel(0, 1024, std::min<size_t>(length - 2048, 12 * 1024));
            EXPECT_NEAR(c.frequency, DominantFrequency(steady, heard.rate), 1.0) << name << " " << loadType;
            const double rms = Rms(steady);
            if (firstRms == 0.0)
                firstRms = rms;
            EXPECT_NEAR(firstRms, rms, firstRms * 0.05) << name << " " << loadType;
            if (oneShot)
                EXPECT_LT(Peak(heard.Channel(0, length + 256, heard.Frames() - length - 256)), 1e-3)
                    << name << " " << loadType << ": silent once its length has played";
            else
                for (size_t block = 0; block + 1024 <= heard.Frames(); block += 1024)
                    ASSERT_GT(Rms(heard.Channel(0, block, 1024)), 0.9 * rms)
                        << name << " " << loadType << ": the loop joins without a gap, block at " << block;
            channel->Stop();
        }
    }
    EXPECT_TRUE(m_Log.Entries().empty()) << m_Log.Console();
}
