#pragma once
// A spherical room in the scene (persistent type 167): one 3D reverb of the kit at the game object's position,
// heard fully within the minimum distance and fading out towards the maximum. Its character is one of the
// environments or, for any other preset index, the zone's own thirteen values, which mirror the last chosen
// environment until edited. The audio manager moves every enabled zone each frame.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

struct ReverbProperties;
namespace FMOD
{
class Reverb;
}

class AudioReverbZone : public Behaviour
{
    ZORVA_DECLARE_OBJECT(AudioReverbZone, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;
    // Places the reverb at the game object's position.
    void Update() override;

    // Copies a chosen environment into the user fields, then hands the room to the kit.
    void ApplyPreset();
    void ApplyProperties();
    // Makes the reverb when there is none, activates it while the world plays and applies the room.
    void Init();
    // The next Init makes a new reverb.
    void ReleaseReverb();
    // The record the kit gets: the environment's own, or the user fields with environment -1 and flags 831.
    ReverbProperties BuildProperties() const;
    FMOD::Reverb* GetReverb() const { return m_ReverbHandle; }

    float m_MinDistance, m_MaxDistance;
    int32_t m_ReverbPreset;
    int32_t m_Room, m_RoomHF, m_RoomLF;
    float m_DecayTime, m_DecayHFRatio;
    int32_t m_Reflections;
    float m_ReflectionsDelay;
    int32_t m_Reverb;
    float m_ReverbDelay, m_HFReference, m_LFReference, m_Diffusion, m_Density;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend class AudioManager;
    IntrusiveListNode<AudioReverbZone> m_Node;
    FMOD::Reverb* m_ReverbHandle = nullptr;
};
