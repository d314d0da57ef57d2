/*
 * Makes tweens, keeps the live ones in one shared list and moves them on by the frame's time. A
 * maker checks its delegates, fills in a new tween object and passes it to Add, which sets up the
 * list and the runner object when there are none. The runner's Update then passes both frame times
 * to the kit's Update, which steps the list and sweeps out tweens that ended or moved into a
 * sequence. The control operations find their tweens through ForTarget. The list pointer doubles
 * as the set-up flag, so after Clear drops it the next Add sets up again.
 */
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/Export/Time/TimeBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <string>

namespace Zorva::Kits
{
namespace
{
Tarvik::InternalCall<Time_get_deltaTime_Function> s_DeltaTime("ZorvaEngine.Time::get_deltaTime()");
Tarvik::InternalCall<Time_get_unscaledDeltaTime_Function>
    s_UnscaledDeltaTime("ZorvaEngine.Time::get_unscaledDeltaTime()");

// The getter is tested first, so with both delegates null the exception names the getter. Makers
// call this before they create the tween, so a refused call adds nothing to the list.
template <class G, class S> void CheckCallbacks(G* getter, S* setter)
{
    if (getter == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("getter");
    if (setter == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("setter");
}

// Fills in a tween but does not start it: the caller still has to pass it to Add. The end value
// travels as four floats whatever its type, and kind says how they are to be read.
Tweener* MakeTweener(Tweener::Kind kind, Tarvik::DelegateBase* getter, Tarvik::DelegateBase* setter,
                     const float given[4], float duration)
{
    auto* tween = Tarvik::New<Tweener>();
    tween->m_kind = kind;
    tween->m_getter = getter;
    tween->m_setter = setter;
    std::copy(given, given + 4, tween->m_given);
    // With 0.0f as the first argument, a negative duration and a NaN both come out as 0, because
    // std::max returns its first argument when the comparison fails.
    tween->m_duration = std::max(0.0f, duration);
    return tween;
}
} // namespace

// Null means not set up; Init, Update, ForTarget and ActiveCount all test this pointer.
Tarvik::List<Tween*>* TweenKit::s_Tweens = nullptr;
ZorvaEngine::GameObject* TweenKit::s_Runner = nullptr;
TweenKit::OrientationHandler* TweenKit::s_OrientOnPath = nullptr;
int32_t TweenKit::s_TweenCapacity = TweenKit::kDefaultTweenCapacity;
int32_t TweenKit::s_SequenceCapacity = TweenKit::kDefaultSequenceCapacity;
int32_t TweenKit::s_LogLevel = 1;
bool TweenKit::s_WarnedGrowth = false;
// Text and shake tweens take their seed from here and move it on: the first gets 1, the next 2.
// Clear puts it back to 1, after which the same order of calls hands out the same seeds.
uint32_t TweenKit::s_Seed = 1;

void TweenKit::Init()
{
    if (s_Tweens != nullptr)
        return;
    // The list is assigned before the runner is built, so a nested call to Init would already
    // return at the test above.
    s_Tweens = Tarvik::New<Tarvik::List<Tween*>>(s_TweenCapacity);
    s_Runner = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("[Tweens]"));
    // The runner has to outlive scene loads: if it went with a scene, the list would still be set,
    // Init would make no new runner and the frame steps would stop.
    ZorvaEngine::Object::DontDestroyOnLoad(s_Runner);
    s_Runner->AddComponent<TweenRunner>();
}

// Both arguments are tested before either is stored, so a refused call changes no setting. A
// smaller number than before does not shrink the list; it only lowers the count at which Add
// reports growth.
void TweenKit::SetCapacity(int32_t tweens, int32_t sequences)
{
    if (tweens < 0)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("tweens");
    if (sequences < 0)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("sequences");
    s_TweenCapacity = tweens;
    s_SequenceCapacity = sequences;
    // The settings are stored first because a first Init sizes the list from them; the resize
    // below then has nothing to do.
    Init();
    if (s_Tweens->Capacity() < tweens)
    {
        // The live tweens move into a list with the new room.
        auto* resized = Tarvik::New<Tarvik::List<Tween*>>(tweens);
        for (Tween* tween : *s_Tweens)
            resized->Add(tween);
        // This may happen in a callback during Update. Update keeps working through the old list,
        // notices the new pointer afterwards and leaves the sweep to the next step.
        s_Tweens = resized;
    }
}

// A null tween is accepted and gets the message without the note about its target.
void TweenKit::LogInvalidTween(Tween* tween)
{
    if (s_LogLevel > 0)
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New(
            std::string("Tweening: this tween is not active any more (it was killed or it completed)") +
            (tween != nullptr && tween->get_Target() != nullptr ? "; its target still exists" : "")));
}

void TweenKit::LogMissingMaterialProperty(int32_t propertyId)
{
    if (s_LogLevel > 0)
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("Tweening: the material has no property with id " +
                                                           std::to_string(propertyId) + "; no tween was made"));
}

