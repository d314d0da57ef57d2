// The constraint manager: which constraints it collects, the batches its ordering gives (sources and
// ancestors first, link order on one game object, cycles), what a later batch sees of an earlier one, and
// the write-back with its normalisation and change marks, and batches written in their jobs.

#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/Tests/ConstraintTestSupport.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace
{
using constrainttest::ConstraintTest;
using constrainttest::ExpectVector;
using constrainttest::Source;

struct BatchView
{
    int32_t depth;
    std::multiset<IConstraint*> constraints;
    bool operator==(const BatchView& other) const { return depth == other.depth && constraints == other.constraints; }
};

std::ostream& operator<<(std::ostream& out, const BatchView& batch)
{
    return out << "depth " << batch.depth << " with " << batch.constraints.size() << " constraints";
}

class ConstraintManagerTest : public ConstraintTest
{
protected:
    ConstraintManager& Manager() { return *GetConstraintManager(); }

    std::vector<BatchView> Batches()
    {
        dynamic_array<ConstraintBatch> batches(kMemTempAlloc);
        Manager().CollectBatches(batches);
        std::vector<BatchView> out;
        for (const ConstraintBatch& b : batches)
            out.push_back(BatchView{b.depth, std::multiset<IConstraint*>(b.constraints.begin(), b.constraints.end())});
        return out;
    }

    template <class T> T& Constrain(GameObject& go, std::initializer_list<Transform*> sources)
    {
        T& c = AddComponent<T>(go);
        for (Transform* s : sources)
            c.AddSource(Source(s, 1.0f));
        c.SetActive(true);
        return c;
    }

    static Vector3f World(GameObject& go) { return TransformOf(go).GetPosition(); }

    GlobalJobQueueScope m_Jobs{2};
};

TEST_F(ConstraintManagerTest, OnlyActiveEnabledConstraintsWithSourcesAreCollected)
{
    ASSERT_NE(nullptr, GetConstraintManager());
    EXPECT_TRUE(Batches().empty()) << "nothing registered";

    GameObject& target = Place("Target", Vector3f(1, 1, 1));
    GameObject& source = Place("Source", Vector3f(4, 0, 0));
    PositionConstraint& inactive = Constrain<PositionConstraint>(target, {&TransformOf(source)});
    inactive.SetActive(false);
    Constrain<RotationConstraint>(target, {});
    EXPECT_TRUE(Batches().empty()) << "an inactive constraint and one without sources";
    Manager().Update();
    ExpectVector(Vector3f(1, 1, 1), World(target));

    // Enabled earlier in the frame, evaluated in it; disabled, left alone.
    inactive.SetActive(true);
    inactive.SetEnabled(false);
    EXPECT_TRUE(Batches().empty());
    inactive.SetEnabled(true);
    ASSERT_EQ(1u, Batches().size());
    Manager().Update();
    ExpectVector(Vector3f(4, 0, 0), World(target));

    // The player-loop system runs the same update.
    PlayerLoopFunction system = GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_ConstraintManagerUpdate];
    ASSERT_NE(nullptr, system);
    TransformOf(source).SetPosition(Vector3f(0, 6, 0));
    system();
    ExpectVector(Vector3f(0, 6, 0), World(target));
}

TEST_F(ConstraintManagerTest, SourcesAndAncestorsRunInEarlierBatches)
{
    // A on X follows S; B on S follows T. A links first, yet B runs first and A sees S where B put it.
    GameObject& t = Place("T", Vector3f(5, 0, 0));
    GameObject& s = Place("S");
    GameObject& x = Place("X", Vector3f(0, 0, 10));
    PositionConstraint& a = Constrain<PositionConstraint>(x, {&TransformOf(s)});
    PositionConstraint& b = Constrain<PositionConstraint>(s, {&TransformOf(t)});
    EXPECT_EQ((std::vector<BatchView>{{2, {&b}}, {1, {&a}}}), Batches());
    Manager().Update();
    ExpectVector(Vector3f(5, 0, 0), World(s));
    ExpectVector(Vector3f(5, 0, 0), World(x));
    DestroyComponent(a);
    DestroyComponent(b);

    // C on a child links before P on its parent; unrelated by sources, P still runs first, so C places the
    // child from the parent's new position.
    GameObject& q1 = Place("Q1", Vector3f(3, 0, 0));
    GameObject& q2 = Place("Q2", Vector3f(1, 0, 0));
    GameObject& parent = Place("Parent");
    GameObject& child = Place("Child", Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), &parent);
    PositionConstraint& c = Constrain<PositionConstraint>(child, {&TransformOf(q2)});
    PositionConstraint& p = Constrain<PositionConstraint>(parent, {&TransformOf(q1)});
    EXPECT_EQ((std::vector<BatchView>{{2, {&p}}, {1, {&c}}}), Batches());
    Manager().Update();
    ExpectVector(Vector3f(3, 0, 0), World(parent));
    ExpectVector(Vector3f(1, 0, 0), World(child));
    ExpectVector(Vector3f(-2, 0, 0), TransformOf(child).GetLocalPosition());
}

