/*
 * Implements a node of the playable graph: its links to other nodes, its local clock, its lifetime
 * and its calls into script. A link is stored twice, as an input entry at the consumer and an
 * output entry at the source; ConnectInput and SetOutput each write one side, while
 * DisconnectInput clears both. Time moves through SetTime and AdvanceTime, which share a flag so
 * that an explicit time replaces one step. Script calls go through a callback index that is looked
 * up lazily and reset whenever the script object changes.
 */
#include "Runtime/Director/Core/Playable.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kPlayableSource[] = "Runtime/Director/Core/Playable";

#define PORT_ERROR(...) DebugStringToFilePrintf(kPlayableSource, 0, kLogModeError, __VA_ARGS__)
} // namespace

// The DBL_MAX duration means the clock has no practical end until one is set. One unconnected
// output is added at once, and SetOutputCount refuses counts below 1, so port 0 exists from the
// start.
Playable::Playable(uint32_t dataKind) : m_Duration(DBL_MAX), m_DataKind(dataKind)
{
    m_Ports = GetDirectorManager().TakePorts(0);
    m_Ports->outputs.push_back(nullptr);
}

Playable::~Playable()
{
    GetDirectorManager().ReturnPorts(m_Ports);
    if (m_HandleNode != nullptr)
    {
        // The version must move before the node returns to the pool, where another playable may
        // take it. A handle with version 6 then meets version 8 and resolves to null instead of to
        // the node's next owner.
        m_HandleNode->Invalidate();
        GetDirectorManager().ReturnPlayableNode(m_HandleNode);
    }
    m_ScriptObject.Release();
}

// The node is taken at the first request and kept, so handles made between two invalidations
// compare equal.
HPlayable Playable::GetHandle()
{
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().TakePlayableNode();
        m_HandleNode->target = this;
    }
    HPlayable handle;
    handle.node = m_HandleNode;
    handle.version = m_HandleNode->version;
    return handle;
}

void Playable::MarkTopologyChanged()
{
    m_Flags |= kPlayableConnectionsChanged;
    if (m_Graph != nullptr)
        m_Graph->MarkTopologyChanged();
}

// Replaces the whole port record with one of the next size class, or doubles the arrays in place
// once class 4, the largest, is reached. References into the old arrays must not be used after
// this call, because the old record goes back to the pool.
void Playable::GrowPorts()
{
    PlayablePorts* ports = m_Ports;
    if (ports->sizeClass >= kPortSizeClassCount - 1)
    {
        const size_t doubled = ports->inputs.capacity() * 2;
        ports->inputs.reserve(doubled);
        ports->outputs.reserve(doubled);
        return;
    }
    PlayablePorts* larger = GetDirectorManager().TakePorts(ports->sizeClass + 1);
    larger->inputs.assign(ports->inputs.begin(), ports->inputs.end());
    larger->outputs.assign(ports->outputs.begin(), ports->outputs.end());
    m_Ports = larger;
    GetDirectorManager().ReturnPorts(ports);
}

bool Playable::ConnectInput(Playable* source, int index, int sourcePort)
{
    const int port = sourcePort == -1 ? 0 : sourcePort;
    dynamic_array<PlayableInput>& inputs = m_Ports->inputs;
    if (index == -1)
    {
        // Grows one entry early: with capacity 4 and 3 inputs, 3 + 1 >= 4 already moves to a
        // larger record. The push below goes through m_Ports again because the local reference may
        // then belong to the returned record.
        if (inputs.size() + 1 >= inputs.capacity())
            GrowPorts();
        m_Ports->inputs.push_back(PlayableInput{source, 1.0f, port});
    }
    else if (index >= 0 && static_cast<size_t>(index) < inputs.size())
    {
        // Reconnecting an existing slot keeps its weight, whereas an appended input starts at 1.
        inputs[index].source = source;
        inputs[index].sourcePort = port;
    }
    else
        return false; // also below -1, which would write before the array
    MarkTopologyChanged();
    return true;
}

bool Playable::SetOutput(int port, Playable* destination)
{
    const int slot = port == -1 ? 0 : port;
    if (slot < 0 || static_cast<size_t>(slot) >= m_Ports->outputs.size())
    {
        DebugStringToFile("attempting to explicitly set an output connection to a non-existing port", kPlayableSource, 0,
                          kLogModeError);
        return false;
    }
    // An occupied port is never overwritten, so the caller has to disconnect it first; port -1 has
    // been mapped to slot 0 above.
    if (m_Ports->outputs[slot] != nullptr)
    {
        PORT_ERROR("Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                  "Disconnect it first",
                  slot);
        return false;
    }
    m_Ports->outputs[slot] = destination;
    MarkTopologyChanged();
    return true;
}

void Playable::ClearInput(int index)
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends of the range.
    if (static_cast<unsigned>(index) >= m_Ports->inputs.size())
    {
        PORT_ERROR("Attempt to disconnect invalid input (%d)", index);
        return;
    }
    // The slot stays in place, so the indices of later inputs don't shift. Source port -1 tells
    // DisconnectInput that there is no far side to clear.
    m_Ports->inputs[index] = PlayableInput{nullptr, 1.0f, -1};
    MarkTopologyChanged();
}

