/*
 * Turns a mixer's constant data into a running mixer, wires it into the channel groups, and drives
 * its exposed parameters and snapshots. The constant is read with the object or generated on
 * demand, and EnsureRuntime builds the runtime from it on the first operation that needs one,
 * provided a sound system is running. The runtime is always released before its constant, because
 * both its use and its destruction need the constant. Building a runtime also routes the mixers
 * and sources around it, which are found through the manager's lists; AwakeFromLoad must have
 * linked a mixer there for others to reach it.
 */
#include "Modules/Audio/Public/AudioMixer.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioMixerConstant.h"
#include "Modules/Audio/Public/AudioMixerGroup.h"
#include "Modules/Audio/Public/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/mixer/audiomixerruntime.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// The class is registered below under 240; this attribute value records 241 as an earlier
// persistent type ID for it.
const int32_t kStoredMixerClassID = 241;
const TypeAttribute kMixerAttributes[] = {{&kFormerPersistentTypeIDAttribute, &kStoredMixerClassID}};

const char* const kMixerSource = "./Modules/Audio/Public/AudioMixer";

void MixerError(const char* message, int line, int instanceID = 0)
{
    DebugStringToFile(message, kMixerSource, line, kLogModeError, instanceID);
}

void NotInitialized(int line, int instanceID)
{
    MixerError("Mixer is not initialized", line, instanceID);
}

// Null when there is no manager, when audio is disabled in the settings, or when no sound system
// runs. Callers test this one pointer instead of the three conditions.
AudioManager* LiveManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

// Wider than the setting of the same name: it is also true while the sound system is closed or not
// yet built.
bool AudioDisabled()
{
    return LiveManager() == nullptr;
}

template <class T, class Step> void EachLinked(const IntrusiveList<T>& list, Step step)
{
    const IntrusiveListNode<T>* node = list.front();
    while (node != nullptr && node != list.end())
    {
        // The successor is read before the step runs, so the step may unlink the node it is given.
        // It must not unlink the following one.
        const IntrusiveListNode<T>* next = node->GetNext();
        step(*node->GetData());
        node = next;
    }
}

template <class TransferFunction>
void TransferConstant(TransferFunction& transfer, audio::mixer::AudioMixerConstant*& constant,
                      RuntimeBaseAllocator& allocator)
{
    using audio::mixer::AudioMixerConstant;
    if constexpr (kestrane::kIsReadingPass<TransferFunction>)
    {
        // The record comes from the mixer's own allocator, the one later handed to
        // DestroyAudioMixerConstant.
        if (constant == nullptr)
            constant = kestrane::CreateRecord<AudioMixerConstant>(allocator, 8);
    }
    if (constant != nullptr)
        transfer.Transfer(*constant, "m_MixerConstant");
    else
    {
        // A pass that does not read may find no constant; a default one is transferred in its
        // place so that the field is still present in the layout.
        AudioMixerConstant temporary;
        transfer.Transfer(temporary, "m_MixerConstant");
    }
}
} // namespace

ZORVA_IMPLEMENT_OBJECT_FULL(AudioMixer, 240, kTypeNoFlags, nullptr, nullptr, nullptr, kMixerAttributes, 1)

AudioMixer::AudioMixer(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(label), m_Snapshots(kMemDynamicArray), m_Node(this)
{
}

// The release has to happen in the body, while m_Allocator, which holds the runtime and the
// constant, is still alive.
AudioMixer::~AudioMixer()
{
    DestroyRuntimeAndConstant();
    m_Node.RemoveFromList();
}

void AudioMixer::Reset()
{
    Super::Reset();
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    // A start snapshot that is unset or no longer resolves is replaced by the first in the list,
    // or by an empty pointer when the mixer has none.
    if (m_StartSnapshot.Dereference() == nullptr)
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots[0];
}

void AudioMixer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // AddMixer unlinks the node first, so waking the same mixer again moves it to the head of the
    // list and does not enter it twice.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddMixer(m_Node);
}

