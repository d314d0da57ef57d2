#pragma once
// The tweening kit: set-up with default settings and capacities, the makers of value, punch, shake, path and
// sequence tweens and delayed calls, the transform shortcuts, the control operations by target and a log
// level. A kept game object's runner component steps the tweens once per frame on the engine's frame times;
// Update steps them by hand on any clock. Tweens made during a step begin with the next one. Main thread
// only.

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenEase.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

namespace ZorvaEngine
{
class Transform;
}

namespace Zorva::Kits
{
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
    // 0 silent, 1 warnings, 2 everything.
    static int32_t get_LogLevel() { return s_LogLevel; }
    static void set_LogLevel(int32_t level) { s_LogLevel = level; }
    // The kit's warnings, logged when the log level is above 0.
    static void LogInvalidTween(Tween* tween);
    static void LogMissingMaterialProperty(int32_t propertyId);
    static void LogMissingMaterialProperty(Tarvik::String* propertyName);

    // Value tweens from the getter's value when the tween first plays to endValue over duration seconds.
    static Tweener* To(Tarvik::Func<float>* getter, Tarvik::Action<float>* setter, float endValue, float duration);
    static Tweener* To(Tarvik::Func<ZorvaEngine::Vector2>* getter, Tarvik::Action<ZorvaEngine::Vector2>* setter,
                       ZorvaEngine::Vector2 endValue, float duration);
    static Tweener* To(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                       ZorvaEngine::Vector3 endValue, float duration);
    static Tweener* To(Tarvik::Func<ZorvaEngine::Color>* getter, Tarvik::Action<ZorvaEngine::Color>* setter,
                       ZorvaEngine::Color endValue, float duration);
    // A rotation from the getter's towards the Euler angles endValue (degrees), turning as the tween's rotate
    // mode says.
    static Tweener* To(Tarvik::Func<ZorvaEngine::Quaternion>* getter, Tarvik::Action<ZorvaEngine::Quaternion>* setter,
                       ZorvaEngine::Vector3 endValue, float duration);
    // A text from the getter's to endValue (options on the tween: rich text, scrambling).
    static TextTween* To(Tarvik::Func<Tarvik::String*>* getter, Tarvik::Action<Tarvik::String*>* setter,
                         Tarvik::String* endValue, float duration);
    // Only the colour's alpha moves.
    static Tweener* ToAlpha(Tarvik::Func<ZorvaEngine::Color>* getter, Tarvik::Action<ZorvaEngine::Color>* setter,
                            float endAlpha, float duration);
    // Out along the direction and back, vibrato swings, swinging past the start by elasticity (0 to 1).
    static Tweener* Punch(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                          ZorvaEngine::Vector3 direction, float duration, int32_t vibrato, float elasticity);
    // About the start by up to strength on each axis, vibrato shakes; randomness in degrees (0 to 180) turns
    // alternating sides into noise. Ends on the start.
    static Tweener* Shake(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                          float duration, ZorvaEngine::Vector3 strength, int32_t vibrato, float randomness,
                          bool fadeOut);
    static Tweener* Shake(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                          float duration, float strength, int32_t vibrato, float randomness, bool ignoreZAxis,
                          bool fadeOut);
    // From the getter's point through the waypoints, straight segments, one speed.
    static PathTween* Path(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                           Tarvik::Array<ZorvaEngine::Vector3>* waypoints, float duration, int32_t pathType,
                           int32_t pathMode, int32_t resolution);
    static Sequence* NewSequence();
    // The callback after delay seconds, on unscaled time unless ignoreTimeScale is false.
    static DelayedCallTween* DelayedCall(float delay, Tarvik::Action<>* callback, bool ignoreTimeScale = true);
    // from + (to - from) x the eased fraction.
    static float EasedValue(float from, float to, float fraction, int32_t ease)
    {
        return Ease::Value(from, to, fraction, ease);
    }

    // Transform shortcuts; each tween's target is the transform.
    static Tweener* Move(ZorvaEngine::Transform* transform, ZorvaEngine::Vector3 endValue, float duration,
                         bool snapping = false);
    static Tweener* LocalMoveX(ZorvaEngine::Transform* transform, float endValue, float duration,
                               bool snapping = false);
    static Tweener* LocalMoveY(ZorvaEngine::Transform* transform, float endValue, float duration,
                               bool snapping = false);
    static Tweener* Scale(ZorvaEngine::Transform* transform, ZorvaEngine::Vector3 endValue, float duration);
    static Tweener* Scale(ZorvaEngine::Transform* transform, float endValue, float duration);
    static PathTween* MovePath(ZorvaEngine::Transform* transform, Tarvik::Array<ZorvaEngine::Vector3>* waypoints,
                               float duration, int32_t pathType, int32_t pathMode, int32_t resolution);

    // Control by target: each reaches the live tweens and sequences whose target it is and answers how many.
    static int32_t Complete(Tarvik::Object* target, bool withCallbacks = false);
    static int32_t Kill(Tarvik::Object* target, bool complete = false);
    static int32_t Flip(Tarvik::Object* target);
    static int32_t Goto(Tarvik::Object* target, float position, bool andPlay = false);
    static int32_t Pause(Tarvik::Object* target);
    static int32_t Play(Tarvik::Object* target);
    static int32_t PlayBackwards(Tarvik::Object* target);
    static int32_t PlayForward(Tarvik::Object* target);
    static int32_t Restart(Tarvik::Object* target, bool includeDelay = true, float newDelay = -1.0f);
    static int32_t Rewind(Tarvik::Object* target, bool includeDelay = true);
    static int32_t SmoothRewind(Tarvik::Object* target);
    static int32_t TogglePause(Tarvik::Object* target);

    // Handlers that turn a path's target to face along its path; without any the transform itself turns.
    using OrientationHandler = Tarvik::Action<PathTween*, ZorvaEngine::Quaternion, ZorvaEngine::Transform*>;
    static void AddOrientationHandler(OrientationHandler* handler) { Tarvik::AddHandler(s_OrientOnPath, handler); }
    static bool HasOrientationHandler() { return s_OrientOnPath != nullptr; }
    static void OrientOnPath(PathTween* tween, ZorvaEngine::Quaternion rotation, ZorvaEngine::Transform* transform);

    // One frame: scaled tweens advance by deltaTime, unscaled ones by unscaledDeltaTime, in start order.
    static void Update(float deltaTime, float unscaledDeltaTime);
    static int32_t ActiveCount();
    // Kills every tween, destroys the runner and forgets the settings.
    static void Clear();

    // Public for the class's registration (roots of the collector).
    static Tarvik::List<Tween*>* s_Tweens;
    static ZorvaEngine::GameObject* s_Runner;
    static OrientationHandler* s_OrientOnPath;

private:
    static void Add(Tween* tween);
    template <class F> static int32_t ForTarget(Tarvik::Object* target, F apply);
    static int32_t s_TweenCapacity;
    static int32_t s_SequenceCapacity;
    static int32_t s_LogLevel;
    static bool s_WarnedGrowth;
    static uint32_t s_Seed;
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
