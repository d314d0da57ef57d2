// Playable graphs ending in an audio output: the walk over the playables that feed it (weights carried down,
// mixing and play flags, the one input followed below a playable with two outputs), the output's target, and
// the channel groups its audio playables let go when the sound system closes.

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace audioplayabletest
{
// Builds small playable graphs and compares exact sequences of what the audio walk visits and what
// a reset touches. Two records hold the evidence: the recorder gets an entry at each enter and
// leave of a walk, and this shared journal gets one from each ResetAudio call. The fixture clears
// the journal and makes a graph; Audio and Plain then create named nodes in it and Feed joins them
// with a weight. The tests that use audio outputs call Load first, while the walk tests run on the
// graph alone.
std::vector<std::string> s_Journal;

// An audio playable of the tests' own: its reset is noted; it may be given a channel group to own.
class NotingAudioPlayable final : public AudioPlayable
{
public:
    explicit NotingAudioPlayable(const char* name) : m_Name(name) {}
    // Appends a name instead of counting, so the journal also shows the order: a playable is reset
    // before the ones that feed it.
    void ResetAudio() override { s_Journal.push_back("reset " + m_Name); }
    std::string m_Name;
};

// A snapshot of the walk's context at one callback, so that the values can be compared after the
// walk has ended.
struct Visit
{
    std::string what;
    // Product of the input weights from the nearest audio playable above down to this one: 0.5 *
    // 0.4 = 0.2 for the clip in the first test.
    float weight;
    // Carries on through an audio playable with a single input, where the plain weight starts
    // again: 0.2 * 0.5 * 0.5 = 0.05 for a playable whose own weight is 0.25.
    float chainWeight;
    bool mixing;
    // Set only when both playing flags of the context are set.
    bool playing;
    // Nearest audio playable above, with plain playables passed over; null for the node where the
    // walk starts.
    const Playable* audioParent;
};

// Receives the walk's callbacks through static functions that find their recorder again by the
// user pointer. Names stay from one walk to the next, visits do not.
struct Recorder
{
    std::vector<Visit> visits;
    std::vector<std::pair<const Playable*, std::string>> names;
    std::string NameOf(const Playable* playable) const
    {
        for (const auto& named : names)
            if (named.first == playable)
                return named.second;
        // An unnamed node still gives an entry, so an unexpected visit shows up as a mismatch in
        // the comparison.
        return "?";
    }
    void Name(const Playable* playable, const char* name) { names.emplace_back(playable, name); }
    // The name is looked up during the callback, so a node must be named before the walk starts.
    static void Enter(const AudioPlayableWalkContext& context, void* user)
    {
        Recorder& self = *static_cast<Recorder*>(user);
        self.visits.push_back({"enter " + self.NameOf(context.node), context.weight, context.chainWeight,
                               context.mixing, context.playing[0] && context.playing[1], context.audioParent});
    }
    static void Leave(const AudioPlayableWalkContext& context, void* user)
    {
        Recorder& self = *static_cast<Recorder*>(user);
        self.visits.push_back({"leave " + self.NameOf(context.node), context.weight, context.chainWeight,
                               context.mixing, context.playing[0] && context.playing[1], context.audioParent});
    }
    // Sets nothing but the node in the starting context, so the first visit shows the defaults:
    // weight 1, chain weight 1, not mixing, no audio parent.
    void Walk(Playable* from)
    {
        visits.clear();
        AudioPlayableWalkContext start;
        start.node = from;
        AudioPlayableVisitor visitor;
        visitor.enter = &Enter;
        visitor.leave = &Leave;
        visitor.user = this;
        WalkAudioPlayables(start, visitor);
    }
};

class AudioPlayableTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        s_Journal.clear();
        m_Graph = GetDirectorManager().CreateGraph("audio");
    }
    // Takes the graph down, and runs the director's pending commands, while the audio manager
    // still exists, because audio outputs in the graph are listed there. Needs m_Graph to point to
    // a live graph.
    void TearDown() override
    {
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
        AudioManagerTest::TearDown();
    }
    NotingAudioPlayable* Audio(const char* name)
    {
        NotingAudioPlayable* playable = m_Graph->CreatePlayable<NotingAudioPlayable>(name);
        m_Recorder.Name(playable, name);
        return playable;
    }
    // A playable without audio: the walk reports no visit for it but multiplies its input weights
    // in.
    Playable* Plain(const char* name)
    {
        Playable* playable = m_Graph->CreatePlayable(kPlayableDataScript);
        m_Recorder.Name(playable, name);
        return playable;
    }
    // Relies on the new connection being the destination's last input, whose weight it then sets.
    // A failed ASSERT leaves only this helper, not the calling test.
    void Feed(Playable* destination, Playable* source, float weight, int sourcePort = -1)
    {
        ASSERT_TRUE(m_Graph->Connect(source, sourcePort, destination, -1));
        destination->SetInputWeight(destination->GetInputCount() - 1, weight);
    }

    PlayableGraph* m_Graph = nullptr;
    Recorder m_Recorder;
    LogCapture m_Log;
};

