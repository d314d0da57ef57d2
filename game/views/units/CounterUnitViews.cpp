/*
 * Turns board numbers into label text and popups. The counter takes its first count in Setup;
 * SetCount later compares against that count, rewrites the label and starts ShowPopup, whose delay
 * comes from pendingPopups, a tally shared by the popups of one view. The value unit keeps its
 * number from Setup so that a blast can put it into the popup that FlyPopup takes through its
 * timed stages. Setup has to run first in both, and the popup tasks go on using the view after the
 * call that started them has returned.
 */
#include "game/views/units/CounterUnitViews.h"

#include "game/board/steps/BoardDelay.h"
#include "game/meta/LayoutHelpers.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/BoardUnitContract.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
// Plain digits without grouping, and a minus sign where needed: 1200 gives "1200" and -3 gives
// "-3".
Tarvik::String* Decimal(int32_t value)
{
    return Tarvik::String::New(std::to_string(value));
}

// Both get the same layer, since the order ranks things only within a layer. With order 10 and
// labelAbove 4 the sprite sorts at 10 and the canvas at 14, so whatever sorts at 11 to 13 there
// comes between them.
void SortWithLabel(ZorvaEngine::SpriteRenderer* renderer, ZorvaEngine::Canvas* canvas, Tarvik::String* layerName,
                   int32_t order, int32_t labelAbove)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> sprite(renderer);
    sprite->set_sortingLayerName(layerName);
    sprite->set_sortingOrder(order);
    Tarvik::Ref<ZorvaEngine::Canvas> label(canvas);
    label->set_sortingLayerName(layerName);
    label->set_sortingOrder(order + labelAbove);
}
} // namespace

void CounterUnitView::Setup(Tarvik::Object* data)
{
    CounterInitData* init = Tarvik::Cast<CounterInitData>(Tarvik::Ref<Tarvik::Object>(data).operator->());
    // Done before the initialised check, so that a repeated Setup can still change the picture.
    // The index has to lie within the sprites array.
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(sprites))[init->spriteIndex]);
    // After a Setup with 5 and SetCount(3), a second Setup with 9 returns here: the label stays
    // "3" and shownCount stays 5.
    if (initialised)
        return;
    shownCount = init->count;
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->set_text(Decimal(init->count));
    initialised = true;
}

void CounterUnitView::SetCount(float value)
{
    if (ZorvaEngine::Mathf::Approximately(value, static_cast<float>(shownCount)))
        return;
    OnHit();
    // The cast drops the fraction, so 4.7 shows as "4".
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->set_text(Decimal(static_cast<int32_t>(value)));
    // Counted when asked for, not when shown: changes of one frame then stagger 0, 150, 300 ms apart (counted
    // as they show, the second and third would both wait 150 ms). Not awaited: a failure stays in the task.
    ShowPopup(1, pendingPopups++ * kStaggerMs);
}

// The popup view is created after the delay, so a popup that still waits its turn holds no view
// from the registry.
Tarvik::Async<> CounterUnitView::ShowPopup(int32_t amount, int32_t delayMs)
{
    co_await BoardDelay::Wait(delayMs);
    Tarvik::Ref<NumberPopupView> shown(ViewRegistry::Create<NumberPopupView>(Tarvik::String::New(kPopupPath), 1));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(shown->text)
        ->set_text(Tarvik::String::New(std::string(kPopupPrefix) + std::to_string(amount)));
    // Read after the delay, so the popup appears where the unit stands by then.
    shown->SetPosition(Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    co_await BoardDelay::Wait(kSeriesMs);
    // Three changes in one frame show popups at 0, 150 and 300 ms; the first of them clears the
    // tally at 500 ms, and the next change then starts again without a delay.
    pendingPopups = 0;
}

void CounterUnitView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    SortWithLabel(spriteRenderer, labelCanvas, layerName, order, kLabelOrderAbove);
}

