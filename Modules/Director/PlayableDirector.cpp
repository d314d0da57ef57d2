/*
 * Plays one playable asset by turning it into a playable graph and connecting each graph output to
 * a scene object. Play builds the graph on demand, RebuildGraph fills it from the asset and binds
 * its outputs, and ReleaseGraph clears the targets and destroys it. m_Graph and m_Root are handles
 * that scripts or the manager may invalidate, so they are resolved again at each use. While no
 * graph lives, m_CurrentTime and m_ResumeState hold where and whether to continue.
 * NoteTimeAndState must therefore run before a graph is released or stopped if playback is to
 * resume, whereas Stop goes back to the initial values.
 */
#include "Modules/Director/PlayableDirector.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Director/TexturePlayableOutput.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/DirectorScriptingClasses.h"

#include <algorithm>
#include <cmath>
#include <string>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PlayableDirector, 320, kTypeNoFlags, &PlayableDirector::InitializeClass, nullptr,
                                      nullptr)

void RegisterDirectorClasses()
{
    RegisterClass_PlayableDirector("Director");
}

namespace
{
constexpr const char* kDirectorSource = "Modules/Director/PlayableDirector";
constexpr int kLateUpdateOrder = -1;

// The stored form of an interned property name: a "string" node holding its id.
struct StoredPropertyNameId
{
    // A reference and not a copy, so reading the id writes straight into the property name it was
    // built from.
    int32_t& id;
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }
};

// One entry of the exposed-reference map as it is stored.
struct StoredExposedReference
{
    ExposedReference value;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        StoredPropertyNameId name{value.name};
        transfer.Transfer(name, "first");
        transfer.Transfer(value.object, "second");
    }
};
} // namespace

// What data of version 2 and lower stored instead of the bindings: per asset, its scene objects.
struct DirectorSceneReferences
{
    PPtr<Object> asset;
    dynamic_array<PPtr<GameObject>> sceneReferences{kMemTempAlloc};

    static const char* GetTypeString() { return "DirectorSceneReferences"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(asset, "asset");
        transfer.Transfer(sceneReferences, "sceneReferences");
    }
};

// Reading replaces the whole table and sorts it again, since the stored order is not relied on. A
// remap that writes back changes the entries in place by index, which works because the temporary
// array was filled from m_References in the same order.
template <class TransferFunction> void ExposedReferenceTable::Transfer(TransferFunction& transfer)
{
    // Stored through a copy of the element type that knows the map's pair layout.
    dynamic_array<StoredExposedReference> stored(kMemTempAlloc);
    if (!transfer.IsReading())
    {
        stored.reserve(m_References.size());
        for (const ExposedReference& reference : m_References)
            stored.push_back(StoredExposedReference{reference});
    }
    transfer.TransferWithTypeString(stored, "m_References", "map");
    if (transfer.IsReading())
    {
        m_References.clear();
        m_References.reserve(stored.size());
        for (const StoredExposedReference& reference : stored)
            m_References.push_back(reference.value);
        Sort();
    }
    else if (transfer.IsRemapPPtrTransfer() && transfer.IsWritingBack())
    {
        for (size_t i = 0; i < stored.size(); ++i)
            m_References[i] = stored[i].value;
    }
}

void ExposedReferenceTable::Sort()
{
    // The sort is stable, so entries with equal names keep the order they were stored in.
    std::stable_sort(m_References.begin(), m_References.end(),
                     [](const ExposedReference& a, const ExposedReference& b) { return a.name < b.name; });
}

PlayableDirector::PlayableDirector(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_AssetUsers(this), m_LateUpdateNode(this)
{
}

// The graph went with the pre-destroy step; at shutdown the director manager may be gone before the director.
PlayableDirector::~PlayableDirector() = default;

// The message comes from motions that the director linked itself to in RebuildGraph, and its
// handler drops the graph that still plays them.
void PlayableDirector::InitializeClass()
{
    RegisterMessageCallback<&PlayableDirector::OnDidDeleteMotion>(kDidDeleteMotion);
}

template <class TransferFunction> void PlayableDirector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_PlayableAsset, "m_PlayableAsset");
    transfer.Transfer(m_InitialState, "m_InitialState");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_DirectorUpdateMode, "m_DirectorUpdateMode");
    transfer.Transfer(m_InitialTime, "m_InitialTime");
    transfer.Transfer(m_SceneBindings, "m_SceneBindings");
    transfer.Transfer(m_ExposedReferences, "m_ExposedReferences");
    // Version 1 data keeps the wrap mode under another name. It is read after m_WrapMode into the
    // same field, so the old value wins when present.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        transfer.Transfer(m_WrapMode, "m_ExtrapolationMode");
    // This must come after m_SceneBindings has been read, because the conversion adds only the
    // bindings that are not there yet.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        dynamic_array<DirectorSceneReferences> references(kMemTempAlloc);
        transfer.Transfer(references, "m_SceneReferences");
        ReadOldSceneReferences(references.data(), references.size());
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PlayableDirector)

