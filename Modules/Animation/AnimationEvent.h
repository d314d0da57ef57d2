#pragma once
// A named call that a clip asks for at a point of its time line, and its delivery to the scripts of the
// game object that plays the clip.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class AnimationState;
class Component;
struct AnimatorStateInfo;
struct AnimatorClipInfo;

struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    // Handed to scripts unchanged; delivery does not read it.
    int32_t messageOptions = 0;

    // Set only while a receiver is called: who fires the event.
    AnimationState* stateSender = nullptr;
    const AnimatorStateInfo* stateInfo = nullptr;
    const AnimatorClipInfo* clipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// Calls the method named by the event on every script of the component's game object that has it, in
// component order, with the argument its one parameter asks for. False, calling nothing, when the game
// object is not active in the hierarchy.
bool FireEvent(AnimationEvent& event, Component& component, AnimationState* stateSender,
               const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);