void TweenKit::LogMissingMaterialProperty(Tarvik::String* propertyName)
{
    // A null name is accepted: it takes the branch that does not call ToUtf8.
    if (s_LogLevel > 0)
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New(
            "Tweening: the material has no property \"" +
            (propertyName == nullptr ? std::string() : propertyName->ToUtf8()) + "\"; no tween was made"));
}

void TweenKit::Add(Tween* tween)
{
    Init();
    // The count includes ended tweens that Update has not swept out yet. With room for 200, the
    // 201st entry brings the warning and the room becomes 400. From a room of 0 the doubling would
    // stay at 0, hence the minimum of 1.
    if (s_Tweens->Count() >= s_TweenCapacity)
    {
        if (!s_WarnedGrowth && s_LogLevel > 0)
            ZorvaEngine::Debug::LogWarning(Tarvik::String::New(
                "Tweening: more than " + std::to_string(s_TweenCapacity) + " live tweens; the room grows"));
        // Set even when the log level kept the message back, so the first growth uses up the
        // warning until Clear.
        s_WarnedGrowth = true;
        s_TweenCapacity = std::max(1, s_TweenCapacity * 2);
    }
    // The flag has to be set before the next step, since Update skips and then removes entries
    // that are not active.
    tween->m_active = true;
    s_Tweens->Add(tween);
}

Tweener* TweenKit::To(Tarvik::Func<float>* getter, Tarvik::Action<float>* setter, float endValue, float duration)
{
    CheckCallbacks(getter, setter);
    const float given[4] = {endValue, 0, 0, 0};
    Tweener* tween = MakeTweener(Tweener::Float, getter, setter, given, duration);
    Add(tween);
    return tween;
}

TextTween* TweenKit::To(Tarvik::Func<Tarvik::String*>* getter, Tarvik::Action<Tarvik::String*>* setter,
                        Tarvik::String* endValue, float duration)
{
    CheckCallbacks(getter, setter);
    auto* tween = Tarvik::New<TextTween>();
    tween->m_getter = getter;
    tween->m_setter = setter;
    tween->m_end = endValue;
    tween->m_duration = std::max(0.0f, duration);
    // Taken after the delegates passed their test, so a refused call uses up no seed.
    tween->m_seed = s_Seed++;
    Add(tween);
    return tween;
}

Tweener* TweenKit::To(Tarvik::Func<ZorvaEngine::Vector2>* getter, Tarvik::Action<ZorvaEngine::Vector2>* setter,
                      ZorvaEngine::Vector2 endValue, float duration)
{
    CheckCallbacks(getter, setter);
    const float given[4] = {endValue.x, endValue.y, 0, 0};
    Tweener* tween = MakeTweener(Tweener::Vec2, getter, setter, given, duration);
    Add(tween);
    return tween;
}

Tweener* TweenKit::To(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                      ZorvaEngine::Vector3 endValue, float duration)
{
    CheckCallbacks(getter, setter);
    const float given[4] = {endValue.x, endValue.y, endValue.z, 0};
    Tweener* tween = MakeTweener(Tweener::Vec3, getter, setter, given, duration);
    Add(tween);
    return tween;
}