void AudioMixer::PrepareDestroy()
{
    DestroyRuntimeAndConstant();
    // Mixers that output into this one lose only their runtimes: they keep their constant data and build the
    // runtime again, routed to the device, on their next operation.
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        dynamic_array<AudioMixer*> dependents(kMemTempAlloc);
        dependents.push_back(this);
        // The list grows while it is walked, which makes the teardown transitive: if B outputs
        // into this mixer and C into B, B is added in the first round and C in the second.
        // Indexing stays valid when push_back reallocates, and the search for an existing entry
        // ends loops of outputs.
        for (size_t i = 0; i < dependents.size(); ++i)
            EachLinked(manager->GetMixers(),
                       [&](AudioMixer& other)
                       {
                           if (&other == this || other.OutputMixerID() != dependents[i]->GetInstanceID() ||
                               std::find(dependents.begin(), dependents.end(), &other) != dependents.end())
                               return;
                           other.DestroyRuntime();
                           dependents.push_back(&other);
                       });
    }
    m_Node.RemoveFromList();
    Super::PrepareDestroy();
}

void AudioMixer::DestroyRuntime()
{
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    // Needs the constant the runtime was built from, so this must run before that constant is
    // freed or replaced. The manager may already be gone, in which case null is passed for the
    // system.
    audio::mixer::DestroyAudioMixerMemory(m_Runtime, *m_MixerConstant,
                                          manager != nullptr ? manager->GetFMODSystem() : nullptr, m_Allocator);
    m_Runtime = nullptr;
}

void AudioMixer::DestroyRuntimeAndConstant()
{
    DestroyRuntime();
    audio::mixer::DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = nullptr;
}

// Takes ownership of the constant, which is later released through m_Allocator and so must have
// been allocated from it. The old runtime goes too, and the next operation builds a new one from
// the new data.
void AudioMixer::SetMixerConstant(audio::mixer::AudioMixerConstant* constant)
{
    DestroyRuntimeAndConstant();
    m_MixerConstant = constant;
}

AudioMixerGroup* AudioMixer::GetOutputGroup() const
{
    return m_OutputGroup.Dereference();
}
void AudioMixer::SetOutputGroup(AudioMixerGroup* group)
{
    m_OutputGroup = PPtr<AudioMixerGroup>(group);
}
AudioMixerGroup* AudioMixer::GetMasterGroup() const
{
    return m_MasterGroup.Dereference();
}
void AudioMixer::SetMasterGroup(AudioMixerGroup* group)
{
    m_MasterGroup = PPtr<AudioMixerGroup>(group);
}
AudioMixerSnapshot* AudioMixer::GetStartSnapshot() const
{
    return m_StartSnapshot.Dereference();
}
void AudioMixer::SetStartSnapshot(AudioMixerSnapshot* snapshot)
{
    m_StartSnapshot = PPtr<AudioMixerSnapshot>(snapshot);
}

bool AudioMixer::OwnsGroup(const AudioMixerGroup* group) const
{
    return group != nullptr && group->GetAudioMixer() == this;
}

// Gives the ID held by the output group, or kInstanceIDNone without one, so PrepareDestroy can
// compare outputs without fetching the mixer object.
InstanceID AudioMixer::OutputMixerID() const
{
    const AudioMixerGroup* group = m_OutputGroup.Dereference();
    return group != nullptr ? group->GetAudioMixerID() : kInstanceIDNone;
}

AudioMixer* AudioMixer::OutputMixer() const
{
    const AudioMixerGroup* group = m_OutputGroup.Dereference();
    return group != nullptr ? group->GetAudioMixer() : nullptr;
}