// The order is kept from frame to frame. Each change below, none of which removes an object, makes A (on X,
// following Q) depend on B (on Y, following T) or stop depending on it; the kept order must then be the one made afresh
// (an object's removal makes the next order from scratch).
TEST_F(ConstraintManagerTest, TheKeptOrderFollowsParentsSourcesComponentsAndActivity)
{
    GameObject& q = Place("Q");
    GameObject& r = Place("R");
    GameObject& t = Place("T");
    GameObject& x = Place("X");
    GameObject& y = Place("Y");
    PositionConstraint& a = Constrain<PositionConstraint>(x, {&TransformOf(q)});
    PositionConstraint& b = Constrain<PositionConstraint>(y, {&TransformOf(t)});
    const std::vector<BatchView> apart{{1, {&a, &b}}};
    const std::vector<BatchView> bFirst{{2, {&b}}, {1, {&a}}};
    EXPECT_EQ(apart, Batches());

    // Not linked (disabled), yet followed: its sources count for the constraints that depend on its game
    // object.
    PositionConstraint& idle = AddComponent<PositionConstraint>(r);
    idle.SetEnabled(false);
    EXPECT_EQ(apart, Batches());

    const struct
    {
        const char* change;
        std::function<void()> apply;
        const std::vector<BatchView>& expected;
    } steps[] = {
        {"A's source moved under B's game object", [&] { SetParent(q, &y); }, bFirst},
        {"and back to the root", [&] { SetParent(q, nullptr); }, apart},
        {"A's source set to B's game object", [&] { a.SetSource(0, Source(y, 1.0f)); }, bFirst},
        {"and back", [&] { a.SetSource(0, Source(q, 1.0f)); }, apart},
        {"a disabled constraint on A's source follows Y",
         [&]
         {
             idle.AddSource(Source(y, 1.0f));
             idle.SetActive(true);
             a.SetSource(0, Source(r, 1.0f));
         },
         bFirst},
        {"the disabled constraint turned inactive", [&] { idle.SetActive(false); }, apart},
        {"and active again", [&] { idle.SetActive(true); }, bFirst},
        {"its game object deactivated", [&] { r.SetActive(false); }, apart},
        {"and activated", [&] { r.SetActive(true); }, bFirst},
        {"B's game object under X: below A", [&] { SetParent(y, &x); }, std::vector<BatchView>{}},
        {"and back to the root", [&] { SetParent(y, nullptr); }, bFirst},
    };
    for (const auto& step : steps)
    {
        step.apply();
        const std::vector<BatchView> kept = Batches();
        DestroyGameObject(NewGameObject("Removed"));
        const std::vector<BatchView> afresh = Batches();
        EXPECT_EQ(afresh, kept) << step.change;
        if (!step.expected.empty())
            EXPECT_EQ(step.expected, kept) << step.change;
        else
            EXPECT_NE(bFirst, kept) << step.change;
    }
}

TEST_F(ConstraintManagerTest, LinkOrderOnOneGameObjectAndIndependentConstraints)
{
    // Both drive the position of G: the first linked runs first, so the second's result stands.
    GameObject& u1 = Place("U1", Vector3f(1, 0, 0));
    GameObject& u2 = Place("U2", Vector3f(2, 0, 0));
    GameObject& g = Place("G");
    PositionConstraint& first = Constrain<PositionConstraint>(g, {&TransformOf(u1)});
    ParentConstraint& second = Constrain<ParentConstraint>(g, {&TransformOf(u2)});
    EXPECT_EQ((std::vector<BatchView>{{2, {&first}}, {1, {&second}}}), Batches());
    Manager().Update();
    ExpectVector(Vector3f(2, 0, 0), World(g));
    DestroyComponent(first);
    DestroyComponent(second);

    GameObject& k1 = Place("K1");
    GameObject& k2 = Place("K2");
    PositionConstraint& i1 = Constrain<PositionConstraint>(k1, {&TransformOf(u1)});
    PositionConstraint& i2 = Constrain<PositionConstraint>(k2, {&TransformOf(u2)});
    EXPECT_EQ((std::vector<BatchView>{{1, {&i1, &i2}}}), Batches());
    Manager().Update();
    ExpectVector(Vector3f(1, 0, 0), World(k1));
    ExpectVector(Vector3f(2, 0, 0), World(k2));
}