void PlayableDirector::ReadOldSceneReferences(DirectorSceneReferences* references, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const DirectorSceneReferences& entry = references[i];
        Object* asset = entry.asset;
        if (entry.sceneReferences.empty() || asset == nullptr)
            continue;
        // A binding that already exists for the asset wins, and so does the first of several old
        // entries for it. Only the first scene object counts: asset 100 with objects 7 and 9
        // becomes the binding 100 to 7, and 9 is dropped.
        bool bound = false;
        for (const DirectorGenericBinding& binding : m_SceneBindings)
            bound = bound || binding.key.GetInstanceID() == asset->GetInstanceID();
        // The scene object may not be loaded yet: its reference is kept as read.
        if (!bound)
            SetBindingIDs(asset->GetInstanceID(), entry.sceneReferences[0].GetInstanceID());
    }
}

void PlayableDirector::Reset()
{
    Super::Reset();
    // The graph goes first, while the old settings still hold. Stop also copies the old initial
    // time into m_CurrentTime, which is why that field is set to zero again below: with an initial
    // time of 5 it would otherwise stay at 5.
    Stop();
    m_InitialState = 1;
    m_WrapMode = 2;
    m_DirectorUpdateMode = 1;
    m_InitialTime = 0;
    m_CurrentTime = 0;
}

void PlayableDirector::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A graph that is already live takes over a changed wrap mode without being rebuilt.
    if (mode == kDefaultAwakeFromLoad)
        if (Playable* root = m_Root.Resolve(); root != nullptr && m_Graph.IsValid())
            root->m_WrapMode = static_cast<uint32_t>(m_WrapMode);
    // Activating the game object awakes its components again: the time and state noted at deactivation
    // are what the new graph starts from.
    if (mode != kActivateAwakeFromLoad)
    {
        m_CurrentTime = m_InitialTime;
        m_ResumeState = m_InitialState;
    }
    // The base class comes last so that whatever it starts already finds the time and state set
    // above; AddToManager decides by m_ResumeState whether to play.
    Super::AwakeFromLoad(mode);
}

void PlayableDirector::CheckConsistency()
{
    Super::CheckConsistency();
    // Only an object that resolves and is no playable asset is dropped. A reference that resolves
    // to nothing stays as it is.
    if (Object* asset = m_PlayableAsset; asset != nullptr && !IsPlayableAsset(asset->GetInstanceID()))
        m_PlayableAsset = nullptr;
}

void PlayableDirector::AddToManager()
{
    // Outside a playing world the node is never linked, so RemoveFromManager has to ask whether it
    // is in the list before unlinking it.
    if (IsWorldPlaying())
        GetLateBehaviourManager().LinkIntoOrderList(m_LateUpdateNode, kLateUpdateOrder);
    if (m_ResumeState == 1)
        Play();
}

void PlayableDirector::RemoveFromManager()
{
    if (m_LateUpdateNode.IsInList())
        GetLateBehaviourManager().UnlinkFromList(m_LateUpdateNode);
    PlayableGraph* graph = m_Graph.Resolve();
    // Disabling keeps the graph but stops it, and enabling again resumes it through AddToManager.
    // The state is noted before graph->Stop(), since afterwards the graph would no longer count as
    // playing and m_ResumeState would become 0.
    if (graph != nullptr && !GetEnabled())
    {
        NoteTimeAndState();
        graph->Stop();
    }
}

// Without a root the last noted time stays. A paused graph is noted as 0, so it does not start by
// itself when the director comes back.
void PlayableDirector::NoteTimeAndState()
{
    if (Playable* root = m_Root.Resolve())
        m_CurrentTime = root->m_Time;
    PlayableGraph* graph = m_Graph.Resolve();
    m_ResumeState = graph != nullptr && graph->IsPlayingAndUnpaused() ? 1 : 0;
}

