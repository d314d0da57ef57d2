// The playback base over a scripted playback: dropped frames counted between presented indices (none right after
// a seek, none across a loop wrap), drift correction against a time source with its growing lead factor, and
// audio tracks that need nothing for silent tracks and refuse an AudioSource that is an asset.

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Video/Public/Base/VideoPlayback.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{
// Presents the indices it is given, one per call; seeks are recorded and complete when the test says.
class ScriptedPlayback : public VideoPlayback
{
public:
    // The clock keeps a pointer to `source`, a member declared before m_Clock, so the source is
    // constructed first and outlives the clock. Keep that order if members are moved.
    ScriptedPlayback() { m_Clock.SetSourceClock(&source); }

    // Read from the clock because PlayImpl, PauseImpl and StopImpl do nothing here: the base
    // class's own handling of Play and Pause is what the tests see.
    bool IsPlaying() const override { return m_Clock.GetState() == kVideoClockPlaying; }
    bool CanSetTime() const override { return true; }
    double GetTime() const override { return m_Clock.GetPresentationTime(); }
    bool CanStep() const override { return true; }
    bool GetLoop() const override { return loop; }
    void SetLoop(bool value) override { loop = value; }
    uint32_t GetWidth() const override { return 8; }
    uint32_t GetHeight() const override { return 8; }
    float GetFrameRate() const override { return fps; }
    float GetDuration() const override { return float(frameCount) / fps; }
    uint64_t GetFrameCount() const override { return frameCount; }
    int32_t GetPixelFormat() const override { return 0; }
    int32_t GetStatus() const override { return 0; }
    bool IsReady() const override { return true; }
    uint16_t GetAudioTrackCount() const override { return 1; }
    core::string GetAudioLanguageCode(uint16_t) const override { return core::string(); }
    uint16_t GetAudioChannelCount(uint16_t) const override { return 1; }
    uint32_t GetAudioSampleRate(uint16_t) const override { return 48000; }
    bool CanSetDirectAudioVolume() const override { return true; }
    float GetDirectAudioVolume(uint16_t) const override { return 1.0f; }
    void SetDirectAudioVolume(uint16_t, float) override {}
    bool GetDirectAudioMute(uint16_t) const override { return false; }
    void SetDirectAudioMute(uint16_t, bool) override {}
    void PlayImpl() override {}
    void PauseImpl() override {}
    void StopImpl() override {}
    // Only records the request. The seek stays in flight until the test calls CompleteSeek, which
    // lets a test look at the state in between. One completion is held, so a second seek before
    // that replaces the first one's callback.
    void SeekImpl(double time, SeekDoneCallback completion, void* userData) override
    {
        seeks.push_back(time);
        m_Completion = completion;
        m_CompletionData = userData;
    }
    // Frames become seconds at the scripted rate, so frame 20 at 10 fps is recorded in `seeks` as
    // 2.0.
    void SeekToFrameImpl(int64_t frame, SeekDoneCallback completion, void* userData) override
    {
        SeekImpl(double(frame) / fps, completion, userData);
    }
    void StepForward() override {}
    float GetPlaybackRate() const override { return float(m_Clock.GetPresentationSpeed()); }
    void SetPlaybackRate(float rate) override { m_Clock.SetSpeed(rate); }
    VideoPresentationClock& GetPresentationClock() override { return m_Clock; }
    // The texture is never touched, which is why the tests can pass null. With the script used up
    // it answers false and leaves `index` as it was.
    bool GetFrameAtClock(Texture*, int64_t& index) override
    {
        if (frames.empty())
            return false;
        index = frames.front();
        frames.pop_front();
        return true;
    }
    // Ends the recorded seek as a decoder would. The stored callback is cleared before it is
    // called, so a callback that seeks again can store its own without losing it on return. Called
    // with no seek outstanding, it fails the test and returns.
    void CompleteSeek()
    {
        ASSERT_NE(nullptr, m_Completion);
        SeekDoneCallback completion = m_Completion;
        m_Completion = nullptr;
        completion(m_CompletionData);
    }

    // Stands still at 100.0 unless a test moves it, so the presentation time does not drift
    // between two statements.
    video_test::ManualSourceClock source;
    std::deque<int64_t> frames;
    std::vector<double> seeks;
    float fps = 10.0f;
    uint64_t frameCount = 1000;
    bool loop = false;

private:
    VideoClipPresentationClock m_Clock;
    SeekDoneCallback m_Completion = nullptr;
    void* m_CompletionData = nullptr;
};

// Stores one entry per call, so a test checks how often drops were reported as well as how many. A
// call with a count of zero would show up too.
void CountDrops(void* userData, int64_t count)
{
    static_cast<std::vector<int64_t>*>(userData)->push_back(count);
}

void CountResync(void* userData, double)
{
    ++*static_cast<int*>(userData);
}
} // namespace