TEST_F(ConstraintManagerTest, CyclesRunOnceAndUnresolvedSourcesRest)
{
    // Each follows the other: one batch, each evaluated once from where both stood, so they swap.
    GameObject& x = Place("X", Vector3f(1, 0, 0));
    GameObject& y = Place("Y", Vector3f(2, 0, 0));
    PositionConstraint& a = Constrain<PositionConstraint>(x, {&TransformOf(y)});
    PositionConstraint& b = Constrain<PositionConstraint>(y, {&TransformOf(x)});
    {
        LogCapture log;
        EXPECT_EQ((std::vector<BatchView>{{3, {&a, &b}}}), Batches());
        Manager().Update();
        EXPECT_TRUE(log.Entries().empty());
    }
    ExpectVector(Vector3f(2, 0, 0), World(x));
    ExpectVector(Vector3f(1, 0, 0), World(y));
    DestroyComponent(a);
    DestroyComponent(b);

    // A source that names nothing still counts as a source; the evaluation finds none and rests.
    GameObject& lost = Place("Lost", Vector3f(1, 1, 1));
    PositionConstraint& c = AddComponent<PositionConstraint>(lost);
    ConstraintSource dangling;
    dangling.sourceTransform.SetInstanceID(0x7ffffff0);
    dangling.weight = 1.0f;
    c.AddSource(dangling);
    c.SetActive(true);
    c.SetTranslationAtRest(Vector3f(7, 0, 0));
    EXPECT_EQ((std::vector<BatchView>{{1, {&c}}}), Batches());
    Manager().Update();
    ExpectVector(Vector3f(7, 0, 0), World(lost));
}

TEST_F(ConstraintManagerTest, ASourceDestroyedBetweenFramesIsNoLongerFollowedAndAReplacementIs)
{
    GameObject& follower = Place("Follower", Vector3f(0, 0, 0));
    // Not one of the fixture's roots: the test destroys it.
    GameObject* leader = &NewGameObject("Leader");
    TransformOf(*leader).SetLocalPosition(Vector3f(3, 0, 0));
    PositionConstraint& c = Constrain<PositionConstraint>(follower, {&TransformOf(*leader)});
    c.SetTranslationAtRest(Vector3f(7, 0, 0));
    Manager().Update();
    ExpectVector(Vector3f(3, 0, 0), World(follower));

    // The source's transform goes: the same reference now names nothing, and the follower rests.
    DestroyGameObject(*leader);
    Manager().Update();
    ExpectVector(Vector3f(7, 0, 0), World(follower));

    // The reference set to another transform is followed from the next frame on.
    GameObject& other = Place("Other", Vector3f(5, 0, 0));
    c.SetSource(0, Source(&TransformOf(other), 1.0f));
    Manager().Update();
    ExpectVector(Vector3f(5, 0, 0), World(follower));
}

// What a frame's set-up resolved is kept while the order stands; what the sources hold is read each frame.
// Each step changes something between frames and the follower must land where the sources stand then: a
// weight (the order stands), a source's block replaced by growth below an unwatched descendant (the order
// stands, the block moves), a source set to another transform, and one set while the order was made between
// frames (so the next frame's order stands, yet the record was resolved before the change).
TEST_F(ConstraintManagerTest, EachFrameFollowsTheSourcesAsTheyStandThen)
{
    GameObject& s1 = Place("S1", Vector3f(2, 0, 0));
    GameObject& s2 = Place("S2", Vector3f(4, 0, 0));
    GameObject& s3 = Place("S3", Vector3f(0, 6, 0));
    GameObject& s4 = Place("S4", Vector3f(0, 0, 8));
    GameObject& below = Place("Below", Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), &s2);
    GameObject& follower = Place("Follower");
    PositionConstraint& c = Constrain<PositionConstraint>(follower, {&TransformOf(s1), &TransformOf(s2)});
    Manager().Update();
    ExpectVector(Vector3f(3, 0, 0), World(follower));

    const struct
    {
        const char* change;
        std::function<void()> apply;
        Vector3f expected;
    } steps[] = {
        {"the second source weighs 3", [&] { c.SetSource(1, Source(s2, 3.0f)); }, Vector3f(3.5f, 0, 0)},
        {"the second source's block grows below it",
         [&]
         {
             const TransformHierarchy* before = TransformOf(s2).GetTransformAccess().hierarchy;
             for (int i = 0; i < 40; ++i)
                 Place("Grown", Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), &below);
             TransformOf(s2).SetLocalPosition(Vector3f(8, 0, 0));
             EXPECT_NE(before, TransformOf(s2).GetTransformAccess().hierarchy);
         },
         Vector3f(6.5f, 0, 0)},
        {"the first source set to S3", [&] { c.SetSource(0, Source(s3, 1.0f)); }, Vector3f(6, 1.5f, 0)},
        {"the first source set to S4 and the order made before the frame",
         [&]
         {
             c.SetSource(0, Source(s4, 1.0f));
             dynamic_array<ConstraintBatch> batches(kMemTempAlloc);
             Manager().CollectBatches(batches);
         },
         Vector3f(6, 0, 2)},
    };
    for (const auto& step : steps)
    {
        step.apply();
        Manager().Update();
        SCOPED_TRACE(step.change);
        ExpectVector(step.expected, World(follower));
    }
}

