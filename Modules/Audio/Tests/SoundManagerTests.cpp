// The sound manager, its counted sounds and channel wrappers, and clips opened from byte ranges of files that
// hold the kit's sound banks, heard on the test capture.

#include "FMOD/FMODHost.h"
#include "FMOD/FMODSoundBank.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

namespace
{
using audiotest::ToneBank;
// Opens clips from files that hold a tone bank behind some padding, plays them through sound
// handles and channel wrappers, and checks both the manager's counts and what the capture hears. A
// clip's settings become an FMOD mode, the mode and the resource lead to a counted sound, and a
// wrapper joins that sound to an FMOD channel. With a background load the wrapper comes first and
// buffers its parameters until an update finds the sound loaded. Sounds whose last handle is gone
// wait in a disposal list for the manager's next update, so the order of updates matters in most
// checks.
const size_t kPadding = audiotest::kResourcePadding;
} // namespace

class SoundManagerTest : public ClipPlaybackTest
{
protected:
    // Writes the bank to a file in the test's folder and returns its path. The same name gives the
    // same path, so a test that needs several files passes a name for each.
    std::string Resource(const std::vector<uint8_t>& bank, const std::string& name = "clip.resource")
    {
        const std::string path = m_Folder.Path(name);
        audiotest::WriteResource(path, bank);
        return path;
    }

    SoundManager& Sounds() { return *GetSoundManager(); }
};

TEST_F(SoundManagerTest, TheModeFollowsTheClipsSettings)
{
    struct Case
    {
        const char* what;
        int channels;
        float length;
        int loadType;
        int compression;
        bool tracker;
        bool background;
        FMOD_MODE expected;
        uint32_t flags;
    };
    // The first two cases differ only in length: 0.4 seconds becomes a compressed sample and 2
    // seconds a stream. Likewise six channels stream in compression format 1 but not in format 0.
    // Formats 4, 5 and 8 expect the base 0x32, the other cases 0x52.
    const Case cases[] = {
        {"short stereo stream", 2, 0.4f, 2, 0, false, false, 0x52 | FMOD_CREATECOMPRESSEDSAMPLE, 0},
        {"long stereo stream", 2, 2.0f, 2, 0, false, false, 0x52 | FMOD_CREATESTREAM, 1},
        {"six channels compressed", 6, 2.0f, 1, 1, false, false, 0x52 | FMOD_CREATESTREAM, 1},
        {"six channels PCM compressed", 6, 2.0f, 1, 0, false, false, 0x52 | FMOD_CREATECOMPRESSEDSAMPLE, 0},
        {"mono tracker compressed", 1, 2.0f, 1, 0, true, false, 0x52 | 0x4000 | FMOD_CREATECOMPRESSEDSAMPLE, 1},
        {"format 4", 1, 1.0f, 0, 4, false, false, 0x32 | FMOD_CREATESAMPLE, 0},
        {"format 5", 1, 1.0f, 0, 5, false, false, 0x32 | FMOD_CREATESAMPLE, 0},
        {"format 8", 1, 1.0f, 0, 8, false, false, 0x32 | FMOD_CREATESAMPLE, 0},
        {"format 6", 1, 1.0f, 0, 6, false, false, 0x52 | FMOD_CREATESAMPLE, 0},
        {"format 7", 1, 1.0f, 0, 7, false, false, 0x52 | FMOD_CREATESAMPLE, 0},
        {"background", 1, 1.0f, 0, 0, false, true, 0x52 | FMOD_NONBLOCKING | FMOD_CREATESAMPLE, 0},
        {"tracker in background", 1, 1.0f, 0, 0, true, true, 0x52 | 0x4000 | FMOD_CREATESAMPLE, 0},
    };
    for (const Case& c : cases)
    {
        AudioClip* clip = MakeClip("", 0, c.loadType, c.background, c.length, c.channels, c.compression);
        // MakeClip takes no tracker flag, so the settings are filled in again as a whole and
        // replace what it set.
        SampleClip::Settings settings;
        settings.loadType = c.loadType;
        settings.channels = c.channels;
        settings.length = c.length;
        settings.compressionFormat = c.compression;
        settings.isTrackerFormat = c.tracker;
        settings.loadInBackground = c.background;
        clip->SetSettings(settings);
        // Cleared for each case, so the warnings counted below come from its two calls alone.
        m_Log.Clear();
        EXPECT_EQ(c.expected, clip->GetFMODMode()) << c.what;
        EXPECT_EQ(c.flags, clip->GetSoundFlags()) << c.what;
        EXPECT_EQ(c.tracker && c.background ? 2 : 0,
                  m_Log.Count("At present background loading of tracked music files is not supported and will "
                              "therefore block the system."))
            << c.what; // once for the mode, once for the flags
    }
}

