/*
 * Keeps the cells of an object that covers several of them and shows damage, markers and sound for
 * the object as a whole. The anchor has to be set before Init, which collects the other cells and
 * derives the centre; ShowDamage then places its hit effect at that centre, while ShowCells walks
 * the same cells and adds the anchor itself.
 */
#include "game/views/pieces/GroupView.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/BarView.h"
#include "game/views/pieces/MarkerViews.h"

#include "Tarvik/Registration.h"

namespace Game
{
GroupView::GroupView() : cells(Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>()) {}

Tarvik::String* GroupView::get_SoundKey()
{
    return Tarvik::String::New(PieceViewKeys::kMarkerSound);
}

// Appends to the cells already held, then recomputes the centre over all of them. The anchor is
// counted separately and should not be in the list, or it weighs twice. Anchor (2, 3) with cells
// (3, 3), (2, 4) and (3, 4) sums to (10, 14), and divided by 4 gives (2.5, 3.5). With no cells the
// centre is the anchor.
void GroupView::Init(Tarvik::List<ZorvaEngine::Vector2Int>* added)
{
    Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>> own(cells);
    for (ZorvaEngine::Vector2Int cell : *Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>>(added))
        own->Add(cell);
    float x = static_cast<float>(anchor.get_x());
    float y = static_cast<float>(anchor.get_y());
    for (ZorvaEngine::Vector2Int cell : *own)
    {
        x += static_cast<float>(cell.get_x());
        y += static_cast<float>(cell.get_y());
    }
    const float n = static_cast<float>(own->Count() + 1);
    center = ZorvaEngine::Vector2(x / n, y / n);
}

void GroupView::ShowDamage(int32_t amount, int32_t style, float ratio)
{
    // The bar is created on the first damage and reused afterwards.
    if (bar == nullptr)
        bar = PieceSpawn::Bar(PieceViewKeys::kGroupBar, get_transform(), ZorvaEngine::Vector3(-0.5f, 0.5f, 0.0f));
    bar->SetValue(amount, style, ratio);
    PieceSpawn::Effect(PieceViewKeys::kHitEffect, ZorvaEngine::Vector3(center.x, center.y, 0.0f));
}

void GroupView::ShowCells()
{
    Tarvik::String* key = Tarvik::String::New(PieceViewKeys::kMarkerEffect);
    for (ZorvaEngine::Vector2Int cell : *Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>>(cells))
    {
        Tarvik::Ref<PooledView> marker(ViewRegistry::Create<PooledView>(key, 0));
        // Cell coordinates serve directly as positions, one unit to a cell.
        marker->SetPosition(ZorvaEngine::Vector3(static_cast<float>(cell.get_x()), static_cast<float>(cell.get_y()), 0.0f));
        marker->SetActive(true);
    }
    Tarvik::Ref<PooledView> last(ViewRegistry::Create<PooledView>(key, 1));
    last->SetPosition(ZorvaEngine::Vector3(static_cast<float>(anchor.get_x()), static_cast<float>(anchor.get_y()), 0.0f));
    // Played once for the group, not once per cell; the key comes from the virtual getter, so a
    // derived view can change it.
    GameAudioManager::PlaySound(get_SoundKey(), 0, 1.0f);
}

// UpdateView runs before the RefreshView hook, so an override of the hook acts on the updated
// view.
void GroupView::Relay()
{
    UpdateView();
    RefreshView();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(GroupView, kGameImage, "Game", "GroupView")
{
    r.Field("anchor", &GroupView::anchor);
    r.Field("bar", &GroupView::bar);
    r.Field("center", &GroupView::center);
    r.Field("cells", &GroupView::cells);
    r.Method("get_SoundKey", &GroupView::get_SoundKey);
    r.Method("Init", &GroupView::Init);
    r.Method("ShowDamage", &GroupView::ShowDamage);
    r.Method("ShowCells", &GroupView::ShowCells);
    r.Method("RefreshGroup", &GroupView::RefreshGroup);
    r.Method("RefreshAll", &GroupView::RefreshAll);
    r.Method("Relay", &GroupView::Relay);
    r.Method("RefreshView", &GroupView::RefreshView);
}
TARVIK_REGISTER(GroupPartView, kGameImage, "Game", "GroupPartView")
{
    r.Field("group", &GroupPartView::group);
    r.Field("offset", &GroupPartView::offset);
    r.Method("get_Group", &GroupPartView::get_Group);
    r.Method("set_Group", &GroupPartView::set_Group);
    r.Method("get_Offset", &GroupPartView::get_Offset);
    r.Method("set_Offset", &GroupPartView::set_Offset);
}
