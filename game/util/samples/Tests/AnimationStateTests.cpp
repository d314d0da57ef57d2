// Animations asked for by state name: the first entry of a name wins, transitions only from exactly their
// from animation, one-shots always on track 0 and back to the target, the relay's once-only handle lookup,
// and the stand-alone transition table's duplicate pairs.

#include "game/util/samples/AnimationStates.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/Skeleton.h"
#include "ScriptAPI/Animation/Animator.h"

#include "Tarvik/Exception.h"

#include <functional>
#include <string>

namespace
{
using namespace samplestest;
using namespace Game::Samples;

// Gives the tests a hero wired to a small state table, and helpers that turn track contents,
// raised errors and animator records into values that can be compared directly.
class AnimationStateTest : public SampleSceneTest
{
protected:
    struct Rig
    {
        SkeletonAnimation* hero;
        AnimationStateHandle* handle;
    };
    // A hero with a handle whose table maps "Idle" to idle, "Run" to run and "Jump" to jump, and whose one
    // transition plays turn from idle to run.
    Rig MakeRig()
    {
        SkeletonAnimation* hero = HeroObject("Handled");
        auto* handle = hero->get_gameObject()->AddComponent<AnimationStateHandle>();
        handle->skeletonAnimation = hero;
        for (const char* name : {"idle", "run", "jump"})
        {
            auto* entry = Tarvik::New<StateAnimationEntry>();
            std::string state = name;
            // Turns the animation's name into the state's by raising its first letter: 'i' - 'a' +
            // 'A' is 'I', so "idle" becomes "Idle". This holds for names that begin with a
            // lower-case ASCII letter.
            state[0] = char(state[0] - 'a' + 'A');
            entry->stateName = S(state.c_str());
            entry->animation = Animation(name);
            handle->statesAndAnimations->Add(entry);
        }
        // One direction only: nothing is entered for run to idle, which the transition tests rely
        // on.
        handle->transitions->Add(Transition("idle", "run", "turn"));
        return {hero, handle};
    }
    AnimationTransitionEntry* Transition(const char* from, const char* to, const char* transition)
    {
        auto* entry = Tarvik::New<AnimationTransitionEntry>();
        entry->from = Animation(from);
        entry->to = Animation(to);
        entry->transition = Animation(transition);
        return entry;
    }
    Zorva::Kits::Skeletons::Animation* Anim(const char* name) { return Animation(name)->get_Animation(); }
    static std::string Name(TrackEntry* entry)
    {
        // An empty track reads as an empty string, so a comparison fails with a readable text
        // instead of a null access.
        return entry == nullptr ? "" : std::string(Tarvik::Utf8Text(entry->get_Animation()->get_Name()).View());
    }
    // The track's entries from the current one through its queue, as "name:loop".
    static std::string Queue(SkeletonAnimation* hero, int32_t track)
    {
        std::string text;
        // The walk follows the queue's links, so "turn:once run:loop" means turn is playing and
        // run waits behind it. An empty track gives "".
        for (TrackEntry* e = hero->get_AnimationState()->GetCurrent(track); e != nullptr; e = e->get_Next())
            text += (text.empty() ? "" : " ") + Name(e) + (e->get_Loop() ? ":loop" : ":once");
        return text;
    }
    // A state's record as the animator fills it on entry: its short name's hash, its full path's beside it.
    static ZorvaEngine::AnimatorStateInfo Entered(const char* state)
    {
        ZorvaEngine::AnimatorStateInfo info{};
        info.m_Name = ZorvaEngine::Animator::StringToHash(S(state));
        info.m_FullPath = ZorvaEngine::Animator::StringToHash(S((std::string("Base Layer.") + state).c_str()));
        return info;
    }
    // True only for a null reference error. Another script exception gives false, and an exception
    // of a different C++ type passes through to the test framework.
    static bool Raises(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return Tarvik::As<Tarvik::NullReferenceException>(e.Get()) != nullptr;
        }
        return false;
    }
};

