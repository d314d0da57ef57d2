// The video module's script side: the eight entry points called by name as the engine calls them, the
// playable's equality, and VideoPlayer components whose queued events reach script handlers in order at the
// end of the player's update.

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Modules/Video/Public/VideoManager.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Video/VideoClipPlayable.h"
#include "ScriptAPI/Video/VideoPlayer.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/iOS/codegenerator/VideoScriptingClasses.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace videoscripts
{
namespace
{
using ScriptPlayer = ZorvaEngine::Video::VideoPlayer;
using ZorvaEngine::Video::VideoErrorHandler;
using ZorvaEngine::Video::VideoEventHandler;
using ZorvaEngine::Video::VideoFrameHandler;
using ZorvaEngine::Video::VideoTimeHandler;

// What the handlers heard, in call order. It is shared by the whole file, so SetUp empties it
// before each test and a test that loops over samples empties it itself.
std::vector<std::string> s_Heard;
// Written by the frameReady handler of the entry point test; SetUp does not reset it.
int64_t s_LastFrame = 0;

// Turns the outcome of a call into text: empty for success, otherwise the full class name of the
// exception, so that one string comparison checks both whether it failed and how.
std::string Failure(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return "";
    return reinterpret_cast<Tarvik::Exception*>(exception)->GetClass()->FullName();
}

// The entry point of the table by name, with the source and its data, as the engine's dispatch makes it.
std::string Call(ScriptingMethodPtr method, ScriptingObjectPtr source, int64_t frame = -1)
{
    // Arguments are added in the order of the entry point's parameters: the source first, then the
    // frame index. A negative frame means there is no second argument, so 0 is still sent as a
    // frame while the default -1 is not.
    ScriptingInvocation invocation(method);
    invocation.AddObject(source);
    if (frame >= 0)
        invocation.AddInt64(frame);
    // A script exception comes back through this pointer, and it stays null when the callback
    // succeeds.
    ScriptingExceptionPtr exception = nullptr;
    RunManagedCallback(invocation, &exception);
    return Failure(exception);
}

// The lambda keeps the pointer and not a copy of the text, so the argument must outlive the
// handler; the callers pass string literals.
VideoEventHandler* Heard(const char* what)
{
    return VideoEventHandler::FromLambda<VideoEventHandler>([what](ScriptPlayer*) { s_Heard.push_back(what); });
}

// Sets up the script domain with the video module and keeps track of the objects and clips a test
// makes, so that TearDown can destroy them in a fixed order. Tests drive playback themselves by
// calling the manager's Update.
class VideoScriptTest : public video_test::VideoFileTest
{
protected:
    void SetUp() override
    {
        VideoFileTest::SetUp();
        video_test::EnsureJobQueues();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Video Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kVideoModuleImage});
        s_Heard.clear();
        // The world is marked as not playing for the length of a test; TearDown sets it back to
        // true for whatever runs next.
        SetIsWorldPlaying(false);
    }
    void TearDown() override
    {
        // Game objects go first, and their players with them, while the clips those players point
        // at and the script domain still exist.
        for (GameObject* object : m_Objects)
            DestroyGameObject(*object);
        m_Objects.clear();
        // The released playbacks' teardowns end, and the manager goes, before the files and the runtime.
        ShutdownVideoPlaybacks();
        // Clips are destroyed only after the playbacks that read from them have been shut down.
        for (VideoClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        m_Clips.clear();
        video_test::WaitForTeardowns();
        // The script domain goes after the players whose script objects live in it, and before the
        // base fixture is torn down.
        m_Scripts.reset();
        SetIsWorldPlaying(true);
        VideoFileTest::TearDown();
    }

    // The object is recorded for TearDown, so the returned reference stays good to the end of the
    // test and the caller must not destroy the player.
    VideoPlayer& NewPlayer()
    {
        GameObject& object = NewGameObject("video");
        m_Objects.push_back(&object);
        return AddComponent<VideoPlayer>(object);
    }
    // The player's script object, with its handlers recording what they hear.
    ScriptPlayer* Listen(VideoPlayer& player)
    {
        ScriptPlayer* script = reinterpret_cast<ScriptPlayer*>(GetOrCreateScriptingWrapper(&player));
        // ASSERT_NE needs a function returning void, so the failure is recorded with EXPECT_NE and
        // the method leaves by hand with null.
        EXPECT_NE(nullptr, script);
        if (script == nullptr)
            return nullptr;
        // Five of the eight events are recorded. Dropped frames, ready frames and clock resyncs
        // have no handler here, so they never show up in s_Heard.
        script->add_started(Heard("Started"));
        script->add_prepareCompleted(Heard("PrepareCompleted"));
        script->add_seekCompleted(Heard("SeekCompleted"));
        script->add_loopPointReached(Heard("LoopPointReached"));
        // The prefix sets messages apart from event names: a message "x" is recorded as "Error:
        // x".
        script->add_errorReceived(VideoErrorHandler::FromLambda<VideoErrorHandler>(
            [](ScriptPlayer*, Tarvik::String* message) { s_Heard.push_back("Error: " + message->ToUtf8()); }));
        return script;
    }
    VideoClip* NewClip(const std::string& name, int frames)
    {
        const std::string path = video_test::ClipPath(name, video_test::Clip(frames));
        VideoClip* clip = CreateObjectFromCode<VideoClip>();
        // The asset path is the name that the player's error messages show; the file that is
        // really read is set below as the resource's source.
        clip->m_OriginalPath = ("Assets/" + name).c_str();
        clip->m_Format = 4;
        // With 30 frames a second, a clip of 90 frames lasts 3 seconds and one of 30 frames lasts
        // 1 second.
        clip->m_FrameRate = 30.0;
        clip->m_FrameCount = uint64_t(frames);
        clip->m_ExternalResources.m_Source = path.c_str();
        m_Clips.push_back(clip);
        return clip;
    }
    // Manager updates until the player reports its preparation (ten seconds at most).
    void UpdateUntilPrepared(VideoPlayer& player)
    {
        // 5000 rounds with a sleep of 2 ms make the ten seconds. The loop also ends when the
        // playback disappears, so a failed preparation is reported at once instead of after the
        // full wait.
        for (int i = 0; i < 5000 && !player.IsPrepared() && player.GetPlayback() != nullptr; ++i)
        {
            GetVideoManager()->Update();
            // No sleep and no further update follow the one that finishes the preparation, so
            // callers see exactly the events delivered up to that update.
            if (!player.IsPrepared())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(player.IsPrepared());
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    // Filled by NewPlayer and emptied by TearDown, which destroys each object.
    std::vector<GameObject*> m_Objects;
    std::vector<VideoClip*> m_Clips;
};
} // namespace

TEST_F(VideoScriptTest, EntryPointsRaiseTheirOwnEventAndRefuseANullSource)
{
    VideoScriptingClasses& table = VideoScriptingClasses::Get();
    // The five entry points that take nothing but the source, so one loop can call them all alike.
    const ScriptingMethodPtr plain[] = {table.videoPlayer_InvokePrepareCompletedCallback_Internal,
                                        table.videoPlayer_InvokeLoopPointReachedCallback_Internal,
                                        table.videoPlayer_InvokeStartedCallback_Internal,
                                        table.videoPlayer_InvokeFrameDroppedCallback_Internal,
                                        table.videoPlayer_InvokeSeekCompletedCallback_Internal};
    // A bare script object with no engine component behind it is enough, because the entry points
    // only touch its event fields.
    auto* script = Tarvik::New<ScriptPlayer>();
    // Without handlers nothing happens; a null source raises even then.
    for (ScriptingMethodPtr method : plain)
    {
        // Stops the test here, since Call would otherwise build an invocation from a missing
        // method.
        ASSERT_NE(nullptr, method);
        EXPECT_EQ("", Call(method, ZorvaEngine::ToScriptingObject(script)));
        EXPECT_EQ("System.NullReferenceException", Call(method, nullptr));
    }
    // Frame 1 is not negative, so Call adds it as the second argument that this entry point needs.
    EXPECT_EQ("System.NullReferenceException", Call(table.videoPlayer_InvokeFrameReadyCallback_Internal, nullptr, 1));
    EXPECT_TRUE(s_Heard.empty());

    script->add_started(Heard("Started"));
    script->add_frameDropped(Heard("FrameDropped"));
    for (ScriptingMethodPtr method : plain)
        EXPECT_EQ("", Call(method, ZorvaEngine::ToScriptingObject(script)));
    // All five are called but only two have handlers. The order is that of the array, where
    // started comes before frameDropped.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"Started", "FrameDropped"}));

    // A frame index past 2^31 arrives as it was sent.
    script->add_frameReady(VideoFrameHandler::FromLambda<VideoFrameHandler>(
        [](ScriptPlayer*, int64_t frame) { s_LastFrame = frame; }));
    // The value is 2147483653. Cut to 32 bits it would arrive as -2147483643, so the comparison
    // below would catch a narrowing on the way.
    const int64_t large = (int64_t(1) << 31) + 5;
    EXPECT_EQ("", Call(table.videoPlayer_InvokeFrameReadyCallback_Internal, ZorvaEngine::ToScriptingObject(script),
                       large));
    EXPECT_EQ(large, s_LastFrame);
}

TEST_F(VideoScriptTest, AHandlerAddedDuringACallFirstRunsOnTheNext)
{
    auto* script = Tarvik::New<ScriptPlayer>();
    script->add_seekCompleted(VideoEventHandler::FromLambda<VideoEventHandler>(
        [](ScriptPlayer* source)
        {
            s_Heard.push_back("first");
            // The entry is pushed before this test, so the size is 1 only in the first call.
            // Without the condition the second call would add yet another handler.
            if (s_Heard.size() == 1)
                source->add_seekCompleted(Heard("added"));
        }));
    // The entry point is called directly as a C++ function here, without the engine's dispatch.
    ScriptPlayer::InvokeSeekCompletedCallback_Internal(script);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"first"}));
    ScriptPlayer::InvokeSeekCompletedCallback_Internal(script);
    // The first call leaves one entry and adds the handler. The second runs both in the order they
    // were added, which gives three entries.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(VideoScriptTest, PlayablesOfOneHandleAreEqualAndOfAnotherVersionNot)
{
    using ZorvaEngine::Experimental::Video::VideoClipPlayable;
    int node = 0;
    // b repeats a's node and version, c differs only in version, and d differs only in node, so
    // each part of the comparison is tested on its own.
    const VideoClipPlayable a{{&node, 2}}, b{{&node, 2}}, c{{&node, 4}}, d{{nullptr, 2}};
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(c));
    EXPECT_FALSE(a.Equals(d));
    EXPECT_EQ(&node, a.GetHandle().m_Node);
    EXPECT_EQ(2, a.GetHandle().m_NodeVersion);
}

