#pragma once
// The output that connects a playable graph to one Animator: it resolves the animation playable that really
// feeds it (pass-through playables stepped over), keeps itself registered with its target, and schedules the
// target's two evaluation passes in the director's phases.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Director/Core/PlayableOutput.h"

#include <vector>

class AnimationPlayable;
class AnimationPlayableOutput;
class Object;
struct EvalConstant;
struct EvalInput;
struct EvalOutput;

// What an output asks of the component it drives (the Animator).
class AnimationOutputTarget
{
public:
    // An output already held is ignored.
    virtual void AddAnimationOutput(AnimationPlayableOutput& output) = 0;
    virtual void RemoveAnimationOutput(AnimationPlayableOutput& output) = 0;
    virtual void EvaluateAnimationOutput(AnimationPlayableOutput& output, int sourcePort) = 0;
    // 1: the target animates physics and evaluates in the fixed steps.
    virtual int GetAnimationUpdateMode() const = 0;
    virtual Object* GetTargetObject() = 0;
    // The two passes of a frame: root motion and events, then the pose and its writes. Each runs once per
    // row over all outputs whose targets name it.
    virtual PlayableOutputPhaseCallback GetFirstPassFunction() const = 0;
    virtual PlayableOutputPhaseCallback GetSecondPassFunction() const = 0;

protected:
    ~AnimationOutputTarget() = default;
};

class AnimationPlayableOutput final : public PlayableOutput
{
public:
    AnimationPlayableOutput(const char* name, PlayableGraph* graph);
    ~AnimationPlayableOutput() override;

    ScriptingClassPtr GetScriptClass() const override;
    bool IsScriptClass(ScriptingClassPtr klass) const override;
    void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list) override;
    bool SetSourcePlayable(Playable* playable) override;
    void OnTargetDestroyed(Object* target) override;
    void SetSourcePort(int port) override;
    void OnTopologyChanged() override { ResolveSource(); }
    void OnDestroy() override { ReleaseFromTarget(); }

    const core::string& GetName() const { return m_Name; }
    AnimationOutputTarget* GetTarget() const { return m_Target; }
    void SetTarget(AnimationOutputTarget* target);
    void RegisterWithTarget();
    void ReleaseFromTarget();
    // Resolves the source again and has the target evaluate the output now.
    void EvaluateNow();
    AnimationPlayable* GetResolvedSource() const { return m_ResolvedSource; }
    AnimationPlayable* ResolveSource();
    // Whether any playable of the source's tree changed its connections: the tree is walked again only
    // after the graph's topology changed since the last walk that found none.
    bool SourceTopologyChanged(AnimationPlayable& source);

    static void RunFirstPasses(const dynamic_array<PlayableOutput*>& outputs);
    static void RunSecondPasses(const dynamic_array<PlayableOutput*>& outputs);

    int32_t m_Reserved = 0;

private:
    core::string m_Name;
    AnimationOutputTarget* m_Target = nullptr;
    AnimationPlayable* m_ResolvedSource = nullptr;
    // The source and graph topology of the last tree walk that found no change.
    AnimationPlayable* m_UnchangedSource = nullptr;
    uint32_t m_UnchangedTopology = 0;
};

// The graph's creation of an animation output: no target, no resolved source.
AnimationPlayableOutput* CreateAnimationPlayableOutput(PlayableGraph& graph, const char* name);

// Both passes of the output's resolved source into result; false, touching nothing, without one.
bool EvaluateAnimationOutputPasses(AnimationPlayableOutput& output, const EvalConstant& constant,
                                   const EvalInput& input, EvalOutput& result);
