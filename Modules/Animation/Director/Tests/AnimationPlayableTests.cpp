// The animation playable base and output: pass-through resolution, weights handed down to clip events,
// rebind requests up a chain of single outputs, topology flags, the output's source kinds, target registration
// and the rows of its two passes.

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/Tests/AnimationPlayableTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
namespace animationplayablebase
{
using namespace animationplayabletest;

// Stands in for the Animator: notes what the output asks of it.
class RecordingTarget final : public AnimationOutputTarget
{
public:
    // Calls in the order they arrive. Tests compare the whole sequence, so an extra or missing
    // registration fails them.
    std::vector<std::string> calls;
    // The outputs registered at the moment, each at most once. They belong to the graph, not to
    // this target.
    std::vector<AnimationPlayableOutput*> held;
    // Value 1 sends the output's passes to rows 0 and 1; the values 0 and 2 leave them on rows 3
    // and 4.
    int updateMode = 0;
    // Starts as a pointer that is neither null nor real, so that a null found later proves an
    // evaluation took place and saw no source. It is only compared, not followed.
    AnimationPlayable* evaluatedSource = reinterpret_cast<AnimationPlayable*>(1);
    virtual ~RecordingTarget() = default;

    void AddAnimationOutput(AnimationPlayableOutput& output) override
    {
        // Noted before the duplicate check: a repeated add shows in calls but leaves held with one
        // entry.
        calls.push_back("add");
        for (AnimationPlayableOutput* o : held)
            if (o == &output)
                return;
        held.push_back(&output);
    }
    void RemoveAnimationOutput(AnimationPlayableOutput& output) override
    {
        calls.push_back("remove");
        // The loop goes on after erasing, which skips the element that moved into the gap. That
        // does no harm because an output is held at most once.
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i] == &output)
                held.erase(held.begin() + (long)i);
    }
    void EvaluateAnimationOutput(AnimationPlayableOutput& output, int port) override
    {
        calls.push_back("evaluate " + std::to_string(port));
        // Resolved at the time of the call, so it reflects the source and port the output has
        // then.
        evaluatedSource = output.GetResolvedSource();
    }
    int GetAnimationUpdateMode() const override { return updateMode; }
    Object* GetTargetObject() override { return nullptr; }
    // The pass functions are static and receive only a list of outputs, so Note has to find its
    // way back to a recording target through each of them.
    PlayableOutputPhaseCallback GetFirstPassFunction() const override { return &First; }
    PlayableOutputPhaseCallback GetSecondPassFunction() const override { return &Second; }
    static void Note(const dynamic_array<PlayableOutput*>& outputs, const char* pass)
    {
        // Both casts are unchecked: each output in the list must be an animation output whose
        // target is a RecordingTarget.
        for (PlayableOutput* output : outputs)
            static_cast<RecordingTarget*>(static_cast<AnimationPlayableOutput*>(output)->GetTarget())->calls.push_back(pass);
    }
    static void First(const dynamic_array<PlayableOutput*>& outputs) { Note(outputs, "first"); }
    static void Second(const dynamic_array<PlayableOutput*>& outputs) { Note(outputs, "second"); }
};

class AnimationPlayableBaseTest : public AnimationPlayableTest
{
protected:
    // Makes a node that hands on its inputs instead of being a source itself.
    Playable* PassThrough(int inputs)
    {
        Playable* p = m_Graph->CreatePlayable(kPlayableDataAnimation);
        p->m_Flags |= kPlayablePassthrough;
        // The inputs must exist before a test connects to them by number, as a connection to a
        // missing input is refused.
        p->SetInputCount(inputs);
        return p;
    }
};