// Feeds indices through UpdateFrame and compares what the drop callback received. Indices are
// counted only while playing, with a last frame to count from and no seek pending.
TEST(VideoPlaybackTest, DroppedFramesAreTheIndicesSkippedExceptAfterASeekAndAcrossALoop)
{
    ScriptedPlayback playback;
    // Makes 29 the last index, so the step from 29 to 0 can only be a wrap.
    playback.frameCount = 30;
    std::vector<int64_t> drops;
    playback.SetFrameDroppedCallback(&CountDrops, &drops);
    playback.Play();
    // 0, 1: none; 1 -> 4: two; 4 -> 29 -> 0 (a wrap of a 30-frame clip): 24 then none.
    playback.frames = {0, 1, 4, 29, 0};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(playback.UpdateFrame(nullptr, nullptr));
    // Each entry is the new index minus the last one minus one: 4 - 1 - 1 = 2 and 29 - 4 - 1 = 24.
    // The steps 0 to 1 and 29 to 0 make no call at all.
    EXPECT_EQ((std::vector<int64_t>{2, 24}), drops);
    EXPECT_EQ(0, playback.GetLastFrameIndex());

    // A seek: the first index after it, however far, is no drop.
    drops.clear();
    int seeksDone = 0;
    // The lambda captures nothing, so it converts to the plain function pointer that Seek takes;
    // the counter reaches it through the user data.
    playback.Seek(2.0, [](void* done) { ++*static_cast<int*>(done); }, &seeksDone);
    EXPECT_TRUE(playback.HasNoLastFrame());
    EXPECT_TRUE(playback.GetPresentationClock().IsSeekPending());
    playback.frames = {20};
    EXPECT_TRUE(playback.UpdateFrame(nullptr, nullptr)) << "presented while the seek is pending: no accounting";
    EXPECT_TRUE(playback.HasNoLastFrame());
    playback.CompleteSeek();
    EXPECT_EQ(1, seeksDone);
    EXPECT_FALSE(playback.GetPresentationClock().IsSeekPending());
    // The seek went to 2.0 s, frame 20, and 25 is five past it. With no last frame to compare
    // with, it only becomes the new starting point, and 26 follows it directly.
    playback.frames = {25, 26};
    ASSERT_TRUE(playback.UpdateFrame(nullptr, nullptr));
    ASSERT_TRUE(playback.UpdateFrame(nullptr, nullptr));
    EXPECT_TRUE(drops.empty());

    // Paused: presented frames are not counted; nothing to present answers false.
    playback.Pause();
    // While playing, the step from 26 to 29 would report two drops, 27 and 28.
    playback.frames = {29};
    ASSERT_TRUE(playback.UpdateFrame(nullptr, nullptr));
    EXPECT_TRUE(drops.empty());
    EXPECT_FALSE(playback.UpdateFrame(nullptr, nullptr));
}

// Each correction seeks to the source's time plus the drift times the lead factor. The factor
// starts at 0.5, grows by half after each late correction, and returns to 0.5 once the drift is
// within five frame periods.
TEST(VideoPlaybackTest, DriftCorrectionLeadsFurtherAfterEachLateCorrectionAndIsHeldToTwentyFrames)
{
    ScriptedPlayback playback; // 10 frames per second: a period is 0.1 s
    VideoTimeRecord record;
    int resyncs = 0;
    playback.SetTimeSource(&record, &CountResync, &resyncs);
    playback.Play();
    // The source runs ahead of the video by `late` seconds.
    auto lateBy = [&](double late) { record.time = playback.GetTime() + late; };
    lateBy(0.4); // four periods: within five
    playback.SyncToTimeSource();
    EXPECT_TRUE(playback.seeks.empty());
    EXPECT_EQ(0.5, playback.GetCorrectionFactor());

    // The factor each pass seeks with, before that pass raises it: 0.5 * 1.5 = 0.75, then 0.75 *
    // 1.5 = 1.125.
    const double factors[] = {0.5, 0.75, 1.125};
    for (double factor : factors)
    {
        // One second is ten periods, past the limit of five and under the cap of twenty. It is set
        // again in every pass because it is measured from GetTime, which a completed seek may
        // move.
        lateBy(1.0);
        playback.seeks.clear();
        playback.SyncToTimeSource();
        ASSERT_EQ(1u, playback.seeks.size());
        EXPECT_NEAR(record.time + 1.0 * factor, playback.seeks[0], 1e-9) << factor;
        EXPECT_TRUE(playback.GetPresentationClock().IsCorrecting());
        playback.seeks.clear();
        // The drift is still a full second here, so only the correction in flight holds back
        // another seek.
        playback.SyncToTimeSource();
        EXPECT_TRUE(playback.seeks.empty()) << "no second correction while one is in flight";
        playback.CompleteSeek();
        EXPECT_FALSE(playback.GetPresentationClock().IsCorrecting());
    }
    // One call per corrective seek; the syncs that sought nothing did not call it.
    EXPECT_EQ(3, resyncs);
    EXPECT_NEAR(1.6875, playback.GetCorrectionFactor(), 1e-12);

    // Within five periods again: no seek, the factor starts over.
    lateBy(0.2);
    playback.seeks.clear();
    playback.SyncToTimeSource();
    EXPECT_TRUE(playback.seeks.empty());
    EXPECT_EQ(0.5, playback.GetCorrectionFactor());

    // Fifty periods late counts as twenty.
    lateBy(5.0);
    playback.SyncToTimeSource();
    ASSERT_EQ(1u, playback.seeks.size());
    // The drift of 5.0 s is cut to twenty periods of 0.1 s, so the lead is 2.0 * 0.5 = 1.0 s.
    EXPECT_NEAR(record.time + 2.0 * 0.5, playback.seeks[0], 1e-9);
    playback.CompleteSeek();

    // Early: the factor stays 0.5; the target leads the source by half the drift.
    playback.source.now += 5.0;
    lateBy(-1.0);
    playback.seeks.clear();
    playback.SyncToTimeSource();
    ASSERT_EQ(1u, playback.seeks.size());
    // The video is 1 s ahead, and the lead is the size of the drift times 0.5, added to the
    // source's time. The target therefore lies half a second behind the video's current position.
    EXPECT_NEAR(record.time + 0.5, playback.seeks[0], 1e-9);
    EXPECT_EQ(0.5, playback.GetCorrectionFactor());
    playback.CompleteSeek();

    // Paused or at speed 0: nothing.
    playback.SetPlaybackSpeed(0.0f);
    // Thirty periods late would bring a seek at normal speed.
    lateBy(3.0);
    playback.seeks.clear();
    playback.SyncToTimeSource();
    EXPECT_TRUE(playback.seeks.empty());
}