// Enter runs on the way down and leave on the way back. Both must show the same values, so nothing
// computed for a child may leak into its parent's leave.
TEST_F(AudioPlayableTest, TheWalkCarriesWeightsDownAndRestartsThemAtEachAudioPlayable)
{
    // mixer (audio) <- 0.5 plain <- 0.4 clip (audio) <- 0.5 plain <- 0.5 deep (audio)
    //               <- 0.8 other (audio, paused)
    NotingAudioPlayable* mixer = Audio("mixer");
    Playable* plain = Plain("plain");
    NotingAudioPlayable* clip = Audio("clip");
    Playable* lower = Plain("lower");
    NotingAudioPlayable* deep = Audio("deep");
    NotingAudioPlayable* other = Audio("other");
    // The order of these calls fixes the order of the inputs: everything below plain is finished
    // before other is entered.
    Feed(mixer, plain, 0.5f);
    Feed(mixer, other, 0.8f);
    Feed(plain, clip, 0.4f);
    Feed(clip, lower, 0.5f);
    Feed(lower, deep, 0.5f);
    // A paused playable is still visited; just its playing flag turns false.
    other->Pause();

    m_Recorder.Walk(mixer);
    const struct
    {
        const char* what;
        float weight, chainWeight;
        bool mixing, playing;
        const Playable* audioParent;
    } expected[] = {
        {"enter mixer", 1.0f, 1.0f, false, true, nullptr},
        // Below the mixer's two inputs the chain starts again; the plain playable multiplies its weight in.
        {"enter clip", 0.2f, 0.2f, true, true, mixer},
        // The clip has one input: its child starts from its own weight, and is not mixed below it.
        {"enter deep", 0.25f, 0.05f, false, true, clip},
        {"leave deep", 0.25f, 0.05f, false, true, clip},
        {"leave clip", 0.2f, 0.2f, true, true, mixer},
        {"enter other", 0.8f, 0.8f, true, false, mixer},
        {"leave other", 0.8f, 0.8f, true, false, mixer},
        {"leave mixer", 1.0f, 1.0f, false, true, nullptr},
    };
    // Must stop the test on a mismatch, since the loop below indexes the visits by the expected
    // entries.
    ASSERT_EQ(std::size(expected), m_Recorder.visits.size());
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const Visit& visit = m_Recorder.visits[i];
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(expected[i].what, visit.what);
        EXPECT_FLOAT_EQ(expected[i].weight, visit.weight);
        EXPECT_FLOAT_EQ(expected[i].chainWeight, visit.chainWeight);
        EXPECT_EQ(expected[i].mixing, visit.mixing);
        EXPECT_EQ(expected[i].playing, visit.playing);
        EXPECT_EQ(expected[i].audioParent, visit.audioParent);
    }

    // A graph that feeds itself is walked once round, not for ever.
    Feed(deep, mixer, 1.0f);
    m_Recorder.Walk(mixer);
    // Four audio playables with one enter and one leave each; coming back to the mixer through
    // deep adds nothing.
    EXPECT_EQ(8u, m_Recorder.visits.size());
}

// The output through which the walk arrives picks the input: from left it comes in by output 0 and
// follows first, from right by output 1 and follows second. A walk that starts at split used no
// output and follows both.
TEST_F(AudioPlayableTest, BelowAPlayableWithTwoOutputsOnlyTheInputOfTheOutputLeadingBackIsWalked)
{
    // split has two inputs and two outputs: output 0 feeds left, output 1 feeds right.
    NotingAudioPlayable* left = Audio("left");
    NotingAudioPlayable* right = Audio("right");
    NotingAudioPlayable* split = Audio("split");
    // Both outputs are made up front because the connections below name ports 0 and 1.
    split->SetOutputCount(2);
    Feed(split, Audio("first"), 1.0f);
    Feed(split, Audio("second"), 1.0f);
    Feed(left, split, 1.0f, 0);
    Feed(right, split, 1.0f, 1);
    const struct
    {
        Playable* from;
        std::vector<std::string> entered;
    } cases[] = {
        {left, {"enter left", "enter split", "enter first"}},
        {right, {"enter right", "enter split", "enter second"}},
        {split, {"enter split", "enter first", "enter second"}},
    };
    for (const auto& c : cases)
    {
        m_Recorder.Walk(c.from);
        std::vector<std::string> entered;
        // Searching backwards from position 0 can match only at the start, which makes rfind a
        // prefix test.
        for (const Visit& visit : m_Recorder.visits)
            if (visit.what.rfind("enter", 0) == 0)
                entered.push_back(visit.what);
        EXPECT_EQ(c.entered, entered) << m_Recorder.NameOf(c.from);
    }
}

