/*
 * Places units that span several cells and keeps their bar, effects and sorting in step with that
 * placement. A unit's own cell has to be set before SetCells, because the centre averages it with
 * the cells in the list. For the barrier, SetCells also derives the direction, cell count and end
 * cell that EnsureHealthBar reads later, and stores the cells that SpawnBlastEffect walks, so it
 * has to run before the first hit or blast. The barrier's bar is made on demand by the inherited
 * ShowHit, while StaticMultiCellUnitView replaces that method and works on a bar it already holds.
 */
#include "game/views/units/StaticCellViews.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/BoardUnitContract.h"
#include "game/views/units/SpriteBoardViews.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"

#include "Tarvik/Registration.h"

namespace Game
{
void StaticMultiCellUnitView::HideHealthBar()
{
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<BarView>(healthBarView)->get_gameObject())->SetActive(false);
}

// Leaves the inherited healthBar alone, so a hit attaches no pooled bar. The bar is switched on
// first because HideHealthBar may have turned its object off.
void StaticMultiCellUnitView::ShowHit(int32_t amount, int32_t second, float fraction)
{
    Tarvik::Ref<BarView> bar(healthBarView);
    ZorvaEngine::GameObject* barObject = Tarvik::Ref<ZorvaEngine::GameObject>(bar->get_gameObject()).operator->();
    if (!barObject->get_activeInHierarchy())
        barObject->SetActive(true);
    OnHit();
    bar->SetValue(amount, second, fraction);
}

// The centre is worked out once, here: changing the list or the own cell afterwards does not move
// it until the next call. Own cell (0,0) with (1,0), (0,1) and (1,1) gives (0.5, 0.5), where the
// impact effect then appears.
void StaticMultiCellUnitView::SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list)
{
    cells = list;
    centre = BoardUnitContract::CentreOf(cell, list);
}

// Copies into the unit's own list, so the caller may reuse its list afterwards. It has to be a
// different list from the kept one, which is emptied before the copy starts.
void StaticCellGroupView::SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list)
{
    cells->Clear();
    for (const ZorvaEngine::Vector2Int& at : *Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>>(list))
        cells->Add(at);
}

// Example: own cell (2,3) with (3,3) and (4,3) gives n = 3, mean (3,3) and sum (9,9). The last x,
// 4, differs from 2, so it is a row ending at (4,3). The body is 2 by 1 at ((9 - 4) / 2, (9 - 3) /
// 2) = (2.5, 3), and the cap stands at (3.8, 3).
void SpanningBarrierView::SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list)
{
    Tarvik::List<ZorvaEngine::Vector2Int>* further =
        Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>>(list).operator->();
    // The list leaves out the own cell, so the run is one longer than the list.
    const int32_t n = further->Count() + 1;
    const ZorvaEngine::Vector2 own(cell);
    const ZorvaEngine::Vector2 mean = BoardUnitContract::CentreOf(cell, further);
    const ZorvaEngine::Vector2 sum(mean.x * static_cast<float>(n), mean.y * static_cast<float>(n));
    cellCount = n;
    centre = ZorvaEngine::Vector3(mean.x, mean.y, 0.0f);
    // An empty list has no last cell: the run is then read as a column of the own cell alone.
    horizontal = n > 1 && !ZorvaEngine::Mathf::Approximately(static_cast<float>((*further)[n - 2].m_X), own.x);
    // The root moves before the body and the cap get their world positions; moved later, it would
    // carry along whichever of them are its children.
    Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->set_position(centre);

    const int32_t offset = (1 - n) / 2;
    const ZorvaEngine::Vector2 colliderOffset = horizontal ? ZorvaEngine::Vector2(static_cast<float>(offset), 0.0f)
                                                           : ZorvaEngine::Vector2(0.0f, static_cast<float>(offset));
    Tarvik::Ref<ZorvaEngine::Collider2D>(hitArea)->set_offset(colliderOffset);

    // The end is the cell with the highest x or y, whatever the list order. With own cell (4,3)
    // and further cells (3,3) and (2,3), it stays the own cell.
    endCell = own;
    for (const ZorvaEngine::Vector2Int& at : *further)
    {
        const ZorvaEngine::Vector2 point(at);
        if (horizontal ? point.x > endCell.x : point.y > endCell.y)
            endCell = point;
    }

    Tarvik::Ref<ZorvaEngine::SpriteRenderer> body(spriteRenderer);
    // Zero for a lone cell, which is why the division for the body's position below is guarded by
    // n > 1.
    const float rest = static_cast<float>(n - 1);
    body->set_size(horizontal ? ZorvaEngine::Vector2(rest, 1.0f) : ZorvaEngine::Vector2(1.0f, rest));
    body->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(sprites))[horizontal ? 0 : 1]);
    // The mean of the cells other than the end cell (none for a lone cell: the body stays on it).
    const ZorvaEngine::Vector2 bodyAt =
        n > 1 ? ZorvaEngine::Vector2((sum.x - endCell.x) / rest, (sum.y - endCell.y) / rest) : own;
    Tarvik::Ref<ZorvaEngine::Transform>(body->get_transform())
        ->set_position(ZorvaEngine::Vector3(bodyAt.x, bodyAt.y, 0.0f));

    Tarvik::Ref<ZorvaEngine::SpriteRenderer> cap(capRenderer);
    cap->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(capSprites))[horizontal ? 0 : 1]);
    Tarvik::Ref<ZorvaEngine::Transform>(cap->get_transform())
        ->set_position(horizontal ? ZorvaEngine::Vector3(endCell.x - kRowCapInset, endCell.y, -1.0f)
                                  : ZorvaEngine::Vector3(endCell.x, endCell.y - kColumnCapInset, -1.0f));

    // Only the further cells are kept; SpawnBlastEffect adds the own cell itself.
    StaticCellGroupView::SetCells(further);
}