TEST_F(SoundManagerTest, AClipWithoutAResourceNeverAsksForASoundAndPlaysNothing)
{
    AudioClip* clip = MakeClip("", 0, 0);
    clip->LoadAudioData();
    EXPECT_FALSE(clip->CreateChannel(true).IsValid());
    EXPECT_EQ(0u, Sounds().CountLoaded() + Sounds().CountLoading());
    EXPECT_EQ(SoundHandle::kLoadStateUnloaded, clip->GetLoadState());
}

TEST_F(SoundManagerTest, TheToneReadsItsFrequencyAndLevelInEveryLoadModeAndCodec)
{
    // The level of the first combination, PCM with load type 0, is the reference that the others
    // must meet within 5 percent.
    double firstRms = 0.0;
    for (int codec : {FMOD::kSoundBankCodecPCM, FMOD::kSoundBankCodecVorbis})
        for (int loadType : {0, 1, 2})
        {
            const std::vector<uint8_t> bank = ToneBank(codec);
            // Codec and load type go into the file name, so no combination overwrites a file that
            // an earlier clip was opened from.
            const std::string path = Resource(bank, "tone" + std::to_string(codec) + std::to_string(loadType));
            AudioClip* clip = MakeClip(path, bank.size(), loadType);
            SoundChannel channel = clip->CreateChannel(true, 0);
            ASSERT_TRUE(channel.IsValid()) << codec << " " << loadType << m_Log.Console();
            // Both halves start at 1, so the check fails if getDelay writes nothing.
            uint32_t hi = 1, lo = 1;
            channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
            EXPECT_EQ(0u, hi | lo) << "a start time of 0 sets no delay";
            Audible(channel);
            const AudioSamples heard = StepCapture(System(), 20);
            const std::vector<float> left = heard.Channel(0, 2048, 12 * 1024);
            EXPECT_NEAR(440.0, DominantFrequency(left, heard.rate), 1.0) << codec << " " << loadType;
            const double rms = Rms(left);
            if (firstRms == 0.0)
                firstRms = rms;
            // Without this floor silence would pass, since a level of 0 matches a reference of 0.
            EXPECT_GT(rms, 0.05);
            EXPECT_NEAR(firstRms, rms, firstRms * 0.05) << codec << " " << loadType;
            channel->Stop();
            EXPECT_FALSE(channel.IsValid());
        }
}

TEST_F(SoundManagerTest, TwoPlaysWhileLoadingStartInTheUpdateThatFindsTheSoundLoaded)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecVorbis);
    // The last argument asks for a background load, so both plays below come before the sound is
    // ready.
    AudioClip* clip = MakeClip(Resource(bank), bank.size(), 1, true);
    SoundChannel first = clip->CreateChannel(true);
    SoundChannel second = clip->CreateChannel(true);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(nullptr, first->GetFMODChannel());
    // Both start at the opposite of the expected answer. A wrapper without a channel must fill
    // them in itself: virtual, and not playing.
    bool isVirtual = false, playing = true;
    first->isVirtual(&isVirtual);
    first->isPlaying(&playing);
    EXPECT_TRUE(isVirtual);
    EXPECT_FALSE(playing);
    UpdateUntilLoaded();
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip->GetLoadState());
    EXPECT_NE(nullptr, first->GetFMODChannel());
    EXPECT_NE(nullptr, second->GetFMODChannel());
    // Only the first wrapper is made audible; the second stays paused as it was created, so the
    // tone comes from one play.
    Audible(first);
    const AudioSamples heard = StepCapture(System(), 12);
    EXPECT_NEAR(440.0, DominantFrequency(heard.Channel(0, 1024, 8 * 1024), heard.rate), 1.0);
}

TEST_F(SoundManagerTest, AStreamingClipPlayedTwiceOpensTwoSiblingSounds)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM);
    AudioClip* clip = MakeClip(Resource(bank), bank.size(), 2);
    SoundChannel first = clip->CreateChannel(true);
    SoundChannel second = clip->CreateChannel(true);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    SoundHandle::Instance* a = first->GetSoundHandle().GetInstance();
    SoundHandle::Instance* b = second->GetSoundHandle().GetInstance();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // A stream is not shared between plays: the instances differ and so do the FMOD sounds under
    // them, whereas two handles to the same sample share one.
    EXPECT_NE(a, b);
    EXPECT_NE(a->GetSound(), b->GetSound());
    EXPECT_EQ(2u, Sounds().CountLoaded());
}

