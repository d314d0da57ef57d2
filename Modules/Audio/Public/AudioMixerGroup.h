#pragma once
// One group of an audio mixer as an asset (persistent type 273, stored also as 243): its name, the mixer that
// owns it, the identifier by which that mixer finds the group in its constant data, and its child groups. It
// holds no kit resource; sources that output into it reach the group's channel group through its mixer.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioMixer;

class AudioMixerGroup : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AudioMixerGroup, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioMixerGroup(MemLabelId label, ObjectCreationMode mode);

    // Objects made from code get a fresh identifier; loaded ones keep theirs.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    AudioMixer* GetAudioMixer() const;
    void SetAudioMixer(AudioMixer* mixer);
    InstanceID GetAudioMixerID() const { return m_AudioMixer.GetInstanceID(); }
    const GUID& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const GUID& id) { m_GroupID = id; }
    dynamic_array<PPtr<AudioMixerGroup>>& GetChildren() { return m_Children; }

private:
    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
};