TEST_F(VideoScriptTest, PreparationErrorsReachTheScriptAsMessages)
{
    LogCapture log;
    // Neither clip nor URL: nothing prepared, nothing reported.
    VideoPlayer& idle = NewPlayer();
    Listen(idle);
    idle.Prepare();
    // The update gives a queued event the chance to arrive, so the empty list below really shows
    // that nothing was reported.
    GetVideoManager()->Update();
    EXPECT_EQ(nullptr, idle.GetPlayback());
    EXPECT_FALSE(idle.IsPreparing());
    EXPECT_TRUE(s_Heard.empty());

    // A clip, but the URL source with an empty URL: preparing, nothing made, the URL error with no text after it.
    VideoPlayer& player = NewPlayer();
    Listen(player);
    player.m_VideoClip = NewClip("errors.webm", 4);
    // The data source decides what is opened: the clip set above is ignored and the empty URL is
    // used.
    player.m_DataSource = kVideoSourceUrl;
    player.Prepare();
    EXPECT_EQ(nullptr, player.GetPlayback());
    GetVideoManager()->Update();
    // The update delivers the error to the handler. The text stops after the colon and space
    // because the URL is empty and no status text follows.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"Error: VideoPlayer cannot play url : "}));

    // Status texts: a known one, and 3 among the unexpected ones.
    player.m_Url = "clip.webm";
    // A code without its own text is printed as a number, after the URL and a blank line.
    EXPECT_EQ("VideoPlayer cannot play url : clip.webm\n\nUnexpected error code (3).", player.ErrorMessage(3));
    EXPECT_EQ("VideoPlayer cannot play url : clip.webm\n\nResource not availble.", player.ErrorMessage(8));
    player.m_DataSource = kVideoSourceClip;
    // With the clip as source the message switches to the word clip and to the asset path from
    // NewClip, not the path of the file on disk.
    EXPECT_EQ("VideoPlayer cannot play clip : Assets/errors.webm\n\nNetwork error.", player.ErrorMessage(9));

    // A disabled player warns and does nothing.
    player.SetEnabled(false);
    player.Play();
    player.Prepare();
    EXPECT_EQ(1, log.Count("Cannot Play a disabled VideoPlayer"));
    EXPECT_EQ(1, log.Count("Cannot Prepare a disabled VideoPlayer"));
    EXPECT_EQ(nullptr, player.GetPlayback());

    // Listed players are not listed twice.
    VideoManager& manager = *GetVideoManager();
    // The size is taken before the two refused calls, so the check at the end does not depend on
    // how many players the test made.
    const size_t listed = manager.GetPlayers().size();
    manager.AddVideoPlayer(&idle);
    manager.AddVideoPlayer(nullptr);
    // A player already in the list and a null pointer are refused with the same message, hence two
    // entries.
    EXPECT_EQ(2, log.Count("VideoManager::AddVideoPlayer() : Invalid VideoPlayer"));
    EXPECT_EQ(listed, manager.GetPlayers().size());
}