// The end stays three Euler angles instead of becoming a quaternion, which keeps whole turns
// apart: 10 and 370 degrees about one axis would give the same orientation.
Tweener* TweenKit::To(Tarvik::Func<ZorvaEngine::Quaternion>* getter,
                      Tarvik::Action<ZorvaEngine::Quaternion>* setter, ZorvaEngine::Vector3 endValue, float duration)
{
    CheckCallbacks(getter, setter);
    const float given[4] = {endValue.x, endValue.y, endValue.z, 0};
    Tweener* tween = MakeTweener(Tweener::Rotation, getter, setter, given, duration);
    Add(tween);
    return tween;
}

Tweener* TweenKit::To(Tarvik::Func<ZorvaEngine::Color>* getter, Tarvik::Action<ZorvaEngine::Color>* setter,
                      ZorvaEngine::Color endValue, float duration)
{
    CheckCallbacks(getter, setter);
    const float given[4] = {endValue.r, endValue.g, endValue.b, endValue.a};
    Tweener* tween = MakeTweener(Tweener::Colour, getter, setter, given, duration);
    Add(tween);
    return tween;
}

// The alpha goes into the fourth float, which the W constraint selects. Without the constraint the
// three zeros would count as end values and the colour would fade to black.
Tweener* TweenKit::ToAlpha(Tarvik::Func<ZorvaEngine::Color>* getter, Tarvik::Action<ZorvaEngine::Color>* setter,
                           float endAlpha, float duration)
{
    return To(getter, setter, ZorvaEngine::Color(0.0f, 0.0f, 0.0f, endAlpha), duration)->SetAxisConstraint(Axis::W);
}

// Starts as a plain Vector3 tween whose end value holds the direction, then changes the mode.
// Setting fields after To has added the tween works because no step can come in between on the one
// thread.
Tweener* TweenKit::Punch(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                         ZorvaEngine::Vector3 direction, float duration, int32_t vibrato, float elasticity)
{
    Tweener* tween = To(getter, setter, direction, duration);
    tween->m_mode = Tweener::Punch;
    tween->m_vibrato = std::max(1, vibrato);
    tween->m_elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return tween;
}

Tweener* TweenKit::Shake(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                         float duration, ZorvaEngine::Vector3 strength, int32_t vibrato, float randomness, bool fadeOut)
{
    // The strength takes the place of the end value; the mode set next makes it a range about the
    // start.
    Tweener* tween = To(getter, setter, strength, duration);
    tween->m_mode = Tweener::Shake;
    tween->m_vibrato = std::max(1, vibrato);
    // Randomness shares the elasticity field, scaled from degrees to 0 to 1: 90 gives 0.5, and 270
    // is cut to 1.
    tween->m_elasticity = std::clamp(randomness / 180.0f, 0.0f, 1.0f);
    tween->m_fadeOut = fadeOut;
    tween->m_seed = s_Seed++;
    return tween;
}

Tweener* TweenKit::Shake(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                         float duration, float strength, int32_t vibrato, float randomness, bool ignoreZAxis,
                         bool fadeOut)
{
    // One strength serves all axes; ignoring Z means a strength of 0 there, so 2 becomes (2, 2,
    // 0).
    return Shake(getter, setter, duration, ZorvaEngine::Vector3(strength, strength, ignoreZAxis ? 0.0f : strength),
                 vibrato, randomness, fadeOut);
}

