#pragma once
// The play head of one clip inside a legacy Animation component: the clip's time, wrapped by the wrap mode,
// its blend weight and whether it plays. A once or default mode stops the state in the update in which its
// time passes the clip's end. Plays are immediate: there are no fades, events, speeds other than 1 or
// layers other than 0.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <cstdint>

class AnimationClip;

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

    AnimationState() = default;
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    // The script wrapper sees the state as gone.
    ~AnimationState();

    // Weight 0, time 0, not playing; the clip's range taken; the last update at the game time.
    void Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, double gameTime);
    void SetWrapMode(int32_t mode);
    void SetTime(double time);
    // The time within the clip's range by the wrap mode.
    float WrapTime(double time) const;
    // Not playing, rewound to 0.
    void Stop();
    // Starting a state that was not playing moves its last update to the game time, so its time does not jump.
    void SetEnabled(bool enabled, double gameTime);
    void SetWeight(float weight) { m_Weight = weight; }
    // Advances to the game time; true when the state stopped itself at its clip's end.
    bool Update(double now);

    const core::string& GetName() const { return m_Name; }
    AnimationClip* GetClip() const { return m_Clip; }
    bool IsEnabled() const { return m_Enabled; }
    float GetWeight() const { return m_Weight; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWrappedTime(float time) { m_WrappedTime = time; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    // The record the script wrapper is kept by; first, so that the wrapper's native pointer is the state's.
    ScriptingGCHandle& GetScriptHandle() { return m_ScriptHandle; }
    // The state behind a wrapper's native pointer.
    static AnimationState* FromScriptHandle(void* handle) { return static_cast<AnimationState*>(handle); }

private:
    ScriptingGCHandle m_ScriptHandle;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    float m_StopTime = 0.0f;
    float m_StoppedWrappedTime = 0.0f;
    float m_ClipStart = 0.0f;
    float m_ClipStop = 0.0f;
    int32_t m_WrapMode = kWrapDefault;
    bool m_Enabled = false;
    AnimationClip* m_Clip = nullptr;
    core::string m_Name;
};
