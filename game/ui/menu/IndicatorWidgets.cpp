/*
 * Small widgets change what is on screen by swapping a sprite, a text or a font material on a
 * component they refer to. The dots and the tips share one pattern: a starter keeps the handle of
 * an endless coroutine that sets the label and then waits, and a stopper ends it through that
 * handle. The sprite and material widgets have no timing and change when they are called.
 */
#include "game/ui/menu/IndicatorWidgets.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

#include <cstdio>

namespace Game
{
void SpriteToggle::SetOn(bool value)
{
    // `on` begins as true, so SetOn(true) on a fresh widget returns here and leaves image and
    // marker as they were set up.
    if (value == on)
        return;
    if (!ZorvaEngine::Object::op_Implicit(image))
        image = GetComponent<ZorvaEngine::UI::Image>();
    if (ZorvaEngine::Object::op_Implicit(marker))
        marker->SetActive(value);
    Tarvik::Ref<ZorvaEngine::UI::Image>(image)->set_sprite(value ? onSprite : offSprite);
    // Stored last: if the image is missing and the line above throws, the old state stays and the
    // same call can be tried again.
    on = value;
}

// Stop a running animation before starting another, since m_Routine holds just the latest
// coroutine.
void LoadingDots::StartAnimation()
{
    m_Routine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(Routine()));
}

void LoadingDots::StopAnimation()
{
    if (m_Routine != nullptr)
        StopCoroutine(m_Routine);
    // Clearing the handle makes a second stop do nothing.
    m_Routine = nullptr;
}

Tarvik::Enumerator LoadingDots::Routine()
{
    static const char* const kDots[] = {"", ".", "..", "..."};
    // Counts 0, 1, 2, 3 and back to 0; at the default interval of 0.25 a round takes about one
    // second. The loop has no exit, so it ends through StopAnimation.
    for (int32_t count = 0;; count = count < 3 ? count + 1 : 0)
    {
        Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->set_text(Tarvik::String::New(kDots[count]));
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(interval);
    }
}

void TipRotator::Start()
{
    // The list must be filled before the coroutine starts, as its first step already draws a tip.
    tips = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    for (int32_t i = 1; i <= kTipCount; ++i)
    {
        // The longest key, "loading.tip.13", needs 15 bytes with its terminator.
        char key[32];
        std::snprintf(key, sizeof key, kTipKeyFormat, i);
        tips->Add(Zorva::Kits::LocalizationTable::Text(key));
    }
    m_Routine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(Routine()));
}

void TipRotator::StopRotation()
{
    if (m_Routine != nullptr)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
}

void TipRotator::ShowRandomTip()
{
    // The upper bound is exclusive: 13 tips give indices 0 to 12. The previous tip isn't
    // remembered, so one can come up twice running.
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->set_text(
        (*tips)[ZorvaEngine::Random::Range(0, Tarvik::Ref<Tarvik::List<Tarvik::String*>>(tips)->Count())]);
}

Tarvik::Enumerator TipRotator::Routine()
{
    for (;;)
    {
        ShowRandomTip();
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kTipSeconds);
    }
}

void StateMaterialButton::DoStateTransition(SelectionState state, bool instant)
{
    // Every state other than Disabled, pressed and highlighted included, takes the normal
    // material.
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->set_fontSharedMaterial(
        state == SelectionState::Disabled ? disabledMaterial : normalMaterial);
    Button::DoStateTransition(state, instant);
}
} // namespace Game

TARVIK_REGISTER(Game::SpriteToggle, Game::kGameImage, "Game", "SpriteToggle")
{
    using Game::SpriteToggle;
    r.Field("image", &SpriteToggle::image);
    r.Field("onSprite", &SpriteToggle::onSprite);
    r.Field("offSprite", &SpriteToggle::offSprite);
    r.Field("marker", &SpriteToggle::marker);
    r.Field("on", &SpriteToggle::on);
    r.Method("SetOn", &SpriteToggle::SetOn);
    r.Method("TurnOff", &SpriteToggle::TurnOff);
}

TARVIK_REGISTER(Game::LoadingDots, Game::kGameImage, "Game", "LoadingDots")
{
    using Game::LoadingDots;
    r.Field("label", &LoadingDots::label);
    r.Field("interval", &LoadingDots::interval);
    r.Method("OnEnable", &LoadingDots::OnEnable);
    r.Method("OnDisable", &LoadingDots::OnDisable);
    r.Method("StartAnimation", &LoadingDots::StartAnimation);
    r.Method("StopAnimation", &LoadingDots::StopAnimation);
    r.Method("Routine", &LoadingDots::Routine);
}

TARVIK_REGISTER(Game::TipRotator, Game::kGameImage, "Game", "TipRotator")
{
    using Game::TipRotator;
    r.Field("label", &TipRotator::label);
    r.Field("tips", &TipRotator::tips);
    r.Method("Start", &TipRotator::Start);
    r.Method("StopRotation", &TipRotator::StopRotation);
    r.Method("ShowRandomTip", &TipRotator::ShowRandomTip);
    r.Method("Routine", &TipRotator::Routine);
}

TARVIK_REGISTER(Game::StateMaterialButton, Game::kGameImage, "Game", "StateMaterialButton")
{
    using Game::StateMaterialButton;
    r.Field("label", &StateMaterialButton::label);
    r.Field("normalMaterial", &StateMaterialButton::normalMaterial);
    r.Field("disabledMaterial", &StateMaterialButton::disabledMaterial);
}
