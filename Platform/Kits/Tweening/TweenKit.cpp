#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/Export/Time/TimeBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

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
} // namespace

Tarvik::List<FloatTween*>* TweenKit::s_Tweens = nullptr;
ZorvaEngine::GameObject* TweenKit::s_Runner = nullptr;
int32_t TweenKit::s_TweenCapacity = TweenKit::kDefaultTweenCapacity;
int32_t TweenKit::s_SequenceCapacity = TweenKit::kDefaultSequenceCapacity;
bool TweenKit::s_WarnedGrowth = false;

FloatTween* FloatTween::OnComplete(Tarvik::Action<>* callback)
{
    m_onComplete = callback;
    return this;
}

FloatTween* FloatTween::SetUpdate(bool unscaledTime)
{
    m_unscaled = unscaledTime;
    return this;
}

void FloatTween::Kill()
{
    m_active = false;
}

void TweenKit::Init()
{
    if (s_Tweens != nullptr)
        return;
    s_Tweens = Tarvik::New<Tarvik::List<FloatTween*>>(s_TweenCapacity);
    s_Runner = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("[Tweens]"));
    ZorvaEngine::Object::DontDestroyOnLoad(s_Runner);
    s_Runner->AddComponent<TweenRunner>();
}

void TweenKit::SetCapacity(int32_t tweens, int32_t sequences)
{
    if (tweens < 0)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("tweens");
    if (sequences < 0)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("sequences");
    s_TweenCapacity = tweens;
    s_SequenceCapacity = sequences;
    Init();
    if (s_Tweens->Capacity() < tweens)
    {
        // The live tweens move into a list with the new room.
        auto* resized = Tarvik::New<Tarvik::List<FloatTween*>>(tweens);
        for (FloatTween* tween : *s_Tweens)
            resized->Add(tween);
        s_Tweens = resized;
    }
}

FloatTween* TweenKit::To(Tarvik::Func<float>* getter, Tarvik::Action<float>* setter, float endValue, float duration)
{
    if (getter == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("getter");
    if (setter == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("setter");
    Init();
    if (s_Tweens->Count() >= s_TweenCapacity)
    {
        if (!s_WarnedGrowth)
            ZorvaEngine::Debug::LogWarning(Tarvik::String::New(
                "Tweening: more than " + std::to_string(s_TweenCapacity) + " live tweens; the room grows"));
        s_WarnedGrowth = true;
        s_TweenCapacity = std::max(1, s_TweenCapacity * 2);
    }
    auto* tween = Tarvik::New<FloatTween>();
    tween->m_getter = getter;
    tween->m_setter = setter;
    tween->m_from = getter->Invoke();
    tween->m_to = endValue;
    tween->m_duration = std::max(0.0f, duration);
    tween->m_active = true;
    s_Tweens->Add(tween);
    return tween;
}

void TweenKit::Update(float deltaTime, float unscaledDeltaTime)
{
    if (s_Tweens == nullptr || s_Tweens->Count() == 0)
        return;
    // Tweens started by a callback of this step begin with the next one.
    Tarvik::List<FloatTween*>* tweens = s_Tweens;
    const int32_t count = tweens->Count();
    Tarvik::List<FloatTween*>* finished = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        FloatTween* tween = (*tweens)[i];
        if (!tween->m_active)
            continue;
        tween->m_elapsed += tween->m_unscaled ? unscaledDeltaTime : deltaTime;
        const bool done = tween->m_elapsed >= tween->m_duration;
        const float t = done ? 1.0f : tween->m_elapsed / tween->m_duration;
        tween->m_setter->Invoke(done ? tween->m_to : tween->m_from + (tween->m_to - tween->m_from) * t);
        if (done && tween->m_active)
        {
            tween->m_active = false;
            if (finished == nullptr)
                finished = Tarvik::New<Tarvik::List<FloatTween*>>();
            finished->Add(tween);
        }
    }
    for (int32_t i = tweens->Count() - 1; i >= 0; --i)
        if (!(*tweens)[i]->m_active)
            tweens->RemoveAt(i);
    if (finished != nullptr)
        for (FloatTween* tween : *finished)
            if (tween->m_onComplete != nullptr)
                tween->m_onComplete->Invoke();
}

int32_t TweenKit::ActiveCount()
{
    return s_Tweens == nullptr ? 0 : s_Tweens->Count();
}

void TweenKit::Clear()
{
    if (s_Tweens != nullptr)
        for (FloatTween* tween : *s_Tweens)
            tween->m_active = false;
    s_Tweens = nullptr;
    if (s_Runner != nullptr)
        ZorvaEngine::Object::DestroyImmediate(s_Runner);
    s_Runner = nullptr;
    s_TweenCapacity = kDefaultTweenCapacity;
    s_SequenceCapacity = kDefaultSequenceCapacity;
    s_WarnedGrowth = false;
}

void TweenRunner::Update()
{
    TweenKit::Update(s_DeltaTime(), s_UnscaledDeltaTime());
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::FloatTween, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "FloatTween")
{
    using Zorva::Kits::FloatTween;
    r.Method("OnComplete", &FloatTween::OnComplete);
    r.Method("SetUpdate", &FloatTween::SetUpdate);
    r.Method("Kill", &FloatTween::Kill);
}
TARVIK_REGISTER(Zorva::Kits::TweenKit, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "TweenKit")
{
    using Zorva::Kits::TweenKit;
    r.Method("Init", &TweenKit::Init);
    r.Method("SetCapacity", &TweenKit::SetCapacity);
    r.Method("To", &TweenKit::To);
}
TARVIK_REGISTER(Zorva::Kits::TweenRunner, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "TweenRunner")
{
    r.Method("Update", &Zorva::Kits::TweenRunner::Update);
}
