// Clips fed by their script object's reader callbacks, heard on the test capture: the reads reach the script in
// arrays of at most 4,096 floats, streams tell the script where they start, and a domain unload takes such clips
// with it.

#include "FMOD/FMODSoundBank.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// What the script readers saw; they run on the thread that opens or mixes the sound, while the test waits.
struct ScriptFeed
{
    double phase = 0.0;
    int reads = 0;
    int largestRead = 0;
    std::vector<int32_t> positions;
};
ScriptFeed s_Feed;

class ScriptFedClipTest : public ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        ClipPlaybackTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Clip Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAudioModuleImage});
        s_Feed = ScriptFeed();
    }
    void TearDown() override
    {
        // The clips and the manager's script arrays go while the script runtime is still up.
        for (AudioClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        m_Clips.clear();
        m_Manager->RemovePlatformHook(&m_Hook);
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
        m_Scripts.reset();
        ClipPlaybackTest::TearDown();
    }

    // A clip whose script reader writes a 440 Hz tone into every channel, going on where the last read ended.
    AudioClip* ScriptFed(int channels, bool stream, uint32_t frames)
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        clip->SetName("fed");
        m_Clips.push_back(clip);
        auto* script =
            Tarvik::As<ZorvaEngine::AudioClip>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(clip)));
        EXPECT_NE(nullptr, script);
        if (script == nullptr)
            return clip;
        script->m_PcmReadHandler = ZorvaEngine::AudioClip::PCMReaderCallback::FromLambda(
            [channels](Tarvik::Array<float>* data)
            {
                const int count = data->Length();
                ++s_Feed.reads;
                s_Feed.largestRead = std::max(s_Feed.largestRead, count);
                for (int at = 0; at + channels <= count; at += channels)
                {
                    for (int c = 0; c < channels; ++c)
                        (*data)[at + c] = float(0.5 * std::sin(s_Feed.phase));
                    s_Feed.phase += 2.0 * M_PI * 440.0 / 48000.0;
                }
            });
        script->m_PcmSetPositionHandler = ZorvaEngine::AudioClip::PCMSetPositionCallback::FromLambda(
            [](int32_t position) { s_Feed.positions.push_back(position); });
        EXPECT_TRUE(clip->InitScriptFed(frames, channels, 48000, stream)) << m_Log.Console();
        return clip;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};
} // namespace

TEST_F(ScriptFedClipTest, ReadsReachTheScriptInArraysOfAtMost4096FloatsAndPlayWhatItWrote)
{
    struct Case
    {
        int channels;
        bool stream;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{1, true}, Case{2, true}})
    {
        s_Feed = ScriptFeed();
        AudioClip* clip = ScriptFed(c.channels, c.stream, 48000);
        const int readsAtOpen = s_Feed.reads;
        if (!c.stream)
        {
            // A sample reads its whole length while it opens.
            EXPECT_GE(readsAtOpen, 48000 * c.channels / 4096) << c.channels;
        }
        SoundChannel channel = clip->CreateChannel(true);
        ASSERT_TRUE(channel.IsValid()) << c.channels << " " << c.stream << m_Log.Console();
        Audible(channel);
        const AudioSamples heard = StepCapture(System(), 16);
        for (int side = 0; side < 2; ++side)
        {
            const std::vector<float> samples = heard.Channel(side, 2048, 8 * 1024);
            EXPECT_NEAR(440.0, DominantFrequency(samples, heard.rate), 1.0) << c.channels << " " << c.stream;
            EXPECT_GT(Rms(samples), 0.1) << c.channels << " " << c.stream << " side " << side;
        }
        EXPECT_LE(s_Feed.largestRead, 4096) << c.channels << " " << c.stream;
        EXPECT_GT(s_Feed.largestRead, 0);
        if (c.stream)
        {
            EXPECT_GT(s_Feed.reads, readsAtOpen) << "a stream reads as it plays";
            EXPECT_FALSE(s_Feed.positions.empty()) << "a stream tells its script where it starts";
            if (!s_Feed.positions.empty())
            {
                EXPECT_EQ(0, s_Feed.positions.front());
            }
        }
        channel->Stop();
    }
    // The audio module's table names script classes this script API does not have yet; nothing else is logged.
    for (const LogCapture::Entry& entry : m_Log.Entries())
        EXPECT_EQ(0u, entry.message.rfind("Unable to find ", 0)) << entry.message;
}

TEST_F(ScriptFedClipTest, ADomainUnloadDestroysClipsFedByScriptAndTheirCallbacksRefuseOtherClips)
{
    AudioClip* fed = ScriptFed(1, false, 4800);
    const InstanceID fedID = fed->GetInstanceID();

    // A clip of the player data's kind, read from a bank.
    FMOD::SoundBankPiece piece;
    piece.frames = SineFrames(440.0, 48000, 4800, 1);
    std::vector<uint8_t> bank;
    ASSERT_TRUE(FMOD::WriteSoundBank({piece}, bank));
    const std::string path = m_Folder.Path("clip.resource");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
    AudioClip* banked = CreateObjectFromCode<AudioClip>();
    m_Clips.push_back(banked);
    SampleClip::Settings settings;
    settings.channels = 1;
    settings.frequency = 48000;
    settings.length = 0.1f;
    settings.resource.m_Source = path.c_str();
    settings.resource.m_Size = bank.size();
    banked->SetSettings(settings);
    ASSERT_TRUE(banked->ReloadSound());

    // The callbacks find only clips fed by script.
    float untouched[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    const int readsBefore = s_Feed.reads;
    // The user data the sound layer gives the kit sits on the bank the subsound was taken from.
    FMOD::Sound* container = banked->GetSoundHandle()->GetContainer();
    ASSERT_NE(nullptr, container);
    AudioClip::ScriptPCMReadCallback(container, untouched, sizeof(untouched));
    EXPECT_EQ(1, m_Log.Count("Trying to call static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, "
                             "unsigned int) on non-legacy AudioClip!"))
        << m_Log.Console();
    EXPECT_EQ(7.0f, untouched[0]) << "nothing delivered";
    EXPECT_EQ(readsBefore, s_Feed.reads);

    SoundManager::OnBeforeDomainUnloadStatic();
    EXPECT_EQ(nullptr, Object::IDToPointer(fedID)) << "its script methods go with the domain";
    m_Clips.erase(std::find(m_Clips.begin(), m_Clips.end(), fed));
    EXPECT_EQ(banked, Object::IDToPointer(banked->GetInstanceID()));
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, banked->GetLoadState());
}