// Returns true only with both a live sound system and a runtime. A failure is not remembered, so a
// later call tries again.
bool AudioMixer::EnsureRuntime()
{
    AudioManager* manager = LiveManager();
    if (manager == nullptr)
        return false;
    if (m_Runtime != nullptr)
        return true;
    if (m_MixerConstant == nullptr)
        m_MixerConstant = GenerateConstant();
    if (m_MixerConstant == nullptr)
        return false;
    // The start snapshot's index is found from the constant alone, since there is no runtime to
    // ask yet.
    m_Runtime = audio::mixer::CreateAudioMixerMemory(*m_MixerConstant, manager->GetFMODSystem(), m_Allocator,
                                                     GetStartSnapshotIndex(), m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    // From here m_Runtime is set, and that is what ends the recursion: the routing below calls
    // EnsureRuntime again on this mixer and on its neighbours, and each of those calls returns at
    // once where a runtime exists. Moving the assignment after the routing would recurse without
    // end.
    OnRuntimeCreated();
    ApplyMuteAndSolo();
    // The output mixer is handled first, which builds its runtime if needed and connects this
    // mixer to it. The second pass then attaches the sources and mixers that feed this one.
    if (AudioMixer* output = OutputMixer())
        RouteDependents(output);
    RouteDependents(this);
    audio::mixer::UpdateEffectBypass(*m_MixerConstant, *m_Runtime);
    return true;
}

// A single solo anywhere changes the rule for all groups: mute flags are then ignored, and a group
// is muted unless it or one of its ancestors is soloed. Without a solo, a group is muted when it
// or an ancestor has the mute flag.
void AudioMixer::ApplyMuteAndSolo()
{
    const audio::mixer::AudioMixerConstant& constant = *m_MixerConstant;
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        anySolo = anySolo || constant.groups[g].solo;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        // Parents come before their children (the constant was checked), so the walk up always ends.
        bool flagged = false;
        // With group 1 soloed, its child 3 walks from 3 to 1, is flagged and stays unmuted; a
        // group 2 outside that branch finds no solo on its way up and is muted.
        for (int32_t at = int32_t(g); at >= 0 && uint32_t(at) < constant.groupCount;
             at = constant.groups[at].parentConstantIndex)
        {
            const audio::mixer::GroupConstant& group = constant.groups[at];
            if (anySolo ? group.solo : group.mute)
            {
                flagged = true;
                break;
            }
            if (at == 0)
                break;
        }
        const bool muted = anySolo ? !flagged : flagged;
        audio::mixer::SetMutedGroupFlag(constant, *m_Runtime, g, muted);
    }
}

void AudioMixer::RouteOutput()
{
    AudioManager* manager = LiveManager();
    if (manager == nullptr)
        return;
    if (!EnsureRuntime())
        return NotInitialized(227, GetInstanceID());
    // The listener-volume group is the fallback parent, used when there is no output group or its
    // channel group cannot be had.
    FMOD::ChannelGroup* parent = manager->GetChannelGroup_FX_UseVolume();
    if (const AudioMixerGroup* group = m_OutputGroup.Dereference())
    {
        AudioMixer* output = group->GetAudioMixer();
        // This call builds the output mixer's runtime when it has none, so connecting one mixer
        // can bring up the whole chain above it.
        FMOD::ChannelGroup* target = output != nullptr ? output->GetGroupChannelGroup(group->GetGroupID()) : nullptr;
        if (target != nullptr)
            parent = target;
        else
            MixerError(Format("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                              GetName())
                           .c_str(),
                       239, GetInstanceID());
    }
    audio::mixer::ConnectMixerOutput(*m_Runtime, parent);
}

// Connects the given mixer to its output, then every source and mixer that feeds it. Null means no
// particular mixer: all sources and all loaded mixers are routed again.
void AudioMixer::RouteDependents(AudioMixer* mixer)
{
    AudioManager* manager = LiveManager();
    if (manager == nullptr)
        return;
    if (mixer != nullptr && !mixer->EnsureRuntime())
        return NotInitialized(251, mixer->GetInstanceID());
    if (mixer != nullptr)
        mixer->RouteOutput();
    EachLinked(manager->GetSources(),
               [&](AudioSource& source)
               {
                   const AudioMixerGroup* group = source.GetOutputAudioMixerGroup();
                   if (mixer == nullptr || (group != nullptr && group->GetAudioMixer() == mixer))
                       source.ApplyOutputRouting();
               });
    EachLinked(manager->GetMixers(),
               [&](AudioMixer& other)
               {
                   // The mixer itself was routed above, so it is skipped here even if its output
                   // group is one of its own.
                   if (&other == mixer)
                       return;
                   if (mixer == nullptr || other.OutputMixer() == mixer)
                       other.RouteOutput();
               });
}

// Null when audio is not running or the runtime cannot be built; callers have to check, as
// RouteOutput does.
FMOD::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& groupID)
{
    if (AudioDisabled())
        return nullptr;
    if (!EnsureRuntime())
    {
        NotInitialized(432, GetInstanceID());
        return nullptr;
    }
    return audio::mixer::GetGroupChannelGroup(*m_MixerConstant, *m_Runtime, groupID);
}

