/*
 * Shows what the energy meter reports through the listener calls: the first SetEnergy places the
 * fill at once, and OnEnergyChanged then tweens it from its present level while the count changes
 * immediately. The unlimited state swaps the counter for a marker, and both countdown labels get
 * the same text and visibility.
 */
#include "game/boot/EnergyBarView.h"

#include "game/boot/profile/TextFormat.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/TweenKit.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
void CountdownLabel::SetVisible(bool visible)
{
    get_gameObject()->SetActive(visible);
}

void CountdownLabel::SetText(Tarvik::String* text)
{
    label->set_text(text);
}

void EnergyBarView::SetEnergy(int32_t current, int32_t maximum)
{
    // Only the first call places the fill, unless alwaysImmediate is set; later levels come
    // through OnEnergyChanged, which glides.
    if (!alwaysImmediate && initialized)
        return;
    initialized = true;
    fill->set_fillAmount(static_cast<float>(current) / static_cast<float>(maximum));
}

void EnergyBarView::OnUnlimitedChanged(bool unlimited)
{
    unlimitedMarker->SetActive(unlimited);
    counter->get_gameObject()->SetActive(!unlimited);
    // Nothing is restored when the period ends: the fill stays full until the next OnEnergyChanged
    // moves it.
    if (unlimited)
        fill->set_fillAmount(1.0f);
}

void EnergyBarView::OnEnergyChanged(int32_t current, int32_t maximum)
{
    // A surplus fills the bar and no more: 7 of 5 is 1.4, cut to 1, while the counter below still
    // gets 7. The casts keep 3 of 5 from becoming 0 in integer division.
    const float target = std::min(static_cast<float>(current) / static_cast<float>(maximum), 1.0f);
    // Compared before the tween starts; a falling or equal level does not turn the highlight on.
    if (target > fill->get_fillAmount())
        gainHighlight->SetActive(true);
    // The tween reads and writes the fill through the two private methods and turns the highlight
    // off when complete, whether or not it was on.
    Zorva::Kits::TweenKit::To(Tarvik::Func<float>::Create(this, &EnergyBarView::GetFill),
                              Tarvik::Action<float>::Create(this, &EnergyBarView::SetFill), target, kFillSeconds)
        ->OnComplete(Tarvik::Action<>::Create(this, &EnergyBarView::EndHighlight));
    counter->set_text(Tarvik::String::Concat(
        Tarvik::String::Concat(TextFormat::FormatInt(current), Tarvik::String::New(kCountSeparator)),
        Tarvik::String::New(std::to_string(maximum))));
}

void EnergyBarView::OnTimerVisible(bool visible)
{
    firstLabel->SetVisible(visible);
    secondLabel->SetVisible(visible);
}

void EnergyBarView::OnTimerText(Tarvik::String* text)
{
    firstLabel->SetText(text);
    secondLabel->SetText(text);
}

void EnergyBarView::Show()
{
    get_gameObject()->SetActive(true);
}

void EnergyBarView::Hide()
{
    get_gameObject()->SetActive(false);
}

float EnergyBarView::GetFill()
{
    return fill->get_fillAmount();
}

void EnergyBarView::SetFill(float value)
{
    fill->set_fillAmount(value);
}

void EnergyBarView::EndHighlight()
{
    gainHighlight->SetActive(false);
}
} // namespace Game

TARVIK_REGISTER(Game::CountdownLabel, Game::kGameImage, "Game", "CountdownLabel")
{
    r.Field("label", &Game::CountdownLabel::label);
    r.Method("SetVisible", &Game::CountdownLabel::SetVisible);
    r.Method("SetText", &Game::CountdownLabel::SetText);
}
TARVIK_REGISTER(Game::EnergyBarView, Game::kGameImage, "Game", "EnergyBarView")
{
    using Game::EnergyBarView;
    r.Implements<Game::IEnergyListener>();
    r.Field("firstLabel", &EnergyBarView::firstLabel);
    r.Field("secondLabel", &EnergyBarView::secondLabel);
    r.Field("counter", &EnergyBarView::counter);
    r.Field("fill", &EnergyBarView::fill);
    r.Field("unlimitedMarker", &EnergyBarView::unlimitedMarker);
    r.Field("gainHighlight", &EnergyBarView::gainHighlight);
    r.Field("alwaysImmediate", &EnergyBarView::alwaysImmediate);
    r.Field("initialized", &EnergyBarView::initialized);
    r.Method("Show", &EnergyBarView::Show);
    r.Method("Hide", &EnergyBarView::Hide);
}
