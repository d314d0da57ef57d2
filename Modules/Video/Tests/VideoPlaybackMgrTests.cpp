// The playback manager: media types from URLs, the fair choice of the playback to decode with its bounded pick
// history, playbacks released or the manager destroyed while a clip still opens, and a pending seek scheduled
// even when the frame pool is full; the media factory table.

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/Jobs/BatchedJobs.h"

#include <gtest/gtest.h>

namespace
{
using video_test::Clip;

// Adds a way to create a playback without waiting for its open to end, unlike the inherited Open.
// The tests need this to release a playback, or destroy the manager, while a clip is still
// opening.
class VideoPlaybackMgrTest : public video_test::ClipPlaybackTest
{
protected:
    VideoClipPlayback* Create(const std::string& name, const webm_clip::ClipDescription& clip)
    {
        return static_cast<VideoClipPlayback*>(m_Manager->CreatePlayback(video_test::ClipPath(name, clip).c_str(),
                                                                         nullptr, 0, 0, 7, false, false, nullptr,
                                                                         nullptr, nullptr, nullptr, false));
    }
};
} // namespace

TEST(ChooseMediaTypeTest, TheExtensionDecidesThenTheScheme)
{
    struct Case
    {
        const char* url;
        int32_t type;
    };
    const Case cases[] = {
        {"clip.WEBM?x=1", 4},
        {"https://host/a/clip.webm?token=abc", 4},
        {"Assets/clip.resource", 4},
        {"clip.vp8", 4},
        {"movie.MOV", 0},
        {"a.dv", 0},
        {"b.mp4", 0},
        {"c.m4v", 0},
        {"d.mpg", 0},
        {"e.mpeg", 0},
        {"f.ogv", 3},
        {"https://host/stream", 0},
        {"rtsp://host/live.xyz", 0},
        {"file:///data/clip.avi", 7},
        {"FILE:///data/clip", 7},
        {"/data/clip.avi", 7},
        {"dir.webm/clip", 7}, // only the last path component's extension counts
        {"", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, ChooseMediaType(c.url)) << c.url;
}

// Picks are made without scheduling any decode, so the candidates' queues never change and only
// the pick counts can tell them apart.
TEST_F(VideoPlaybackMgrTest, ASinglePlaybackRecordsNoPicksAndSeveralShareTheHistoryWindow)
{
    VideoClipPlayback* first = Create("mgr30.webm", Clip(30, 25.0));
    ASSERT_TRUE(video_test::WaitUntilPrepared(*first));
    EXPECT_EQ(first, m_Manager->PickPlaybackToDecode()) << "prepared with free slots, though not playing";
    // With a single playback there is nothing to share, so the pick is neither recorded nor
    // counted.
    EXPECT_TRUE(m_Manager->GetPickHistory().empty());
    EXPECT_EQ(0, first->PickCount());

    VideoClipPlayback* second = Create("mgr30.webm", Clip(30, 25.0));
    ASSERT_TRUE(video_test::WaitUntilPrepared(*second));
    // Nothing is scheduled, so both stay candidates: they share the picks and the window holds 60 per playback.
    int picksOfFirst = 0;
    // Two hundred picks overrun the window of 2 * 60 = 120, so the oldest 80 have dropped out. The
    // total per playback stays near 100, while PickCount covers only the window and stays near 60.
    for (int i = 0; i < 200; ++i)
        picksOfFirst += m_Manager->PickPlaybackToDecode() == first ? 1 : 0;
    EXPECT_NEAR(100, picksOfFirst, 2);
    EXPECT_EQ(120u, m_Manager->GetPickHistory().size());
    EXPECT_EQ(120, first->PickCount() + second->PickCount()) << "counts follow the window";
    EXPECT_NEAR(60, first->PickCount(), 2);

    // Playing playbacks come first.
    second->Play();
    // Five in a row would not happen between equals, which take turns as above.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(second, m_Manager->PickPlaybackToDecode());
    m_Manager->ReleasePlayback(second);
    // The history holds plain pointers, so entries of a released playback would dangle once it is
    // destroyed.
    for (VideoClipPlayback* picked : m_Manager->GetPickHistory())
        EXPECT_EQ(first, picked) << "a released playback leaves the history";
}

// With equal pick counts the amount of decoded video decides. The full playback is created first,
// so a choice by creation order would give the wrong answer.
TEST_F(VideoPlaybackMgrTest, APlaybackWithLessDecodedVideoWinsTheScore)
{
    VideoClipPlayback* full = Create("mgr30.webm", Clip(30, 25.0));
    VideoClipPlayback* empty = Create("mgr30b.webm", Clip(30, 25.0));
    ASSERT_TRUE(video_test::WaitUntilPrepared(*full));
    ASSERT_TRUE(video_test::WaitUntilPrepared(*empty));
    // Eight frames decoded for one; the other holds none and has the same picks (none).
    for (int i = 0; i < 8; ++i)
    {
        // Frames are put into the queue by hand, with no decode job: a slot is acquired, then
        // marked ready with its index and time. At 25 fps the eight frames run from 0 to 0.28 s.
        VideoFrameQueue& queue = static_cast<VideoMediaMemoryOutput*>(full->GetOutput())->GetQueue();
        queue.MarkReady(*queue.AcquireFrameForDecode(), i, i * 0.04);
    }
    EXPECT_EQ(empty, m_Manager->PickPlaybackToDecode());
}

TEST_F(VideoPlaybackMgrTest, APlaybackReleasedWhileOpeningIsUpdatedUntilItsOpenEndsThenDestroyed)
{
    VideoClipPlayback* playback = Create("mgr30.webm", Clip(30, 25.0));
    ASSERT_NE(nullptr, playback);
    ASSERT_FALSE(playback->CanDestroyNow()) << "not prepared before its first update";
    m_Manager->ReleasePlayback(playback);
    ASSERT_EQ(1u, m_Manager->GetClipPlaybacks().size()) << "kept";
    ASSERT_EQ(1u, m_Manager->GetSelfUpdated().size()) << "and updated by the manager";
    // A second release of a playback already waiting must not list it twice.
    m_Manager->ReleasePlayback(playback);
    EXPECT_EQ(1u, m_Manager->GetSelfUpdated().size()) << "listed once";
    // Two stages have to finish: the open ends and the playback leaves the manager's list, then
    // its deferred teardown drains. PostUpdate drives both, and the round limit keeps a stuck open
    // from hanging the test. The playback pointer must not be used after this.
    for (int i = 0; i < 5000 && (!m_Manager->GetClipPlaybacks().empty() ||
                                 m_Manager->GetDeferredDeletion().GetPendingCount() != 0);
         ++i)
    {
        m_Manager->PostUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(m_Manager->GetClipPlaybacks().empty());
    EXPECT_TRUE(m_Manager->GetSelfUpdated().empty());
    EXPECT_EQ(0, m_Manager->GetDeferredDeletion().GetPendingCount());
    m_Manager->PostUpdate(); // the box destroys what the teardown handed over (the leak check sees the rest)
}

// Three playbacks are never updated or waited for, so their opens may still be running when the
// manager goes; the fourth has decoded frames and job chains to tear down.
TEST_F(VideoPlaybackMgrTest, DestroyingTheManagerWaitsForOpensAndTeardownsAndDestroysEveryPlayback)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(nullptr, Create("mgr30.webm", Clip(30, 25.0)));
    // One prepared and playing: their teardowns run on the job chains while the destructor waits.
    VideoClipPlayback* playing = Create("mgr30.webm", Clip(30, 25.0));
    ASSERT_TRUE(video_test::WaitUntilPrepared(*playing));
    playing->Play();
    DecodeAll(*playing, 16);
    // Deleted here instead of in TearDown, so the live count can be read straight away, without
    // the wait TearDown makes.
    delete m_Manager;
    m_Manager = nullptr;
    EXPECT_EQ(0, DeferredPlaybackDeletion::CountLive()) << "every playback destroyed on this thread before it returned";
    m_Manager = new VideoPlaybackMgr();
}

TEST_F(VideoPlaybackMgrTest, APendingSeekIsScheduledWithoutAFreeFrameSlot)
{
    VideoClipPlayback* playback = Create("mgr30.webm", Clip(30, 25.0));
    ASSERT_TRUE(video_test::WaitUntilPrepared(*playback));
    playback->Play();
    playback->Pause();
    // Fills every slot of the frame pool, so without a seek there is nothing to schedule and the
    // pick answers null.
    DecodeAll(*playback, 16);
    ASSERT_EQ(0u, playback->GetOutput()->GetFreeFrameSlots());
    EXPECT_EQ(nullptr, m_Manager->PickPlaybackToDecode());
    playback->Seek(0.8, nullptr, nullptr);
    ASSERT_TRUE(playback->HasPendingSeek());
    // The seek makes it a candidate again although no slot is free, because carrying out the seek
    // empties the pool.
    EXPECT_EQ(playback, m_Manager->PickPlaybackToDecode());
    JobKickBatch batch;
    m_Manager->ScheduleDecode(*playback, batch);
    // The scheduled jobs start with the kick, so it has to come before the wait below.
    batch.Kick();
    EXPECT_FALSE(playback->HasPendingSeek());
    EXPECT_TRUE(playback->HasSeekInFlight());
    video_test::WaitForJobs(*playback);
    // The finished seek is taken over here, on the test's thread; the in-flight flag clears with
    // this call.
    playback->Update();
    EXPECT_FALSE(playback->HasSeekInFlight());
    EXPECT_NEAR(0.8, playback->GetTime(), 1e-9);
    double next = 0.0;
    ASSERT_TRUE(playback->GetOutput()->GetNextFrameTime(next));
    // At 25 fps, 0.8 s is frame 20. The tolerance accepts 0.719 to 0.801, that is frames 18 to 20;
    // frames left from before the seek would start near 0.
    EXPECT_NEAR(0.76, next, 0.041) << "the pool was emptied and refilled from the new position";
}

TEST_F(VideoPlaybackMgrTest, TheFactoryTableOpensWebmOnlyAndDestroysWhatFailsToOpen)
{
    const MediaFactoryTable& table = GetMediaFactoryTable();
    const std::string path = video_test::ClipPath("mgr30.webm", Clip(30, 25.0));
    VideoClipMedia* media = table.createForReading(4, path.c_str(), nullptr);
    ASSERT_NE(nullptr, media);
    EXPECT_EQ(30u, media->GetFrameCount());
    // Media made by the table goes back through the table's own destroy.
    table.destroy(media);
    const std::string bad = video_test::WriteBytes("factory-bad.webm", std::vector<uint8_t>(32, 1));
    EXPECT_EQ(nullptr, table.createForReading(4, bad.c_str(), nullptr));
    // The same readable file as above: the type passed in selects the factory, not the file's
    // contents.
    EXPECT_EQ(nullptr, table.createForReading(3, path.c_str(), nullptr)) << "no Theora media";
    EXPECT_EQ(nullptr, table.createForWriting(4, "/nonexistent/out.webm", nullptr)) << "the VP8 media only reads";
    EXPECT_EQ(nullptr, table.createForReadingRange(0, path.c_str(), 0, 0, nullptr)) << "no platform media here";
}