// A stream is not ready for a new position until its last seek is done: the wrapper keeps the position and sends
// it again each frame until the kit takes it.
TEST_F(SoundManagerTest, APositionTheStreamIsNotReadyForIsSentAgainEachFrame)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecVorbis);
    AudioClip* clip = MakeClip(Resource(bank), bank.size(), 2);
    SoundChannel channel = clip->CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    // With the stream thread held, the seek started by the first position cannot finish. The
    // second position then meets a stream that is not ready and stays pending.
    FMOD::Host::HoldStreamThread(System(), true);
    channel->SetPositionPCM(1000);
    channel->SetPositionPCM(24000);
    EXPECT_NE(0u, channel->GetParameterBuffer().pending & SoundChannelInstance::ParameterBuffer::kPosition);
    // Each update sends the position again and is refused again, so the pending bit must survive
    // all three.
    for (int frame = 0; frame < 3; ++frame)
        Sounds().Update();
    EXPECT_NE(0u, channel->GetParameterBuffer().pending & SoundChannelInstance::ParameterBuffer::kPosition)
        << "still not ready while the stream thread waits";
    FMOD::Host::HoldStreamThread(System(), false);
    // Waits for up to 2000 rounds of about a millisecond and stops as soon as the pending bit
    // clears.
    for (int frame = 0; frame < 2000 &&
                        (channel->GetParameterBuffer().pending & SoundChannelInstance::ParameterBuffer::kPosition) != 0;
         ++frame)
    {
        Sounds().Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(0u, channel->GetParameterBuffer().pending & SoundChannelInstance::ParameterBuffer::kPosition);
    unsigned int position = 0;
    channel->GetFMODChannel()->getPosition(&position, FMOD_TIMEUNIT_PCM);
    // The later of the two positions wins. The channel is still paused, so it has not moved on and
    // the match can be exact.
    EXPECT_EQ(24000u, position);
    // A refusal because the stream is not ready is expected here and must not be logged as an
    // error.
    EXPECT_EQ(0, m_Log.Count("Error executing")) << m_Log.Console();
    channel->Stop();
}

TEST_F(SoundManagerTest, TheLastHandleOfALoadedSoundDisposesItButNotOfALoadingOne)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM);
    const std::string path = Resource(bank);
    StreamedResource resource;
    resource.m_Source = path.c_str();
    // The bank starts after the padding that WriteResource puts in front of it, so the range
    // begins there and not at 0.
    resource.m_Offset = kPadding;
    resource.m_Size = bank.size();
    {
        SoundHandle loaded = Sounds().GetHandle(resource, 0, 0x52 | FMOD_CREATESAMPLE, 0, nullptr, false);
        ASSERT_TRUE(loaded.IsValid());
        EXPECT_EQ(SoundHandle::kLoadStateLoaded, loaded->GetLoadState());
        // The same resource and mode find the sound already loaded, so a second handle is made and
        // no second sound.
        SoundHandle shared = Sounds().GetHandle(resource, 0, 0x52 | FMOD_CREATESAMPLE, 0, nullptr, false);
        EXPECT_TRUE(shared == loaded);
    }
    // Both handles ended with the scope. The sound is listed for disposal, and the manager's
    // update destroys it.
    EXPECT_EQ(1u, Sounds().CountDisposal());
    m_Manager->Update();
    EXPECT_EQ(0u, Sounds().CountDisposal() + Sounds().CountLoaded());

    {
        SoundHandle loading =
            Sounds().GetHandle(resource, 0, 0x52 | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr, false);
        ASSERT_TRUE(loading.IsValid());
    }
    // A sound still loading is not disposed when its last handle goes; it finishes and is then
    // counted as loaded.
    EXPECT_EQ(0u, Sounds().CountDisposal());
    UpdateUntilLoaded();
    EXPECT_EQ(1u, Sounds().CountLoaded());
    SoundHandle again = Sounds().GetHandle(resource, 0, 0x52 | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr, false);
    EXPECT_EQ(1u, Sounds().CountLoaded()) << "found again once loaded";
}