// A batch run as kept copies a constraint's values again only when they changed: a change through any of the
// writers below, each on a constraint of its own, shows in the next frame as in a record set up afresh before
// it. Batches too small for jobs and large enough for them.
TEST_F(ConstraintManagerTest, AKeptBatchTakesEachKindOfValueChange)
{
    std::vector<Transform*> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back(&TransformOf(Place("Source", Vector3f(float(i), float(i * i), 1))));
    for (int count : {80, 300})
    {
        SCOPED_TRACE(count);
        std::vector<PositionConstraint*> positions;
        std::vector<ParentConstraint*> parents;
        std::vector<std::pair<IConstraint*, Transform*>> all;
        for (int i = 0; i < count; ++i)
        {
            GameObject& go = Place("Follower", Vector3f(0, float(i), 0));
            IConstraint* c = nullptr;
            if (i % 4 != 3)
            {
                positions.push_back(
                    &Constrain<PositionConstraint>(go, {sources[size_t(i % 4)], sources[size_t((i + 1) % 4)]}));
                c = positions.back();
            }
            else
            {
                parents.push_back(&Constrain<ParentConstraint>(go, {sources[0], sources[2]}));
                c = parents.back();
            }
            c->SetWeight(0.75f);
            all.emplace_back(c, &TransformOf(go));
        }
        const struct
        {
            const char* change;
            std::function<void()> apply;
        } changes[] = {
            {"the weight", [&] { positions[0]->SetWeight(0.5f); }},
            {"a source's weight", [&] { positions[1]->SetSourceWeight(1, 3.0f); }},
            {"a source's weight through the list", [&] { positions[2]->GetSources()[0].weight = 0.25f; }},
            {"the position at rest", [&] { positions[3]->SetTranslationAtRest(Vector3f(5, -5, 5)); }},
            {"the offset", [&] { positions[4]->SetTranslationOffset(Vector3f(1, 2, 3)); }},
            {"the driven axes", [&] { positions[5]->SetTranslationAxes(2); }},
            {"a parent's offset through the list", [&] { parents[0]->GetTranslationOffsets()[1] = Vector3f(0, 4, 0); }},
            {"a parent's position at rest", [&] { parents[1]->SetTranslationAtRest(Vector3f(-2, 0, 7)); }},
        };
        // The first frame sets the batch up; from the second on it runs as kept.
        Manager().Update();
        Manager().Update();
        float moved = 0.0f;
        for (const auto& step : changes)
        {
            SCOPED_TRACE(step.change);
            step.apply();
            moved += 0.5f;
            for (size_t i = 0; i < sources.size(); ++i)
                sources[i]->SetLocalPosition(Vector3f(float(i) + moved, float(i) - moved, 1));
            std::vector<Vector3f> expected;
            for (const auto& [c, target] : all)
            {
                const ConstraintJobRecord record =
                    c->Is<PositionConstraint>() ? SetupPositionConstraintJob(static_cast<PositionConstraint&>(*c))
                                                : SetupParentConstraintJob(static_cast<ParentConstraint&>(*c));
                expected.push_back(Evaluate(record).position);
            }
            Manager().Update();
            size_t differing = 0;
            for (size_t i = 0; i < all.size(); ++i)
            {
                const Vector3f actual = all[i].second->GetLocalPosition();
                differing += std::memcmp(&expected[i], &actual, sizeof actual) != 0 ? 1 : 0;
            }
            EXPECT_EQ(0u, differing);
        }
        for (const auto& entry : all)
            entry.first->SetActive(false);
    }
}

class ConstraintWriteBackTest : public ConstraintManagerTest
{
protected:
    TransformChangeDispatch& Dispatch() { return *TransformChangeDispatch::Get(); }
    void Interest(GameObject& go, TransformChangeSystemHandle system)
    {
        const TransformAccess a = TransformOf(go).GetTransformAccess();
        Dispatch().SetSystemInterested(*a.hierarchy, a.index, system, true);
    }
    std::vector<Transform*> Changed(TransformChangeSystemHandle system)
    {
        dynamic_array<TransformAccess> accesses(kMemTempAlloc);
        Dispatch().GetChangedTransforms(system, accesses);
        std::vector<Transform*> out;
        for (const TransformAccess& a : accesses)
            out.push_back(a.hierarchy->mainThreadOnlyTransformPointers[a.index]);
        return out;
    }
    static ConstraintJobRecord RecordFor(GameObject& go)
    {
        ConstraintJobRecord record;
        record.target = TransformOf(go).GetTransformAccess();
        return record;
    }
};

