/*
 * Implements small prefab behaviours that mostly pass a value on to a component: a number to a
 * text, a toggle's state to an animator flag, a delay to a button. The marker gets its bar through
 * a child cache it makes once, and its effect and sound through shared services. The behaviours
 * hold no state in common. The registrations at the end tie names to their fields and methods.
 */
#include "game/views/effects/SmallViews.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/BoardUnitContract.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
void NumberTextView::ShowNumber(int32_t number)
{
    Zorva::Text::RGX_TextBase* label = Tarvik::Ref<Zorva::Text::RGX_TextBase>(text).Get();
    label->set_enabled(true);
    std::string shown = kNumberFormat;
    // The three characters of the placeholder give way to the decimal digits, so -12 shows as
    // "-12". The format must contain "{0}": if find fails, replace throws std::out_of_range.
    shown.replace(shown.find("{0}"), 3, std::to_string(number));
    label->set_text(Tarvik::String::New(shown.c_str()));
}

void BarMarkerView::ShowBar()
{
    // Made once and kept, so later calls attach their bar through the same group.
    if (group == nullptr)
        group = Tarvik::New<ChildViewCache>(this);
    bar = BoardUnitContract::AttachHealthBar(this, group, false);
}

void BarMarkerView::SpawnEffect()
{
    BoardUnitContract::SpawnEffect(Tarvik::String::New(kMarkerEffectKey), get_Position());
    // The name comes from a virtual call, so a derived marker can change the sound, while the
    // effect key above is fixed.
    GameAudioManager::PlaySound(get_SoundName(), 0, 1.0f);
}

Tarvik::String* BarMarkerView::get_SoundName()
{
    return Tarvik::String::New(kSoundName);
}

void NumberTextView::HideNumber()
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->set_enabled(false);
}

void ToggleAnimatorBool::Awake()
{
    animator = GetComponent<ZorvaEngine::Animator>();
    toggle = GetComponent<ZorvaEngine::UI::Toggle>();
    using Callback = ZorvaEngine::Events::ZorvaEventOf<bool>::Callback;
    // The listener hears later changes only; the state the toggle has now reaches the animator
    // through Refresh. Both components are fetched first because the handler uses the animator.
    Tarvik::Ref<ZorvaEngine::UI::Toggle>(toggle)->onValueChanged->AddListener(
        Callback::Create<Callback>(this, &ToggleAnimatorBool::SetBool));
}

void ToggleAnimatorBool::SetBool(bool value)
{
    Tarvik::Ref<ZorvaEngine::Animator>(animator)->SetBool(Tarvik::String::New(kAnimatorBoolParameter), value);
}

void ToggleAnimatorBool::Refresh()
{
    SetBool(Tarvik::Ref<ZorvaEngine::UI::Toggle>(toggle)->get_isOn());
}

Tarvik::Enumerator DelayedEnable::Start()
{
    ZorvaEngine::UI::Button* button = GetComponent<ZorvaEngine::UI::Button>();
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->set_enabled(false);
    // Start is a coroutine, so the button stays off across frames until the wait is over, and the
    // line below runs on resumption.
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kDelaySeconds);
    button->set_enabled(true);
}

ZorvaEngine::Texture2D* SpriteTextureCopy::ToTexture(ZorvaEngine::Sprite* sprite)
{
    ZorvaEngine::Texture2D* texture = Tarvik::Ref<ZorvaEngine::Sprite>(sprite)->get_texture();
    const ZorvaEngine::Rect rect = sprite->get_rect();
    // A sprite 64 wide on a texture 64 wide gets the shared texture itself, so a caller must not
    // assume that the result is its own to change or destroy.
    if (rect.get_width() == float(Tarvik::Ref<ZorvaEngine::Texture2D>(texture)->get_width()))
        return texture;
    auto* copy = Tarvik::New<ZorvaEngine::Texture2D>(int32_t(rect.get_width()), int32_t(rect.get_height()));
    const ZorvaEngine::Rect from = sprite->get_textureRect();
    copy->SetPixels(texture->GetPixels(int32_t(from.get_x()), int32_t(from.get_y()), int32_t(from.get_width()),
                                       int32_t(from.get_height())));
    // SetPixels changes the copy in main memory; Apply uploads it, and without it the new pixels
    // would not be drawn.
    copy->Apply();
    // Each call that gets here makes another texture, and nothing in this class keeps or destroys
    // it.
    return copy;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(Key12Popup, kGameImage, "Game", "Key12Popup")
{
}

TARVIK_REGISTER(NumberTextView, kGameImage, "Game", "NumberTextView")
{
    r.Field("text", &NumberTextView::text);
    r.Method("ShowNumber", &NumberTextView::ShowNumber);
    r.Method("HideNumber", &NumberTextView::HideNumber);
}

TARVIK_REGISTER(BarMarkerView, kGameImage, "Game", "BarMarkerView")
{
    r.Field("group", &BarMarkerView::group);
    r.Field("bar", &BarMarkerView::bar);
    r.Method("ShowBar", &BarMarkerView::ShowBar);
    r.Method("SpawnEffect", &BarMarkerView::SpawnEffect);
    r.Method("get_SoundName", &BarMarkerView::get_SoundName);
}

TARVIK_REGISTER(KeyedAttachedView, kGameImage, "Game", "KeyedAttachedView")
{
}

TARVIK_REGISTER(ToggleAnimatorBool, kGameImage, "Game", "ToggleAnimatorBool")
{
    r.Field("animator", &ToggleAnimatorBool::animator);
    r.Field("toggle", &ToggleAnimatorBool::toggle);
    r.Method("Awake", &ToggleAnimatorBool::Awake);
    r.Method("SetBool", &ToggleAnimatorBool::SetBool);
    r.Method("Refresh", &ToggleAnimatorBool::Refresh);
}

TARVIK_REGISTER(DelayedEnable, kGameImage, "Game", "DelayedEnable")
{
    r.Method("Start", &DelayedEnable::Start);
}

TARVIK_REGISTER(SpriteTextureCopy, kGameImage, "Game", "SpriteTextureCopy")
{
    r.Method("ToTexture", &SpriteTextureCopy::ToTexture);
}
