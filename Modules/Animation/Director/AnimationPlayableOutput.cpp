/*
 * Ties a graph output to the target it animates and lets the director run the target's two passes.
 * Changing the source, port or target always releases the output from its target first and
 * registers it again afterwards, so the target never holds it across a change. Registering and
 * evaluating both resolve the source anew, stepping over pass-through playables to the one that
 * does the work. The static pass callbacks receive many outputs at once and sort them by the pass
 * function of their targets.
 */
#include "Modules/Animation/Director/AnimationPlayableOutput.h"

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

#include <algorithm>

bool AnimationPlayableOutput::SourceTopologyChanged(AnimationPlayable& source)
{
    const PlayableGraph* graph = GetGraph();
    // Only the answer "unchanged" is remembered, and it holds for one source at one topology
    // version. That spares walking the tree again until the graph's version moves.
    if (graph != nullptr && m_UnchangedSource == &source && m_UnchangedTopology == graph->GetTopologyVersion())
        return false;
    const bool changed = TreeTopologyChanged(source);
    // After a change nothing is remembered, so the tree is walked on each call until its flags are
    // cleared. Without a graph there is no version to compare, so nothing is kept either.
    m_UnchangedSource = changed || graph == nullptr ? nullptr : &source;
    m_UnchangedTopology = graph != nullptr ? graph->GetTopologyVersion() : 0;
    return changed;
}

namespace
{
namespace animationoutput
{
// Director phase rows of the two passes.
constexpr int kFixedUpdateRow = 0;
constexpr int kFixedUpdatePostPhysicsRow = 1;
constexpr int kAnimationBeginRow = 3;
constexpr int kAnimationEndRow = 4;
constexpr int kPhysicsUpdateMode = 1;
} // namespace animationoutput
} // namespace

AnimationPlayableOutput::AnimationPlayableOutput(const char* name, PlayableGraph* graph)
    : PlayableOutput(name, graph, kPlayableDataAnimation), m_Name(name != nullptr ? name : "")
{
}

AnimationPlayableOutput::~AnimationPlayableOutput()
{
    // Otherwise the target would be left with a reference to a destroyed output.
    ReleaseFromTarget();
}

ScriptingClassPtr AnimationPlayableOutput::GetScriptClass() const
{
    return AnimationModuleScriptClass(AnimationScriptingClasses::kPlace_animationPlayableOutput);
}

bool AnimationPlayableOutput::IsScriptClass(ScriptingClassPtr klass) const
{
    return klass != nullptr && (klass == GetScriptClass() || PlayableOutput::IsScriptClass(klass));
}

void AnimationPlayableOutput::CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list)
{
    using namespace animationoutput;
    // The target's update mode is read when the callbacks are collected and moves both passes
    // together. An output without a target uses the animation rows.
    const bool physics = m_Target != nullptr && m_Target->GetAnimationUpdateMode() == kPhysicsUpdateMode;
    list.push_back(PhaseCallbackRequest{&RunFirstPasses, physics ? kFixedUpdateRow : kAnimationBeginRow});
    list.push_back(PhaseCallbackRequest{&RunSecondPasses, physics ? kFixedUpdatePostPhysicsRow : kAnimationEndRow});
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    ReleaseFromTarget();
    const bool accepted = PlayableOutput::SetSourcePlayable(playable);
    // Registers again even if the new source was refused, since the output was released above in
    // any case.
    RegisterWithTarget();
    return accepted;
}

void AnimationPlayableOutput::SetSourcePort(int port)
{
    ReleaseFromTarget();
    PlayableOutput::SetSourcePort(port);
    RegisterWithTarget();
}

void AnimationPlayableOutput::OnTargetDestroyed(Object* target)
{
    // The destruction of other objects is ignored. SetTarget(nullptr) still calls the old target
    // to remove this output before forgetting it.
    if (m_Target != nullptr && m_Target->GetTargetObject() == target)
        SetTarget(nullptr);
}

void AnimationPlayableOutput::SetTarget(AnimationOutputTarget* target)
{
    ReleaseFromTarget();
    m_Target = target;
    RegisterWithTarget();
}

void AnimationPlayableOutput::RegisterWithTarget()
{
    // Done before the target is told, so that m_ResolvedSource is already current when
    // AddAnimationOutput receives this output.
    ResolveSource();
    if (m_Target != nullptr)
        m_Target->AddAnimationOutput(*this);
}