TEST_F(ConstraintWriteBackTest, RotationsAreNormalisedOnTheWayIn)
{
    const struct
    {
        const char* name;
        Quaternionf stored;
        Quaternionf result;
        int32_t written;
        Quaternionf expected;
    } cases[] = {
        {"a zero result becomes the identity", Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 0, 0), 2,
         Quaternionf(0, 0, 0, 1)},
        {"a long result is shortened", Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 0, 2), 2, Quaternionf(0, 0, 0, 1)},
        {"nothing written renormalises the current value", Quaternionf(0, 0, 3, 0), Quaternionf(0, 0, 0, 1), 0,
         Quaternionf(0, 0, 1, 0)},
    };
    GameObject& go = Place("Target", Vector3f(1, 2, 3));
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        const ConstraintJobRecord record = RecordFor(go);
        record.target.hierarchy->localTRS[record.target.index].q = k.stored;
        ConstraintJobResult result;
        result.rotation = k.result;
        WriteConstraintResult(record, result, k.written);
        const Quaternionf q = TransformOf(go).GetLocalRotation();
        EXPECT_FLOAT_EQ(k.expected.x, q.x);
        EXPECT_FLOAT_EQ(k.expected.y, q.y);
        EXPECT_FLOAT_EQ(k.expected.z, q.z);
        EXPECT_FLOAT_EQ(k.expected.w, q.w);
        ExpectVector(Vector3f(1, 2, 3), TransformOf(go).GetLocalPosition(), 0.0f);
    }
}

TEST_F(ConstraintWriteBackTest, ChangesAreMarkedAsTheSettersMarkThem)
{
    const uint32_t kT = TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation);
    const uint32_t kR = TransformChangeDispatch::KindBit(TransformChangeDispatch::kRotation);
    const uint32_t kS = TransformChangeDispatch::KindBit(TransformChangeDispatch::kScale);
    TransformChangeSystemHandle own = Dispatch().RegisterSystem("own", 1u << TransformChangeDispatch::kOwnValue);
    TransformChangeSystemHandle t = Dispatch().RegisterSystem("t", kT);
    TransformChangeSystemHandle r = Dispatch().RegisterSystem("r", kR);
    TransformChangeSystemHandle s = Dispatch().RegisterSystem("s", kS);
    GameObject& parent = Place("Parent", Vector3f(1, 0, 0));
    GameObject& child = Place("Child", Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), &parent);
    for (GameObject* go : {&parent, &child})
        for (TransformChangeSystemHandle h : {own, t, r, s})
            Interest(*go, h);
    for (TransformChangeSystemHandle h : {own, t, r, s})
        Changed(h);
    const std::vector<Transform*> none, self{&TransformOf(parent)}, below{&TransformOf(child)},
        both{&TransformOf(parent), &TransformOf(child)};

    // Nothing written and nothing to renormalise: no marks, no queued block.
    const ConstraintJobRecord record = RecordFor(parent);
    TransformHierarchy& h = *record.target.hierarchy;
    const int32_t queueSlot = h.changeDispatchIndex;
    const uint64_t combined = h.combinedSystemChanged;
    ConstraintJobResult result;
    result.position = Vector3f(9, 9, 9);
    WriteConstraintResult(record, result, 0);
    EXPECT_EQ(queueSlot, h.changeDispatchIndex);
    EXPECT_EQ(combined, h.combinedSystemChanged);
    for (TransformChangeSystemHandle handle : {own, t, r, s})
        EXPECT_EQ(none, Changed(handle));
    ExpectVector(Vector3f(1, 0, 0), TransformOf(parent).GetLocalPosition(), 0.0f);

    // A rotation alone: the target's rotation and own-value interests, the descendants' rotation and position.
    result.rotation = Quaternionf(0, 0, 1, 1);
    WriteConstraintResult(record, result, kConstraintWroteRotation);
    EXPECT_EQ(self, Changed(own));
    EXPECT_EQ(both, Changed(r));
    EXPECT_EQ(below, Changed(t));
    EXPECT_EQ(none, Changed(s));

    // A scale: every kind below, and the scale classification follows.
    result.scale = Vector3f(-1, 2, 2);
    WriteConstraintResult(record, result, kConstraintWroteScale);
    EXPECT_EQ(self, Changed(own));
    EXPECT_EQ(both, Changed(s));
    EXPECT_EQ(below, Changed(r));
    EXPECT_EQ(below, Changed(t));
    EXPECT_EQ(TransformHierarchy::ComputeTransformType(Vector3f(-1, 2, 2)), h.transformType[record.target.index]);

    for (TransformChangeSystemHandle* handle : {&own, &t, &r, &s})
        Dispatch().UnregisterSystem(*handle);
}
// Two copies of one scene: the manager runs the first; the second, its constraints inactive, is run as the
// manager ran before its jobs wrote their own records: each batch in the manager's order, every record set up
// afresh and evaluated before any is written, then written one by one. The copies must end alike bit for bit
// and mark the same transforms changed, frame after frame, in the laid-out variants: followers on roots
// of their own (their batches are written in the jobs, set up share by share from the second frame), and
// followers that share blocks under a few parents, a source among them (written after the jobs).
class ConstraintBatchWriteTest : public ConstraintWriteBackTest
{
protected:
    struct Copy
    {
        std::vector<IConstraint*> constraints;
        std::vector<Transform*> targets;
    };