void Playable::DisconnectOutput(int port)
{
    if (static_cast<unsigned>(port) >= m_Ports->outputs.size())
    {
        PORT_ERROR("Attempt to disconnect invalid output (%d)", port);
        return;
    }
    m_Ports->outputs[port] = nullptr;
    MarkTopologyChanged();
}

void Playable::DisconnectInput(int index)
{
    if (static_cast<unsigned>(index) >= m_Ports->inputs.size())
    {
        PORT_ERROR("Attempt to disconnect invalid input (%d)", index);
        return;
    }
    // Copied by value because ClearInput overwrites the entry, and the source and its port are
    // still needed to clear the other side.
    const PlayableInput entry = m_Ports->inputs[index];
    ClearInput(index);
    if (entry.source != nullptr && entry.sourcePort != -1)
        entry.source->DisconnectOutput(entry.sourcePort);
}

void Playable::DisconnectAllInputs()
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (m_Ports->inputs[i].source != nullptr)
            DisconnectInput(i);
}

void Playable::DisconnectAllOutputs()
{
    for (int port = 0; port < GetOutputCount(); ++port)
    {
        Playable* destination = m_Ports->outputs[port];
        if (destination == nullptr)
            continue;
        for (int i = 0; i < destination->GetInputCount(); ++i)
            if (destination->m_Ports->inputs[i].source == this)
            {
                // This also clears the matching output here, through the source port stored in the
                // destination's entry.
                destination->DisconnectInput(i);
                break;
            }
        // A destination that no longer lists this playable still leaves the port free.
        m_Ports->outputs[port] = nullptr;
    }
}

// Returns -1 for an index out of range; SetInputWeight rejects negative weights, so the two can be
// told apart.
float Playable::GetInputWeight(int index) const
{
    return static_cast<unsigned>(index) < m_Ports->inputs.size() ? m_Ports->inputs[index].weight : -1.0f;
}

void Playable::SetInputCount(int count)
{
    if (count < 0)
        return;
    // Each round moves up one size class and rereads m_Ports, which GrowPorts has replaced. In the
    // largest class the loop ends and the resize handles the rest. Slots added here start with
    // weight 0.
    while (static_cast<size_t>(count) >= m_Ports->inputs.capacity() && m_Ports->sizeClass < kPortSizeClassCount - 1)
        GrowPorts();
    m_Ports->inputs.resize_initialized(count, PlayableInput{nullptr, 0.0f, 0});
}

void Playable::SetOutputCount(int count)
{
    if (count < 1)
        return;
    while (static_cast<size_t>(count) >= m_Ports->outputs.capacity() && m_Ports->sizeClass < kPortSizeClassCount - 1)
        GrowPorts();
    m_Ports->outputs.resize_initialized(count, nullptr);
}

void Playable::SetInputWeight(int index, float weight)
{
    if (weight < 0 || static_cast<unsigned>(index) >= m_Ports->inputs.size())
        return;
    m_Ports->inputs[index].weight = weight;
}

void Playable::SetTime(double time)
{
    // Only the first set since the last advance saves the previous time. From time 2, SetTime(5)
    // and then SetTime(7) leave previous 2 and current 7.
    if ((m_Flags & kPlayableTimeSet) == 0)
        m_PreviousTime = m_Time;
    m_Time = time;
    m_Flags |= kPlayableTimeSet;
    // Recursion goes on through an input only if that input carries the propagate flag too.
    if (m_Flags & kPlayablePropagateSetTime)
        for (int i = 0; i < GetInputCount(); ++i)
            if (Playable* input = m_Ports->inputs[i].source)
                input->SetTime(time);
}

// Moves the clock by one step and applies the wrap mode. If SetTime ran since the last step, the
// delta is ignored, the set time stands, and the normal-step flag is cleared so that readers can
// tell a jump from a step.
void Playable::AdvanceTime(double delta)
{
    const bool wasSet = (m_Flags & kPlayableTimeSet) != 0;
    m_Flags &= ~(kPlayableWrapped | kPlayableHeld);
    if (!wasSet)
    {
        m_PreviousTime = m_Time;
        const double t = m_Time + delta;
        if (m_WrapMode == kPlayableWrapNone)
        {
            m_Time = t < m_Duration ? t : m_Duration;
            // Reaching the end exactly counts as done, since the clamp makes time equal to
            // duration. AdvanceTime doesn't clear this flag; CallGraphStart does.
            if (std::fabs(m_Time - m_Duration) <= 1e-30)
                m_Flags |= kPlayableDone;
        }
        else if (m_WrapMode == kPlayableWrapLoop && t >= m_Duration)
        {
            m_Flags |= kPlayableWrapped;
            // With duration 4, time 3.5 and delta 1, t is 4.5 and wraps to 0.5. A duration near
            // zero yields 0, as fmod by zero would give NaN.
            m_Time = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(t, m_Duration);
        }
        else if (m_WrapMode == kPlayableWrapHold && t > m_Duration)
        {
            m_Time = m_Duration;
            m_Flags |= kPlayableHeld;
        }
        else
            m_Time = t;
    }
    m_Flags = wasSet ? (m_Flags & ~kPlayableNormalStep) : (m_Flags | kPlayableNormalStep);
    // Consumes the explicit time, so the next call adds its delta again.
    m_Flags &= ~kPlayableTimeSet;
}