void AnimationPlayableOutput::ReleaseFromTarget()
{
    if (m_Target != nullptr)
        m_Target->RemoveAnimationOutput(*this);
}

void AnimationPlayableOutput::EvaluateNow()
{
    ResolveSource();
    if (m_Target != nullptr)
        m_Target->EvaluateAnimationOutput(*this, GetSourcePort());
}

AnimationPlayable* AnimationPlayableOutput::ResolveSource()
{
    Playable* current = GetLiveSourcePlayable();
    // A negative port means none was chosen and is read as input 0 of a pass-through source.
    int port = GetSourcePort() < 0 ? 0 : GetSourcePort();
    const int limit = GetGraph() != nullptr ? GetGraph()->GetPlayableCount() + 1 : 1024;
    for (int hop = 0; current != nullptr && (current->m_Flags & kPlayablePassthrough) != 0; ++hop)
    {
        // A chain that exceeds the hop limit, or asks for an input the playable lacks, resolves to
        // no source at all.
        if (hop > limit || port >= current->GetInputCount())
        {
            current = nullptr;
            break;
        }
        const PlayableInput& entry = current->GetInput(port);
        current = entry.source;
        port = entry.sourcePort;
    }
    // Stored only when it changed: the graph's job reads this output's line each frame, and the passes resolve
    // the source several times a frame on the main thread.
    AnimationPlayable* resolved = AsAnimationPlayable(current);
    if (m_ResolvedSource != resolved)
        m_ResolvedSource = resolved;
    return resolved;
}

namespace
{
namespace animationoutput
{
// Each kind of target runs its pass once, over its outputs in list order.
void RunPassesByTarget(const dynamic_array<PlayableOutput*>& outputs, bool first)
{
    // Distinct functions in order of first appearance. Outputs A, B, C whose targets give f, g, f
    // lead to f with A and C, then g with B.
    std::vector<PlayableOutputPhaseCallback> functions;
    for (PlayableOutput* output : outputs)
        if (AnimationOutputTarget* target = static_cast<AnimationPlayableOutput*>(output)->GetTarget())
        {
            PlayableOutputPhaseCallback function = first ? target->GetFirstPassFunction() : target->GetSecondPassFunction();
            if (function != nullptr && std::find(functions.begin(), functions.end(), function) == functions.end())
                functions.push_back(function);
        }
    // With a single function the list is handed over unfiltered, so it may include outputs that
    // have no target or whose target gave no function.
    if (functions.size() == 1)
    {
        functions[0](outputs);
        return;
    }
    for (PlayableOutputPhaseCallback function : functions)
    {
        // This list lives for one turn of the loop, so a pass function must not keep a reference
        // to it.
        dynamic_array<PlayableOutput*> own(kMemTempAlloc);
        for (PlayableOutput* output : outputs)
            if (AnimationOutputTarget* target = static_cast<AnimationPlayableOutput*>(output)->GetTarget())
                if ((first ? target->GetFirstPassFunction() : target->GetSecondPassFunction()) == function)
                    own.push_back(output);
        function(own);
    }
}
} // namespace animationoutput
} // namespace

void AnimationPlayableOutput::RunFirstPasses(const dynamic_array<PlayableOutput*>& outputs)
{
    animationoutput::RunPassesByTarget(outputs, true);
}

void AnimationPlayableOutput::RunSecondPasses(const dynamic_array<PlayableOutput*>& outputs)
{
    animationoutput::RunPassesByTarget(outputs, false);
}

AnimationPlayableOutput* CreateAnimationPlayableOutput(PlayableGraph& graph, const char* name)
{
    return graph.CreateOutput<AnimationPlayableOutput>(name, &graph);
}

bool EvaluateAnimationOutputPasses(AnimationPlayableOutput& output, const EvalConstant& constant,
                                   const EvalInput& input, EvalOutput& result)
{
    // Resolved here rather than taken from m_ResolvedSource, so a connection changed since the
    // last pass is honoured. Without a source the result is left untouched.
    AnimationPlayable* source = output.ResolveSource();
    if (source == nullptr)
        return false;
    // Root motion comes before the pose, and both write into the same result, so the pose pass can
    // find there what the motion pass left.
    source->MotionPass(constant, input, result);
    source->PosePass(constant, input, result);
    return true;
}