TEST_F(VideoScriptTest, AClipCutShortPlaysToTheCutThenStopsThePlayerWithOneErrorNamingTheClip)
{
    // The engine's clock moves 1/32 s an update: the player prepares, plays what was read before the cut, and
    // stops with its error once the clip's time has passed the cut.
    struct TimeScope
    {
        // The destructor takes the injected clock out again even when an ASSERT leaves the test
        // early.
        TimeScope() { time.Install(); }
        ~TimeScope() { time.Remove(); }
        InjectedClockTime time;
    } clock;
    for (const video_test::CutSample& c : video_test::kCutSamples)
    {
        SCOPED_TRACE(c.size);
        // All samples run within one test, so SetUp does not clear the list between them.
        s_Heard.clear();
        // The size in the name gives each sample its own file and lets the error text show which
        // clip failed.
        const std::string name = "cut-" + std::to_string(c.size) + ".webm";
        VideoClip* clip = NewClip(name, 30);
        // NewClip has described a whole clip of 30 frames. Only the source is replaced, so the
        // clip still claims 30 frames while its file ends early.
        clip->m_ExternalResources.m_Source = video_test::CutSamplePath(name, c.size).c_str();
        LogCapture log;
        VideoPlayer& player = NewPlayer();
        Listen(player);
        player.m_VideoClip = clip;
        // Looping must not hide the cut: the expected events hold no LoopPointReached, so the
        // player stops instead of starting over.
        player.m_Looping = true;
        player.Play();
        ASSERT_NE(nullptr, player.GetPlayback());
        int playingUpdates = 0;
        // The playback disappears when the error stops the player; the limit only keeps a player
        // that never stops from hanging the test.
        for (int i = 0; i < 5000 && player.GetPlayback() != nullptr; ++i)
        {
            GetVideoManager()->Update();
            if (player.IsPrepared())
            {
                // Updates are counted, and the clock moved, only once the player is prepared.
                // Preparation waits in real time instead, so it uses up none of the clip's time.
                ++playingUpdates;
                InjectedClockTime::Advance(2);
            }
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Stopped: no playback, nothing prepared; more frames raise nothing more.
        EXPECT_EQ(nullptr, player.GetPlayback());
        EXPECT_FALSE(player.IsPrepared());
        EXPECT_FALSE(player.IsPreparing());
        // Frame n is due at n/30 s and there are 32 updates a second, so n * 32 / 30 updates must
        // pass first. If the first unreadable frame were 15, that would be 0.5 s or 16 updates.
        EXPECT_GE(playingUpdates, int(c.firstUnreadable * 32 / 30)) << "played up to the cut's time";
        for (int i = 0; i < 30; ++i)
            GetVideoManager()->Update();
        const std::string error = "Error: VideoPlayer cannot play clip : Assets/" + name + "\n\nCannot read file.";
        // Exact equality also proves that the 30 further updates did not repeat the error.
        EXPECT_EQ(s_Heard, (std::vector<std::string>{"Started", "PrepareCompleted", error}));
        // The log is captured anew for each sample. One error in total, and the next check finds
        // that same one to be the frame error, so no other error was logged.
        EXPECT_EQ(1, log.Count("Error:"));
        EXPECT_EQ(1,
                  log.Count("Error: Unable to read frame " + std::to_string(c.firstUnreadable) + " of Assets/" + name));
    }
}

TEST_F(VideoScriptTest, PlayDuringPreparationStartsWithItAndASeekThenMadeCompletesSilently)
{
    VideoPlayer& player = NewPlayer();
    Listen(player);
    player.m_VideoClip = NewClip("events.webm", 90);
    player.m_WaitForFirstFrame = true;
    player.Play();
    ASSERT_NE(nullptr, player.GetPlayback());
    EXPECT_TRUE(player.IsPreparing());
    EXPECT_TRUE(player.GetPlayAfterPrepare());
    player.SeekToTime(0.2);
    // No playback position can change yet, so the player holds the time as a pending seek until it
    // is prepared.
    EXPECT_DOUBLE_EQ(0.2, player.GetPendingSeek());
    UpdateUntilPrepared(player);
    // Started when the preparation completes, PrepareCompleted after it in the same update; the seek made while
    // preparing completes without an event.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"Started", "PrepareCompleted"}));
    // -1 is the value for no pending seek, so the seek made during preparation has been used up.
    EXPECT_EQ(-1.0, player.GetPendingSeek());
    // Twenty more updates would bring out a SeekCompleted that was merely late.
    for (int i = 0; i < 20; ++i)
        GetVideoManager()->Update();
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"Started", "PrepareCompleted"}));
    // A seek made now completes with its event.
    player.SeekToTime(0.1);
    // Ends as soon as the third event arrives, or after 200 rounds, which is at least 0.4 s of
    // waiting.
    for (int i = 0; i < 200 && s_Heard.size() < 3; ++i)
    {
        GetVideoManager()->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"Started", "PrepareCompleted", "SeekCompleted"}));
}