TEST_F(SoundManagerTest, UnloadingALoadingClipWaitsThenDestroysItsSound)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecVorbis, 440.0, 3.0f);
    AudioClip* clip = MakeClip(Resource(bank), bank.size(), 0, true);
    clip->LoadAudioData();
    ASSERT_EQ(1u, Sounds().CountLoading());
    clip->UnloadAudioData();
    EXPECT_EQ(1, m_Log.Count("Dynamically unloading a sound that hasn't finished loading yet."));
    // No update runs between the unload and this check, so the wait and the destruction both
    // happen inside UnloadAudioData.
    EXPECT_EQ(0u, Sounds().CountLoading() + Sounds().CountLoaded() + Sounds().CountDisposal());
}

TEST_F(SoundManagerTest, FailedOpensAreReportedAndPlayNothing)
{
    std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM);
    // A range that leaves the file is refused before anything is read.
    AudioClip* beyond = MakeClip(Resource(bank, "short"), bank.size() + 1, 1);
    // The range is one byte longer than the bank. A blocking open reports this with its own
    // message, and no channel is made.
    EXPECT_FALSE(beyond->CreateChannel(true).IsValid());
    EXPECT_EQ(1, m_Log.Count("Failed reading FSB data for for AudioClip."));
    // A background open refuses the same range at once, with a different message, instead of
    // handing out a wrapper that waits.
    AudioClip* beyondInBackground = MakeClip(Resource(bank, "short2"), bank.size() + 1, 1, true);
    EXPECT_FALSE(beyondInBackground->CreateChannel(true).IsValid());
    EXPECT_EQ(1, m_Log.Count("Failed loading FSB data for AudioClip."));

    // Bytes no codec takes.
    std::vector<uint8_t> noise(4096, 0x5A);
    AudioClip* blocking = MakeClip(Resource(noise, "noise"), noise.size(), 0);
    // Here the range is valid, so the read succeeds and the failure comes from creating the sound.
    EXPECT_FALSE(blocking->CreateChannel(true).IsValid());
    EXPECT_EQ(1, m_Log.Count("Error: Cannot create FMOD::Sound instance for resource "));

    AudioClip* background = MakeClip(Resource(noise, "noise2"), noise.size(), 1, true);
    background->LoadAudioData();
    // In the background the failure shows only once the read is done. The manager's update after
    // it then disposes of the failed sound.
    UpdateUntilLoaded();
    m_Manager->Update();
    EXPECT_EQ(0u, Sounds().CountDisposal() + Sounds().CountLoaded());
    // A later play waits for an open that fails again; the failed sound's destruction ends the wrapper unplayed.
    SoundChannel later = background->CreateChannel(true);
    UpdateUntilLoaded();
    m_Manager->Update();
    EXPECT_FALSE(later.IsValid());
    EXPECT_EQ(0u, Sounds().CountChannels());
}

TEST_F(SoundManagerTest, CompressionFormatSevenLoopsFromSample2112)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM);
    // The arguments after the load type are background, length, channels and compression format:
    // half a second, mono, format 7.
    AudioClip* clip = MakeClip(Resource(bank), bank.size(), 0, false, 0.5f, 1, 7);
    clip->LoadAudioData();
    ASSERT_TRUE(clip->GetSoundHandle().IsValid());
    unsigned int start = 0, end = 0;
    clip->GetSoundHandle()->GetSound()->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(2112u, start);
    // The end comes from the clip's length and is moved by the same offset: 0.5 * 48000 + 2112 =
    // 26112.
    EXPECT_EQ(unsigned(0.5f * 48000.0f + 2112.0f), end);
}

TEST_F(SoundManagerTest, InstanceIdentifiersSkipZero)
{
    // The counter is advanced before it is returned, so 0xFFFFFFFE gives 0xFFFFFFFF. The next step
    // would wrap to 0 and must give 1 instead.
    SetNextSoundIdentifierForTest(0xFFFFFFFEu);
    EXPECT_EQ(0xFFFFFFFFu, NextSoundIdentifier());
    EXPECT_EQ(1u, NextSoundIdentifier());
}

