/*
 * Switches a small panel between numbered states by copying placement from template rectangles,
 * and moves a highlight among four targets. The highlight and the panel each keep a current state
 * with a flag saying whether that state is valid, and a request for the current state is ignored.
 * Moving the highlight and showing it are separate: MoveHighlight changes its place, while
 * HideHighlight and ShowHighlight change its scale. The caption view is implemented here too, as
 * SetPanelState drives its rectangle and mode together with the panel.
 */
#include "game/ui/battle/PanelSwitcher.h"

#include "game/ui/battle/CaptionView.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

using Zorva::Kits::TweenKit;
using ZorvaEngine::RectTransform;
using ZorvaEngine::Vector3;

namespace Game
{
void CaptionView::SetText(Tarvik::String* value)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->set_text(value);
}

// Looks the rectangle up on first use and keeps it. The test is the engine object's own conversion
// rather than a pointer comparison, and the lookup is repeated whenever that test fails.
ZorvaEngine::RectTransform* CaptionView::get_RectTransform()
{
    if (!ZorvaEngine::Object::op_Implicit(rectTransform))
        rectTransform = Tarvik::As<RectTransform>(get_transform());
    return rectTransform;
}

// Records state 0 as current without moving anything, so a MoveHighlight(0) right after this
// returns at once; the highlight is expected to be at its first place already. The panel state is
// not touched.
void PanelSwitcher::Init()
{
    hasHighlightState = true;
    highlightState = 0;
    HideHighlight();
}

void PanelSwitcher::MoveHighlight(int32_t state, bool instant)
{
    if (hasHighlightState && highlightState == state)
        return;
    RectTransform* targets[] = {highlightTarget0, highlightTarget1, highlightTarget2, highlightTarget3};
    // A state outside 0 to 3 moves nothing but is still recorded: after 7, a call with 2 moves the
    // highlight to highlightTarget2 even if it already stood there.
    if (state >= 0 && state <= 3)
        MoveTo(targets[state], instant);
    hasHighlightState = true;
    highlightState = state;
}

// The animated way changes the position alone and leaves the anchors as they were; the instant way
// takes over the anchors too.
void PanelSwitcher::MoveTo(RectTransform* target, bool instant)
{
    Tarvik::Ref<RectTransform> to(target);
    Tarvik::Ref<RectTransform> moving(highlight);
    if (!instant)
    {
        TweenKit::Move(moving.Get(), to->get_position(), kMoveSeconds, false);
        return;
    }
    moving->set_anchorMax(to->get_anchorMax());
    moving->set_anchorMin(to->get_anchorMin());
    // Written after the anchors, so the target's position is what finally holds.
    moving->set_position(to->get_position());
}

void PanelSwitcher::HideHighlight()
{
    // The tween is kept so that ShowHighlight can stop it. Only the scale shrinks, so the
    // highlight can still be moved while hidden.
    m_HideTween = TweenKit::Scale(Tarvik::Ref<RectTransform>(highlight).Get(), Vector3(0, 0, 0), kHideSeconds);
}

void PanelSwitcher::ShowHighlight()
{
    // A shrink still running would take the highlight away again right after it was shown.
    if (m_HideTween != nullptr)
        m_HideTween->Kill(false);
    m_HideTween = nullptr;
    // The shrink may have been stopped part way, so full scale is set outright instead of being
    // animated back.
    Tarvik::Ref<RectTransform>(highlight)->set_localScale(Vector3(1, 1, 1));
}

// Only forgets which states are current; nothing on screen changes. The next MoveHighlight or
// SetPanelState then takes effect even with the same number as before, for example after the
// templates have moved.
void PanelSwitcher::Reset()
{
    hasHighlightState = false;
    hasPanelState = false;
}

void PanelSwitcher::SetCaption(Tarvik::String* text)
{
    Tarvik::Ref<CaptionView>(caption)->SetText(text);
}

void PanelSwitcher::SetPanelState(int32_t state)
{
    if (hasPanelState && panelState == state)
        return;
    switch (state)
    {
    case 0:
        ApplyLayout(panelLayout0, captionLayout0, spriteA);
        Tarvik::Ref<CaptionView>(caption)->SetMode(kPlainMode);
        break;
    case 1:
        ApplyLayout(panelLayout1, captionLayout1, spriteA);
        Tarvik::Ref<CaptionView>(caption)->SetMode(kBesideMode);
        break;
    // States 2 and 3 share their layouts and differ only in the sprite: 2 uses spriteA, 3 uses
    // spriteB.
    case 2:
    case 3:
        ApplyLayout(panelLayout23, captionLayout23, state == 2 ? spriteA : spriteB);
        Tarvik::Ref<CaptionView>(caption)->SetMode(kPlainMode);
        break;
    // An unknown state keeps the present look but is recorded below, so going back to the earlier
    // state applies its layout again.
    default:
        break;
    }
    hasPanelState = true;
    panelState = state;
}