PathTween* TweenKit::Path(Tarvik::Func<ZorvaEngine::Vector3>* getter, Tarvik::Action<ZorvaEngine::Vector3>* setter,
                          Tarvik::Array<ZorvaEngine::Vector3>* waypoints, float duration, int32_t pathType,
                          int32_t pathMode, int32_t resolution)
{
    CheckCallbacks(getter, setter);
    if (waypoints == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("waypoints");
    auto* tween = Tarvik::New<PathTween>();
    tween->m_getter = getter;
    tween->m_setter = setter;
    // The caller's array is handed on without a copy being made here.
    tween->m_waypoints = waypoints;
    tween->m_duration = std::max(0.0f, duration);
    tween->m_pathType = pathType;
    tween->m_pathMode = pathMode;
    tween->m_resolution = std::max(1, resolution);
    Add(tween);
    return tween;
}

// A sequence goes into the same list as the tweens and counts towards the same room in Add.
Sequence* TweenKit::NewSequence()
{
    auto* sequence = Tarvik::New<Sequence>();
    Add(sequence);
    return sequence;
}

// A tween that moves no value: its duration is the delay and its completion runs the callback.
// Nothing is called from here, even for a delay of 0; the call waits for Update to step it.
DelayedCallTween* TweenKit::DelayedCall(float delay, Tarvik::Action<>* callback, bool ignoreTimeScale)
{
    auto* call = Tarvik::New<DelayedCallTween>();
    call->m_duration = std::max(0.0f, delay);
    call->OnComplete(callback);
    call->SetUpdate(ignoreTimeScale);
    Add(call);
    return call;
}

namespace
{
// The delegates capture the transform and read or write it when they are invoked, so making a
// tween does not yet sample the position.
Tarvik::Func<ZorvaEngine::Vector3>* PositionGetter(ZorvaEngine::Transform* t)
{
    return Tarvik::Func<ZorvaEngine::Vector3>::FromLambda(
        [t] { return Tarvik::Ref<ZorvaEngine::Transform>(t)->get_position(); });
}
Tarvik::Action<ZorvaEngine::Vector3>* PositionSetter(ZorvaEngine::Transform* t)
{
    return Tarvik::Action<ZorvaEngine::Vector3>::FromLambda(
        [t](ZorvaEngine::Vector3 v) { Tarvik::Ref<ZorvaEngine::Transform>(t)->set_position(v); });
}
Tarvik::Func<ZorvaEngine::Vector3>* LocalGetter(ZorvaEngine::Transform* t)
{
    return Tarvik::Func<ZorvaEngine::Vector3>::FromLambda(
        [t] { return Tarvik::Ref<ZorvaEngine::Transform>(t)->get_localPosition(); });
}
Tarvik::Action<ZorvaEngine::Vector3>* LocalSetter(ZorvaEngine::Transform* t)
{
    return Tarvik::Action<ZorvaEngine::Vector3>::FromLambda(
        [t](ZorvaEngine::Vector3 v) { Tarvik::Ref<ZorvaEngine::Transform>(t)->set_localPosition(v); });
}
} // namespace

Tweener* TweenKit::Move(ZorvaEngine::Transform* transform, ZorvaEngine::Vector3 endValue, float duration, bool snapping)
{
    Tweener* tween =
        To(PositionGetter(transform), PositionSetter(transform), endValue, duration)->SetSnapping(snapping);
    // Without a target the tween would still run, but the control operations could not find it by
    // its transform.
    tween->SetTarget(transform);
    return tween;
}

Tweener* TweenKit::LocalMoveX(ZorvaEngine::Transform* transform, float endValue, float duration, bool snapping)
{
    Tweener* tween =
        To(LocalGetter(transform), LocalSetter(transform), ZorvaEngine::Vector3(endValue, 0.0f, 0.0f), duration)
            ->SetAxisConstraint(Axis::X, snapping);
    tween->SetTarget(transform);
    return tween;
}

Tweener* TweenKit::LocalMoveY(ZorvaEngine::Transform* transform, float endValue, float duration, bool snapping)
{
    Tweener* tween =
        To(LocalGetter(transform), LocalSetter(transform), ZorvaEngine::Vector3(0.0f, endValue, 0.0f), duration)
            ->SetAxisConstraint(Axis::Y, snapping);
    tween->SetTarget(transform);
    return tween;
}

Tweener* TweenKit::Scale(ZorvaEngine::Transform* transform, ZorvaEngine::Vector3 endValue, float duration)
{
    auto* getter = Tarvik::Func<ZorvaEngine::Vector3>::FromLambda(
        [transform] { return Tarvik::Ref<ZorvaEngine::Transform>(transform)->get_localScale(); });
    auto* setter = Tarvik::Action<ZorvaEngine::Vector3>::FromLambda(
        [transform](ZorvaEngine::Vector3 v) { Tarvik::Ref<ZorvaEngine::Transform>(transform)->set_localScale(v); });
    Tweener* tween = To(getter, setter, endValue, duration);
    tween->SetTarget(transform);
    return tween;
}

Tweener* TweenKit::Scale(ZorvaEngine::Transform* transform, float endValue, float duration)
{
    return Scale(transform, ZorvaEngine::Vector3(endValue, endValue, endValue), duration);
}

PathTween* TweenKit::MovePath(ZorvaEngine::Transform* transform, Tarvik::Array<ZorvaEngine::Vector3>* waypoints,
                              float duration, int32_t pathType, int32_t pathMode, int32_t resolution)
{
    PathTween* tween =
        Path(PositionGetter(transform), PositionSetter(transform), waypoints, duration, pathType, pathMode, resolution);
    tween->SetTarget(transform);
    // Tells the tween which transform to turn along the path, apart from the target, which serves
    // the control operations.
    tween->m_orientTransform = transform;
    return tween;
}

// Gathers the matching tweens first and applies the operation afterwards. Tweens inside a sequence
// are left out, since the sequence drives them. The answer counts the tweens gathered: if three
// match and the first one's callback kills the second, the operation still runs on the second and
// the answer is 3.
template <class F> int32_t TweenKit::ForTarget(Tarvik::Object* target, F apply)
{
    // The null test keeps a null target from matching tweens that have none.
    if (s_Tweens == nullptr || target == nullptr)
        return 0;
    // A copy: an operation may complete tweens whose callbacks start new ones.
    auto* reached = Tarvik::New<Tarvik::List<Tween*>>();
    for (Tween* tween : *s_Tweens)
        if (tween->m_active && tween->m_parent == nullptr && tween->m_target == target)
            reached->Add(tween);
    for (Tween* tween : *reached)
        apply(tween);
    return reached->Count();
}

int32_t TweenKit::Complete(Tarvik::Object* target, bool withCallbacks)
{
    // Capturing the arguments by reference is fine here and below, because ForTarget has called
    // the lambda for the last time when it returns.
    return ForTarget(target, [&](Tween* t) { t->Complete(withCallbacks); });
}

int32_t TweenKit::Kill(Tarvik::Object* target, bool complete)
{
    return ForTarget(target, [&](Tween* t) { t->Kill(complete); });
}

int32_t TweenKit::Flip(Tarvik::Object* target)
{
    return ForTarget(target, [](Tween* t) { t->Flip(); });
}

int32_t TweenKit::Goto(Tarvik::Object* target, float position, bool andPlay)
{
    return ForTarget(target, [&](Tween* t) { t->Goto(position, andPlay); });
}

int32_t TweenKit::Pause(Tarvik::Object* target)
{
    return ForTarget(target, [](Tween* t) { t->Pause(); });
}

int32_t TweenKit::Play(Tarvik::Object* target)
{
    return ForTarget(target, [](Tween* t) { t->Play(); });
}

int32_t TweenKit::PlayBackwards(Tarvik::Object* target)
{
    return ForTarget(target, [](Tween* t) { t->PlayBackwards(); });
}

int32_t TweenKit::PlayForward(Tarvik::Object* target)
{
    return ForTarget(target, [](Tween* t) { t->PlayForward(); });
}

int32_t TweenKit::Restart(Tarvik::Object* target, bool includeDelay, float newDelay)
{
    return ForTarget(target, [&](Tween* t) { t->Restart(includeDelay, newDelay); });
}

int32_t TweenKit::Rewind(Tarvik::Object* target, bool includeDelay)
{
    return ForTarget(target, [&](Tween* t) { t->Rewind(includeDelay); });
}

int32_t TweenKit::SmoothRewind(Tarvik::Object* target)
{
    return ForTarget(target, [](Tween* t) { t->SmoothRewind(); });
}

int32_t TweenKit::TogglePause(Tarvik::Object* target)
{
    return ForTarget(target, [](Tween* t) { t->TogglePause(); });
}

// Handlers replace the default turn instead of adding to it: once one is registered, the transform
// turns only if a handler turns it.
void TweenKit::OrientOnPath(PathTween* tween, ZorvaEngine::Quaternion rotation, ZorvaEngine::Transform* transform)
{
    if (OrientationHandler* handlers = s_OrientOnPath)
        handlers->Invoke(tween, rotation, transform);
    else
        Tarvik::Ref<ZorvaEngine::Transform>(transform)->set_rotation(rotation);
}

void TweenKit::Update(float deltaTime, float unscaledDeltaTime)
{
    if (s_Tweens == nullptr || s_Tweens->Count() == 0)
        return;
    // Tweens started by a callback of this step begin with the next one.
    Tarvik::List<Tween*>* tweens = s_Tweens;
    // Fixing the count leaves out tweens that callbacks append. With 3 entries and a callback that
    // starts a fourth, this step runs 3. Access by index also stays valid when the list grows
    // meanwhile.
    const int32_t count = tweens->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Tween* tween = (*tweens)[i];
        // A sequence steps the tweens placed in it.
        if (tween->m_active && tween->m_parent == nullptr)
            tween->Step(tween->m_unscaled ? unscaledDeltaTime : deltaTime);
    }
    // A callback called Clear or SetCapacity. The old list needs no sweep, as nothing uses it
    // after this.
    if (tweens != s_Tweens)
        return;
    // Backwards, because a removal moves later entries down: going forwards, two ended tweens side
    // by side would leave the second one unvisited. Tweens that joined a sequence leave the list
    // here too, and the sequence steps them from then on.
    for (int32_t i = tweens->Count() - 1; i >= 0; --i)
        if (!(*tweens)[i]->m_active || (*tweens)[i]->m_parent != nullptr)
            tweens->RemoveAt(i);
}

