#pragma once
// For tests of code that sets an Animator's parameters: a controller of one layer and one motionless state
// that holds the named bools, triggers and floats, written by the block builder, and the values read back
// through the Animator's controller playable. A controller given to an Animator goes with it, so that a test
// that destroys its objects leaves none behind.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace animatorparametertest
{
inline controllerwriter::ParameterDescription Bool(const char* name)
{
    return {name, kestrane::kBoolType, 0.0f};
}
inline controllerwriter::ParameterDescription Trigger(const char* name)
{
    return {name, kestrane::kTriggerType, 0.0f};
}
inline controllerwriter::ParameterDescription Float(const char* name)
{
    return {name, kestrane::kFloatType, 0.0f};
}

// Destroys the controllers it made that are still there.
class ParameterControllers
{
public:
    ParameterControllers() = default;
    ParameterControllers(const ParameterControllers&) = delete;
    ParameterControllers& operator=(const ParameterControllers&) = delete;
    ~ParameterControllers()
    {
        for (InstanceID id : m_Made)
            if (Object* controller = Object::IDToPointer(id))
                DestroyObjectHighLevel(controller);
    }

    AnimatorController* Make(std::vector<controllerwriter::ParameterDescription> parameters)
    {
        controllerwriter::ControllerDescription description;
        description.parameters = std::move(parameters);
        controllerwriter::LayerDescription layer;
        layer.name = "Base";
        controllerwriter::StateDescription idle;
        idle.name = "Idle";
        layer.states = {idle};
        description.layers = {layer};
        AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
        controller->SetName("Parameters");
        std::map<uint32_t, core::string> names;
        kestrane::ControllerConstant* constant =
            controllerwriter::WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
        RuntimeAnimatorController::AnimationClipVector clips(kMemAnimation);
        controller->SetControllerData(constant, 4096, clips, names);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(controller->GetInstanceID());
        return controller;
    }
    // The Animator plays such a controller from now on, until it is destroyed.
    void Give(Animator& animator, std::vector<controllerwriter::ParameterDescription> parameters)
    {
        AnimatorController* controller = Make(std::move(parameters));
        animator.SetRuntimeAnimatorController(controller);
        animator.Prepare();
        Object::AddEvent(&animator, &DestroyWithAnimator, reinterpret_cast<void*>(intptr_t(controller->GetInstanceID())));
    }

private:
    static void DestroyWithAnimator(void* controllerID, Object* animator, int eventKind)
    {
        if (eventKind != kObjectWillDestroyEvent)
            return;
        Object::RemoveEvent(animator, &DestroyWithAnimator, controllerID);
        if (Object* controller = Object::IDToPointer(InstanceID(intptr_t(controllerID))))
            DestroyObjectHighLevel(controller);
    }

    std::vector<InstanceID> m_Made;
};

// A bool's or trigger's value in the Animator's first controller playable; false when it has none.
inline bool BoolOf(Animator& animator, const std::string& name)
{
    const dynamic_array<AnimatorControllerPlayable*>& playables = animator.GetControllerPlayables();
    bool value = false;
    if (playables.empty() ||
        playables[0]->GetBool(uint32_t(Animator::StringToHash(name)), value) != kParameterDone)
        return false;
    return value;
}
} // namespace animatorparametertest
