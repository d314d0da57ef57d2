#pragma once
// The play head of one clip inside a legacy Animation component: the clip's time, wrapped by the wrap mode
// and advanced by the speed, the blend weight with its fade, the layer and blend mode it blends on, the end
// of a clamping play with its automatic fade-out, the clip's events that the time sweeps past, and the
// table of which of the clip's curves drives which bound curve of the component.

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Animation;
class AnimationState;
class Transform;

// The state's node in its clip's users ring.
struct AnimationStateClipUser : AnimationClipUser
{
    AnimationState* state = nullptr;
};

class AnimationState
{
public:
    enum WrapMode : int32_t
    {
        kWrapDefault = 0,
        kWrapOnce = 1,
        kWrapLoop = 2,
        kWrapPingPong = 4,
        kWrapClampForever = 8,
    };
    enum BlendMode : int32_t
    {
        kBlend = 0,
        kAdditive = 1,
    };
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFadedOut = 0x4,
        kQueued = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kShouldDestroy = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kReseekEvents = 0x200,
        kNoEventAhead = 0x400,
    };
    // Change bits the component collects each frame.
    enum : int32_t
    {
        kRebindDirty = 1,
        kResortDirty = 2,
    };

    AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    // Leaves the clip's users; the script wrapper sees the state as gone.
    ~AnimationState();

    // Weight 0, time 0, not playing, speed 1, layer 0; the clip's range and events taken; the last update at
    // the game time.
    void Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double gameTime);
    void SetWrapMode(int32_t mode);
    // The re-seek of the event cursor is asked for too.
    void SetTime(double time);
    void SetNormalizedTime(double time) { SetTime(time * double(m_ClipStop)); }
    // The time within the clip's range by the wrap mode.
    float WrapTime(double time) const;
    // Not playing, rewound to 0; a playing queued clone is marked for destruction.
    void Stop();
    // Starting a state that was not playing moves its last update to the game time, so its time does not jump.
    void SetEnabled(bool enabled, double gameTime);
    void SetWeight(float weight) { m_Weight = weight; }
    // Moves the weight to the target over the length (at once for 0.001 s or less); a running fade to the same
    // target that is faster is kept.
    void Fade(float target, float length, bool stopWhenDone);
    void CancelFade() { m_Flags &= uint16_t(~(kFading | kStopWhenFadedOut)); }
    // Advances to the game time, firing the events swept past on the component's game object; true when the
    // state stopped itself in this update (its fade-out ended).
    bool Update(double now, Animation* owner);
    // Time and speed of the enabled states of the layer become their weighted average, by normalised time.
    static void SynchronizeLayer(dynamic_array<AnimationState*>& states, int32_t layer);

    void SetSpeed(float speed)
    {
        m_Speed = speed;
        m_PlaybackSpeed = speed;
        // The stop time follows the direction.
        SetWrapMode(m_WrapMode);
    }
    float GetSpeed() const { return m_Speed; }
    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }
    void SetLayer(int32_t layer);
    int32_t GetLayer() const { return m_Layer; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }

    const core::string& GetName() const { return m_Name; }
    const core::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const core::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    float GetWeight() const { return m_Weight; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWrappedTime(float time) { m_WrappedTime = time; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    float GetSavedWeight() const { return m_SavedWeight; }
    void SetSavedWeight(float weight) { m_SavedWeight = weight; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    float GetLength() const { return m_ClipStop - m_ClipStart; }
    // The stop time of the clip's range where a clamping mode ends; +-infinity for the other modes.
    float GetStopTime() const { return m_StopTime; }
    int32_t TakeChangeBits()
    {
        const int32_t bits = m_ChangeBits;
        m_ChangeBits = 0;
        return bits;
    }

    // The clip's curve per bound curve of the component (null where it has none): owned, or a source
    // state's table that a queued clone borrows until the next rebind.
    const void* const* GetCurves() const { return m_Curves; }
    // Asks for the lines a frame's update and sampling read, from m_Curves to m_Clip.
    void PrefetchFrameFields() const
    {
        __builtin_prefetch(&m_Curves);
        __builtin_prefetch(&m_Clip);
    }
    void SetOwnedCurves(dynamic_array<const void*>&& curves);
    void ShareCurves(const AnimationState& source);

    // Transforms the state may drive, each with or without its descendants; empty admits every transform.
    void AddMixingTransform(Transform& transform, bool recursive);
    bool HasMixingTransforms() const { return !m_MixingTransforms.empty(); }
    // True when the mixing transforms admit the transform (below the component's root).
    bool IsMixingTransform(Transform& transform, Transform& root) const;

    // The record the script wrapper is kept by; first, so that the wrapper's native pointer is the state's.
    ScriptingGCHandle& GetScriptHandle() { return m_ScriptHandle; }
    // The state behind a wrapper's native pointer.
    static AnimationState* FromScriptHandle(void* handle) { return static_cast<AnimationState*>(handle); }

    // The clip tells its users of a change (a clip) or of going away (null); installed at module start-up.
    static void OnClipChanged(AnimationClip* clip, AnimationClipUserList& users);

private:
    void Unlink();
    // from is at the unwrapped time fromTime; the unwrapped time runs forward when timeForward, whatever the
    // clip direction of the sweep.
    void FireEvents(float from, float to, bool forward, double fromTime, bool timeForward, Animation* owner,
                    bool& handlerSetTime);
    // True when the fade ended and stopped the state.
    bool AdvanceFade(float dt);

    ScriptingGCHandle m_ScriptHandle;
    dynamic_array<const void*> m_OwnedCurves;
    const void* const* m_Curves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_PlaybackSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_EventCursor = -1;
    int32_t m_ChangeBits = 0;
    int32_t m_WrapMode = kWrapDefault;
    int32_t m_BlendMode = kBlend;
    float m_FadeSpeed = 0.0f;
    float m_StoppedWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_ClipStart = 0.0f;
    float m_ClipStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    AnimationStateClipUser m_ClipUser;
    core::string m_Name;
    core::string m_ParentName;
    std::map<int32_t, bool> m_MixingTransforms;
};