namespace
{
class VideoPlaybackAudioTest : public EngineTest
{
protected:
    LogCapture m_Log;
};
} // namespace

TEST_F(VideoPlaybackAudioTest, SilentTracksNeedNothingAndAnAssetAudioSourceIsRefused)
{
    ScriptedPlayback playback;
    struct Case
    {
        uint16_t channels;
        uint32_t rate;
    };
    // Each case sets one of the two values to zero; either alone makes the track silent. The call
    // then succeeds without adding a table entry.
    for (const Case c : {Case{0, 48000}, Case{2, 0}})
    {
        EXPECT_TRUE(playback.ConnectAudioTrack(0, c.channels, c.rate)) << "even without a track entry";
        EXPECT_EQ(0u, playback.GetAudioTrackTableSize());
    }
    playback.SetAudioTrackTarget(0, false, false, nullptr);
    EXPECT_FALSE(playback.ConnectAudioTrack(0, 1, 48000)) << "a track the player did not enable";
    EXPECT_EQ(0u, playback.GetAudioTrackProviderId(0));

    // Scripts only: a provider and no output.
    playback.SetAudioTrackTarget(0, true, true, nullptr);
    // The format comes from these arguments, not from the playback's own getters, which answer one
    // channel at 48000.
    ASSERT_TRUE(playback.ConnectAudioTrack(0, 2, 44100));
    // The id is kept rather than the provider's pointer, so the test can still ask about it once
    // the provider is gone.
    const uint32_t id = playback.GetAudioTrackProviderId(0);
    EXPECT_NE(0u, id);
    EXPECT_TRUE(AudioSampleProvider::Exists(id));
    EXPECT_EQ(nullptr, playback.GetAudioTrack(0).output);
    EXPECT_EQ(2u, playback.GetAudioTrackProvider(0)->GetChannelCount());
    EXPECT_FALSE(playback.GetAudioTrackProvider(0)->IsOutputEnabled()) << "paused like the playback";
    EXPECT_TRUE(playback.HasAudioTarget(0));

    // An AudioSource that is an asset.
    GameObject* object = CreateObjectFromCode<GameObject>();
    AudioSource* source = CreateObjectFromCode<AudioSource>();
    // The persistent flag is what makes the source count as an asset. The refusal leaves the track
    // not ready, with no output, and logs one message.
    source->SetIsPersistent(true);
    playback.SetAudioTrackTarget(1, true, false, source);
    EXPECT_FALSE(playback.ConnectAudioTrack(1, 1, 48000));
    EXPECT_EQ(1, m_Log.Count("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene."));
    EXPECT_FALSE(playback.GetAudioTrack(1).ready);
    EXPECT_EQ(nullptr, playback.GetAudioTrack(1).output);
    EXPECT_EQ(0u, playback.GetAudioTrackProviderId(1)) << "a track that is not ready exposes no provider";

    playback.ReleaseAudio();
    EXPECT_FALSE(AudioSampleProvider::Exists(id));
    // Shrinking the table drops the entries past it.
    playback.SetAudioTrackTarget(0, true, true, nullptr);
    // Entry 1, which named the AudioSource, is gone before that object is destroyed below.
    EXPECT_EQ(1u, playback.GetAudioTrackTableSize());
    source->SetIsPersistent(false);
    DestroyObjectHighLevel(source);
    DestroyObjectHighLevel(object);
}