void PlayableDirector::Deactivate(int operation)
{
    // Operations with bit 0 or 1 set, such as 1, 2 or 3, stop for good and return to the initial
    // time. Operation 0 notes the position and frees the graph, so that activation builds a new
    // one from there. Any other value, such as 4, leaves the graph to the base class.
    if ((operation & 3) != 0)
        Stop();
    else if (operation == 0 && m_Graph.IsValid())
    {
        NoteTimeAndState();
        ReleaseGraph();
    }
    Super::Deactivate(operation);
}

void PlayableDirector::PrepareDestroy()
{
    Super::PrepareDestroy();
    m_AssetUsers.Clear();
    ReleaseGraph();
}

// Ends a graph whose root has run to its end, but only when the wrap mode is none; in the other
// modes the director keeps its graph. It is polled in LateUpdate and asked once more by Play.
void PlayableDirector::StopWhenDone()
{
    if (m_WrapMode != kPlayableWrapNone)
        return;
    PlayableGraph* graph = m_Graph.Resolve();
    Playable* root = m_Root.Resolve();
    if (graph != nullptr && graph->IsPlaying() && root != nullptr && (root->m_Flags & kPlayableDone) != 0)
        Stop();
}

void PlayableDirector::LateUpdate()
{
    StopWhenDone();
}

void PlayableDirector::Play()
{
    // A finished graph is still valid, so without this step Play would carry on at its end. Stop
    // releases it and resets m_CurrentTime, and the rebuild below then starts from m_InitialTime.
    StopWhenDone();
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if (!m_Graph.IsValid() && active)
        RebuildGraph();
    PlayableGraph* graph = m_Graph.Resolve();
    // Also reached when the asset is null or gave no root playable, since RebuildGraph then leaves
    // m_Graph unset. m_ResumeState is not touched in these cases.
    if (graph == nullptr || !active || !GetEnabled())
        return;
    m_ResumeState = 1;
    // Read before graph->Play() so that scripts hear of a real start or resume only, and not of a
    // Play on a graph that is already running.
    const bool wasPlaying = graph->IsPlayingAndUnpaused();
    graph->Play();
    if (!wasPlaying)
        SendScriptNotification(true);
}

void PlayableDirector::Stop()
{
    m_ResumeState = m_InitialState;
    m_CurrentTime = m_InitialTime;
    // Noted before the release, as the handle is empty afterwards. Stopping a director without a
    // graph thus sends nothing, and scripts are called only once the graph is gone and the fields
    // are reset.
    const bool hadGraph = m_Graph.IsValid();
    ReleaseGraph();
    if (hadGraph)
        SendScriptNotification(false);
}

void PlayableDirector::SendScriptNotification(bool play)
{
    // Without a script runtime or a wrapper for this director the notification is silently
    // dropped.
    if (GetMonoManager() == nullptr)
        return;
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(this);
    if (self == nullptr)
        return;
    if (play)
        Invoke_PlayableDirector_SendOnPlayableDirectorPlay(self);
    else
        Invoke_PlayableDirector_SendOnPlayableDirectorStop(self);
}