// Wakes this mixer and every mixer downstream of it, since sound passing through a suspended
// output would not be heard.
void AudioMixer::ResumeProcessing()
{
    AudioManager* manager = LiveManager();
    if (manager == nullptr)
        return;
    // The chain of outputs is followed at most once round every loaded mixer, so that a loop of outputs ends.
    size_t steps = 1;
    EachLinked(manager->GetMixers(), [&](AudioMixer&) { ++steps; });
    // With three loaded mixers the budget is four steps, enough for any chain without a loop.
    for (AudioMixer* mixer = this; mixer != nullptr && steps-- > 0; mixer = mixer->OutputMixer())
    {
        if (!mixer->EnsureRuntime())
            return NotInitialized(263, mixer->GetInstanceID());
        audio::mixer::SetMixerSuspended(*mixer->m_Runtime, false);
    }
}

void AudioMixer::Update(float deltaSeconds)
{
    AudioManager* manager = LiveManager();
    if (manager == nullptr)
        return;
    if (!EnsureRuntime())
        return NotInitialized(355, GetInstanceID());
    float threshold = 0.0f;
    // Works out 10^(threshold/10) as a power of two: the default of -80 gives an exponent of about
    // -26.58, a level near 1e-8. The exponent is held at -127 or above, a limit reached at a
    // threshold of about -382. With suspension off, the level stays 0.
    if (m_EnableSuspend)
        threshold = audio::mixer::FastPow2(std::max(3.322996f * m_SuspendThreshold * 0.1f, -127.0f));
    audio::mixer::UpdateAudioMixerMemory(*m_MixerConstant, *m_Runtime, manager->GetFMODSystem(), deltaSeconds,
                                         threshold);
}

void AudioMixer::OnSnapshotApplied(AudioMixerSnapshot* snapshot)
{
    (void)snapshot;
}

namespace
{
// Has to be the same hash that filled nameHash in the constant, or no snapshot would be found by
// name.
uint32_t NameHash(const char* name)
{
    return Crc32Compute(name, std::strlen(name));
}
} // namespace