TEST_F(AnimationStateTest, StatesPlayTheirFirstEntrysAnimationAndUnknownStatesPlayNothing)
{
    Rig r = MakeRig();
    auto* shadow = Tarvik::New<StateAnimationEntry>();
    shadow->stateName = S("Idle");
    shadow->animation = Animation("death");
    // Added behind the rig's own "Idle", so a lookup in which the last entry won would answer
    // death.
    r.handle->statesAndAnimations->Add(shadow);
    r.handle->Awake();

    EXPECT_EQ(Anim("idle"), r.handle->GetAnimationForState(S("Idle")));
    // The hash of the short state name must lead to the same entry as the name itself.
    EXPECT_EQ(Anim("idle"), r.handle->GetAnimationForState(ZorvaEngine::Animator::StringToHash(S("Idle"))));
    r.handle->PlayAnimationForState(S("Idle"), 1);
    EXPECT_EQ("idle:loop", Queue(r.hero, 1));
    EXPECT_EQ(Anim("idle"), r.handle->get_TargetAnimation());

    // An unknown state must leave both the track and the remembered target as the last valid
    // request set them.
    r.handle->PlayAnimationForState(S("Swim"), 1);
    EXPECT_EQ(nullptr, r.handle->GetAnimationForState(S("Swim")));
    EXPECT_EQ("idle:loop", Queue(r.hero, 1));
    EXPECT_EQ(Anim("idle"), r.handle->get_TargetAnimation());
}

TEST_F(AnimationStateTest, TransitionsPlayOnlyFromExactlyTheirFromAnimationAndTheTargetLoopsAfter)
{
    const struct
    {
        const char* current; // on track 0 before the request; none for an empty track
        const char* state;
        const char* queue;
    } cases[] = {
        {"idle", "Run", "turn:once run:loop"},
        {"jump", "Run", "run:loop"},
        {nullptr, "Run", "run:loop"},
        {"run", "Idle", "idle:loop"},
        // Asking again for what already plays, with no transition to itself, sets it afresh.
        {"idle", "Idle", "idle:loop"},
    };
    // Every case gets a fresh hero, so neither a queue nor a target carries over from the one
    // before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.current ? c.current : "none") + " -> " + c.state);
        Rig r = MakeRig();
        r.handle->Awake();
        TrackEntry* before = nullptr;
        if (c.current != nullptr)
            before = r.hero->get_AnimationState()->SetAnimation(0, Anim(c.current), false);
        r.handle->PlayAnimationForState(S(c.state), 0);
        EXPECT_EQ(c.queue, Queue(r.hero, 0));
        // With an empty track `before` is null, and the check then says that some entry was set at
        // all.
        EXPECT_NE(before, r.hero->get_AnimationState()->GetCurrent(0)) << "a new entry is set";
        ZorvaEngine::Object::DestroyImmediate(r.hero->get_gameObject());
    }
}

TEST_F(AnimationStateTest, OneShotsPlayOnTrackZeroAndReturnToTheTargetOrPlayAloneWithoutOne)
{
    Rig r = MakeRig();
    // Gives the way back from the one-shot a transition of its own: shoot, then blink, then run.
    r.handle->transitions->Add(Transition("shoot", "run", "blink"));
    r.handle->Awake();
    // No target yet: nothing is queued behind the one-shot and nothing is raised.
    EXPECT_NO_THROW(r.handle->PlayOneShot(Anim("shoot"), 0));
    EXPECT_EQ("shoot:once", Queue(r.hero, 0));
    EXPECT_EQ(nullptr, r.handle->get_TargetAnimation());

    r.handle->PlayNewAnimation(Anim("run"), 0);
    // Track 3 is asked for, yet the whole sequence is expected on track 0 and track 3 stays empty.
    r.handle->PlayOneShot(Anim("shoot"), 3);
    EXPECT_EQ("shoot:once blink:once run:loop", Queue(r.hero, 0));
    EXPECT_EQ("", Queue(r.hero, 3));
    // The one-shot does not become the target; otherwise there would be nothing to return to.
    EXPECT_EQ(Anim("run"), r.handle->get_TargetAnimation());

    r.handle->PlayNewAnimation(Anim("idle"), 0);
    // No transition leads from hit to idle, so the target follows the one-shot directly.
    r.handle->PlayOneShot(Anim("hit"), 0);
    EXPECT_EQ("hit:once idle:loop", Queue(r.hero, 0));
}