// Smaller than the list's count while ended tweens await the sweep. A sequence counts as one,
// whatever it holds.
int32_t TweenKit::ActiveCount()
{
    if (s_Tweens == nullptr)
        return 0;
    int32_t active = 0;
    for (Tween* tween : *s_Tweens)
        if (tween->m_active && tween->m_parent == nullptr)
            ++active;
    return active;
}

// Marking the tweens inactive matters when a callback calls this during Update: the loop there
// still walks the old list and skips them. Orientation handlers stay registered.
void TweenKit::Clear()
{
    if (s_Tweens != nullptr)
        for (Tween* tween : *s_Tweens)
            tween->m_active = false;
    s_Tweens = nullptr;
    if (s_Runner != nullptr)
        ZorvaEngine::Object::DestroyImmediate(s_Runner);
    s_Runner = nullptr;
    s_TweenCapacity = kDefaultTweenCapacity;
    s_SequenceCapacity = kDefaultSequenceCapacity;
    s_LogLevel = 1;
    s_WarnedGrowth = false;
    s_Seed = 1;
}

void TweenRunner::Update()
{
    // Both clocks are read each frame, since the choice between them is made per tween.
    TweenKit::Update(s_DeltaTime(), s_UnscaledDeltaTime());
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::TweenKit, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "TweenKit")
{
    using Zorva::Kits::TweenKit;
    r.Method("Init", &TweenKit::Init);
    r.Method("SetCapacity", &TweenKit::SetCapacity);
    // To is overloaded, so the cast has to pick the one meant, here the float version.
    r.Method("To", static_cast<Zorva::Kits::Tweener* (*)(Tarvik::Func<float>*, Tarvik::Action<float>*, float, float)>(
                       &TweenKit::To));
    r.Method("NewSequence", &TweenKit::NewSequence);
    r.Method("DelayedCall", &TweenKit::DelayedCall);
    r.Method("get_LogLevel", &TweenKit::get_LogLevel);
    r.Method("set_LogLevel", &TweenKit::set_LogLevel);
    // The collector reaches these objects through the registered statics; a new static that holds
    // an object needs its own line here.
    r.StaticField("s_Tweens", &TweenKit::s_Tweens);
    r.StaticField("s_Runner", &TweenKit::s_Runner);
    r.StaticField("s_OrientOnPath", &TweenKit::s_OrientOnPath);
}
TARVIK_REGISTER(Zorva::Kits::TweenRunner, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "TweenRunner")
{
    r.Method("Update", &Zorva::Kits::TweenRunner::Update);
}