// A rect's width is its anchor span times the parent's width plus sizeDelta.x, so the anchored
// part is subtracted. With a parent 4 wide and anchors from 0 to 1, a width of 3 needs a delta of
// -1; with both anchors at one x the delta is the width itself. A bar without a RectTransform is
// left as it is.
void SpanningBarrierView::SetBarWidth(float width)
{
    auto* rect = Tarvik::As<ZorvaEngine::RectTransform>(Tarvik::Ref<BarView>(healthBar)->get_transform());
    if (rect == nullptr)
        return;
    auto* parent = Tarvik::As<ZorvaEngine::RectTransform>(rect->get_parent());
    const float parentWidth = parent != nullptr ? parent->get_rect().get_width() : 0.0f;
    const ZorvaEngine::Vector2 size = rect->get_sizeDelta();
    const float anchored = parentWidth * (rect->get_anchorMax().x - rect->get_anchorMin().x);
    rect->set_sizeDelta(ZorvaEngine::Vector2(width - anchored, size.y));
}

// The column's bar sits half a cell above the end cell's centre and keeps its width; the row's bar
// keeps its attached place and is only widened.
void SpanningBarrierView::EnsureHealthBar()
{
    healthBar = BoardUnitContract::AttachHealthBar(this, attachments, false);
    if (!horizontal)
        Tarvik::Ref<ZorvaEngine::Transform>(healthBar->get_transform())
            ->set_position(ZorvaEngine::Vector3(endCell.x, endCell.y + 0.5f, 0.0f));
    else
        SetBarWidth(static_cast<float>(cellCount));
}

// The width is reset first because the base call drops the pointer to the bar. The layout fields
// and kept cells stay until the next SetCells.
void SpanningBarrierView::Clear()
{
    if (healthBar != nullptr)
        SetBarWidth(1.0f);
    StaticCellGroupView::Clear();
}

// A run of three cells spawns three effects: two from the kept list and one for the own cell.
void SpanningBarrierView::SpawnBlastEffect()
{
    Tarvik::String* destroyEffect = Tarvik::String::New(SpriteBoardViewKeys::kDestroyEffect);
    for (const ZorvaEngine::Vector2Int& at : *cells)
        BoardUnitContract::SpawnEffect(
            destroyEffect, ZorvaEngine::Vector3(static_cast<float>(at.m_X), static_cast<float>(at.m_Y), 0.0f));
    BoardUnitContract::SpawnEffect(
        destroyEffect, ZorvaEngine::Vector3(static_cast<float>(cell.m_X), static_cast<float>(cell.m_Y), 0.0f));
    GameAudioManager::PlaySound(get_SoundName(), 0, 1.0f);
}

// Body and cap share one layer and order, which leaves their z, 0 and -1, as the only depth
// difference SetCells gives them.
void SpanningBarrierView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    for (ZorvaEngine::SpriteRenderer* renderer : {capRenderer, spriteRenderer})
    {
        Tarvik::Ref<ZorvaEngine::SpriteRenderer> checked(renderer);
        checked->set_sortingLayerName(layerName);
        checked->set_sortingOrder(order);
    }
}

Tarvik::String* SpanningBarrierView::get_SoundName()
{
    return Tarvik::String::New(SpriteBoardViewKeys::kDestroySound);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(StaticMultiCellUnitView, kGameImage, "Game", "StaticMultiCellUnitView")
{
    r.Field("healthBarView", &StaticMultiCellUnitView::healthBarView);
    r.Field("cells", &StaticMultiCellUnitView::cells);
    r.Field("centre", &StaticMultiCellUnitView::centre);
    r.Method("HideHealthBar", &StaticMultiCellUnitView::HideHealthBar);
    r.Method("SetCells", &StaticMultiCellUnitView::SetCells);
}
TARVIK_REGISTER(StaticCellGroupView, kGameImage, "Game", "StaticCellGroupView")
{
    r.Field("cells", &StaticCellGroupView::cells);
    r.Method("SetCells", &StaticCellGroupView::SetCells);
}
// SetCells, EnsureHealthBar, Clear and SpawnBlastEffect are registered on the base classes as
// pointers to virtual methods, so a call through those pointers reaches the barrier's overrides.
TARVIK_REGISTER(SpanningBarrierView, kGameImage, "Game", "SpanningBarrierView")
{
    r.Field("centre", &SpanningBarrierView::centre);
    r.Field("horizontal", &SpanningBarrierView::horizontal);
    r.Field("cellCount", &SpanningBarrierView::cellCount);
    r.Field("endCell", &SpanningBarrierView::endCell);
    r.Field("capSprites", &SpanningBarrierView::capSprites);
    r.Field("capRenderer", &SpanningBarrierView::capRenderer);
    r.Field("hitArea", &SpanningBarrierView::hitArea);
}
