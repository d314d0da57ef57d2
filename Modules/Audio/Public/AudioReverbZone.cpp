/*
 * Keeps one reverb object of the sound system in step with a zone's position, radii and room
 * settings. Settings flow from the preset or the zone's own fields through BuildProperties to
 * ApplyProperties, which hands them to the reverb. AddToManager creates the reverb and links the
 * zone into the manager's list; RemoveFromManager only silences and unlinks it, and PrepareDestroy
 * releases it. A null m_ReverbHandle means there is no reverb, and the methods that use the handle
 * test for that first.
 */
#include "Modules/Audio/Public/AudioReverbZone.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReverbPresets.h"
#include "Modules/Audio/Public/AudioValues.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

ZORVA_IMPLEMENT_OBJECT(AudioReverbZone, 167, kTypeNoFlags)

namespace
{
// The manager with a running sound system, or null.
AudioManager* LiveAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    return manager;
}

// The user settings' record around the thirteen fields.
constexpr uint32_t kUserFlags = 831;
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this)
{
    Reset();
}

// The room fields are not set one by one: preset 1, the generic room, fills them through
// ApplyPreset.
void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    ApplyPreset();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    // Written so that a NaN radius fails the test and is replaced too.
    if (!(m_MinDistance >= 0.0f))
        m_MinDistance = 0.0f;
    // Relies on the minimum already being corrected: radii of 20 and 15 become 20 and 20.
    if (!(m_MaxDistance >= m_MinDistance))
        m_MaxDistance = m_MinDistance;
    // Levels run from -10000 to 0, so 500 becomes 0.
    for (int32_t* level : {&m_Room, &m_RoomHF, &m_RoomLF})
        *level = std::min(std::max(*level, int32_t(-10000)), int32_t(0));
    m_DecayTime = ClampAudioValue(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampAudioValue(m_DecayHFRatio, 0.1f, 2.0f);
    // Reflections and reverb may be positive, unlike the room levels. The highest preset values,
    // 429 and 1700, fit within these limits.
    m_Reflections = std::min(std::max(m_Reflections, int32_t(-10000)), int32_t(1000));
    m_ReflectionsDelay = ClampAudioValue(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::min(std::max(m_Reverb, int32_t(-10000)), int32_t(2000));
    m_ReverbDelay = ClampAudioValue(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = ClampAudioValue(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = ClampAudioValue(m_LFReference, 20.0f, 1000.0f);
    m_Diffusion = ClampAudioValue(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampAudioValue(m_Density, 0.0f, 100.0f);
}

// With a preset from 0 to 26 the loaded room fields are overwritten by the table's values; they
// survive only when the index lies outside the table.
void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ApplyPreset();
}

// The reverb and the list link go before the base class is torn down, so the manager's list does
// not keep a node of a destroyed zone.
void AudioReverbZone::PrepareDestroy()
{
    ReleaseReverb();
    m_Node.RemoveFromList();
    Super::PrepareDestroy();
}

// Sends the current position and both radii to the reverb. A zone without a transform is placed at
// the origin.
void AudioReverbZone::Update()
{
    if (LiveAudioManager() == nullptr || m_ReverbHandle == nullptr)
        return;
    Transform* transform = GetGameObject().GetTransformPtr();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const FMOD_VECTOR at = {position.x, position.y, position.z};
    m_ReverbHandle->set3DAttributes(&at, m_MinDistance, m_MaxDistance);
}

// Copies the preset's thirteen values into the fields, or leaves the fields alone for user
// settings. The result is sent to the reverb in both cases.
void AudioReverbZone::ApplyPreset()
{
    if (const ReverbProperties* preset = GetReverbPreset(m_ReverbPreset))
    {
        m_Room = preset->room;
        m_RoomHF = preset->roomHF;
        m_RoomLF = preset->roomLF;
        m_DecayTime = preset->decayTime;
        m_DecayHFRatio = preset->decayHFRatio;
        m_Reflections = preset->reflections;
        m_ReflectionsDelay = preset->reflectionsDelay;
        m_Reverb = preset->reverb;
        m_ReverbDelay = preset->reverbDelay;
        m_HFReference = preset->hfReference;
        m_LFReference = preset->lfReference;
        m_Diffusion = preset->diffusion;
        m_Density = preset->density;
    }
    ApplyProperties();
}

// A preset is returned whole and not rebuilt from the fields, because the fields lack some of its
// values: underwater would lose its modulation time of 1.18 and depth of 0.348.
ReverbProperties AudioReverbZone::BuildProperties() const
{
    if (const ReverbProperties* preset = GetReverbPreset(m_ReverbPreset))
        return *preset;
    ReverbProperties record = {};
    record.instance = 0;
    record.environment = -1;
    record.environmentDiffusion = 1.0f;
    record.room = m_Room;
    record.roomHF = m_RoomHF;
    record.roomLF = m_RoomLF;
    record.decayTime = m_DecayTime;
    record.decayHFRatio = m_DecayHFRatio;
    record.decayLFRatio = 1.0f;
    record.reflections = m_Reflections;
    record.reflectionsDelay = m_ReflectionsDelay;
    record.reverb = m_Reverb;
    record.reverbDelay = m_ReverbDelay;
    record.modulationTime = 0.25f;
    record.modulationDepth = 0.0f;
    record.hfReference = m_HFReference;
    record.lfReference = m_LFReference;
    record.diffusion = m_Diffusion;
    record.density = m_Density;
    // 831 is 0x33F, the value that preset 0 carries too; the other presets have 0x3F or 0x1F.
    record.flags = kUserFlags;
    return record;
}

// Sends position and settings together, so a newly created reverb is placed before it gets its
// room.
void AudioReverbZone::ApplyProperties()
{
    if (m_ReverbHandle == nullptr)
        return;
    Update();
    const ReverbProperties record = BuildProperties();
    // The engine's record and the kit's are one layout.
    static_assert(sizeof(ReverbProperties) == sizeof(FMOD_REVERB_PROPERTIES), "one room record");
    FMOD_REVERB_PROPERTIES properties;
    // The two records are separate types, so the bytes are copied instead of casting the pointer.
    // The assertion compares sizes only; the order of the fields has to match as well.
    std::memcpy(&properties, &record, sizeof(properties));
    m_ReverbHandle->setProperties(&properties);
}

// Creates the reverb if there is none yet, then activates it and applies the settings. Does
// nothing without a running sound system.
void AudioReverbZone::Init()
{
    AudioManager* manager = LiveAudioManager();
    if (manager == nullptr)
        return;
    // The handle outlives RemoveFromManager, so a zone that is added again reuses its reverb.
    if (m_ReverbHandle == nullptr)
    {
        const FMOD_RESULT result = manager->GetFMODSystem()->createReverb(&m_ReverbHandle);
        if (result != FMOD_OK)
        {
            // Null is what the other methods test for, so a failed creation leaves the zone
            // without a reverb but otherwise working.
            m_ReverbHandle = nullptr;
            DebugStringToFilePrintf("Modules/Audio/Public/AudioReverbZone", 108, kLogModeError, "%s",
                                    FMOD_ErrorString(result));
        }
    }
    // While the world is not playing the reverb exists but stays inactive.
    if (m_ReverbHandle != nullptr)
        m_ReverbHandle->setActive(IsWorldPlaying());
    manager->ReRouteReverb();
    ApplyProperties();
    // Lets the sound system take up the new reverb now instead of at its next regular update.
    manager->GetFMODSystem()->update();
}

// Clearing the handle makes a second call harmless.
void AudioReverbZone::ReleaseReverb()
{
    if (m_ReverbHandle == nullptr)
        return;
    m_ReverbHandle->release();
    m_ReverbHandle = nullptr;
}

// The zone joins the list even when Init made no reverb, for instance with audio disabled.
void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(m_Node);
}

// Deactivates the reverb but keeps it for the next AddToManager.
void AudioReverbZone::RemoveFromManager()
{
    if (m_ReverbHandle != nullptr)
        m_ReverbHandle->setActive(false);
    m_Node.RemoveFromList();
}

// m_LFReference and m_RoomLF come last, apart from their HF counterparts; keep this order, as it
// is the order in which the fields are transferred.
template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset", MetaReferenceMember);
    transfer.Transfer(m_Room, "m_Room", MetaReferenceMember);
    transfer.Transfer(m_RoomHF, "m_RoomHF", MetaReferenceMember);
    transfer.Transfer(m_DecayTime, "m_DecayTime", MetaReferenceMember);
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio", MetaReferenceMember);
    transfer.Transfer(m_Reflections, "m_Reflections", MetaReferenceMember);
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay", MetaReferenceMember);
    transfer.Transfer(m_Reverb, "m_Reverb", MetaReferenceMember);
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay", MetaReferenceMember);
    transfer.Transfer(m_HFReference, "m_HFReference", MetaReferenceMember);
    transfer.Transfer(m_Diffusion, "m_Diffusion", MetaReferenceMember);
    transfer.Transfer(m_Density, "m_Density", MetaReferenceMember);
    transfer.Transfer(m_LFReference, "m_LFReference", MetaReferenceMember);
    transfer.Transfer(m_RoomLF, "m_RoomLF", MetaReferenceMember);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioReverbZone)
