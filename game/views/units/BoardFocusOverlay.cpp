#include "game/views/units/BoardFocusOverlay.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/pieces/PooledView.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
Tarvik::String* Text(const char* text)
{
    return Tarvik::String::New(text);
}
} // namespace

BoardFocusOverlay::BoardFocusOverlay(BoardViewProvider* viewProvider)
    : liftedElements(Tarvik::New<Tarvik::List<ElementBase*>>()),
      liftedSubItems(Tarvik::New<Tarvik::Dictionary<BoardCell*, BoardElementBase*>>()),
      liftedCellItems(Tarvik::New<Tarvik::Dictionary<BoardCell*, Tarvik::List<CellEffectBase*>*>>()),
      liftedWideViews(Tarvik::New<Tarvik::List<PooledView*>>()), viewProvider(viewProvider),
      overlayLayer(Text(kOverlayLayer)), restoreLayer(Text(kBoardItemsLayer))
{
}

BoardFocusOverlay::BoardFocusOverlay(BoardViewProvider* viewProvider, const char* overlayLayer,
                                     const char* restoreLayer)
    : BoardFocusOverlay(viewProvider)
{
    this->overlayLayer = Text(overlayLayer);
    this->restoreLayer = Text(restoreLayer);
}

Tarvik::String* BoardFocusOverlay::MarkerKey(CellEffectBase* marker)
{
    Tarvik::Ref<CellEffectBase> checked(marker);
    return Tarvik::String::New(Tarvik::Ref<Tarvik::String>(checked->get_PrefabId())->ToUtf8() + "/" +
                               std::to_string(checked->get_Uid()));
}

Tarvik::List<CellEffectBase*>* BoardFocusOverlay::RecordedItems(BoardCell* cell)
{
    Tarvik::List<CellEffectBase*>* items = nullptr;
    if (!liftedCellItems->TryGetValue(cell, items))
    {
        items = Tarvik::New<Tarvik::List<CellEffectBase*>>();
        liftedCellItems->Set(cell, items);
    }
    return items;
}

void BoardFocusOverlay::Lift(BoardCell* cell, bool addMarker)
{
    Tarvik::Ref<BoardCell> target(cell);
    BoardViewProvider* provider = Tarvik::Ref<BoardViewProvider>(viewProvider).operator->();
    // One record per cell: a marker asked for on a recorded cell would be lost to RestoreAll.
    if (addMarker && liftedCellItems->ContainsKey(cell))
        Tarvik::Throw<Tarvik::InvalidOperationException>("BoardFocusOverlay: the cell is lifted already");
    liftedElements->Add(target->Element);
    if (addMarker)
    {
        auto* marker = Tarvik::New<FocusMarkerEffect>();
        Tarvik::Ref<ViewContainer>(provider->CellContainer(target->get_Id()))->Add(MarkerKey(marker));
        target->get_Effects()->Add(marker);
        BoardCell::MarkBoardChanged();
        RecordedItems(cell)->Add(marker);
    }
    if (Tarvik::Ref<Tarvik::List<WideItem*>>(provider->WideItemsAt(cell))->Count() > 0)
        for (PooledView* view : *LiftWideItems(cell, provider))
            liftedWideViews->Add(view);

    ViewContainer* container = Tarvik::Ref<ViewContainer>(provider->CellContainer(target->get_Id())).operator->();
    for (CellEffectBase* item : *target->get_Effects())
    {
        if (Tarvik::Ref<CellEffectBase>(item)->get_TypeId() == FocusMarkerEffect::kTypeId)
            continue;
        PooledView* view = container->Find(item->get_Uid());
        if (view == nullptr)
            continue;
        view->SetSorting(overlayLayer, 1);
        RecordedItems(cell)->Add(item);
    }

    ElementBase* element = target->Element;
    if (element == nullptr || element->Overlays == nullptr)
        return;
    ViewContainer* elementViews =
        Tarvik::Ref<ViewContainer>(provider->ElementContainer(element->get_Uid())).operator->();
    for (BoardElementBase* sub : *element->Overlays)
    {
        if (Tarvik::Ref<BoardElementBase>(sub)->get_TypeId() == kUnliftedSubItemType)
            continue;
        // A sub-item its element's own view draws has no view to lift.
        PooledView* subView = elementViews->Find(sub->get_Uid());
        if (subView == nullptr)
            continue;
        subView->SetSorting(overlayLayer, 4);
        // One sub-item is kept per cell: the last one lifted.
        liftedSubItems->Set(cell, sub);
    }
}