TEST_F(AnimationPlayableBaseTest, AnOutputOverAPassThroughWithoutInputAtItsPortResolvesToNothingAndEvaluatesNothing)
{
    UseHandBinding();
    WritingPlayable* writer = Create<WritingPlayable>();
    writer->level = 3.0f;
    Playable* pass = PassThrough(1);
    ASSERT_TRUE(pass->ConnectInput(writer, 0, 0));
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "out");
    ASSERT_TRUE(output->SetSourcePlayable(pass));

    output->SetSourcePort(0);
    EXPECT_EQ(writer, output->GetResolvedSource()) << "port 0 has the writer";
    // The node has only input 0, so port 1 leads nowhere. The result must be null and not fall
    // back to the writer.
    output->SetSourcePort(1);
    EXPECT_EQ(nullptr, output->GetResolvedSource());

    RecordingTarget target;
    output->SetTarget(&target);
    output->EvaluateNow();
    // Null has replaced the dummy pointer, so the target was asked to evaluate even though nothing
    // resolved.
    EXPECT_EQ(nullptr, target.evaluatedSource);
    EvalOutput& result = NewOutput();
    // A marker that shows whether the refused evaluation wrote to the result after all.
    result.values->m_FloatValues[0] = -1.0f;
    EXPECT_FALSE(EvaluateAnimationOutputPasses(*output, m_Constant, m_Input, result));
    EXPECT_EQ(-1.0f, result.values->m_FloatValues[0]);
    EXPECT_TRUE(writer->outputs.empty());
    // The target is a local while the output lives until the graph is destroyed, so the output has
    // to let go of it first.
    output->SetTarget(nullptr);
}

TEST_F(AnimationPlayableBaseTest, TwoPassThroughHopsFollowThePortsTheirConnectionsRecorded)
{
    AnimationClip* wanted = NewClip("wanted", 1, 0, 1, 0, 1);
    AnimationClip* decoy = NewClip("decoy", 1, 0, 1, 0, 1);
    AnimationClipPlayable* clip = m_Graph->CreatePlayable<AnimationClipPlayable>(wanted);
    AnimationClipPlayable* other = m_Graph->CreatePlayable<AnimationClipPlayable>(decoy);
    AnimationClipPlayable* third = m_Graph->CreatePlayable<AnimationClipPlayable>(decoy);
    Playable* lower = PassThrough(3);
    Playable* upper = PassThrough(2);
    // The extra output ports are needed before connections can leave from port 2 of lower and port
    // 1 of upper.
    lower->SetOutputCount(3);
    upper->SetOutputCount(2);
    ASSERT_TRUE(m_Graph->Connect(other, 0, lower, 0));
    ASSERT_TRUE(m_Graph->Connect(clip, 0, lower, 2));
    // The output's port 1 leads to upper's input 1, whose connection recorded port 2 of lower.
    ASSERT_TRUE(m_Graph->Connect(third, 0, upper, 0));
    // Each hop uses the port its own connection recorded: output port 1, upper input 1, lower port
    // 2, lower input 2, clip. Reusing port 1 at lower would end at its empty input 1, and port 0
    // would give a decoy.
    ASSERT_TRUE(m_Graph->Connect(lower, 2, upper, 1));
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "out");
    ASSERT_TRUE(output->SetSourcePlayable(upper));
    output->SetSourcePort(1);
    EXPECT_EQ(clip, output->GetResolvedSource());
    output->SetSourcePort(0);
    EXPECT_EQ(third, output->GetResolvedSource());

    // A mixer sees the same through ResolveInput.
    AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
    // The mixer's input 0 records port 1 of upper and so starts the same walk that the output made
    // from its port 1.
    ASSERT_TRUE(m_Graph->Connect(upper, 1, mixer, -1));
    EXPECT_EQ(clip, ResolveInput(*mixer, 0));
    EXPECT_EQ(nullptr, ResolveInput(*mixer, 1)) << "beyond the input count";
}