    // Chains of `length` position constraints from a moving head, and as many rotation followers of two
    // moving sources; with `parents`, every follower lives under one of them.
    Copy Build(const std::vector<Transform*>& sources, int chains, int length, GameObject* const* parents,
               int parentCount)
    {
        Copy copy;
        const auto follower = [&](int i) -> GameObject&
        {
            GameObject* parent = parentCount > 0 ? parents[i % parentCount] : nullptr;
            return Place("Follower", Vector3f(float(i % 7), 1, 0), Vector3f(0, float(i % 5) * 10, 0), Vector3f(1, 1, 1),
                         parent);
        };
        int n = 0;
        for (int c = 0; c < chains; ++c)
        {
            Transform* previous = sources[size_t(c) % sources.size()];
            for (int k = 0; k < length; ++k)
            {
                GameObject& go = follower(n++);
                PositionConstraint& p = AddComponent<PositionConstraint>(go);
                p.AddSource(Source(previous, 1.0f));
                p.AddSource(Source(sources[size_t(c * 3 + k) % sources.size()], 0.5f));
                p.SetWeight(0.75f);
                copy.constraints.push_back(&p);
                copy.targets.push_back(&TransformOf(go));
                previous = &TransformOf(go);
            }
            GameObject& go = follower(n++);
            RotationConstraint& r = AddComponent<RotationConstraint>(go);
            r.AddSource(Source(sources[size_t(c) % sources.size()], 2.0f));
            r.AddSource(Source(sources[size_t(c + 1) % sources.size()], 1.0f));
            copy.constraints.push_back(&r);
            copy.targets.push_back(&TransformOf(go));
        }
        return copy;
    }

    // The copy's constraints in the manager's batches, evaluated a batch at a time and then written.
    static void RunAsBefore(const Copy& run, const Copy& as, const dynamic_array<ConstraintBatch>& batches)
    {
        std::map<IConstraint*, IConstraint*> counterpart;
        for (size_t i = 0; i < run.constraints.size(); ++i)
            counterpart[run.constraints[i]] = as.constraints[i];
        for (const ConstraintBatch& batch : batches)
        {
            std::vector<ConstraintJobRecord> records;
            for (IConstraint* c : batch.constraints)
            {
                IConstraint* other = counterpart.at(c);
                records.push_back(other->Is<PositionConstraint>()
                                      ? SetupPositionConstraintJob(static_cast<PositionConstraint&>(*other))
                                      : SetupRotationConstraintJob(static_cast<RotationConstraint&>(*other)));
            }
            std::vector<std::pair<ConstraintJobResult, int32_t>> results;
            for (const ConstraintJobRecord& record : records)
            {
                int32_t written = 0;
                const ConstraintJobResult result = Evaluate(record, &written);
                results.emplace_back(result, written);
            }
            for (size_t i = 0; i < records.size(); ++i)
                WriteConstraintResult(records[i], results[i].first, results[i].second);
        }
    }

    // The manager runs the first copy; the system watches both copies' targets, from no change on.
    void Watch(const Copy& run, const Copy& as, TransformChangeSystemHandle system)
    {
        for (IConstraint* c : run.constraints)
            c->SetActive(true);
        for (const Copy* copy : {&run, &as})
            for (Transform* t : copy->targets)
            {
                const TransformAccess a = t->GetTransformAccess();
                Dispatch().SetSystemInterested(*a.hierarchy, a.index, system, true);
            }
        Changed(system);
    }

    // Two copies of `chains` chains with their followers, one run by the manager, the other as before, over
    // four frames of moving sources and weights.
    void ExpectWrittenAsBefore(int chains);

    // The copy's targets among the changed transforms, by their place in the copy, in the dispatch's order.
    static std::vector<size_t> Places(const Copy& copy, const std::vector<Transform*>& changed)
    {
        std::map<Transform*, size_t> place;
        for (size_t i = 0; i < copy.targets.size(); ++i)
            place[copy.targets[i]] = i;
        std::vector<size_t> out;
        for (Transform* t : changed)
            if (auto found = place.find(t); found != place.end())
                out.push_back(found->second);
        return out;
    }
};

