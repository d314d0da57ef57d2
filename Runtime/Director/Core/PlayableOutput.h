#pragma once
// PlayableOutput: the end point of a playable graph that consumes a source playable's result; derived
// outputs register the callbacks the manager runs after the graphs of a phase row.

#include <cstdint>
#include <vector>

#include "Runtime/Director/Core/DirectorList.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Playable;
class PlayableGraph;
struct FrameData;
class PlayableOutput;

// Called with every output of all playing graphs that named the callback for the row.
typedef void (*PlayableOutputPhaseCallback)(const dynamic_array<PlayableOutput*>& outputs);
struct PhaseCallbackRequest
{
    PlayableOutputPhaseCallback callback;
    int row;
};

struct PendingNotification
{
    HPlayable origin;
    ScriptingGCHandle notification;
    ScriptingGCHandle context;
};

class PlayableOutput : public DirectorListLink
{
public:
    PlayableOutput(const char* name, PlayableGraph* graph, uint32_t dataKind);
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    virtual ScriptingClassPtr GetScriptClass() const;
    virtual bool IsScriptClass(ScriptingClassPtr klass) const { return klass == GetScriptClass(); }
    virtual void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list) = 0;
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void OnTargetDestroyed(Object* target) { (void)target; }
    virtual void SetSourcePort(int port) { m_SourcePort = port; }
    virtual void OnTopologyChanged() = 0;
    virtual void OnDestroy() {}
    virtual void OnPrepareEvaluate(FrameData* frame, int outputIndex) { (void)frame, (void)outputIndex; }

    HPlayableOutput GetHandle();
    Playable* GetSourcePlayable() const { return m_Source.Resolve(); }
    Playable* GetLiveSourcePlayable() const;
    // A loop over many outputs starts loading a later output's source handle, and a step after, the handle
    // loaded, its playable. Prefetches never fault, whatever a stale handle names.
    void PrefetchSourceHandle() const { __builtin_prefetch(m_Source.node); }
    void PrefetchSourcePlayable() const
    {
        if (m_Source.node != nullptr)
            __builtin_prefetch(m_Source.node->target);
    }
    void SetUserData(ScriptingObjectPtr object);
    ScriptingObjectPtr GetUserData() const { return m_UserData.Resolve(); }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    int GetSourcePort() const { return m_SourcePort; }
    uint32_t GetDataKind() const { return m_DataKind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void ValidateSource();
    void NotifyTopologyIfDirty();
    void Evaluate(FrameData* frame, int outputIndex);
    // Output destruction, run by the graph before it unlinks and deletes the output.
    void DestroyOutput();

    void AddNotificationReceiver(ScriptingObjectPtr receiver);
    void ClearNotificationReceivers();
    void PushNotification(HPlayable origin, ScriptingObjectPtr notification, ScriptingObjectPtr context);
    void FlushNotifications();

    bool m_TopologyDirty = false;
    int32_t m_ReferenceObject = 0;

private:
    uint32_t m_DataKind;
    HandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph;
    HPlayable m_Source{};
    float m_Weight = 1.0f;
    int32_t m_SourcePort = 0;
    ScriptingGCHandle m_UserData;
    dynamic_array<PendingNotification*> m_PendingNotifications{kMemDirector};
    dynamic_array<ScriptingGCHandle> m_Receivers{kMemDirector};
    dynamic_array<ScriptingMethodPtr> m_ReceiverMethods{kMemDirector};
};

// The output a script graph processes itself: its tree gets a processing pass in row 2 with the output's
// user data as player data.
class ScriptPlayableOutput final : public PlayableOutput
{
public:
    ScriptPlayableOutput(const char* name, PlayableGraph* graph) : PlayableOutput(name, graph, 3) {}
    ScriptingClassPtr GetScriptClass() const override;
    void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list) override;
    void OnTopologyChanged() override {}

    static void ProcessOutputs(const dynamic_array<PlayableOutput*>& outputs);
};
