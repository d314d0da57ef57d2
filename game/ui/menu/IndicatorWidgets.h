#pragma once
// Small indicator widgets of the screens: an image that switches between an on and an off sprite (stars,
// pips) with an optional marker that follows it; loading dots that cycle every quarter second; a rotating
// tip out of the localised tips; a button whose label takes a second font material while disabled.

#include "packages/ui/Button.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Coroutine;
class GameObject;
class Material;
class Sprite;
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class SpriteToggle final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SpriteToggle, ZorvaEngine::MonoBehaviour)

public:
    SpriteToggle() = default;

    // Nothing when the state does not change. The image is the one on this object unless set.
    void SetOn(bool value);
    void TurnOff() { SetOn(false); }

    ZorvaEngine::UI::Image* image = nullptr;
    ZorvaEngine::Sprite* onSprite = nullptr;
    ZorvaEngine::Sprite* offSprite = nullptr;
    ZorvaEngine::GameObject* marker = nullptr;
    bool on = true;
};

class LoadingDots final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LoadingDots, ZorvaEngine::MonoBehaviour)

public:
    LoadingDots() = default;

    // The dots run while the widget is enabled.
    void OnEnable() { StartAnimation(); }
    void OnDisable() { StopAnimation(); }
    void StartAnimation();
    void StopAnimation();
    Tarvik::Enumerator Routine();

    Zorva::Text::RGX_TextBase* label = nullptr;
    float interval = 0.25f;

private:
    ZorvaEngine::Coroutine* m_Routine = nullptr;
};

class TipRotator final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TipRotator, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kTipCount = 13;
    static constexpr float kTipSeconds = 5.0f;
    // Filled with 1 to 13.
    static constexpr const char* kTipKeyFormat = "loading.tip.%d";

    TipRotator() = default;

    void Start();
    void StopRotation();
    void ShowRandomTip();
    Tarvik::Enumerator Routine();

    Zorva::Text::RGX_TextBase* label = nullptr;
    Tarvik::List<Tarvik::String*>* tips = nullptr;

private:
    ZorvaEngine::Coroutine* m_Routine = nullptr;
};

class StateMaterialButton final : public ZorvaEngine::UI::Button
{
    TARVIK_CLASS(StateMaterialButton, ZorvaEngine::UI::Button)

public:
    StateMaterialButton() = default;

    // NullReferenceException without a label, before the base transition.
    void DoStateTransition(SelectionState state, bool instant) override;

    Zorva::Text::RGX_TextBase* label = nullptr;
    ZorvaEngine::Material* normalMaterial = nullptr;
    ZorvaEngine::Material* disabledMaterial = nullptr;
};
} // namespace Game
