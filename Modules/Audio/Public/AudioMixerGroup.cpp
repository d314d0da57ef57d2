/*
 * Implements the group asset: its identity, its link to the owning mixer and its stored fields.
 * The identifier is either read by Transfer or, for objects instantiated or made from code,
 * generated in AwakeFromLoad.
 */
#include "Modules/Audio/Public/AudioMixerGroup.h"

#include "Modules/Audio/Public/AudioMixer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

namespace
{
const int32_t kStoredGroupClassID = 243;
// The attribute holds the number's address and not its value, so the constant needs static
// storage.
const TypeAttribute kGroupAttributes[] = {{&kFormerPersistentTypeIDAttribute, &kStoredGroupClassID}};
} // namespace

ZORVA_IMPLEMENT_OBJECT_FULL(AudioMixerGroup, 273, kTypeNoFlags, nullptr, nullptr, nullptr, kGroupAttributes, 1)

AudioMixerGroup::AudioMixerGroup(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Children(kMemAudio)
{
}

void AudioMixerGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The mode is a set of flags, hence the bit test. A copy would otherwise share its source's
    // identifier, and the mixer could not tell the two apart.
    if ((int32_t(mode) & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        m_GroupID = GenerateGUID();
}

AudioMixer* AudioMixerGroup::GetAudioMixer() const
{
    return m_AudioMixer.Dereference();
}

void AudioMixerGroup::SetAudioMixer(AudioMixer* mixer)
{
    // Changes the reference alone; the group's identifier and children stay as they are.
    m_AudioMixer = PPtr<AudioMixer>(mixer);
}

template <class TransferFunction> void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioMixerGroup)