TEST_F(SoundManagerTest, BufferedParametersReachTheChannelWhenItIsBound)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM);
    // Loading in the background leaves the wrapper without a channel, so everything set below has
    // to be buffered until UpdateUntilLoaded binds one.
    AudioClip* clip = MakeClip(Resource(bank), bank.size(), 0, true);
    SoundChannel channel = clip->CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    const FMOD_VECTOR pos = {1.0f, 2.0f, 3.0f};
    channel->setMute(true);
    channel->SetLoop(true);
    channel->SetPositionPCM(4800);
    channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
    channel->setPriority(7);
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 900000);
    channel->set3DAttributes(&pos, nullptr);
    // Negative distances are out of range and must reach the channel as 0.
    channel->set3DMinMaxDistance(-4.0f, -8.0f);
    // Clamped to the full circle, 360.
    channel->set3DSpread(500.0f);
    channel->m_Pitch = 1.5f;
    channel->m_DopplerPitch = 0.5f;
    channel->m_ChannelVolume = 0.5f;
    channel->m_DistanceAttenuation = 0.5f;
    // Clamped to the left end of the pan range, -1.
    channel->m_StereoPan = -3.0f;
    channel->m_SpatialLevel = 0.25f;
    UpdateUntilLoaded();
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(nullptr, kit);
    bool mute = false;
    kit->getMute(&mute);
    EXPECT_TRUE(mute);
    FMOD_MODE mode = 0;
    kit->getMode(&mode);
    EXPECT_NE(0u, mode & FMOD_LOOP_NORMAL);
    unsigned int position = 0;
    kit->getPosition(&position, FMOD_TIMEUNIT_PCM);
    // Compared with a lower bound, so the check asks only that playback does not begin before the
    // buffered position.
    EXPECT_GE(position, 4800u);
    FMOD::ChannelGroup* group = nullptr;
    kit->getChannelGroup(&group);
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), group);
    int priority = 0;
    kit->getPriority(&priority);
    EXPECT_EQ(7, priority);
    // The preset values differ from the expected ones in both halves, so the check fails if
    // getDelay writes nothing.
    unsigned int hi = 1, lo = 0;
    kit->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &hi, &lo);
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(900000u, lo);
    // The velocity starts at 9 to show that zero is really written, not just left alone.
    FMOD_VECTOR gotPos = {}, gotVel = {9.0f, 9.0f, 9.0f};
    kit->get3DAttributes(&gotPos, &gotVel);
    EXPECT_EQ(2.0f, gotPos.y);
    EXPECT_EQ(0.0f, gotVel.x) << "a position alone goes with zero velocity";
    float minDist = -1.0f, maxDist = -1.0f, spread = 0.0f;
    kit->get3DMinMaxDistance(&minDist, &maxDist);
    kit->get3DSpread(&spread);
    EXPECT_EQ(0.0f, minDist);
    EXPECT_EQ(0.0f, maxDist);
    EXPECT_EQ(360.0f, spread);
    float frequency = 0.0f, volume = 0.0f, pan = 0.0f, level = 0.0f;
    kit->getFrequency(&frequency);
    kit->getVolume(&volume);
    kit->getPan(&pan);
    kit->get3DPanLevel(&level);
    // Pitch and Doppler pitch multiply the sound's own rate: 1.5 * 0.5 * 48000 = 36000.
    EXPECT_FLOAT_EQ(1.5f * 0.5f * 48000.0f, frequency);
    // Channel volume times distance attenuation: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(0.25f, volume);
    EXPECT_FLOAT_EQ(-1.0f, pan);
    EXPECT_FLOAT_EQ(0.25f, level);
    bool paused = false;
    // The wrapper was created paused, and binding must not start it by itself.
    kit->getPaused(&paused);
    EXPECT_TRUE(paused);
}

TEST_F(SoundManagerTest, AWrapperWithoutAChannelStopsAtOnceAndA2DChannelGetsNoPanLevel)
{
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM);
    AudioClip* clip = MakeClip(Resource(bank), bank.size(), 0, true);
    SoundChannel waiting = clip->CreateChannel(true);
    ASSERT_TRUE(waiting.IsValid());
    // A second handle to the same wrapper: stopping through one must invalidate both.
    SoundChannel copy = waiting;
    waiting->Stop();
    EXPECT_FALSE(waiting.IsValid());
    EXPECT_FALSE(copy.IsValid());
    // Stopping the wrapper does not stop the load. Once it is done, the next CreateChannel gets
    // its FMOD channel at once.
    UpdateUntilLoaded();

    SoundChannel bound = clip->CreateChannel(true);
    ASSERT_NE(nullptr, bound->GetFMODChannel());
    FMOD::Channel* kit = bound->GetFMODChannel();
    kit->setMode(FMOD_2D);
    // A level unlike the wrapper's own 0.25, so the check below shows whether Update3DPanLevel
    // wrote to a 2D channel.
    kit->set3DPanLevel(0.75f);
    bound->m_SpatialLevel = 0.25f;
    bound->Update3DPanLevel();
    float level = 0.0f;
    kit->get3DPanLevel(&level);
    EXPECT_FLOAT_EQ(0.75f, level);
    // A negative spread is raised to 0. Unlike the pan level, the spread is passed on to a 2D
    // channel.
    bound->set3DSpread(-20.0f);
    float spread = 1.0f;
    kit->get3DSpread(&spread);
    EXPECT_EQ(0.0f, spread);
    bound->Stop();
    EXPECT_FALSE(bound.IsValid()) << "the kit's end callback destroys the wrapper while stopping";
}

