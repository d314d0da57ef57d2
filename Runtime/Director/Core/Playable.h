#pragma once
// Playable: the base of every node of a playable graph. Connections live in a pooled port record; time is
// local to the playable and advanced by the graph's passes. Playables live on the main thread; a job-safe
// graph's job pass reads and writes only playables of that one graph.

#include <cstdint>

#include "Runtime/Director/Core/DirectorList.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class IAnimatedPropertyEvaluator;
class Object;
class PlayableGraph;
class PlayableOutput;
struct FrameData;
struct PlayableTraverseData;
struct ScriptCallbackTable;

struct PlayableInput
{
    Playable* source;
    float weight;
    int32_t sourcePort;
};

struct PlayablePorts
{
    // Free-list link while the record is pooled; first, as the pool's stack requires.
    PlayablePorts* link = nullptr;
    dynamic_array<PlayableInput> inputs{kMemDynamicArray};
    dynamic_array<Playable*> outputs{kMemDynamicArray};
    int32_t sizeClass = 0;
};

enum PlayableDataKind : uint32_t
{
    kPlayableDataAnimation = 0,
    kPlayableDataAudio = 1,
    kPlayableDataTexture = 2,
    kPlayableDataScript = 3,
};

enum PlayState : uint32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
    kPlayStateDelayed = 2,
};

enum PlayableWrapMode : uint32_t
{
    kPlayableWrapHold = 0,
    kPlayableWrapLoop = 1,
    kPlayableWrapNone = 2,
};

enum PlayableFlags : uint32_t
{
    kPlayableThreadSafe = 1u << 0,
    kPlayableDestroyPending = 1u << 1,
    kPlayableTimeSet = 1u << 2,
    kPlayablePropagateSetTime = 1u << 3,
    kPlayableGraphStartHandled = 1u << 4,
    kPlayableGraphStopHandled = 1u << 5,
    kPlayableDone = 1u << 6,
    kPlayableNormalStep = 1u << 7,
    kPlayableConnectionsChanged = 1u << 8,
    kPlayableWrapped = 1u << 9,
    kPlayableHeld = 1u << 10,
    kPlayablePassthrough = 1u << 11,
    // An animation playable: graph walks take it as one without asking the type system.
    kPlayableAnimation = 1u << 12,
};

class Playable : public DirectorListLink
{
public:
    explicit Playable(uint32_t dataKind);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual void SetInputCount(int count);
    // Playables are made with one output port; more are free ports.
    void SetOutputCount(int count);
    virtual void SetInputWeight(int index, float weight);
    virtual void PrepareFrame(const PlayableTraverseData& data);
    virtual void SetTime(double time);
    virtual Object* GetAsset() const { return nullptr; }
    virtual void ProcessFrame(int port, const FrameData& frame, ScriptingObjectPtr playerData);
    virtual ScriptingClassPtr GetScriptClass() const;
    virtual bool IsScriptClass(ScriptingClassPtr klass) const { return klass == GetScriptClass(); }
    virtual void OnPlayerPause(bool paused) { (void)paused; }
    virtual void OnPlayStateChanged(int state) { (void)state; }
    virtual void Destroy();
    virtual void AdvanceTime(double delta);
    virtual bool ConnectInput(Playable* source, int index, int sourcePort);
    virtual void DisconnectOutput(int port);

    HPlayable GetHandle();
    float GetInputWeight(int index) const;
    bool SetOutput(int port, Playable* destination);
    void ClearInput(int index);
    void DisconnectInput(int index);
    void DisconnectAllInputs();
    void DisconnectAllOutputs();
    void Play()
    {
        m_PlayState = kPlayStatePlaying;
        m_Delay = 0;
    }
    void Pause()
    {
        m_PlayState = kPlayStatePaused;
        m_Delay = 0;
    }
    uint32_t GetPlayState() const { return m_Delay > 0 ? kPlayStateDelayed : m_PlayState; }
    void SetThreadSafe(bool threadSafe);
    bool IsThreadSafe() const { return (m_Flags & kPlayableThreadSafe) != 0 && m_CallbackIndex == 0; }
    ScriptingObjectPtr GetScriptType() const;

    // The script behaviour object; a playable that has one is looked up as a script playable.
    void SetScriptObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }
    // The cached callback table of the script object's class (the empty table without one).
    const ScriptCallbackTable& GetCallbacks();

    uint32_t GetDataKind() const { return m_DataKind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    const PlayablePorts& GetPorts() const { return *m_Ports; }
    int GetInputCount() const { return static_cast<int>(m_Ports->inputs.size()); }
    int GetOutputCount() const { return static_cast<int>(m_Ports->outputs.size()); }
    const PlayableInput& GetInput(int index) const { return m_Ports->inputs[index]; }
    Playable* GetOutput(int port) const { return m_Ports->outputs[port]; }

    uint32_t m_Flags = kPlayableThreadSafe | kPlayableConnectionsChanged;
    uint32_t m_WrapMode = kPlayableWrapNone;
    // Owned; writes animated fields of the script object before each "PrepareFrame".
    IAnimatedPropertyEvaluator* m_PropertyEvaluator = nullptr;
    uint64_t m_LastVisitedFrame = ~0ull;
    double m_Delay = 0;
    double m_Time = 0;
    double m_PreviousTime = 0;
    double m_Duration;
    double m_Speed = 1.0;
    float m_LeadTime = 0;
    uint32_t m_PlayState = kPlayStatePlaying;
    int8_t m_LastPlayState = -1;
    int8_t m_LastNotifiedState = -1;
    uint16_t m_CallbackIndex = 0;

    // The script calls of the passes; each does nothing unless the behaviour's class has the method.
    void CallGraphStart();
    void CallGraphStop();
    void CallPlayStateMethod(int state, const PlayableTraverseData& data);
    void CallPrepareData(const PlayableTraverseData& data);

protected:
    void MarkTopologyChanged();

private:
    void GrowPorts();

    uint32_t m_DataKind;
    PlayableGraph* m_Graph = nullptr;
    HandleNode* m_HandleNode = nullptr;
    PlayablePorts* m_Ports;
    ScriptingGCHandle m_ScriptObject;
};

// The scripting layer's answer to "which script class is this playable".
ScriptingClassPtr GetPlayableScriptClass(const Playable* playable);