TEST_F(AnimationPlayableBaseTest, ClipEventsReceiveTheProductOfTheWeightsOnTheirPath)
{
    AnimationClip* steps = NewClip("steps", 1, 0, 1, 0, 1);
    // Added before BindClips, which builds the clip's blocks.
    AddEvent(*steps, 0.5f);
    BindClips({steps});
    AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
    AnimationMixerPlayable* first = Create<AnimationMixerPlayable>();
    AnimationMixerPlayable* second = Create<AnimationMixerPlayable>();
    Connect(first, mixer, 0.5f);
    Connect(second, mixer, 0.25f);
    AnimationClipPlayable* a = m_Graph->CreatePlayable<AnimationClipPlayable>(steps);
    AnimationClipPlayable* b = m_Graph->CreatePlayable<AnimationClipPlayable>(steps);
    Connect(a, first, 0.5f);
    Connect(b, second, 0.5f);
    BindTree(*mixer);

    dynamic_array<ClipEventSpan> spans(kMemTempAlloc);
    // Starts from weight 1, and each mixer multiplies by its input's weight on the way down: 0.5 x
    // 0.5 = 0.25 and 0.25 x 0.5 = 0.125. The spans follow the order of the inputs.
    mixer->CollectClipEvents(spans, 1.0f);
    ASSERT_EQ(2u, spans.size());
    EXPECT_FLOAT_EQ(0.25f, spans[0].weight);
    EXPECT_FLOAT_EQ(0.125f, spans[1].weight);
    EXPECT_EQ(steps, spans[0].clip);
}

TEST_F(AnimationPlayableBaseTest, ARebindRequestMarksOnlyTheNearestAnimationPlayableOfTheSingleOutputChain)
{
    AnimationClipPlayable* clip = Create<AnimationClipPlayable>();
    Playable* pass = PassThrough(1);
    AnimationMixerPlayable* fork = Create<AnimationMixerPlayable>();
    // The second output is what ends the chain at fork, since only nodes with a single output are
    // passed on the way up.
    fork->SetOutputCount(2);
    AnimationMixerPlayable* left = Create<AnimationMixerPlayable>();
    AnimationMixerPlayable* right = Create<AnimationMixerPlayable>();
    ASSERT_TRUE(m_Graph->Connect(clip, 0, pass, 0));
    ASSERT_TRUE(m_Graph->Connect(pass, 0, fork, -1));
    ASSERT_TRUE(m_Graph->Connect(fork, 0, left, -1));
    ASSERT_TRUE(m_Graph->Connect(fork, 1, right, -1));

    // With 0 the walk goes from clip through pass to fork. With 1 it stops at pass, one node short
    // of that.
    EXPECT_EQ(fork, FindTopOfChain(*clip, 0));
    EXPECT_EQ(pass, FindTopOfChain(*clip, 1));
    RequestRebind(*clip);
    // The clip carries the request itself, and fork only learns that something below it needs a
    // rebind. Left and right lie beyond the fork and must stay unmarked.
    EXPECT_TRUE(clip->m_NeedsRebind);
    EXPECT_FALSE(clip->m_SubtreeNeedsRebind);
    EXPECT_TRUE(fork->m_SubtreeNeedsRebind);
    EXPECT_FALSE(left->m_SubtreeNeedsRebind);
    EXPECT_FALSE(right->m_SubtreeNeedsRebind);

    // A playable on top of its own chain marks itself only as needing a rebind.
    RequestRebind(*left);
    EXPECT_TRUE(left->m_NeedsRebind);
    EXPECT_FALSE(left->m_SubtreeNeedsRebind);
}

TEST_F(AnimationPlayableBaseTest, EveryInputConnectionMarksTheTopologyChangedEvenARefusedOne)
{
    AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
    AnimationClipPlayable* clip = Create<AnimationClipPlayable>();
    EXPECT_FALSE(mixer->m_TopologyChanged);
    // The flag is raised even though the connection fails, so a raised flag does not prove that
    // the inputs really changed.
    EXPECT_FALSE(mixer->ConnectInput(clip, 5, 0)) << "no input 5";
    EXPECT_TRUE(mixer->m_TopologyChanged);
    EXPECT_TRUE(TreeTopologyChanged(*mixer));

    // AfterBind lowers the flag, which lets the next connection be seen as a new change.
    mixer->AfterBind(m_Constant, nullptr);
    EXPECT_FALSE(mixer->m_TopologyChanged);
    ASSERT_TRUE(m_Graph->Connect(clip, 0, mixer, -1));
    EXPECT_TRUE(mixer->m_TopologyChanged);
    mixer->AfterBind(m_Constant, nullptr);
    // Set by hand on the clip alone. The mixer's own flag is down again, so a yes for the tree can
    // come only from looking at its inputs.
    clip->m_TopologyChanged = 1;
    EXPECT_TRUE(TreeTopologyChanged(*mixer)) << "a changed input counts for the tree";
}