void ConstraintBatchWriteTest::ExpectWrittenAsBefore(int chains)
{
    TransformChangeSystemHandle system = Dispatch().RegisterSystem("watch", 1u << TransformChangeDispatch::kOwnValue);
    std::vector<Transform*> sources;
    for (int i = 0; i < 6; ++i)
        sources.push_back(&TransformOf(Place("Source", Vector3f(float(i), 0, 0))));
    for (int parentCount : {0, 3})
    {
        SCOPED_TRACE(parentCount == 0 ? "followers on roots of their own" : "followers sharing blocks");
        GameObject* parents[2][3];
        for (auto& copyParents : parents)
            for (GameObject*& parent : copyParents)
                parent = &Place("Parent", Vector3f(0, 2, 0));
        if (parentCount > 0)
        {
            // A source inside the followers' blocks.
            sources.push_back(
                &TransformOf(Place("Inner", Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(1, 1, 1), parents[0][1])));
        }
        Copy run = Build(sources, chains, 2, parents[0], parentCount);
        Copy as = Build(sources, chains, 2, parents[1], parentCount);
        Watch(run, as, system);
        for (int frame = 1; frame <= 4; ++frame)
        {
            SCOPED_TRACE(frame);
            for (size_t i = 0; i < sources.size(); ++i)
                sources[i]->SetLocalPosition(Vector3f(float(i) + float(frame), float(frame) * 0.5f, 0));
            // Weights change between frames too: a share set up anew reads them.
            for (Copy* copy : {&run, &as})
                for (size_t i = 0; i < copy->constraints.size(); i += 5)
                    copy->constraints[i]->SetWeight(0.25f * float(1 + (frame + int(i)) % 4));
            dynamic_array<ConstraintBatch> batches(kMemTempAlloc);
            Manager().CollectBatches(batches);
            ASSERT_EQ(2u, batches.size());
            // On the third frame a job still moves the first source when the manager runs: its block's fence is
            // completed before the source is read, by whichever thread sets up the records that read it.
            struct Mover
            {
                Transform* source;
                TransformAccess access;
                static void Run(void* userData)
                {
                    Mover& m = *static_cast<Mover*>(userData);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    m.access.hierarchy->localTRS[m.access.index].t = Vector3f(-3, 5, 7);
                }
            } mover{sources[0], sources[0]->GetTransformAccess()};
            if (frame == 3)
                ScheduleJob(mover.access.hierarchy->fence, &Mover::Run, &mover);
            Manager().Update();
            if (frame == 3)
                ExpectVector(Vector3f(-3, 5, 7), sources[0]->GetLocalPosition(), 0.0f);
            RunAsBefore(run, as, batches);
            size_t differing = 0;
            for (size_t i = 0; i < run.targets.size(); ++i)
            {
                const Vector3f p = run.targets[i]->GetLocalPosition(), q = as.targets[i]->GetLocalPosition();
                const Quaternionf a = run.targets[i]->GetLocalRotation(), b = as.targets[i]->GetLocalRotation();
                differing += std::memcmp(&p, &q, sizeof p) != 0 || std::memcmp(&a, &b, sizeof a) != 0 ? 1 : 0;
            }
            EXPECT_EQ(0u, differing);
            // The visit gathers blocks in jobs: the changed transforms come in no fixed order.
            const std::vector<Transform*> changed = Changed(system);
            std::vector<size_t> runPlaces = Places(run, changed), asPlaces = Places(as, changed);
            std::sort(runPlaces.begin(), runPlaces.end());
            std::sort(asPlaces.begin(), asPlaces.end());
            EXPECT_FALSE(runPlaces.empty());
            EXPECT_EQ(asPlaces, runPlaces);
        }
        for (IConstraint* c : run.constraints)
            c->SetActive(false);
    }
    Dispatch().UnregisterSystem(system);
}

TEST_F(ConstraintBatchWriteTest, ABatchWrittenInItsJobsEndsAsOneWrittenAfterThem)
{
    ExpectWrittenAsBefore(260);
}

// A first batch of 200 records runs on the main thread and the second, of 400, in jobs: the shares whose records
// read what the first wrote run on the main thread, the others in the jobs.
TEST_F(ConstraintBatchWriteTest, AKickedBatchReadingWhatTheMainThreadWroteEndsAsOneWrittenAfterThem)
{
    ExpectWrittenAsBefore(200);
}

// Batches of 200 and 100 records are too small to kick jobs for: the main thread sets them up, evaluates and
// writes them record by record, the source under a job's fence among them.
TEST_F(ConstraintBatchWriteTest, ABatchWrittenOnTheMainThreadEndsAsOneWrittenAfterIt)
{
    ExpectWrittenAsBefore(100);
}

// Three-constraint cycles put one member in a small first batch that reads the target of another in a kicked
// batch, whose third member follows later; fillers, each with seven constraints below it, make the kicked batch one
// worth its jobs, which start before the small batch ahead of it.
class ConstraintCycleBatchTest : public ConstraintBatchWriteTest
{
protected:
    // The constraints and targets in order; `links` gets the targets of the cycles' members in the kicked batch.
    Copy Build(std::vector<Transform*>* links = nullptr)
    {
        for (int i = int(sources.size()); i < 6; ++i)
            sources.push_back(&TransformOf(Place("Source", Vector3f(float(i), 0, 0))));
        Copy copy;
        const auto constrain = [&](GameObject& go, std::initializer_list<Transform*> from)
        {
            PositionConstraint& p = AddComponent<PositionConstraint>(go);
            float weight = 1.0f;
            for (Transform* s : from)
                p.AddSource(Source(s, weight += 0.5f));
            copy.constraints.push_back(&p);
            copy.targets.push_back(&TransformOf(go));
            return &p;
        };
        // Kids of weight 0 stay at rest: their writes change nothing and queue no block.
        const auto withKids = [&](const char* name, int kids, int n, float kidWeight = 1.0f)
        {
            GameObject& go = Place(name, Vector3f(float(n % 5), 1, 0));
            for (int k = 0; k < kids; ++k)
                constrain(Place("Kid", Vector3f(0, float(k), 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), &go),
                          {sources[size_t(n + k) % sources.size()]})
                    ->SetWeight(kidWeight);
            return &go;
        };
        for (int n = 0; n < 100; ++n)
        {
            GameObject* e = withKids("E", 2, n);
            GameObject* l = withKids("L", 1, n, 0.0f);
            GameObject* m = withKids("M", 0, n);
            constrain(*e, {&TransformOf(*l), sources[size_t(n) % sources.size()]});
            constrain(*l, {&TransformOf(*m)});
            constrain(*m, {&TransformOf(*e), sources[size_t(n + 1) % sources.size()]});
            if (links != nullptr)
                links->push_back(&TransformOf(*l));
        }
        for (int n = 0; n < 156; ++n)
            constrain(*withKids("Filler", 7, n), {sources[size_t(n) % sources.size()]});
        return copy;
    }

