/*
 * Dresses the board's backdrop and shows a row counter on it. Setup fills in missing sprites from
 * a shared atlas, scales the background to the board and then chooses one of two counter forms: an
 * icon and label of its own, or a badge prefab created under an anchor. While the view is enabled,
 * it listens on the signal bus and writes each new row count to whichever form is in use. The
 * presence of the anchor decides between the forms, in Setup and in the signal handler alike.
 */
#include "game/meta/BoardBackdropView.h"

#include "game/board/config/CellSignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/SpriteMask/SpriteMask.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Game
{
namespace
{
// Plain digits without group separators: 1200 stays "1200".
Tarvik::String* Decimal(int32_t value)
{
    return Tarvik::String::New(std::to_string(value));
}

// Sets layer and order together, as the order only ranks renderers within the same sorting layer.
void SortOnTop(ZorvaEngine::SpriteRenderer* renderer)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> checked(renderer);
    checked->set_sortingLayerName(Tarvik::String::New(BoardBackdropView::kSortingLayer));
    checked->set_sortingOrder(BoardBackdropView::kSortingOrder);
}
} // namespace

// Icon and caption are set once here; later changes go through SetCount, which touches only the
// number.
void BoardCounterBadge::Setup(int32_t count)
{
    SortOnTop(iconRenderer);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(captionLabel)->set_text(Zorva::Kits::LocalizationTable::Text(kCaptionKey));
    SetCount(count);
}

void BoardCounterBadge::SetCount(int32_t value)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(numberLabel)->set_text(Decimal(value));
}

// The atlas is loaded on the first request and kept in the field, so further sprites cost no new
// load. If the load yields no atlas, the field still compares equal to null and the next call
// tries again.
ZorvaEngine::Sprite* BoardBackdropView::GetSprite(Tarvik::String* name)
{
    if (ZorvaEngine::Object::op_Equality(atlas, nullptr))
        atlas = Tarvik::As<ZorvaEngine::U2D::SpriteAtlas>(ZorvaEngine::Resources::Load(
            Tarvik::String::New(kAtlasPath), Tarvik::TypeOf<ZorvaEngine::U2D::SpriteAtlas>()));
    return Tarvik::Ref<ZorvaEngine::U2D::SpriteAtlas>(atlas)->GetSprite(name);
}

// The sorting layer's name doubles as the resource folder, so changing that constant also changes
// where the badge prefab is looked for.
Tarvik::String* BoardBackdropView::BadgePath()
{
    return Tarvik::String::New(std::string(kSortingLayer) + "/" + kBadgeName);
}

// A renderer that already has a sprite keeps it. This leaves sprites assigned beforehand alone and
// makes a repeated Setup cheap, since the atlas is not consulted.
void BoardBackdropView::Fill(ZorvaEngine::SpriteRenderer* renderer, const char* name)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> checked(renderer);
    if (ZorvaEngine::Object::op_Equality(checked->get_sprite(), nullptr))
        checked->set_sprite(GetSprite(Tarvik::String::New(name)));
}