TEST_F(AnimationPlayableBaseTest, TheOutputTakesAnimationAndScriptSourcesAndRefusesAudio)
{
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "out");
    EXPECT_EQ(nullptr, output->GetTarget());
    EXPECT_EQ(nullptr, output->GetResolvedSource());
    EXPECT_EQ(0, output->m_Reserved);
    EXPECT_FALSE(output->SetSourcePlayable(m_Graph->CreatePlayable(kPlayableDataAudio)));
    // The refused source must not have been stored.
    EXPECT_EQ(nullptr, output->GetSourcePlayable());
    EXPECT_TRUE(output->SetSourcePlayable(Create<AnimationClipPlayable>()));
    // Accepted while a clip playable is already the source, so the output need not be empty to
    // take a script playable.
    EXPECT_TRUE(output->SetSourcePlayable(m_Graph->CreatePlayable(kPlayableDataScript)));
}

TEST_F(AnimationPlayableBaseTest, TheTwoPassesGoToTheAnimationRowsOrTheFixedStepRowsInPhysicsMode)
{
    struct Case
    {
        bool target;
        int updateMode;
        int firstRow, secondRow;
    };
    // Only update mode 1 moves the passes to rows 0 and 1. An output without a target uses rows 3
    // and 4, the same as modes 0 and 2.
    const Case cases[] = {{false, 0, 3, 4}, {true, 0, 3, 4}, {true, 2, 3, 4}, {true, 1, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " mode " << c.updateMode);
        AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "out");
        RecordingTarget target;
        target.updateMode = c.updateMode;
        if (c.target)
            output->SetTarget(&target);
        std::vector<PhaseCallbackRequest> list;
        output->CollectPhaseCallbacks(list);
        ASSERT_EQ(2u, list.size());
        // The order of the list matters as well: the first pass comes before the second.
        EXPECT_EQ(c.firstRow, list[0].row);
        EXPECT_EQ(c.secondRow, list[1].row);
        dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
        outputs.push_back(output);
        // Called for the case without a target too, where the callbacks must cope with such an
        // output and leave the recording target untouched.
        list[0].callback(outputs);
        list[1].callback(outputs);
        // The single "add" comes from SetTarget; collecting the callbacks must not register the
        // output again.
        EXPECT_EQ(c.target ? std::vector<std::string>({"add", "first", "second"}) : std::vector<std::string>(),
                  target.calls);
        // The target ends with this turn of the loop, but the output stays in the graph until
        // TearDown.
        output->SetTarget(nullptr);
    }
}

TEST_F(AnimationPlayableBaseTest, AnOutputStaysRegisteredWithItsTargetAcrossSourceAndPortChanges)
{
    RecordingTarget target;
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "out");
    output->SetTarget(&target);
    AnimationClipPlayable* clip = Create<AnimationClipPlayable>();
    output->SetSourcePlayable(clip);
    EXPECT_EQ(clip, output->GetResolvedSource());
    output->SetSourcePort(0);
    ASSERT_EQ(1u, target.held.size());
    // SetTarget gives the first "add". The source change and the port change each give a "remove"
    // and an "add", so the target sees the output anew after either.
    EXPECT_EQ((std::vector<std::string>{"add", "remove", "add", "remove", "add"}), target.calls);
    output->EvaluateNow();
    EXPECT_EQ(clip, target.evaluatedSource);
    EXPECT_EQ("evaluate 0", target.calls.back());

    RecordingTarget other;
    // A change of target must take the output out of the old one as well as enter it into the new
    // one.
    output->SetTarget(&other);
    EXPECT_TRUE(target.held.empty());
    EXPECT_EQ(1u, other.held.size());
    // Null is what this target's GetTargetObject returns. The call also detaches the output, so
    // neither local target is still referenced when the test ends.
    output->OnTargetDestroyed(nullptr);
    EXPECT_EQ(nullptr, output->GetTarget()) << "the target's object went away";
    EXPECT_TRUE(other.held.empty());
}
} // namespace animationplayablebase
} // namespace