TEST_F(SoundManagerTest, CallsFromAnotherThreadAreReported)
{
    // Joined at once, so the report is in the log before it is counted.
    std::thread([] { GetSoundManager()->Update(); }).join();
    EXPECT_EQ(1, m_Log.Count("may only be called from main thread!"));
}

TEST_F(SoundManagerTest, QueuedDataAndDownloadTypes)
{
    AudioClip* clip = MakeClip("", 0, 0);
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    clip->QueueAudioData(bytes, 6);
    uint8_t out[8] = {};
    void* destination = out;
    // Eight bytes are more than the six queued. The request fails as a whole and hands out no part
    // of them.
    EXPECT_FALSE(clip->GetQueuedAudioData(&destination, 8));
    EXPECT_TRUE(clip->GetQueuedAudioData(&destination, 4)) << "the queue was left whole";
    EXPECT_EQ(4, out[3]);
    // The first four bytes are used up, so this reads 5 and 6 to the start of the buffer.
    EXPECT_TRUE(clip->GetQueuedAudioData(&destination, 2));
    EXPECT_EQ(6, out[1]);
    // The type follows the extension whatever its case; an address without an extension gives the
    // unknown type.
    EXPECT_EQ(FMOD_SOUND_TYPE_MPEG, AudioClip::SoundTypeFromURL("http://host/a/SONG.MP3"));
    EXPECT_EQ(FMOD_SOUND_TYPE_OGGVORBIS, AudioClip::SoundTypeFromURL("x.ogg"));
    EXPECT_EQ(FMOD_SOUND_TYPE_XM, AudioClip::SoundTypeFromURL("x.Xm"));
    EXPECT_EQ(FMOD_SOUND_TYPE_UNKNOWN, AudioClip::SoundTypeFromURL("http://host/track"));
}

// The read thread can finish before the main thread lists the sound it opened: a failure it published then stays,
// and the sound is disposed at the next update instead of being waited for.
TEST_F(SoundManagerTest, ABackgroundReadThatFailsBeforeItsSoundIsListedStaysFailed)
{
    // An empty range reads at once, and the kit refuses to open an empty block on the read thread.
    const std::string path = Resource(ToneBank(FMOD::kSoundBankCodecPCM));
    AudioClip* clip = MakeClip(path, 0, 1, true);
    SoundHandle::Instance* instance = nullptr;
    // Opened directly and not through GetHandle, so the test holds the instance before the manager
    // lists it.
    ASSERT_EQ(FMOD_OK, Sounds().OpenSound(path.c_str(), clip->GetFMODMode(), clip, 0, kPadding, instance));
    ASSERT_NE(nullptr, instance);
    // No update runs in this loop, so the failed state can only come from the read thread. The
    // wait ends after 5000 rounds of about a millisecond.
    for (int wait = 0; wait < 5000 && instance->GetLoadState() != SoundHandle::kLoadStateFailed; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(SoundHandle::kLoadStateFailed, instance->GetLoadState());
    // The caller still believes the sound is loading and passes that state. Listing the sound must
    // not write it over the failure already published.
    SoundHandle handle =
        Sounds().IntegrateFMODSound(instance, clip->GetResource(), 0, 0, SoundHandle::kLoadStateLoadingContainer);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(SoundHandle::kLoadStateFailed, handle->GetLoadState());
    // A single update is enough, because the sound is known to have failed and is not waited for.
    m_Manager->Update();
    EXPECT_EQ(0u, Sounds().CountLoading());
    EXPECT_FALSE(handle.IsValid()) << "disposed";
    // Unloading the clip no longer waits for a sound that cannot finish.
    clip->UnloadAudioData();
    EXPECT_EQ(0u, Sounds().CountDisposal());
}
