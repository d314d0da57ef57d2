#pragma once
// The tweening kit, as far as the game uses it at start-up and for its bars: set-up with default settings and
// capacities, and float tweens that move a value from where it is to an end value over a duration, stepped
// once per frame in scaled or unscaled time, with a completion callback. The values move linearly. A kept
// game object's runner component steps the tweens; Update steps them by hand. Main thread only.

#include "Platform/Kits/KitsImage.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

namespace Zorva::Kits
{
class FloatTween final : public Tarvik::Object
{
    TARVIK_CLASS(FloatTween, Tarvik::Object)

public:
    FloatTween() = default;

    FloatTween* OnComplete(Tarvik::Action<>* callback);
    // Steps on unscaled time (real frame time, untouched by the time scale) when true.
    FloatTween* SetUpdate(bool unscaledTime);
    // Stops the tween where it is, without its completion callback.
    void Kill();
    bool IsActive() const { return m_active; }

private:
    friend class TweenKit;
    Tarvik::Func<float>* m_getter = nullptr;
    Tarvik::Action<float>* m_setter = nullptr;
    Tarvik::Action<>* m_onComplete = nullptr;
    float m_from = 0.0f;
    float m_to = 0.0f;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_unscaled = false;
    bool m_active = false;
};

class TweenKit final : public Tarvik::Object
{
    TARVIK_CLASS(TweenKit, Tarvik::Object)

public:
    static constexpr int32_t kDefaultTweenCapacity = 200;
    static constexpr int32_t kDefaultSequenceCapacity = 50;

    // Default settings; makes the runner. A second call changes nothing.
    static void Init();
    static bool IsInitialized() { return s_Tweens != nullptr; }
    // Room for that many live tweens and sequences; more than the room grows it, with a warning.
    static void SetCapacity(int32_t tweens, int32_t sequences);
    static int32_t TweenCapacity() { return s_TweenCapacity; }
    static int32_t SequenceCapacity() { return s_SequenceCapacity; }

    // A tween from getter's value now to endValue over duration seconds (set-up with defaults first when
    // needed).
    static FloatTween* To(Tarvik::Func<float>* getter, Tarvik::Action<float>* setter, float endValue, float duration);
    // One frame: scaled tweens advance by deltaTime, unscaled ones by unscaledDeltaTime. Completion
    // callbacks run after the tween's last value was set, in start order.
    static void Update(float deltaTime, float unscaledDeltaTime);
    static int32_t ActiveCount();
    // Kills every tween, destroys the runner and forgets the settings.
    static void Clear();

private:
    static Tarvik::List<FloatTween*>* s_Tweens;
    static ZorvaEngine::GameObject* s_Runner;
    static int32_t s_TweenCapacity;
    static int32_t s_SequenceCapacity;
    static bool s_WarnedGrowth;
};

// Steps the kit's tweens once per frame on the engine's frame times.
class TweenRunner final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TweenRunner, ZorvaEngine::MonoBehaviour)

public:
    TweenRunner() = default;
    void Update();
};
} // namespace Zorva::Kits