void CounterUnitView::SpawnBlastEffect()
{
    BoardUnitContract::SpawnEffect(UnitView::EffectPath(UnitView::kEffectsFolder, kBlastEffectName),
                                   Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
}

Tarvik::String* CounterUnitView::get_SoundName()
{
    return Tarvik::String::New(kSound);
}

void ValueUnitView::Setup(Tarvik::Object* data)
{
    // Stored on every Setup, unlike the counter's first count, because FlyPopup reads it again
    // when the unit blasts.
    value = Tarvik::Unbox<int32_t>(data);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->set_text(Decimal(value));
}

void ValueUnitView::EnsureHealthBar()
{
    healthBar = BoardUnitContract::AttachHealthBar(this, attachments, false);
}

void ValueUnitView::SpawnBlastEffect()
{
    BoardUnitContract::SpawnEffect(UnitView::EffectPath(UnitView::kEffectsFolder, kBlastEffectName),
                                   Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    // Not awaited: a failure stays in the popup's task.
    FlyPopup();
    GameAudioManager::PlaySound(get_SoundName(), 0, 1.0f);
}

// Counted from the call, the popup shows at 10 ms, starts its flight at 1010 ms and is handed back
// at 1410 ms.
Tarvik::Async<> ValueUnitView::FlyPopup()
{
    popup = ViewRegistry::Create<NumberPopupView>(Tarvik::String::New(kPopupPath), 1);
    Tarvik::Ref<NumberPopupView> shown(popup);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(shown->text)
        ->set_text(Tarvik::String::New(std::string(kPopupPrefix) + std::to_string(value)));
    // Worked out before the waits, so the flight ends at the corner as it was when the blast
    // began.
    const ZorvaEngine::Vector3 target = LayoutHelpers::UpperLeftWorldPoint();
    ZorvaEngine::GameObject* popupObject = Tarvik::Ref<ZorvaEngine::GameObject>(shown->get_gameObject()).operator->();
    // Hidden until it has been placed; otherwise it would show for 10 ms wherever it was created.
    popupObject->SetActive(false);
    co_await BoardDelay::Wait(10);
    const ZorvaEngine::Vector3 at = Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position();
    ZorvaEngine::Transform* popupTransform = Tarvik::Ref<ZorvaEngine::Transform>(shown->get_transform()).operator->();
    popupTransform->set_position(ZorvaEngine::Vector3(at.x, at.y, 0.0f));
    popupObject->SetActive(true);
    co_await BoardDelay::Wait(1000);
    Zorva::Kits::TweenKit::Move(popupTransform, target, kFlightSeconds);
    // This is kFlightSeconds in milliseconds. Change both together, or the popup goes back in
    // mid-flight or lingers at the corner.
    co_await BoardDelay::Wait(400);
    ViewRegistry::Register(popup);
    // The registry has the popup from here on, so the view lets go of it.
    popup = nullptr;
}

void ValueUnitView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    SortWithLabel(spriteRenderer, labelCanvas, layerName, order, kLabelOrderAbove);
}

Tarvik::String* ValueUnitView::get_SoundName()
{
    return Tarvik::String::New(kSound);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(CounterInitData, kGameImage, "Game", "CounterInitData")
{
    r.Field("spriteIndex", &CounterInitData::spriteIndex);
    r.Field("count", &CounterInitData::count);
}
TARVIK_REGISTER(CounterUnitView, kGameImage, "Game", "CounterUnitView")
{
    r.Field("label", &CounterUnitView::label);
    r.Field("labelCanvas", &CounterUnitView::labelCanvas);
    r.Field("pendingPopups", &CounterUnitView::pendingPopups);
    r.Field("shownCount", &CounterUnitView::shownCount);
    r.Field("initialised", &CounterUnitView::initialised);
    r.Method("SetCount", &CounterUnitView::SetCount);
}
TARVIK_REGISTER(ValueUnitView, kGameImage, "Game", "ValueUnitView")
{
    r.Field("label", &ValueUnitView::label);
    r.Field("labelCanvas", &ValueUnitView::labelCanvas);
    r.Field("popup", &ValueUnitView::popup);
    r.Field("value", &ValueUnitView::value);
}
