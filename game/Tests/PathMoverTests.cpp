// The path mover's queue (merged points, depth at y, durations) and its play-out through the tweening kit on
// a hand-stepped clock: runs of timed points as one path, jumps with unscaled pauses, then Completed.

#include "game/Tests/GameTestFixture.h"
#include "game/Tests/SceneCleanup.h"

#include "game/board/ui/PathMover.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

#include <optional>

namespace movertest
{
class CompletionCounter final : public Tarvik::Object
{
    TARVIK_CLASS(CompletionCounter, Tarvik::Object)

public:
    void Heard() { ++count; }
    void HeardText(Tarvik::String*) { ++count; }
    int32_t count = 0;
};
} // namespace movertest

TARVIK_REGISTER(movertest::CompletionCounter, kitstest::kTestImage, "GameTests", "CompletionCounter") {}

namespace
{
using Game::PathMover;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector3;

class PathMoverTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        m_Cleanup.emplace();
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("piece"));
        transform = go->get_transform();
        mover = Tarvik::New<PathMover>(transform);
        counter = Tarvik::New<movertest::CompletionCounter>();
        mover->add_Completed(Tarvik::Action<>::Create(counter, &movertest::CompletionCounter::Heard));
    }
    void TearDown() override
    {
        m_Cleanup->DestroyNew();
        GameTest::TearDown();
    }
    Vector3 At() { return transform->get_position(); }
    // Frames of 1/16 s (exact in binary) on the scaled and the unscaled clock.
    static void Frames(int count, bool scaled = true, bool unscaled = true)
    {
        for (int i = 0; i < count; ++i)
            TweenKit::Update(scaled ? 0.0625f : 0.0f, unscaled ? 0.0625f : 0.0f);
    }

    std::optional<gametest::SceneCleanup> m_Cleanup;
    ZorvaEngine::Transform* transform = nullptr;
    PathMover* mover = nullptr;
    movertest::CompletionCounter* counter = nullptr;
};

TEST_F(PathMoverTest, TheQueueKeepsOnePointPerPlaceAtDepthYAndSumsItsMilliseconds)
{
    // A mover that never had a waypoint answers as an empty queue.
    EXPECT_EQ(0, mover->get_Count());
    EXPECT_EQ(0, mover->TotalDurationMs());
    mover->Clear();
    mover->AddWaypoint(1.0f, 2.0f, 9.0f, 0.25f);
    mover->AddWaypoint(1.0f, 2.0f, -4.0f, 0.75f);
    EXPECT_EQ(1, mover->get_Count()) << "the same point twice keeps the first";
    EXPECT_EQ(2.0f, mover->PeekAt(0)->Z);
    EXPECT_EQ(0.25f, mover->PeekAt(0)->Time);
    mover->AddWaypoint(3.0f, 2.0f, 2.0f, 0.25f);
    EXPECT_EQ(500, mover->TotalDurationMs());
    mover->Clear();
    EXPECT_EQ(0, mover->TotalDurationMs());
    mover->Next();
    EXPECT_EQ(1, counter->count) << "an empty queue completes at once";
}

TEST_F(PathMoverTest, RunsOfPointsBecomeOnePathJumpsPauseOnUnscaledTimeThenItCompletes)
{
    // A (1, 0) and B (4, 0): 4 units of path in 0.5 s; C a jump with a 0.4 s pause; D 0.1 s away.
    mover->AddWaypoint(1.0f, 0.0f, 0.0f, 0.2f);
    mover->AddWaypoint(4.0f, 0.0f, 0.0f, 0.3f);
    mover->AddWaypoint(-5.0f, 1.0f, 0.0f, -400.0f);
    mover->AddWaypoint(-5.0f, 2.0f, 0.0f, 0.1f);
    mover->Next();
    EXPECT_EQ(2, mover->get_Count()) << "the path took A and B";

    Frames(2);
    EXPECT_NEAR(1.0f, At().x, 1e-4f) << "a quarter of the time, a quarter of the length: at A";
    EXPECT_NEAR(0.0f, At().y, 1e-4f);
    Frames(4);
    EXPECT_NEAR(3.0f, At().x, 1e-4f) << "one speed over the whole path, whatever each point's own time";
    Frames(1); // 0.4375 s
    EXPECT_NEAR(3.5f, At().x, 1e-4f);
    Frames(1); // 0.5 s: the path ends on B, the jump to C follows at once
    EXPECT_EQ(-5.0f, At().x);
    EXPECT_EQ(1.0f, At().y);
    EXPECT_EQ(1.0f, At().z);
    EXPECT_EQ(1, mover->get_Count());

    // The pause runs on unscaled time: a stopped game clock does not hold it.
    Frames(6, false, true); // 0.375 s
    EXPECT_EQ(1, mover->get_Count());
    Frames(1, false, true); // 0.4375 s: the pause is over, the path to D starts with the next frame
    EXPECT_EQ(0, mover->get_Count());
    Frames(1);
    EXPECT_EQ(0, counter->count);
    Frames(1);
    EXPECT_EQ(-5.0f, At().x);
    EXPECT_EQ(2.0f, At().y);
    EXPECT_EQ(1, counter->count);
}

TEST_F(PathMoverTest, AMoveEndsOnItsPointThenRunsTheCallbackAndTheQueue)
{
    auto* callback = Tarvik::New<movertest::CompletionCounter>();
    mover->MoveTo(Tarvik::Action<>::Create(callback, &movertest::CompletionCounter::Heard), 2.0f, 4.0f, 0.0f, 0.25f);
    Frames(4);
    EXPECT_EQ(2.0f, At().x);
    EXPECT_EQ(4.0f, At().z);
    EXPECT_EQ(1, callback->count);
    EXPECT_EQ(1, counter->count) << "the queue was empty";

    auto* relay = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("relay"))->AddComponent<Game::EventRelay>();
    relay->RaiseFirst(Tarvik::String::New("nobody listens"));
    relay->add_SecondEvent(Tarvik::Action<Tarvik::String*>::Create(callback, &movertest::CompletionCounter::HeardText));
    relay->RaiseSecond(Tarvik::String::New("hit"));
    EXPECT_EQ(2, callback->count);
}
} // namespace
