#pragma once
// A named snapshot of an audio mixer (persistent type 272, stored also as 245): the mixer matches it to the
// values of its constant data by the CRC-32 of its name.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/GUID.h"

class AudioMixer;

class AudioMixerSnapshot : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AudioMixerSnapshot, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    AudioMixer* GetAudioMixer() const;
    void SetAudioMixer(AudioMixer* mixer);
    const GUID& GetSnapshotID() const { return m_SnapshotID; }

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;
};