    std::vector<size_t> BatchSizes()
    {
        std::vector<size_t> sizes;
        for (const BatchView& batch : Batches())
            sizes.push_back(batch.constraints.size());
        return sizes;
    }

    void MoveSources(int frame)
    {
        for (size_t i = 0; i < sources.size(); ++i)
            sources[i]->SetLocalPosition(Vector3f(float(i) + float(frame), float(frame) * 0.5f, 0));
    }

    std::vector<Transform*> sources;
};

// The manager's copy ends as the one run batch after batch and queues its targets' blocks in the same order.
TEST_F(ConstraintCycleBatchTest, AKickedBatchStartedBeforeTheSmallBatchesAheadOfItEndsAsOneRunAfterThem)
{
    TransformChangeSystemHandle system = Dispatch().RegisterSystem("watch", 1u << TransformChangeDispatch::kOwnValue);
    Copy run = Build();
    Copy as = Build();
    Watch(run, as, system);
    ASSERT_EQ((std::vector<size_t>{100, 256, 100, 1392}), BatchSizes());
    // Each copy's targets by the queue places of their blocks, as ranks from the first.
    const auto queueOrder = [](const Copy& copy)
    {
        std::vector<int32_t> places;
        for (Transform* t : copy.targets)
            places.push_back(t->GetTransformAccess().hierarchy->changeDispatchIndex);
        const int32_t first = *std::min_element(places.begin(), places.end());
        for (int32_t& place : places)
            place -= first;
        return places;
    };
    for (int frame = 1; frame <= 4; ++frame)
    {
        SCOPED_TRACE(frame);
        MoveSources(frame);
        dynamic_array<ConstraintBatch> batches(kMemTempAlloc);
        Manager().CollectBatches(batches);
        Manager().Update();
        const std::vector<int32_t> runOrder = queueOrder(run);
        Changed(system);
        RunAsBefore(run, as, batches);
        EXPECT_EQ(queueOrder(as), runOrder);
        Changed(system);
        size_t differing = 0;
        for (size_t i = 0; i < run.targets.size(); ++i)
        {
            const Vector3f p = run.targets[i]->GetLocalPosition(), q = as.targets[i]->GetLocalPosition();
            differing += std::memcmp(&p, &q, sizeof p) != 0 ? 1 : 0;
        }
        EXPECT_EQ(0u, differing);
    }
    Dispatch().UnregisterSystem(system);
}

// While the blocks of the records its jobs write stay queued, the main thread still queues those of the records it
// wrote itself: a system watching only the cycles' kicked members sees every one of them change, frame by frame.
TEST_F(ConstraintCycleBatchTest, TheBlocksOfTheRecordsTheMainThreadWroteAreQueuedWhileTheJobsAreStayQueued)
{
    TransformChangeSystemHandle linked = Dispatch().RegisterSystem("links", 1u << TransformChangeDispatch::kOwnValue);
    TransformChangeSystemHandle others = Dispatch().RegisterSystem("others", 1u << TransformChangeDispatch::kOwnValue);
    std::vector<Transform*> links;
    Copy run = Build(&links);
    for (IConstraint* c : run.constraints)
        c->SetActive(true);
    ASSERT_EQ((std::vector<size_t>{100, 256, 100, 1392}), BatchSizes());
    const std::set<Transform*> linkSet(links.begin(), links.end());
    for (Transform* t : run.targets)
    {
        const TransformAccess a = t->GetTransformAccess();
        if (a.index == 0)
            Dispatch().SetSystemInterested(*a.hierarchy, a.index, linkSet.count(t) != 0 ? linked : others, true);
    }
    for (int frame = 1; frame <= 5; ++frame)
    {
        SCOPED_TRACE(frame);
        MoveSources(frame);
        Manager().Update();
        // The members follow the frame before's values of the ones that follow them, which move from the first.
        const std::vector<Transform*> changed = Changed(linked);
        if (frame > 1)
        {
            EXPECT_EQ(linkSet, std::set<Transform*>(changed.begin(), changed.end()));
        }
    }
    Dispatch().UnregisterSystem(others);
    Dispatch().UnregisterSystem(linked);
}
} // namespace
