#pragma once
// Plays a script playable asset: the asset makes a playable graph of the director's own, whose outputs the
// director binds to scene objects through its binding table. The graph is built when the component is
// enabled (and its game object active), stopped but kept while the component is disabled, released when the
// game object is deactivated or the component destroyed; time and play state are noted so that the next
// graph starts where the last one was. The script side hears when playing starts and stops.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PlayableOutput;
struct DirectorSceneReferences;

// An output's key object and the scene object bound to it.
struct DirectorGenericBinding
{
    PPtr<Object> key;
    PPtr<Object> value;

    static const char* GetTypeString() { return "DirectorGenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "key");
        transfer.Transfer(value, "value");
    }
};

// A named object reference of the asset's exposed references; the name is an interned property name.
struct ExposedReference
{
    int32_t name = 0;
    PPtr<Object> object;
};

struct ExposedReferenceTable
{
    // Sorted by name after every read.
    dynamic_array<ExposedReference> m_References{kMemDynamicArray};

    static const char* GetTypeString() { return "ExposedReferenceTable"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void Sort();
};

class PlayableDirector final : public Behaviour
{
    ZORVA_DECLARE_OBJECT(PlayableDirector, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PlayableDirector(MemLabelId label, ObjectCreationMode mode);
    ~PlayableDirector() override;

    static void InitializeClass();

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    void LateUpdate() override;

    void Play();
    void Stop();
    void RebuildGraph();
    void ReleaseGraph();
    void BindOutput(PlayableOutput& output);
    void RegisterNotificationReceivers(PlayableOutput& output);
    // A null key changes nothing; a null value unbinds the key's outputs.
    void SetBinding(Object* key, Object* value);
    Object* GetBinding(Object* key) const;
    // The root's time while there is a graph, else the time the next graph starts at.
    double GetCurrentTime() const;
    void OnDidDeleteMotion();

    void SetPlayableAsset(Object* asset) { m_PlayableAsset = asset; }
    Object* GetPlayableAsset() const { return m_PlayableAsset; }
    int32_t GetInitialState() const { return m_InitialState; }
    void SetInitialState(int32_t state) { m_InitialState = state; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    int32_t GetDirectorUpdateMode() const { return m_DirectorUpdateMode; }
    void SetDirectorUpdateMode(int32_t mode) { m_DirectorUpdateMode = mode; }
    double GetInitialTime() const { return m_InitialTime; }
    void SetInitialTime(double time) { m_InitialTime = time; }
    const dynamic_array<DirectorGenericBinding>& GetSceneBindings() const { return m_SceneBindings; }
    const dynamic_array<ExposedReference>& GetExposedReferences() const { return m_ExposedReferences.m_References; }

    HPlayableGraph GetGraphHandle() const { return m_Graph; }
    HPlayable GetRootHandle() const { return m_Root; }
    int32_t GetResumeState() const { return m_ResumeState; }
    const UserList& GetAssetUsers() const { return m_AssetUsers; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Notes the root's time and whether the graph plays, for the graph built next.
    void NoteTimeAndState();
    void StopWhenDone();
    void SendScriptNotification(bool play);
    void SetBindingIDs(InstanceID key, InstanceID value);
    void ReadOldSceneReferences(DirectorSceneReferences* references, size_t count);
    // Once per data kind and director: an output that nothing here can bind.
    void LogUnboundOutputKind(const PlayableOutput& output);

    PPtr<Object> m_PlayableAsset;
    int32_t m_InitialState = 1;
    int32_t m_WrapMode = 2;
    int32_t m_DirectorUpdateMode = 1;
    double m_InitialTime = 0;
    dynamic_array<DirectorGenericBinding> m_SceneBindings{kMemDynamicArray};
    ExposedReferenceTable m_ExposedReferences;

    double m_CurrentTime = 0;
    int32_t m_ResumeState = 1;
    HPlayableGraph m_Graph{};
    HPlayable m_Root{};
    UserList m_AssetUsers;
    BehaviourListNode m_LateUpdateNode;
    uint32_t m_UnboundKindsLogged = 0;
};

// The "Director" module's classes, in class-registration order.
void RegisterDirectorClasses();
