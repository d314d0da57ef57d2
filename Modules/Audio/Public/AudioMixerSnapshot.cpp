/*
 * Implements the snapshot asset, which links a name to the mixer that owns it. It holds no
 * parameter values; those lie in the mixer's constant data. Its identifier comes from Transfer or,
 * for objects instantiated or made from code, from AwakeFromLoad.
 */
#include "Modules/Audio/Public/AudioMixerSnapshot.h"

#include "Modules/Audio/Public/AudioMixer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

namespace
{
const int32_t kStoredSnapshotClassID = 245;
// Points at the constant above, which therefore has to live as long as the type's registration.
const TypeAttribute kSnapshotAttributes[] = {{&kFormerPersistentTypeIDAttribute, &kStoredSnapshotClassID}};
} // namespace

ZORVA_IMPLEMENT_OBJECT_FULL(AudioMixerSnapshot, 272, kTypeNoFlags, nullptr, nullptr, nullptr, kSnapshotAttributes, 1)

AudioMixerSnapshot::AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void AudioMixerSnapshot::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Replaces an identifier copied from another snapshot; plain loading leaves the stored one in
    // place.
    if ((int32_t(mode) & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        m_SnapshotID = GenerateGUID();
}

AudioMixer* AudioMixerSnapshot::GetAudioMixer() const
{
    // Resolves the reference on each call; no raw pointer is cached here.
    return m_AudioMixer.Dereference();
}

void AudioMixerSnapshot::SetAudioMixer(AudioMixer* mixer)
{
    m_AudioMixer = PPtr<AudioMixer>(mixer);
}

template <class TransferFunction> void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioMixerSnapshot)
