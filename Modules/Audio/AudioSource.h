#pragma once
// A component that plays an audio clip. Until the engine has a mixer, a source keeps its stored settings
// and its play state only: it counts as playing from Play until Stop, or until its clip's length has passed
// on the game clock (for ever when looping), and nothing is heard.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/AnimationCurve.h"

#include <cstdint>

class AudioClip;

class AudioSource : public Behaviour
{
    ZORVA_DECLARE_OBJECT(AudioSource, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioSource(MemLabelId label, ObjectCreationMode mode);

    // Seconds of the game clock; the time manager's frame time unless replaced (tests). Null restores it.
    using Clock = double (*)();
    static void SetClock(Clock clock);
    static double Now();

    void Reset() override;
    void CheckConsistency() override;

    AudioClip* GetAudioClip() const;
    // A different clip stops the source first.
    void SetAudioClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute) { m_Mute = mute; }
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    int32_t GetPriority() const { return m_Priority; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    bool GetSpatializePostEffects() const { return m_SpatializePostEffects; }
    const AnimationCurve& GetPanLevelCurve() const { return m_PanLevelCustomCurve; }
    const AnimationCurve& GetReverbZoneMixCurve() const { return m_ReverbZoneMixCustomCurve; }

    void Play();
    void Stop();
    // Playing with a clip whose length has not yet passed since Play (any time when looping).
    bool IsPlaying() const;

protected:
    // Play on awake when the world is playing.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void SetConstructionCurves();

    PPtr<Object> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    bool m_Playing = false;
    double m_PlayStart = 0.0;
};