TEST_F(AnimationStateTest, FlipFollowsTheSignOfTheInputAndKeepsTheFacingAtZero)
{
    Rig r = MakeRig();
    const struct
    {
        float input;
        // The steps build on one another, as one hero goes through them all: the first 0 keeps the
        // initial 1, the second keeps the -1 left by -0.1. Only the sign counts, so -3 gives -1 as
        // well.
        float scaleX;
    } steps[] = {{0, 1}, {-0.1f, -1}, {0, -1}, {0.5f, 1}, {-3, -1}};
    for (const auto& s : steps)
    {
        r.handle->SetFlip(s.input);
        EXPECT_EQ(s.scaleX, r.hero->get_Skeleton()->scaleX) << s.input;
    }
}

TEST_F(AnimationStateTest, AnEntryWithoutItsReferencesStopsTheResolvingThere)
{
    Rig r = MakeRig();
    auto* broken = Tarvik::New<AnimationTransitionEntry>();
    // `to` and `transition` stay null, and the entry goes in at index 0 so that it is met before
    // the rig's valid transition.
    broken->from = Animation("idle");
    r.handle->transitions->Insert(0, broken);
    EXPECT_TRUE(Raises([&] { r.handle->Awake(); }));
    // A null entry in the state table is to raise the same kind of error as a half-filled
    // transition.
    r.handle->statesAndAnimations->Insert(0, nullptr);
    EXPECT_TRUE(Raises([&] { r.handle->Awake(); }));
}

TEST_F(AnimationStateTest, TheRelayFindsTheHandleOnceAndWithoutOneReportsEveryEntry)
{
    Rig r = MakeRig();
    r.handle->Awake();
    auto* animator = r.hero->get_gameObject()->AddComponent<ZorvaEngine::Animator>();
    auto* relay = ZorvaEngine::ScriptableObject::CreateInstance<AnimationStateRelay>();
    Keep(relay);
    // The layer index is the track: a state entered on layer 2 plays on track 2.
    relay->OnStateEnter(animator, Entered("Jump"), 2);
    EXPECT_EQ(r.handle, relay->handle);
    EXPECT_EQ("jump:loop", Queue(r.hero, 2));

    auto* bare = Tarvik::New<ZorvaEngine::GameObject>(S("Bare"))->AddComponent<ZorvaEngine::Animator>();
    auto* lost = ZorvaEngine::ScriptableObject::CreateInstance<AnimationStateRelay>();
    Keep(lost);
    // The second call shows that the error is repeated for each entry, not just raised by the
    // first lookup.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Raises([&] { lost->OnStateEnter(bare, Entered("Run"), 0); }));
    EXPECT_TRUE(lost->initialized);
    // The lookup is not repeated: a handle added later stays unheard.
    bare->get_gameObject()->AddComponent<AnimationStateHandle>();
    EXPECT_TRUE(Raises([&] { lost->OnStateEnter(bare, Entered("Idle"), 0); }));
}

TEST_F(AnimationStateTest, TheTransitionTableAnswersItsPairsAndRefusesADuplicatePair)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Table"));
    auto* table = go->AddComponent<TransitionTable>();
    auto record = [&](const char* from, const char* to, const char* transition)
    {
        TransitionRecord r;
        r.from = Animation(from);
        r.to = Animation(to);
        r.transition = Animation(transition);
        return r;
    };
    // The two records join the same animations in opposite directions and carry different
    // transitions, so a table that ignored the direction would fail here.
    table->transitions->Add(record("idle", "run", "turn"));
    table->transitions->Add(record("run", "idle", "blink"));
    table->Awake();
    EXPECT_EQ(Anim("turn"), table->GetTransition(Anim("idle"), Anim("run")));
    EXPECT_EQ(Anim("blink"), table->GetTransition(Anim("run"), Anim("idle")));
    // A pair without a record answers null instead of raising.
    EXPECT_EQ(nullptr, table->GetTransition(Anim("idle"), Anim("jump")));

    // The same pair with another transition: hit must not replace turn, and the next Awake must
    // raise an argument error.
    table->transitions->Add(record("idle", "run", "hit"));
    bool duplicate = false;
    try
    {
        table->Awake();
    }
    catch (const Tarvik::ThrownException& e)
    {
        duplicate = Tarvik::As<Tarvik::ArgumentException>(e.Get()) != nullptr;
    }
    EXPECT_TRUE(duplicate);
    EXPECT_EQ(Anim("turn"), table->GetTransition(Anim("idle"), Anim("run"))) << "built up to the duplicate";
}
} // namespace