// Runs the same reset twice, once by a direct call and once through ResetSoundSystem, and expects
// the same order from both.
TEST_F(AudioPlayableTest, ClosingTheSoundSystemResetsEveryOutputsPlayablesAndReleasesTheirGroups)
{
    Load();
    AudioPlayableOutput* empty = CreateAudioPlayableOutput(*m_Graph, "empty");
    AudioPlayableOutput* output = CreateAudioPlayableOutput(*m_Graph, "played");
    EXPECT_FALSE(empty->IsResetPending());
    NotingAudioPlayable* mixer = Audio("mixer");
    NotingAudioPlayable* clip = Audio("clip");
    NotingAudioPlayable* borrowed = Audio("borrowed");
    Feed(mixer, clip, 1.0f);
    Feed(mixer, borrowed, 1.0f);
    ASSERT_TRUE(output->SetSourcePlayable(mixer));

    FMOD::ChannelGroup* master = m_Manager->GetChannelGroup_FMODMaster();
    const auto groupCount = [&]
    {
        int count = 0;
        master->getNumGroups(&count);
        return count;
    };
    const int groupsBefore = groupCount();
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, System()->createChannelGroup("clip", &group));
    ASSERT_EQ(FMOD_OK, master->addGroup(group));
    // Makes sure that the new group counts at all, or the equal count after the reset would prove
    // nothing.
    ASSERT_EQ(groupsBefore + 1, groupCount());
    clip->m_ChannelGroup = group;
    clip->m_OwnsChannelGroup = true;
    // Not owned: kept.
    borrowed->m_ChannelGroup = m_Manager->GetChannelGroup_FX_UseVolume();
    // The kit refuses to release its master group: the failure is reported.
    mixer->m_ChannelGroup = master;
    mixer->m_OwnsChannelGroup = true;

    m_Log.Clear();
    ResetAudioPlayableOutput(*output);
    EXPECT_EQ((std::vector<std::string>{"reset mixer", "reset clip", "reset borrowed"}), s_Journal);
    EXPECT_EQ(groupsBefore, groupCount()) << "the owned group is released";
    EXPECT_EQ(nullptr, clip->m_ChannelGroup);
    EXPECT_FALSE(clip->m_OwnsChannelGroup);
    EXPECT_EQ(nullptr, borrowed->m_ChannelGroup);
    EXPECT_EQ(nullptr, mixer->m_ChannelGroup);
    // The one failure is the mixer's. It stops neither the clearing of its pointer nor the walk to
    // the clip and the borrowed playable.
    EXPECT_EQ(1, m_Log.Count("curr->m_ChannelGroup->release()"));
    EXPECT_TRUE(output->IsResetPending());

    // Closing the system walks every registered output; an output without a source only waits to start over.
    s_Journal.clear();
    // The first group is gone and its ownership flag cleared, so the second round needs both
    // again.
    ASSERT_EQ(FMOD_OK, System()->createChannelGroup("clip", &group));
    clip->m_ChannelGroup = group;
    clip->m_OwnsChannelGroup = true;
    // Cleared by hand, so that the flag found set below comes from the closing and not from the
    // direct reset.
    output->SetResetPending(false);
    m_Manager->ResetSoundSystem();
    EXPECT_EQ((std::vector<std::string>{"reset mixer", "reset clip", "reset borrowed"}), s_Journal);
    EXPECT_EQ(nullptr, clip->m_ChannelGroup);
    EXPECT_TRUE(output->IsResetPending());
    EXPECT_TRUE(empty->IsResetPending());
}

// A target is seen through its instance ID, and no target reads as 0.
TEST_F(AudioPlayableTest, TheOutputKeepsItsTargetSourcesInstanceIDAndLeavesTheManagerWhenItGoes)
{
    Load();
    AudioPlayableOutput* output = CreateAudioPlayableOutput(*m_Graph, "played");
    EXPECT_EQ(kPlayableDataAudio, output->GetDataKind());
    EXPECT_FALSE(output->SetSourcePlayable(m_Graph->CreatePlayable(kPlayableDataAnimation))) << "not audio";
    EXPECT_EQ(0, output->GetTargetInstanceID());
    GameObject& speaker = NewGameObject("speaker");
    AudioSource& source = AddComponent<AudioSource>(speaker);
    output->SetTarget(&source);
    EXPECT_EQ(source.GetInstanceID(), output->GetTargetInstanceID());
    EXPECT_TRUE(output->IsResetPending());
    output->SetTarget(nullptr);
    EXPECT_EQ(0, output->GetTargetInstanceID());
    DestroyGameObject(speaker);

    // Without this check the empty list at the end would also fit an output that was never listed.
    ASSERT_FALSE(m_Manager->GetPlayableOutputs().empty());
    GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
    GetDirectorManager().ProcessCommands();
    EXPECT_TRUE(m_Manager->GetPlayableOutputs().empty());
    // TearDown destroys the graph behind m_Graph, so a live one has to take the place of the one
    // destroyed here.
    m_Graph = GetDirectorManager().CreateGraph("audio");
}
} // namespace audioplayabletest