void Playable::SetThreadSafe(bool threadSafe)
{
    const bool before = IsThreadSafe();
    m_Flags = threadSafe ? (m_Flags | kPlayableThreadSafe) : (m_Flags & ~kPlayableThreadSafe);
    if (before != threadSafe && m_Graph != nullptr && m_Graph->IsPlaying())
        m_Graph->RecheckJobSafety();
}

// Runs the script's last callbacks while the script object and the handle still work, then drops
// both. A graph stop comes first if a start was handled without a stop after it.
void Playable::Destroy()
{
    if ((m_Flags & kPlayableGraphStartHandled) && !(m_Flags & kPlayableGraphStopHandled))
        CallGraphStop();
    CallScriptMethod(*this, kScriptOnPlayableDestroy, nullptr, nullptr);
    if (m_PropertyEvaluator != nullptr)
    {
        if (IAnimation* animation = GetIAnimation())
            animation->DestroyAnimatedPropertyEvaluator(&m_PropertyEvaluator);
        // Cleared even when there is no animation module, so that PrepareFrame doesn't use it
        // afterwards.
        m_PropertyEvaluator = nullptr;
    }
    m_ScriptObject.Release();
    m_CallbackIndex = 0;
    if (m_HandleNode != nullptr)
        m_HandleNode->Invalidate();
}

void Playable::PrepareFrame(const PlayableTraverseData& data)
{
    if (m_PropertyEvaluator != nullptr)
    {
        // Called for its side effect: it fills the callback index, which stays 0 without a script
        // object and then skips the property evaluation.
        GetCallbacks();
        if (m_CallbackIndex != 0)
            if (ScriptingObjectPtr object = m_ScriptObject.Resolve())
                m_PropertyEvaluator->Evaluate(object, static_cast<float>(m_Time));
    }
    CallScriptMethod(*this, kScriptPrepareFrame, &data, nullptr);
}

void Playable::ProcessFrame(int port, const FrameData& frame, ScriptingObjectPtr playerData)
{
    (void)port;
    CallScriptProcessFrame(*this, frame, playerData);
}

ScriptingClassPtr Playable::GetScriptClass() const
{
    if (ScriptingObjectPtr object = m_ScriptObject.Resolve())
        return ScriptingObjectGetClass(object);
    return GetCorePlayableScriptClass();
}

ScriptingObjectPtr Playable::GetScriptType() const
{
    return ScriptingClassGetSystemType(GetScriptClass());
}

void Playable::SetScriptObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
        m_ScriptObject.Release();
    else
        m_ScriptObject.AcquireStrong(object);
    // The cached index belongs to the former object's class; 0 makes GetCallbacks look it up
    // again.
    m_CallbackIndex = 0;
    // A playable with a script object is looked up at its first pass and leaves the jobs from then on.
    if (object != nullptr && m_Graph != nullptr)
        m_Graph->MarkNotJobSafe();
}

// Without a live script object the index remains 0 and table 0 is returned, so a later call tries
// the lookup again.
const ScriptCallbackTable& Playable::GetCallbacks()
{
    if (m_CallbackIndex == 0)
    {
        ScriptingObjectPtr object = m_ScriptObject.Resolve();
        if (object == nullptr)
            return GetDirectorManager().GetCallbackTable(0);
        m_CallbackIndex = GetDirectorManager().GetCallbackIndex(ScriptingObjectGetClass(object));
    }
    return GetDirectorManager().GetCallbackTable(m_CallbackIndex);
}

void Playable::CallGraphStart()
{
    CallScriptMethod(*this, kScriptOnGraphStart, nullptr, nullptr);
    // The start and stop flags change together, after the script call; Destroy reads them to
    // decide whether a stop is still owed.
    m_Flags &= ~(kPlayableGraphStopHandled | kPlayableDone);
    m_Flags |= kPlayableGraphStartHandled;
}

void Playable::CallGraphStop()
{
    CallScriptMethod(*this, kScriptOnGraphStop, nullptr, nullptr);
    m_Flags |= kPlayableGraphStopHandled;
    m_Flags &= ~kPlayableGraphStartHandled;
}

void Playable::CallPlayStateMethod(int state, const PlayableTraverseData& data)
{
    // Any state other than paused or playing is reported as a delay.
    const int method = state == kPlayStatePaused    ? kScriptOnBehaviourPause
                       : state == kPlayStatePlaying ? kScriptOnBehaviourPlay
                                                    : kScriptOnBehaviourDelay;
    CallScriptMethod(*this, method, &data, nullptr);
}

void Playable::CallPrepareData(const PlayableTraverseData& data)
{
    CallScriptMethod(*this, kScriptPrepareData, &data, nullptr);
}

ScriptingClassPtr GetPlayableScriptClass(const Playable* playable)
{
    return playable != nullptr ? playable->GetScriptClass() : nullptr;
}
