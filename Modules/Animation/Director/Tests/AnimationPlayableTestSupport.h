#pragma once
// Shared set-up of the animation playable tests: a graph, clips built like the sample clips (a root position
// curve and a float curve, here with straight-line keys so that expected values are plain arithmetic), the set
// binding of a clip list turned into an EvalConstant, and a hand-made binding with a value of every kind for
// playables that write values themselves.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Support/EngineTestHarness.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace animationplayabletest
{
constexpr const char* kLevelField = "level";

inline AnimationCurveVec3 StraightVec3(float length, Vector3f from, Vector3f to)
{
    const Vector3f slope = (to - from) / length;
    KeyframeVec3 a(0.0f, from), b(length, to);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = slope;
    AnimationCurveVec3 curve;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

inline AnimationCurve StraightFloat(float length, float from, float to)
{
    const float slope = (to - from) / length;
    Keyframe a(0.0f, from), b(length, to);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = slope;
    AnimationCurve curve;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

// Slots of the hand-made binding.
enum HandSlot : uint32_t
{
    kRootPath = 0,
    kLevelID = 1,
    kCountID = 2,
    kTurnPath = 3,
    kArmPath = 11,
    kLegPath = 12,
};

// A playable that writes the values it holds, marking them written, and notes the outputs it was given.
class WritingPlayable final : public AnimationPlayable
{
public:
    float level = 0.0f;
    int32_t count = 0;
    kestrane::float4 turn{0.0f, 0.0f, 0.0f, 1.0f};
    // Root, arm, leg.
    kestrane::float3 positions[3];
    bool writesLevel = true, writesCount = true, writesTurn = true, writesPositions = true;
    std::vector<const EvalOutput*> outputs;

    int32_t ScriptClassPlace() const override { return AnimationScriptingClasses::kPlace_animationMixerPlayable; }
    void MotionPass(const EvalConstant&, const EvalInput&, EvalOutput& output) override { Write(output); }
    void PosePass(const EvalConstant&, const EvalInput&, EvalOutput& output) override { Write(output); }

private:
    void Write(EvalOutput& output)
    {
        outputs.push_back(&output);
        kestrane::ValueArrayMaskClear(output.mask);
        if (writesLevel)
        {
            output.values->m_FloatValues[0] = level;
            output.mask->m_FloatValues[0] = true;
        }
        if (writesCount)
        {
            output.values->m_IntValues[0] = count;
            output.mask->m_IntValues[0] = true;
        }
        if (writesTurn)
        {
            output.values->m_QuaternionValues[0] = turn;
            output.mask->m_QuaternionValues[0] = true;
        }
        for (uint32_t i = 0; writesPositions && i < 3; ++i)
        {
            output.values->m_PositionValues[i] = positions[i];
            output.mask->m_PositionValues[i] = true;
        }
    }
};

class AnimationPlayableTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Graph = GetDirectorManager().CreateGraph("animation playables");
        // A graph without outputs warns when its passes run.
        m_Graph->CreateScriptOutput("quiet");
    }
    void TearDown() override
    {
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
        for (EvalOutput* output : m_Outputs)
            DestroyEvalOutput(output, m_Allocator);
        kestrane::DestroyValueArray(m_Defaults, m_Allocator);
        kestrane::DestroyValueArrayConstant(m_HandValues, m_Allocator);
        DestroyAnimationSetBindings(m_Bindings, m_Allocator);
        for (AnimationClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        EngineTest::TearDown();
    }

    // The root moves along x from fromX to toX over length seconds and "level" goes from levelFrom to levelTo.
    AnimationClip* NewClip(const char* name, float length, float fromX, float toX, float levelFrom, float levelTo)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(name);
        clip->AddPositionCurve(StraightVec3(length, Vector3f(fromX, 0, 0), Vector3f(toX, 0, 0)), "");
        clip->AddFloatCurve(StraightFloat(length, levelFrom, levelTo), "", TypeOf<MonoBehaviour>(), kLevelField);
        AnimationClipSettings settings = clip->GetSettings();
        settings.stopTime = length;
        clip->SetSettings(settings);
        m_Clips.push_back(clip);
        return clip;
    }
    void AddEvent(AnimationClip& clip, float time)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = "OnStep";
        clip.AddEvent(event);
    }

    // The set binding of the clips (null entries for missing ones) as the passes' constant; build: the clips'
    // blocks are built first.
    void BindClips(std::vector<AnimationClip*> clips, bool build = true)
    {
        for (AnimationClip* clip : clips)
            if (clip != nullptr && build)
                clip->EnsureMuscleClip();
        m_Bindings = CreateAnimationSetBindings(clips.data(), clips.size(), m_Allocator);
        ASSERT_NE(nullptr, m_Bindings);
        const AnimationSet& set = *m_Bindings->animationSet;
        m_Defaults = kestrane::CreateValueArray(set.m_DynamicFullValuesConstant, m_Allocator);
        FillEvalConstant(set, m_Defaults, m_Constant);
        for (uint32_t i = 0; i < m_Constant.values->m_Count; ++i)
            if (m_Constant.values->m_ValueArray[i].m_Type == kestrane::kFloatType)
                m_LevelSlot = (int32_t)m_Constant.values->m_ValueArray[i].m_Index;
    }

    // One value of every kind: root, arm and leg positions, a rotation, a float (default 10) and an int.
    void UseHandBinding()
    {
        const kestrane::ValueConstant entries[] = {
            {kRootPath, kestrane::kPositionType, 0}, {kArmPath, kestrane::kPositionType, 1},
            {kLegPath, kestrane::kPositionType, 2},  {kTurnPath, kestrane::kQuaternionType, 0},
            {kLevelID, kestrane::kFloatType, 0},     {kCountID, kestrane::kInt32Type, 0},
        };
        m_HandValues = kestrane::CreateValueArrayConstant(kestrane::kLastType, 6, m_Allocator);
        for (uint32_t i = 0; i < 6; ++i)
            m_HandValues->m_ValueArray[i] = entries[i];
        m_Constant.values = m_HandValues;
        m_Defaults = kestrane::CreateValueArray(m_HandValues, m_Allocator);
        m_Defaults->m_FloatValues[0] = 10.0f;
        m_Defaults->m_IntValues[0] = 7;
        m_Constant.defaultValues = m_Defaults;
        m_Constant.rootPositionIndex = 0;
        m_Constant.hasRootValues = true;
        m_LevelSlot = 0;
    }

    EvalOutput& NewOutput()
    {
        m_Outputs.push_back(CreateEvalOutput(m_Constant, false, m_Allocator));
        return *m_Outputs.back();
    }

    // Unbind and bind every node the walks reach, then AfterBind on the root with the layer's last pose, as the
    // Animator's rebind does.
    void BindTree(AnimationPlayable& root, const EvalOutput* pose = nullptr)
    {
        std::vector<AnimationPlayable*> pending{&root};
        while (!pending.empty())
        {
            AnimationPlayable* node = pending.back();
            pending.pop_back();
            node->Unbind();
            node->Bind(m_Constant);
            for (int i = 0; i < node->GetInputCount(); ++i)
                if (AnimationPlayable* input = ResolveInput(*node, i))
                    pending.push_back(input);
        }
        root.AfterBind(m_Constant, pose);
    }

    // The Animator's frame: a rebind when the tree asks for one, else AfterBind with the last pose.
    void Refresh(AnimationPlayable& root, const EvalOutput* pose)
    {
        if (TreeNeedsRebind(root))
            BindTree(root, pose);
        else
            root.AfterBind(m_Constant, pose);
    }

    void Evaluate(AnimationPlayable& root, EvalOutput& output)
    {
        root.MotionPass(m_Constant, m_Input, output);
        root.PosePass(m_Constant, m_Input, output);
    }

    float Level(const EvalOutput& output) const { return output.values->m_FloatValues[m_LevelSlot]; }
    float RootX(const EvalOutput& output) const
    {
        return output.values->m_PositionValues[m_Constant.rootPositionIndex].x;
    }

    template <class T> T* Create() { return m_Graph->CreatePlayable<T>(); }
    // previousTime `from`, time `to`, through an explicit set and an ordinary advance.
    static void Step(AnimationPlayable& playable, double from, double to)
    {
        playable.SetTime(from);
        playable.AdvanceTime(0.0);
        playable.AdvanceTime(to - from);
    }
    void Connect(Playable* source, Playable* destination, float weight)
    {
        ASSERT_TRUE(m_Graph->Connect(source, -1, destination, -1));
        destination->SetInputWeight(destination->GetInputCount() - 1, weight);
    }

    PlayableGraph* m_Graph = nullptr;
    kestrane::memory::HeapAllocator m_Allocator{kMemAnimation};
    AnimationSetBindings* m_Bindings = nullptr;
    kestrane::ValueArrayConstant* m_HandValues = nullptr;
    kestrane::ValueArray* m_Defaults = nullptr;
    EvalConstant m_Constant;
    EvalInput m_Input;
    int32_t m_LevelSlot = -1;
    std::vector<AnimationClip*> m_Clips;
    std::vector<EvalOutput*> m_Outputs;
};
} // namespace animationplayabletest
