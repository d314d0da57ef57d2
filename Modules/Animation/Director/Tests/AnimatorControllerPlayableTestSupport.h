/*
 * Small builders fill in controller descriptions, and a fixture turns those into live controllers
 * and the playables that run them. A test describes its states, hands them with its clips to
 * NewController, gives the result to NewPlayable and steps it with Frame. Tests that evaluate the
 * tree or run its motion pass call BindToController first, as it fills the constant those passes
 * take. The fixture records what it creates and at the end destroys playables before controllers.
 */
#pragma once
// Shared set-up of the controller playable tests: controllers written from a description into controller
// assets over clips like the sample clips, a controller playable in the test graph, its frame (the graph's
// prepare pass) and its binding to the controller's set binding, as the Animator will do.

#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationStatePlayables.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Director/Tests/AnimationPlayableTestSupport.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace controllerplayabletest
{
// The number is a position in the clip list that goes with the controller, not an asset ID.
// kNoClip makes a leaf without a clip.
inline controllerwriter::MotionDescription ClipMotion(uint32_t clip)
{
    controllerwriter::MotionDescription motion;
    motion.kind = controllerwriter::MotionDescription::kClip;
    motion.clip = clip;
    return motion;
}

// The state has no transitions; a test adds them to the returned description.
inline controllerwriter::StateDescription StateOf(const char* name, controllerwriter::MotionDescription motion)
{
    controllerwriter::StateDescription state;
    state.name = name;
    state.motion = std::move(motion);
    return state;
}

// A transition of fixed length in seconds, with one condition that holds while the parameter is
// true. It serves bools and triggers alike.
inline controllerwriter::TransitionDescription TransitionTo(const char* destination, const char* parameter,
                                                            float duration)
{
    controllerwriter::TransitionDescription transition;
    transition.destination = destination;
    transition.duration = duration;
    transition.hasFixedDuration = true;
    transition.conditions.push_back({1, parameter, 0.0f});
    return transition;
}

// Uses the writer's own hash, so the IDs given to the playable match those written into the
// controller.
inline uint32_t Hash(const char* name)
{
    return controllerwriter::HashName(name);
}

class ControllerPlayableTest : public animationplayabletest::AnimationPlayableTest
{
protected:
    void TearDown() override
    {
        for (AnimatorControllerPlayable* playable : m_Playables)
            m_Graph->DestroyPlayable(playable->GetHandle());
        // Carries out the requested destruction now, so that no playable still refers to a
        // controller when the controllers go in the next loop.
        GetDirectorManager().ProcessCommands();
        for (AnimatorController* controller : m_Controllers)
            DestroyObjectHighLevel(controller);
        animationplayabletest::AnimationPlayableTest::TearDown();
    }

    // The controller over the clips (null entries for missing ones), its set binding built.
    AnimatorController* NewController(const controllerwriter::ControllerDescription& description,
                                      const std::vector<AnimationClip*>& clips, const char* name = "Hero")
    {
        AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
        controller->SetName(name);
        // Recorded before the data is built, so TearDown removes the controller even when writing
        // it fails.
        m_Controllers.push_back(controller);
        std::map<uint32_t, core::string> names;
        // Written with the controller's own allocator, so the data block belongs to the controller
        // it is set on below.
        kestrane::ControllerConstant* constant =
            controllerwriter::WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_NE(nullptr, constant);
        RuntimeAnimatorController::AnimationClipVector references(kMemAnimation);
        for (AnimationClip* clip : clips)
        {
            if (clip != nullptr)
                clip->EnsureMuscleClip();
            // A missing clip still takes its place as an empty reference. For {a, null, b},
            // ClipMotion(2) has to mean b.
            references.push_back(PPtr<AnimationClip>(clip));
        }
        controller->SetControllerData(constant, 4096, references, names);
        // Comes after SetControllerData, so that the set binding is built from the data just set.
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // One layer of the states, the parameters given.
    AnimatorController* NewController(std::vector<controllerwriter::StateDescription> states,
                                      std::vector<controllerwriter::ParameterDescription> parameters,
                                      const std::vector<AnimationClip*>& clips)
    {
        controllerwriter::ControllerDescription description;
        description.parameters = std::move(parameters);
        controllerwriter::LayerDescription layer;
        // The layer name is part of each state's full path: state "Idle" is found as "Base.Idle".
        layer.name = "Base";
        layer.states = std::move(states);
        description.layers = {layer};
        return NewController(description, clips);
    }

    // A null controller is allowed and leaves a playable that reports itself invalid.
    // SetController builds the tree, so the result can be inspected before any frame.
    AnimatorControllerPlayable* NewPlayable(RuntimeAnimatorController* controller)
    {
        AnimatorControllerPlayable* playable = Create<AnimatorControllerPlayable>();
        m_Playables.push_back(playable);
        playable->SetController(controller);
        return playable;
    }

    // The graph's prepare pass reaching the playable with this step.
    static void Frame(AnimatorControllerPlayable& playable, double deltaTime)
    {
        // The frame data keeps its defaults: the step reaches the playable through the traverse
        // data.
        FrameData frame;
        PlayableTraverseData data{&frame, &playable, nullptr, 0, nullptr, deltaTime, 1.0f, false};
        playable.PrepareFrame(data);
    }

    // The passes' constant from the controller's set binding; the tree bound to it.
    void BindToController(AnimatorControllerPlayable& playable)
    {
        AnimationSetBindings* bindings = playable.GetController()->GetAnimationSetBindings();
        ASSERT_NE(nullptr, bindings);
        const AnimationSet& set = *bindings->animationSet;
        // The default values are laid out for this controller's set and must exist before
        // FillEvalConstant, which takes them for m_Constant. The tree is bound last.
        m_Defaults = kestrane::CreateValueArray(set.m_DynamicFullValuesConstant, m_Allocator);
        FillEvalConstant(set, m_Defaults, m_Constant);
        BindTree(playable);
    }

    // Gives null when the slot holds the pose playable, as slot 0 does during an interrupted
    // transition.
    static AnimationBlendTreePlayable* Slot(AnimationStateMachineMixerPlayable& mixer, int slot)
    {
        return dynamic_cast<AnimationBlendTreePlayable*>(mixer.GetSlot(slot));
    }
    // The index counts state machines, not layers: a synchronized layer has no machine of its own.
    static kestrane::StateMachineMemory& Machine(const AnimatorControllerPlayable& playable, uint32_t index = 0)
    {
        return *playable.GetControllerMemory()->m_StateMachineMemory[index];
    }

    std::vector<AnimatorController*> m_Controllers;
    // A test that destroys a playable itself must also take it out of this list, or TearDown would
    // destroy it a second time.
    std::vector<AnimatorControllerPlayable*> m_Playables;
};
} // namespace controllerplayabletest