// Builds the graph from the asset, starting at m_CurrentTime. With no asset it returns before
// releasing anything. m_Graph and m_Root are set only once both the graph and its root exist, so a
// failed build leaves the director without a graph.
void PlayableDirector::RebuildGraph()
{
    Object* asset = m_PlayableAsset;
    if (asset == nullptr)
        return;
    ReleaseGraph();

    const std::string name = std::string(GetName()) + ".PlayableDirector";
    PlayableGraph* graph = GetDirectorManager().CreateGraph(name.c_str());
    graph->SetTimeUpdateMode(static_cast<uint32_t>(m_DirectorUpdateMode));
    graph->SetResolver(GetOrCreateScriptingWrapper(this));
    // The handle outlives the raw pointer: the script call below can destroy the graph, and only
    // resolving the handle reveals that.
    const HPlayableGraph graphHandle = graph->GetHandle();

    HPlayable rootHandle{};
    const int32_t assetID = asset->GetInstanceID();
    if (IsPlayableAsset(assetID))
    {
        rootHandle = CreatePlayableFromAsset(assetID, graphHandle, GetOrCreateScriptingWrapper(GetGameObjectPtr()));
        if (Playable* root = rootHandle.Resolve())
        {
            // The root gets a duration only when the asset reports one; otherwise it keeps its
            // own.
            double duration = INFINITY;
            if (GetPlayableAssetDuration(assetID, duration))
                root->m_Duration = duration;
        }
    }
    // The asset's script may have destroyed the graph meanwhile.
    graph = graphHandle.Resolve();
    Playable* root = rootHandle.Resolve();
    if (graph == nullptr || root == nullptr)
    {
        GetDirectorManager().DestroyGraph(graphHandle);
        DebugStringToFile("PlayableAsset returned a null Playable on Instantiate", kDirectorSource, 0, kLogModeError,
                          GetInstanceID());
        return;
    }

    m_Graph = graphHandle;
    m_Root = rootHandle;
    // After a deactivation this is the noted time, so a director that was at 4.2 seconds continues
    // there; after Stop it is the initial time.
    root->SetTime(m_CurrentTime);
    root->m_WrapMode = static_cast<uint32_t>(m_WrapMode);
    // Binding may call scripts, which may add or remove outputs: walk a snapshot of live handles.
    dynamic_array<HPlayableOutput> outputs(kMemTempAlloc);
    for (PlayableOutput& output : graph->GetOutputs())
        outputs.push_back(output.GetHandle());
    for (const HPlayableOutput& handle : outputs)
        if (PlayableOutput* output = handle.Resolve())
            BindOutput(*output);
    // An asset that made no outputs gets a script output driven by the root. It refers to the
    // asset itself and does not go through BindOutput, so it has no target or receivers from the
    // bindings.
    if (outputs.empty())
    {
        ScriptPlayableOutput* output = graph->CreateScriptOutput("root");
        output->m_ReferenceObject = assetID;
        output->SetSourcePlayable(root);
    }

    // Links the director to each motion in the new graph, replacing the links of the previous one,
    // so that deleting a motion reaches OnDidDeleteMotion.
    m_AssetUsers.Clear();
    for (Playable& playable : graph->GetPlayables())
        if (Motion* motion = object_cast<Motion>(playable.GetAsset()))
            motion->AddUserLink(m_AssetUsers);
}

// Does nothing when the graph is already gone. It notes neither time nor state, so callers that
// want to resume must do that first.
void PlayableDirector::ReleaseGraph()
{
    PlayableGraph* graph = m_Graph.Resolve();
    if (graph == nullptr)
        return;
    // Targets are taken off while the outputs still exist, so that animators, audio sources and
    // textures are let go before the graph is destroyed.
    for (PlayableOutput& output : graph->GetOutputs())
    {
        switch (output.GetDataKind())
        {
        case kPlayableDataAnimation:
            if (AnimationPlayableOutput* animation = dynamic_cast<AnimationPlayableOutput*>(&output))
                animation->SetTarget(nullptr);
            break;
        case kPlayableDataAudio:
            if (AudioPlayableOutput* audio = dynamic_cast<AudioPlayableOutput*>(&output))
                audio->SetTarget(nullptr);
            break;
        case kPlayableDataTexture:
            if (TexturePlayableOutput* texture = dynamic_cast<TexturePlayableOutput*>(&output))
                texture->SetTarget(0);
            break;
        default:
            break;
        }
    }
    GetDirectorManager().DestroyGraph(m_Graph);
    m_Graph = HPlayableGraph{};
    m_Root = HPlayable{};
    m_AssetUsers.Clear();
}

// Looks up the scene object bound to the output's reference object and hands it over in the form
// its data kind needs. Without a live reference object the output is left as it is, receivers
// included. A missing or unsuitable binding clears an animation, audio or texture target.
void PlayableDirector::BindOutput(PlayableOutput& output)
{
    Object* key = Object::IDToPointer(output.m_ReferenceObject);
    if (key == nullptr)
        return;
    Object* bound = GetBinding(key);
    switch (output.GetDataKind())
    {
    case kPlayableDataAnimation:
        if (AnimationPlayableOutput* animation = dynamic_cast<AnimationPlayableOutput*>(&output))
        {
            // The binding may name the animator itself or its game object; in the second case the
            // component is looked up there. The audio case works the same way.
            Animator* animator = object_cast<Animator>(bound);
            if (GameObject* gameObject = object_cast<GameObject>(bound))
                animator = gameObject->QueryComponent<Animator>();
            animation->SetTarget(animator);
        }
        break;
    case kPlayableDataAudio:
        if (AudioPlayableOutput* audio = dynamic_cast<AudioPlayableOutput*>(&output))
        {
            AudioSource* source = object_cast<AudioSource>(bound);
            if (GameObject* gameObject = object_cast<GameObject>(bound))
                source = gameObject->QueryComponent<AudioSource>();
            audio->SetTarget(source);
        }
        break;
    case kPlayableDataTexture:
        if (TexturePlayableOutput* texture = dynamic_cast<TexturePlayableOutput*>(&output))
        {
            // The target is an instance ID here and not a pointer, with 0 for none, and only
            // render textures are accepted.
            texture->SetTarget(object_cast<RenderTexture>(bound) != nullptr ? bound->GetInstanceID() : 0);
            break;
        }
        LogUnboundOutputKind(output);
        break;
    case kPlayableDataScript:
        if (bound != nullptr)
            if (ScriptingObjectPtr script = GetOrCreateScriptingWrapper(bound))
                output.SetUserData(script);
        break;
    default:
        LogUnboundOutputKind(output);
        break;
    }
    RegisterNotificationReceivers(output);
}

