/*
 * Shows one slot's state and reports its taps. Awake finds the button and Start listens to it, so
 * Awake has to run first; a tap then leaves through Clicked with the slot's kind. The setters
 * write straight to the text, fill and icon, while the ready, not-ready and lock marks meet in
 * SetReady. That method combines the remembered locked flag with the readiness it is given.
 */
#include "game/ui/battle/BoosterSlotView.h"

#include "game/util/GameImage.h"
#include "game/views/effects/BoosterIconView.h"

#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Mathf.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
using ZorvaEngine::GameObject;

void BoosterSlotView::Awake()
{
    // Replaces whatever the field held, so the button must sit on the slot's own object.
    button = GetComponent<ZorvaEngine::UI::Button>();
}

void BoosterSlotView::Start()
{
    if (m_ClickCall == nullptr)
        m_ClickCall = ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
            this, &BoosterSlotView::OnClick);
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->AddListener(m_ClickCall);
}

void BoosterSlotView::OnClick()
{
    if (Clicked != nullptr)
        Clicked->Invoke(kind);
}

void BoosterSlotView::SetVisible(bool visible)
{
    get_gameObject()->SetActive(visible);
    // The icon's graphic and the extra objects are switched by themselves as well, so they follow
    // the slot even when they are not its children. The extra array may be missing, but its
    // entries may not be null.
    Tarvik::Ref<ZorvaEngine::Component> graphic(Tarvik::Ref<BoosterIconView>(icon)->get_Graphic());
    Tarvik::Ref<GameObject>(graphic->get_gameObject())->SetActive(visible);
    for (int32_t i = 0; extraObjects != nullptr && i < extraObjects->Length(); ++i)
        Tarvik::Ref<GameObject>((*extraObjects)[i])->SetActive(visible);
}

void BoosterSlotView::SetLocked(bool value)
{
    // Remembered because SetReady needs it later: the mark follows the value at once here, and the
    // next SetReady weighs it against the charge.
    locked = value;
    Tarvik::Ref<GameObject>(lockObject)->SetActive(value);
}

void BoosterSlotView::SetCharge(float value)
{
    Tarvik::Ref<ZorvaEngine::UI::Image> image(fill);
    // A value of 1.4 becomes 1 and counts as ready, 0.5 stays 0.5 and does not, and -0.2 becomes
    // 0.
    image->set_fillAmount(ZorvaEngine::Mathf::Clamp(value, 0.0f, 1.0f));
    SetReady(image->get_fillAmount() >= 1.0f);
}

void BoosterSlotView::SetReady(bool ready)
{
    Tarvik::Ref<GameObject>(readyObject)->SetActive(ready);
    Tarvik::Ref<GameObject>(notReadyObject)->SetActive(!ready);
    // A locked slot shows its lock only while not ready; an unlocked one never shows it from here.
    Tarvik::Ref<GameObject>(lockObject)->SetActive(locked && !ready);
}

// The same number feeds the text and the icon: 7 gives "Lv.7" and icon level 7.
void BoosterSlotView::SetCount(int32_t n)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(numberText)
        ->set_text(Tarvik::String::New(kNumberPrefix + std::to_string(n)));
    Tarvik::Ref<BoosterIconView>(icon)->SetLevel(n);
}

void BoosterSlotView::ShowInfinite(int32_t n)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(numberText)->set_text(Tarvik::String::New(kMaxText));
    // Set directly, since SetCharge with 1 would mark the slot ready. The SetReady(false) below
    // also brings the lock mark back if the slot is locked.
    Tarvik::Ref<ZorvaEngine::UI::Image>(fill)->set_fillAmount(1.0f);
    Tarvik::Ref<BoosterIconView>(icon)->SetLevel(n);
    SetReady(false);
}
} // namespace Game

TARVIK_REGISTER(Game::BoosterSlotView, Game::kGameImage, "Game", "BoosterSlotView")
{
    using Game::BoosterSlotView;
    r.Field("Clicked", &BoosterSlotView::Clicked);
    r.Field("button", &BoosterSlotView::button);
    r.Field("readyObject", &BoosterSlotView::readyObject);
    r.Field("notReadyObject", &BoosterSlotView::notReadyObject);
    r.Field("lockObject", &BoosterSlotView::lockObject);
    r.Field("fill", &BoosterSlotView::fill);
    r.Field("numberText", &BoosterSlotView::numberText);
    r.Field("kind", &BoosterSlotView::kind);
    r.Field("icon", &BoosterSlotView::icon);
    r.Field("extraObjects", &BoosterSlotView::extraObjects);
    // Writing this field alone does not move the lock mark; it shows only at the next SetReady.
    r.Field("locked", &BoosterSlotView::locked);
    r.Method("add_Clicked", &BoosterSlotView::add_Clicked);
    r.Method("remove_Clicked", &BoosterSlotView::remove_Clicked);
    r.Method("get_BoosterKind", &BoosterSlotView::get_BoosterKind);
    r.Method("Awake", &BoosterSlotView::Awake);
    r.Method("Start", &BoosterSlotView::Start);
    r.Method("OnClick", &BoosterSlotView::OnClick);
    r.Method("SetVisible", &BoosterSlotView::SetVisible);
    r.Method("SetLocked", &BoosterSlotView::SetLocked);
    r.Method("SetCharge", &BoosterSlotView::SetCharge);
    r.Method("SetReady", &BoosterSlotView::SetReady);
    r.Method("SetCount", &BoosterSlotView::SetCount);
    r.Method("ShowInfinite", &BoosterSlotView::ShowInfinite);
}