void BoardFocusOverlay::RestoreAll()
{
    BoardViewProvider* provider = Tarvik::Ref<BoardViewProvider>(viewProvider).operator->();
    for (ElementBase* element : *liftedElements)
        Tarvik::Ref<PooledView>(provider->ViewOf(Tarvik::Ref<ElementBase>(element)->get_Uid()))
            ->SetSorting(restoreLayer, 0);
    liftedElements->Clear();

    for (auto& entry : *liftedCellItems)
    {
        BoardCell* cell = entry.key;
        for (CellEffectBase* item : *entry.value)
        {
            const int32_t type = item->get_TypeId();
            if (type == kTransientTypeId)
            {
                ViewRegistry::Register(Tarvik::Ref<PooledView>(provider->TransientView(cell)).operator->());
                continue;
            }
            ViewContainer* container = Tarvik::Ref<ViewContainer>(provider->CellContainer(cell->get_Id())).operator->();
            if (type == FocusMarkerEffect::kTypeId)
            {
                Tarvik::List<CellEffectBase*>* effects = cell->get_Effects();
                for (int32_t i = 0; i < effects->Count(); ++i)
                    if (Tarvik::As<FocusMarkerEffect>((*effects)[i]) != nullptr)
                    {
                        container->Remove(MarkerKey((*effects)[i]));
                        effects->RemoveAt(i);
                        BoardCell::MarkBoardChanged();
                        break;
                    }
                continue;
            }
            Tarvik::Ref<PooledView>(container->Find(item->get_Uid()))->ResetSorting();
        }
    }
    liftedCellItems->Clear();

    for (auto& entry : *liftedSubItems)
    {
        ElementBase* element = entry.key->Element;
        ViewContainer* elementViews =
            Tarvik::Ref<ViewContainer>(provider->ElementContainer(Tarvik::Ref<ElementBase>(element)->get_Uid()))
                .
                operator->();
        Tarvik::Ref<PooledView>(elementViews->Find(entry.value->get_Uid()))->SetSorting(Text(kAttachmentsLayer), 0);
    }
    liftedSubItems->Clear();

    for (PooledView* view : *liftedWideViews)
        Tarvik::Ref<PooledView>(view)->ResetSorting();
    liftedWideViews->Clear();
}

Tarvik::List<PooledView*>* BoardFocusOverlay::LiftWideItems(BoardCell* cell, BoardViewProvider* viewProvider)
{
    auto* lifted = Tarvik::New<Tarvik::List<PooledView*>>();
    BoardViewProvider* provider = Tarvik::Ref<BoardViewProvider>(viewProvider).operator->();
    for (WideItem* item : *Tarvik::Ref<Tarvik::List<WideItem*>>(provider->WideItemsAt(cell)))
    {
        Tarvik::Ref<WideItem> wide(item);
        Tarvik::Ref<PooledView> view(provider->ViewOf(wide->Id));
        const float x = (static_cast<float>(wide->First.m_X) + static_cast<float>(wide->Second.m_X)) * 0.5f;
        const float y = (static_cast<float>(wide->First.m_Y) + static_cast<float>(wide->Second.m_Y)) * 0.5f;
        view->SetPosition(ZorvaEngine::Vector3(x, y, 0.0f));
        view->SetSorting(Text(kOverlayLayer), 1);
        lifted->Add(view.Get());
    }
    return lifted;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ViewContainer, kGameImage, "Game", "ViewContainer")
{
    r.Method("Add", &ViewContainer::Add);
    r.Method("Remove", &ViewContainer::Remove);
    r.Method("Find", &ViewContainer::Find);
}
TARVIK_REGISTER(WideItem, kGameImage, "Game", "WideItem")
{
    r.Field("Id", &WideItem::Id);
    r.Field("First", &WideItem::First);
    r.Field("Second", &WideItem::Second);
}
TARVIK_REGISTER(BoardViewProvider, kGameImage, "Game", "BoardViewProvider")
{
    r.Method("ViewOf", &BoardViewProvider::ViewOf);
    r.Method("CellContainer", &BoardViewProvider::CellContainer);
    r.Method("ElementContainer", &BoardViewProvider::ElementContainer);
    r.Method("TransientView", &BoardViewProvider::TransientView);
    r.Method("WideItemsAt", &BoardViewProvider::WideItemsAt);
}
TARVIK_REGISTER(FocusMarkerEffect, kGameImage, "Game", "FocusMarkerEffect") {}
TARVIK_REGISTER(BoardFocusOverlay, kGameImage, "Game", "BoardFocusOverlay")
{
    r.Field("liftedElements", &BoardFocusOverlay::liftedElements);
    r.Field("liftedSubItems", &BoardFocusOverlay::liftedSubItems);
    r.Field("liftedCellItems", &BoardFocusOverlay::liftedCellItems);
    r.Field("liftedWideViews", &BoardFocusOverlay::liftedWideViews);
    r.Field("viewProvider", &BoardFocusOverlay::viewProvider);
    r.Field("overlayLayer", &BoardFocusOverlay::overlayLayer);
    r.Field("restoreLayer", &BoardFocusOverlay::restoreLayer);
    r.Method("Lift", &BoardFocusOverlay::Lift);
    r.Method("RestoreAll", &BoardFocusOverlay::RestoreAll);
    r.Method("LiftWideItems", &BoardFocusOverlay::LiftWideItems);
    r.Method("MarkerKey", &BoardFocusOverlay::MarkerKey);
}