bool AudioMixer::SetFloat(const char* name, float value)
{
    if (AudioDisabled())
        return false;
    if (!EnsureRuntime())
    {
        NotInitialized(285, GetInstanceID());
        return false;
    }
    // A refusal here is silent, unlike an unknown name, which logs a warning. ClearFloat and
    // GetFloat do not ask this question.
    if (!CanSetFloat())
        return false;
    const uint32_t index = audio::mixer::FindExposedParameterFromName(*m_MixerConstant, name);
    if (index == audio::mixer::kNoIndex)
    {
        DebugStringToFile(Format("Exposed name does not exist: %s", name).c_str(), kMixerSource, 297,
                          kLogModeScriptingWarning, GetInstanceID());
        return false;
    }
    audio::mixer::SetExposedParameterValue(*m_Runtime, index, value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    if (AudioDisabled())
        return false;
    if (!EnsureRuntime())
    {
        NotInitialized(310, GetInstanceID());
        return false;
    }
    const uint32_t index = audio::mixer::FindExposedParameterFromName(*m_MixerConstant, name);
    if (index == audio::mixer::kNoIndex)
    {
        DebugStringToFile(Format("Exposed name does not exist: %s", name).c_str(), kMixerSource, 315,
                          kLogModeScriptingWarning, GetInstanceID());
        return false;
    }
    audio::mixer::ClearExposedParameterValue(*m_Runtime, index);
    return true;
}

bool AudioMixer::GetFloat(const char* name, float* value)
{
    if (value == nullptr || AudioDisabled())
        return false;
    if (!EnsureRuntime())
    {
        NotInitialized(331, GetInstanceID());
        return false;
    }
    const uint32_t index = audio::mixer::FindExposedParameterFromName(*m_MixerConstant, name);
    if (index == audio::mixer::kNoIndex)
    {
        DebugStringToFile(Format("Exposed name does not exist: %s", name).c_str(), kMixerSource, 336,
                          kLogModeScriptingWarning, GetInstanceID());
        return false;
    }
    const float result = audio::mixer::GetExposedParameterValue(*m_MixerConstant, *m_Runtime, index);
    // Negative infinity is the runtime's sign that there is no value to give. On every false
    // return the caller's variable is left untouched.
    if (result == -std::numeric_limits<float>::infinity())
        return false;
    *value = result;
    return true;
}

// Works on the constant alone, generating it if needed. It must not call EnsureRuntime, which
// itself comes through here for the start snapshot.
int AudioMixer::GetSnapshotIndex(AudioMixerSnapshot* snapshot)
{
    if (m_MixerConstant == nullptr)
        m_MixerConstant = GenerateConstant();
    // Without constant data or without a snapshot object there is nothing to look up: the first snapshot.
    if (m_MixerConstant == nullptr || snapshot == nullptr)
        return 0;
    const uint32_t hash = NameHash(snapshot->GetName());
    // Only hashes are compared, so of two snapshots with the same name the first one wins.
    for (uint32_t s = 0; s < m_MixerConstant->snapshotCount; ++s)
        if (m_MixerConstant->snapshots[s].nameHash == hash)
            return int(s);
    MixerError(Format("Snapshot name does not exist: %s", snapshot->GetName()).c_str(), 486, GetInstanceID());
    // Zero is also a valid index, so the logged error is the only thing that tells a missing name
    // from the first snapshot.
    return 0;
}

int AudioMixer::GetStartSnapshotIndex()
{
    return GetSnapshotIndex(m_StartSnapshot.Dereference());
}

void AudioMixer::TransitionToSnapshot(AudioMixerSnapshot* snapshot)
{
    if (AudioDisabled())
        return;
    if (!EnsureRuntime())
        return NotInitialized(411, GetInstanceID());
    // A mixer without snapshots has no parameters to move.
    if (m_MixerConstant->snapshotCount == 0)
        return;
    // A null or unknown snapshot resolves to index 0, which exists because the count was checked
    // just above.
    audio::mixer::TransitionToSnapshot(*m_Runtime, uint32_t(GetSnapshotIndex(snapshot)), 0.0f);
    OnSnapshotApplied(snapshot);
}

void AudioMixer::ResetToStartSnapshot()
{
    // The test avoids using a constant that may not be there: a runtime implies a constant, but
    // not the other way round. If there is no runtime, the transition below builds one.
    if (m_Runtime != nullptr)
        audio::mixer::ClearAllExposedParameterValues(*m_MixerConstant, *m_Runtime);
    TransitionToSnapshot(m_StartSnapshot.Dereference());
    // A step of zero seconds runs the mixer's update at once, without advancing time or waiting
    // for the next frame.
    Update(0.0f);
}

void AudioMixer::ClearExposedOverrides()
{
    if (m_Runtime != nullptr)
        audio::mixer::ClearAllExposedParameterValues(*m_MixerConstant, *m_Runtime);
}

// The order of the calls and the alignment after the flags define the stored layout, so reading
// and writing must keep them the same.
template <class TransferFunction> void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetTransferAllocator(&m_Allocator);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Align();
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Align();
    // Remapping only concerns object references, and those have all been visited by this point;
    // the constant is left alone.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        // The runtime must go before the data under it is replaced. Dropping the constant as well
        // means TransferConstant starts from a fresh record and never reads over old contents.
        if constexpr (kestrane::kIsReadingPass<TransferFunction>)
            DestroyRuntimeAndConstant();
        // A mixer that was never run may not have its constant yet, so it is generated for the
        // write. If that fails, the error is logged and a default constant is written instead.
        if constexpr (std::is_same_v<TransferFunction, FastBinaryWrite>)
            if (m_MixerConstant == nullptr && (m_MixerConstant = GenerateConstant()) == nullptr)
                MixerError(Format("Unable to generate valid runtime data for serialization of AudioMixer: %s.",
                                  GetName())
                               .c_str(),
                           109, GetInstanceID());
        TransferConstant(transfer, m_MixerConstant, m_Allocator);
        transfer.Align();
        // The runtime follows the constant's indices straight into its arrays: a constant that leaves them is
        // refused, and the mixer stays uninitialised.
        if constexpr (kestrane::kIsReadingPass<TransferFunction>)
            if (m_MixerConstant != nullptr)
                if (const char* fault = audio::mixer::ValidateAudioMixerConstant(*m_MixerConstant))
                {
                    MixerError(Format("The constant data of AudioMixer %s is not valid (%s) and is not used.",
                                      GetName(), fault)
                                   .c_str(),
                               __LINE__, GetInstanceID());
                    // With the constant gone, the next EnsureRuntime asks GenerateConstant for a
                    // new one; if none comes, operations report the mixer as not initialized.
                    DestroyRuntimeAndConstant();
                }
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioMixer)