void BoardBackdropView::Setup(int32_t count, ZorvaEngine::Vector2Int size)
{
    Fill(firstFrameRenderer, kFirstFrameSprite);
    Fill(secondFrameRenderer, kSecondFrameSprite);
    Fill(backgroundRenderer, kBackgroundSprite);
    Tarvik::Ref<ZorvaEngine::SpriteMask> checkedMask(mask);
    // The same rule as in Fill, written out because a mask is not a SpriteRenderer.
    if (ZorvaEngine::Object::op_Equality(checkedMask->get_sprite(), nullptr))
        checkedMask->set_sprite(GetSprite(Tarvik::String::New(kMaskSprite)));
    Fill(overlayRenderer, kOverlaySprite);
    SortOnTop(overlayRenderer);
    // Each axis is scaled by the board's size relative to the reference size, plus a margin: a
    // board of exactly the reference size gets 1 plus the margin on both axes. The casts keep the
    // division from truncating to whole numbers.
    Tarvik::Ref<ZorvaEngine::Transform>(backgroundRenderer->get_transform())
        ->set_localScale(ZorvaEngine::Vector3(
            static_cast<float>(size.m_X) / static_cast<float>(kReferenceColumns) + kScaleMargin,
            static_cast<float>(size.m_Y) / static_cast<float>(kReferenceRows) + kScaleMargin, 1.0f));

    // Without an anchor the view uses its own icon and label. A count of 0 or less hides the
    // icon's object, while the label's text is written in either case.
    if (ZorvaEngine::Object::op_Equality(badgeAnchor, nullptr))
    {
        Fill(badgeIconRenderer, kBadgeIconSprite);
        SortOnTop(badgeIconRenderer);
        Tarvik::Ref<ZorvaEngine::GameObject>(badgeIconRenderer->get_gameObject())->SetActive(count > 0);
        Tarvik::Ref<Zorva::Text::RGX_TextBase>(countLabel)->set_text(Decimal(count));
        return;
    }
    // With an anchor, a badge is created only for a count other than 0 and only if none exists
    // yet, so repeated calls do not stack copies.
    if (count == 0 || !ZorvaEngine::Object::op_Equality(badge, nullptr))
        return;
    ZorvaEngine::Object* prefab = ZorvaEngine::Resources::Load(BadgePath());
    auto* copy = Tarvik::As<ZorvaEngine::GameObject>(ZorvaEngine::Object::Instantiate(prefab, badgeAnchor));
    // Either the copy or the component on it may be missing; both cases end in the check below,
    // and the board then goes without a badge.
    badge = copy == nullptr ? nullptr : copy->GetComponent<BoardCounterBadge>();
    if (ZorvaEngine::Object::op_Equality(badge, nullptr))
    {
        // Stores a plain null, because the engine's comparison, unlike a pointer test, is what
        // decided that there is no badge.
        badge = nullptr;
        return;
    }
    // Places the copy exactly on its anchor, whatever position the prefab was saved with.
    badge->get_transform()->set_localPosition(ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
    badge->Setup(count);
}

void BoardBackdropView::OnEnable()
{
    // Created once and reused each time the view is enabled, so that OnDisable unsubscribes the
    // very delegate that was subscribed.
    if (m_RowsLeft == nullptr)
        m_RowsLeft = Tarvik::Action<RowsLeftSignal*>::Create(this, &BoardBackdropView::OnRowsLeft);
    signalBus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    signalBus->Subscribe<RowsLeftSignal>(m_RowsLeft);
}

void BoardBackdropView::OnDisable()
{
    // The bus is null if OnEnable has not obtained it, and there is then nothing to unsubscribe.
    if (signalBus != nullptr)
        signalBus->Unsubscribe<RowsLeftSignal>(m_RowsLeft);
}

// Changes only the number. The icon's visibility stays as Setup left it, and with an anchor but no
// badge the signal has no effect.
void BoardBackdropView::OnRowsLeft(RowsLeftSignal* signal)
{
    const int32_t rows = Tarvik::Ref<RowsLeftSignal>(signal)->Rows;
    if (ZorvaEngine::Object::op_Equality(badgeAnchor, nullptr))
        Tarvik::Ref<Zorva::Text::RGX_TextBase>(countLabel)->set_text(Decimal(rows));
    else if (!ZorvaEngine::Object::op_Equality(badge, nullptr))
        badge->SetCount(rows);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(BoardCounterBadge, kGameImage, "Game", "BoardCounterBadge")
{
    r.Field("numberLabel", &BoardCounterBadge::numberLabel);
    r.Field("captionLabel", &BoardCounterBadge::captionLabel);
    r.Field("iconRenderer", &BoardCounterBadge::iconRenderer);
    r.Method("Setup", &BoardCounterBadge::Setup);
    r.Method("SetCount", &BoardCounterBadge::SetCount);
}
TARVIK_REGISTER(BoardBackdropView, kGameImage, "Game", "BoardBackdropView")
{
    r.Field("signalBus", &BoardBackdropView::signalBus);
    r.Field("firstFrameRenderer", &BoardBackdropView::firstFrameRenderer);
    r.Field("secondFrameRenderer", &BoardBackdropView::secondFrameRenderer);
    r.Field("badgeIconRenderer", &BoardBackdropView::badgeIconRenderer);
    r.Field("backgroundRenderer", &BoardBackdropView::backgroundRenderer);
    r.Field("mask", &BoardBackdropView::mask);
    r.Field("overlayRenderer", &BoardBackdropView::overlayRenderer);
    r.Field("countLabel", &BoardBackdropView::countLabel);
    r.Field("badgeAnchor", &BoardBackdropView::badgeAnchor);
    r.Field("badge", &BoardBackdropView::badge);
    r.Field("atlas", &BoardBackdropView::atlas);
    // Registered without the member prefix, so a lookup by name has to use "rowsLeft".
    r.Field("rowsLeft", &BoardBackdropView::m_RowsLeft);
    r.Method("Setup", &BoardBackdropView::Setup);
    r.Method("GetSprite", &BoardBackdropView::GetSprite);
    r.Method("ClearAtlas", &BoardBackdropView::ClearAtlas);
    r.Method("OnEnable", &BoardBackdropView::OnEnable);
    r.Method("OnDisable", &BoardBackdropView::OnDisable);
    r.Method("OnRowsLeft", &BoardBackdropView::OnRowsLeft);
}