void PlayableDirector::LogUnboundOutputKind(const PlayableOutput& output)
{
    const uint32_t kind = output.GetDataKind();
    // One bit per kind limits the warning to once per kind and director: kind 5 uses bit value 32.
    // Kinds from 32 up share bit 31 with kind 31, which keeps the shift in range, so only the
    // first of those is logged.
    const uint32_t bit = kind < 32 ? 1u << kind : 1u << 31;
    if ((m_UnboundKindsLogged & bit) != 0)
        return;
    m_UnboundKindsLogged |= bit;
    const core::string message =
        Format("PlayableDirector: outputs of data kind %u have no target here and stay unbound", kind);
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
}

void PlayableDirector::RegisterNotificationReceivers(PlayableOutput& output)
{
    // Searches the bindings itself because GetBinding returns null both for a missing entry and
    // for one bound to nothing. Without an entry the receivers stay as they are; with an empty one
    // they are cleared.
    const DirectorGenericBinding* binding = nullptr;
    for (const DirectorGenericBinding& candidate : m_SceneBindings)
        if (candidate.key.GetInstanceID() == output.m_ReferenceObject)
        {
            binding = &candidate;
            break;
        }
    if (binding == nullptr)
        return;
    output.ClearNotificationReceivers();
    Object* bound = binding->value;
    GameObject* gameObject = object_cast<GameObject>(bound);
    if (Component* component = object_cast<Component>(bound))
        gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Only components that already have a script object become receivers; none is created for
    // this.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (ScriptingObjectPtr script = GetExistingScriptingWrapper(&gameObject->GetComponentAtIndex(i)))
            output.AddNotificationReceiver(script);
}

void PlayableDirector::SetBinding(Object* key, Object* value)
{
    // A null value does not remove the entry but stores it as bound to nothing. A null key is
    // ignored.
    if (key != nullptr)
        SetBindingIDs(key->GetInstanceID(), value != nullptr ? value->GetInstanceID() : kInstanceIDNone);
}

// Works on IDs alone, so neither object has to be loaded. Replacing an existing entry in place
// keeps one entry per key, which the first-match searches count on.
void PlayableDirector::SetBindingIDs(InstanceID key, InstanceID value)
{
    for (DirectorGenericBinding& binding : m_SceneBindings)
        if (binding.key.GetInstanceID() == key)
        {
            binding.value.SetInstanceID(value);
            return;
        }
    DirectorGenericBinding binding;
    binding.key.SetInstanceID(key);
    binding.value.SetInstanceID(value);
    m_SceneBindings.push_back(binding);
}

Object* PlayableDirector::GetBinding(Object* key) const
{
    if (key == nullptr)
        return nullptr;
    for (const DirectorGenericBinding& binding : m_SceneBindings)
        if (binding.key.GetInstanceID() == key->GetInstanceID())
            return binding.value;
    return nullptr;
}

// The live root's time while the graph exists, otherwise the time that was last noted or reset.
double PlayableDirector::GetCurrentTime() const
{
    Playable* root = m_Root.Resolve();
    return root != nullptr && m_Graph.IsValid() ? root->m_Time : m_CurrentTime;
}

// The graph must not go on playing a deleted motion. Unlike Stop, this sends no notification and
// keeps m_CurrentTime and m_ResumeState, so the next Play builds a new graph from the last noted
// time.
void PlayableDirector::OnDidDeleteMotion()
{
    ReleaseGraph();
}