TEST_F(VideoScriptTest, AnExceptionInOneHandlerDoesNotStopTheNextEvent)
{
    LogCapture log;
    VideoPlayer& player = NewPlayer();
    // The handlers are added by hand instead of through Listen, because the one for started has to
    // throw.
    ScriptPlayer* script = reinterpret_cast<ScriptPlayer*>(GetOrCreateScriptingWrapper(&player));
    ASSERT_NE(nullptr, script);
    script->add_started(VideoEventHandler::FromLambda<VideoEventHandler>(
        [](ScriptPlayer*)
        {
            // Recorded before the throw, so the list shows that the handler ran.
            s_Heard.push_back("Started");
            Tarvik::Throw<Tarvik::InvalidOperationException>();
        }));
    script->add_prepareCompleted(Heard("PrepareCompleted"));
    player.m_VideoClip = NewClip("events.webm", 90);
    player.Play();
    UpdateUntilPrepared(player);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"Started", "PrepareCompleted"}));
    // The exception is logged once and goes no further: the second event above still arrived.
    EXPECT_EQ(1, log.Count("InvalidOperationException"));
}

TEST_F(VideoScriptTest, ApplicationResumeRestartsOnlyRequestedPlayersWithoutTheirPendingSeeks)
{
    VideoPlayer& requested = NewPlayer();
    VideoPlayer& stopped = NewPlayer();
    // Each player is prepared and playing before the next is made, so both start the pause from
    // the same state.
    for (VideoPlayer* player : {&requested, &stopped})
    {
        player->m_VideoClip = NewClip("pause.webm", 30);
        // The clip lasts only 1 second, and looping keeps it from ending while the other player
        // prepares.
        player->m_Looping = true;
        player->Play();
        UpdateUntilPrepared(*player);
        ASSERT_TRUE(player->GetPlayback()->IsPlaying());
    }
    VideoManager& manager = *GetVideoManager();
    manager.OnApplicationPause(true);
    EXPECT_FALSE(requested.GetPlayback()->IsPlaying());
    // The pause clears the application's condition and leaves the request to play alone, which is
    // how resuming can tell which players to start.
    EXPECT_FALSE(requested.GetPlayCondition(kVideoPlayAppActive));
    // While paused: one player stops wanting to play; one added meanwhile keeps a seek while it prepares.
    stopped.SetPlayCondition(kVideoPlayRequested, false);
    VideoPlayer& preparing = NewPlayer();
    // A player made during the pause starts out with the application condition already cleared.
    EXPECT_FALSE(preparing.GetPlayCondition(kVideoPlayAppActive));
    preparing.m_VideoClip = NewClip("pause.webm", 30);
    preparing.Play();
    preparing.SeekToTime(0.3);
    EXPECT_DOUBLE_EQ(0.3, preparing.GetPendingSeek());
    // Pausing again while paused reaches the new player too and drops its pending seek, so the 0.3
    // does not apply after resuming.
    manager.OnApplicationPause(true);
    EXPECT_EQ(-1.0, preparing.GetPendingSeek());
    manager.OnApplicationPause(false);
    EXPECT_TRUE(requested.GetPlayback()->IsPlaying());
    EXPECT_FALSE(stopped.GetPlayback()->IsPlaying());
    // The application condition is back for this player as well, so it is the missing request
    // alone that keeps it still.
    EXPECT_TRUE(stopped.GetPlayCondition(kVideoPlayAppActive));
}
} // namespace videoscripts