// Copies anchors, scale and local position from the templates, which are only read. Size and pivot
// are not copied, so the panel and the caption keep their own.
void PanelSwitcher::ApplyLayout(RectTransform* panelSource, RectTransform* captionSource, ZorvaEngine::Sprite* sprite)
{
    Tarvik::Ref<RectTransform> source(panelSource);
    Tarvik::Ref<RectTransform> target(panel);
    target->set_anchorMax(source->get_anchorMax());
    target->set_anchorMin(source->get_anchorMin());
    Tarvik::Ref<ZorvaEngine::UI::Image>(panelImage)->set_sprite(sprite);
    target->set_localScale(source->get_localScale());
    // Local positions are relative to each rectangle's own parent, so a template matches on screen
    // only if its parent is placed like that of the rectangle it is copied to. The position
    // follows the anchors, as in MoveTo.
    target->set_localPosition(source->get_localPosition());
    Tarvik::Ref<RectTransform> captionFrom(captionSource);
    Tarvik::Ref<RectTransform> captionRect(Tarvik::Ref<CaptionView>(caption)->get_RectTransform());
    captionRect->set_anchorMax(captionFrom->get_anchorMax());
    captionRect->set_anchorMin(captionFrom->get_anchorMin());
    captionRect->set_localScale(captionFrom->get_localScale());
    captionRect->set_localPosition(captionFrom->get_localPosition());
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(CaptionView, kGameImage, "Game", "CaptionView")
{
    r.Field("text", &CaptionView::text);
    r.Field("rectTransform", &CaptionView::rectTransform);
    r.Field("mode", &CaptionView::mode);
    r.Method("SetText", &CaptionView::SetText);
    r.Method("SetMode", &CaptionView::SetMode);
    r.Method("get_Mode", &CaptionView::get_Mode);
    r.Method("get_RectTransform", &CaptionView::get_RectTransform);
}

// Both state pairs are registered as fields along with their getters, and so is the hide tween.
TARVIK_REGISTER(PanelSwitcher, kGameImage, "Game", "PanelSwitcher")
{
    r.Field("spriteA", &PanelSwitcher::spriteA);
    r.Field("spriteB", &PanelSwitcher::spriteB);
    r.Field("caption", &PanelSwitcher::caption);
    r.Field("highlight", &PanelSwitcher::highlight);
    r.Field("panelImage", &PanelSwitcher::panelImage);
    r.Field("panel", &PanelSwitcher::panel);
    r.Field("panelLayout0", &PanelSwitcher::panelLayout0);
    r.Field("panelLayout1", &PanelSwitcher::panelLayout1);
    r.Field("panelLayout23", &PanelSwitcher::panelLayout23);
    r.Field("captionLayout0", &PanelSwitcher::captionLayout0);
    r.Field("captionLayout1", &PanelSwitcher::captionLayout1);
    r.Field("captionLayout23", &PanelSwitcher::captionLayout23);
    r.Field("highlightTarget1", &PanelSwitcher::highlightTarget1);
    r.Field("highlightTarget0", &PanelSwitcher::highlightTarget0);
    r.Field("highlightTarget2", &PanelSwitcher::highlightTarget2);
    r.Field("highlightTarget3", &PanelSwitcher::highlightTarget3);
    r.Field("hasHighlightState", &PanelSwitcher::hasHighlightState);
    r.Field("highlightState", &PanelSwitcher::highlightState);
    r.Field("hasPanelState", &PanelSwitcher::hasPanelState);
    r.Field("panelState", &PanelSwitcher::panelState);
    r.Field("m_HideTween", &PanelSwitcher::m_HideTween);
    r.Method("Init", &PanelSwitcher::Init);
    r.Method("MoveHighlight", &PanelSwitcher::MoveHighlight);
    r.Method("MoveTo", &PanelSwitcher::MoveTo);
    r.Method("HideHighlight", &PanelSwitcher::HideHighlight);
    r.Method("ShowHighlight", &PanelSwitcher::ShowHighlight);
    r.Method("Reset", &PanelSwitcher::Reset);
    r.Method("SetCaption", &PanelSwitcher::SetCaption);
    r.Method("SetPanelState", &PanelSwitcher::SetPanelState);
    r.Method("ApplyLayout", &PanelSwitcher::ApplyLayout);
    r.Method("get_HasHighlightState", &PanelSwitcher::get_HasHighlightState);
    r.Method("get_HighlightState", &PanelSwitcher::get_HighlightState);
    r.Method("get_HasPanelState", &PanelSwitcher::get_HasPanelState);
    r.Method("get_PanelState", &PanelSwitcher::get_PanelState);
}
