/*
 * Holds the two value tweens and the runner that plays them over time. A tween carries its end
 * values, duration, clock choice and callbacks; TweenValue turns a share from 0 to 1 into a value
 * and passes it to those callbacks. TweenRunner takes any type T offering TweenValue, ValidTarget,
 * GetDuration and GetIgnoreTimescale. Init must supply the host before StartTween, which replaces
 * the running tween and starts a coroutine on that host. The runner works on a copy of the tween,
 * so callbacks have to be added before StartTween.
 */
#pragma once
// ZorvaEngine.UI.ColorTween and ZorvaEngine.UI.FloatTween, the value tweens of cross-fades, and
// ZorvaEngine.UI.TweenRunner`1, which plays one tween at a time as a coroutine on its host component.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Generic.h"

#include <algorithm>
#include <cstdint>

namespace ZorvaEngine::UI
{
enum class ColorTweenMode : int32_t
{
    All = 0,
    RGB = 1,
    Alpha = 2,
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::ColorTweenMode)

namespace ZorvaEngine::UI
{
struct ColorTween
{
    TARVIK_STRUCT(ColorTween)

    using ColorTweenCallback = Tarvik::Action<Color>;

    // Null until the first AddOnChangedCallback; ValidTarget tests just this.
    ColorTweenCallback* m_Target = nullptr;
    Color m_StartColor = Color(0, 0, 0, 0);
    Color m_TargetColor = Color(0, 0, 0, 0);
    ColorTweenMode m_TweenMode = ColorTweenMode::All;
    // In seconds. At 0 the runner skips its loop and delivers the end value alone.
    float m_Duration = 0.0f;
    // True counts unscaled time, so the tween keeps moving while the time scale is 0.
    bool m_IgnoreTimeScale = false;

    Color get_startColor() const { return m_StartColor; }
    void set_startColor(Color value) { m_StartColor = value; }
    Color get_targetColor() const { return m_TargetColor; }
    void set_targetColor(Color value) { m_TargetColor = value; }
    ColorTweenMode get_tweenMode() const { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    void TweenValue(float floatPercentage) const;
    void AddOnChangedCallback(ColorTweenCallback* callback) { Tarvik::AddHandler(m_Target, callback); }
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    bool ValidTarget() const { return m_Target != nullptr; }
};

// The same contract as ColorTween for a single number, so one TweenRunner template serves both.
struct FloatTween
{
    TARVIK_STRUCT(FloatTween)

    using FloatTweenCallback = Tarvik::Action<float>;

    FloatTweenCallback* m_Target = nullptr;
    float m_StartValue = 0.0f;
    float m_TargetValue = 0.0f;
    float m_Duration = 0.0f;
    bool m_IgnoreTimeScale = false;

    float get_startValue() const { return m_StartValue; }
    void set_startValue(float value) { m_StartValue = value; }
    float get_targetValue() const { return m_TargetValue; }
    void set_targetValue(float value) { m_TargetValue = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    void TweenValue(float floatPercentage) const
    {
        if (!ValidTarget())
            return;
        // From 0.2 to 1.0 at 0.25 this sends 0.2 + 0.8 * 0.25 = 0.4; a share outside 0 to 1 is
        // held to the nearer end.
        m_Target->Invoke(m_StartValue + (m_TargetValue - m_StartValue) * std::clamp(floatPercentage, 0.0f, 1.0f));
    }
    void AddOnChangedCallback(FloatTweenCallback* callback) { Tarvik::AddHandler(m_Target, callback); }
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    bool ValidTarget() const { return m_Target != nullptr; }
};

void LogTweenRunnerWithoutHost();

template <class T> class TweenRunner final : public Tarvik::Object
{
    TARVIK_CLASS_BODY(TweenRunner, Tarvik::Object)

public:
    // Each T gets its own runtime class under the one generic name, with its members filled in by
    // Describe.
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<TweenRunner, T>(kUIImage, "ZorvaEngine.UI.CoroutineTween", "TweenRunner`1",
                                                      &Describe);
    }

    TweenRunner() = default;

    void Init(MonoBehaviour* coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

    // Without a host it logs a warning and drops the tween: no callback runs, not even for the end
    // value.
    void StartTween(T info)
    {
        if (m_CoroutineContainer == nullptr)
        {
            LogTweenRunnerWithoutHost();
            return;
        }
        // Comes before the active test, so an older tween cannot go on overwriting the end value
        // set below.
        StopTween();
        // An inactive object runs no coroutines, so the tween jumps straight to its end value.
        if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
        {
            info.TweenValue(1.0f);
            return;
        }
        Tarvik::Enumerator routine = Start(info);
        // Stored before StartCoroutine, so a StopTween reached from inside that call already finds
        // the routine.
        m_Tween = routine;
        m_CoroutineContainer->StartCoroutine(static_cast<Tarvik::IEnumerator*>(routine));
    }

    // Leaves the value where the last step put it; the end value is not delivered. m_Tween is set
    // only once a host is known, so the host needs no test of its own here.
    void StopTween()
    {
        if (m_Tween == nullptr)
            return;
        m_CoroutineContainer->StopCoroutine(m_Tween);
        m_Tween = nullptr;
    }

    // The tween is taken by value because the coroutine outlives the call: the copy lives in the
    // coroutine frame across the yields. A reference would dangle once StartTween returned.
    static Tarvik::Enumerator Start(T tweenInfo)
    {
        if (!tweenInfo.ValidTarget())
            co_return;
        float elapsedTime = 0.0f;
        // Time is added before the first value is sent, so the start value itself is not sent.
        // With a duration of 0.15 and frames of 0.1, the shares are 0.1 / 0.15 = 0.67, then 0.2 /
        // 0.15 held to 1.
        while (elapsedTime < tweenInfo.GetDuration())
        {
            elapsedTime += tweenInfo.GetIgnoreTimescale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
            tweenInfo.TweenValue(std::clamp(elapsedTime / tweenInfo.GetDuration(), 0.0f, 1.0f));
            co_yield nullptr;
        }
        // Delivers the exact end value, also for a zero duration, where the loop body never runs.
        // After a normal run the callbacks may get the end value twice.
        tweenInfo.TweenValue(1.0f);
    }

    MonoBehaviour* m_CoroutineContainer = nullptr;
    Tarvik::IEnumerator* m_Tween = nullptr;

private:
    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<TweenRunner> r(klass);
        // The word template is required because the type of r depends on T.
        r.template Constructor<>();
        r.Field("m_CoroutineContainer", &TweenRunner::m_CoroutineContainer).Flags(Tarvik::FieldAttributes::Private);
        r.Method("Init", &TweenRunner::Init);
        r.Method("StartTween", &TweenRunner::StartTween);
        r.Method("StopTween", &TweenRunner::StopTween);
    }
};
} // namespace ZorvaEngine::UI
