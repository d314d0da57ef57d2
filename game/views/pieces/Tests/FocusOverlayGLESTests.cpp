// The board focus overlay on real sprite views on Mesa: a cell's items, its element's sub-item and the wide
// items touching it rise to the overlay and come back, its focus marker comes and goes, and the element the
// step lifted is drawn under its neighbour again once restored.

#include "game/board/model/BoardCell.h"
#include "game/views/BoardElementBase.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/Tests/PieceViewFixture.h"
#include "game/views/units/BoardFocusOverlay.h"

#include "Tarvik/Exception.h"

namespace focusoverlaytest
{
// A cell effect whose type id the test picks, so one class can stand for an ordinary effect and
// for the transient kind that the overlay treats apart.
class TypedEffect final : public Game::CellEffectBase
{
    TARVIK_CLASS(TypedEffect, Game::CellEffectBase)

public:
    int32_t get_TypeId() override { return type; }
    int32_t type = 0;
};

// The same for an element's sub-item, where the type decides whether the overlay lifts it.
class TypedOverlay final : public Game::BoardElementBase
{
    TARVIK_CLASS(TypedOverlay, Game::BoardElementBase)

public:
    int32_t get_TypeId() override { return type; }
    int32_t type = 0;
};

// Child views by model id, and the keys shown and taken away, in order.
class Container final : public Game::ViewContainer
{
    TARVIK_CLASS(Container, Game::ViewContainer)

public:
    void Add(Tarvik::String* key) override { log->Add(Tarvik::String::New("+" + key->ToUtf8())); }
    void Remove(Tarvik::String* key) override { log->Add(Tarvik::String::New("-" + key->ToUtf8())); }
    Game::PooledView* Find(int32_t id) override
    {
        // An id without an entry gives null, which the test uses for the effect that has no view.
        Game::PooledView* view = nullptr;
        return views->TryGetValue(id, view) ? view : nullptr;
    }
    std::vector<std::string> Log() const
    {
        // Copied to plain strings so that a comparison goes by the text and a failure prints it.
        std::vector<std::string> lines;
        for (Tarvik::String* line : *log)
            lines.push_back(line->ToUtf8());
        return lines;
    }
    Tarvik::Dictionary<int32_t, Game::PooledView*>* views =
        Tarvik::New<Tarvik::Dictionary<int32_t, Game::PooledView*>>();
    Tarvik::List<Tarvik::String*>* log = Tarvik::New<Tarvik::List<Tarvik::String*>>();
};

// Answers the overlay's questions from what the test puts in its fields. One container serves
// every cell id and another every element id, and the cell passed for the transient view or the
// wide items is ignored, so it fits a board of one cell and one element.
class Provider final : public Game::BoardViewProvider
{
    TARVIK_CLASS(Provider, Game::BoardViewProvider)

public:
    Game::PooledView* ViewOf(int32_t id) override { return (*views)[id]; }
    Game::ViewContainer* CellContainer(int32_t) override { return cell; }
    Game::ViewContainer* ElementContainer(int32_t) override { return element; }
    Game::PooledView* TransientView(Game::BoardCell*) override { return transient; }
    Tarvik::List<Game::WideItem*>* WideItemsAt(Game::BoardCell*) override { return wide; }

    Tarvik::Dictionary<int32_t, Game::PooledView*>* views =
        Tarvik::New<Tarvik::Dictionary<int32_t, Game::PooledView*>>();
    Container* cell = nullptr;
    Container* element = nullptr;
    Game::PooledView* transient = nullptr;
    Tarvik::List<Game::WideItem*>* wide = nullptr;
};
} // namespace focusoverlaytest

TARVIK_REGISTER(focusoverlaytest::TypedEffect, Game::kGameImage, "GameTests", "TypedEffect") {}
TARVIK_REGISTER(focusoverlaytest::TypedOverlay, Game::kGameImage, "GameTests", "TypedOverlay") {}
TARVIK_REGISTER(focusoverlaytest::Container, Game::kGameImage, "GameTests", "Container")
{
    r.Field("views", &focusoverlaytest::Container::views);
    r.Field("log", &focusoverlaytest::Container::log);
}
TARVIK_REGISTER(focusoverlaytest::Provider, Game::kGameImage, "GameTests", "Provider")
{
    r.Field("views", &focusoverlaytest::Provider::views);
    r.Field("cell", &focusoverlaytest::Provider::cell);
    r.Field("element", &focusoverlaytest::Provider::element);
    r.Field("transient", &focusoverlaytest::Provider::transient);
    r.Field("wide", &focusoverlaytest::Provider::wide);
}

namespace
{
using namespace pieceviewtest;
using namespace focusoverlaytest;

// Adds builders for the overlay's inputs to the piece view fixture. The views are real components,
// so sorting orders and rendered pixels can both be checked.
class FocusOverlayTest : public PieceViewTest
{
protected:
    // A sprite view of the colour at the point, at the sorting order; its renderer shows what is sorted.
    LayeredSpriteView* View(int colour, Vector3 at = Vector3(0.0f, 0.0f, 0.0f), int32_t order = 0)
    {
        // The colour is an index into the fixture's sprites: 0 red, 1 green, 2 blue, 3 yellow, 4
        // white. The position is written to the transform directly, not through the view's own
        // placing, so z is just what the test asks for.
        ZorvaEngine::GameObject* go = Object("view");
        ZorvaEngine::SpriteRenderer* renderer = Renderer(go);
        renderer->set_sprite(m_Sprites[size_t(colour)]);
        renderer->set_sortingOrder(order);
        auto* view = go->AddComponent<LayeredSpriteView>();
        view->get_transform()->set_position(at);
        return view;
    }
    static int32_t Order(PooledView* view)
    {
        // Read from the renderer on the view's own object, where View put it, so this is the value
        // that drawing sorts by.
        return view->GetComponent<ZorvaEngine::SpriteRenderer>()->get_sortingOrder();
    }
    template <class T> static T* Typed(int32_t type)
    {
        // T needs a public type field, as TypedEffect and TypedOverlay have.
        T* item = Tarvik::New<T>();
        item->type = type;
        return item;
    }
};

// Builds one cell with three effects, an element with two sub-items and one wide item, then lifts
// and restores it twice. The first pass checks orders, records and pixels; the second shows that a
// restored overlay takes the same cell again.
TEST_F(FocusOverlayTest, ALiftedCellRisesWithItsItemsAndMarkerAndRestoreAllPutsEverythingBack)
{
    auto* provider = Tarvik::New<Provider>();
    provider->cell = Tarvik::New<Container>();
    provider->element = Tarvik::New<Container>();
    provider->wide = Tarvik::New<Tarvik::List<WideItem*>>();

    auto* cell = Tarvik::New<BoardCell>();
    auto* element = Tarvik::New<ColouredElement>();
    element->Overlays = Tarvik::New<Tarvik::List<BoardElementBase*>>();
    cell->SetElement(element);
    TypedEffect* shown = Typed<TypedEffect>(5);
    TypedEffect* unseen = Typed<TypedEffect>(7); // no view: nothing lifted, nothing recorded
    TypedEffect* transient = Typed<TypedEffect>(BoardFocusOverlay::kTransientTypeId);
    for (CellEffectBase* effect : {static_cast<CellEffectBase*>(shown), static_cast<CellEffectBase*>(unseen),
                                   static_cast<CellEffectBase*>(transient)})
        cell->get_Effects()->Add(effect);
    // One sub-item of the type that stays and one ordinary one: after the lift their orders, 0 and
    // 4, tell them apart.
    TypedOverlay* kept = Typed<TypedOverlay>(BoardFocusOverlay::kUnliftedSubItemType);
    TypedOverlay* layer = Typed<TypedOverlay>(3);
    element->Overlays->Add(kept);
    element->Overlays->Add(layer);

    // The element view the step lifted itself (overlay, order 2), over its neighbour at order 1.
    LayeredSpriteView* elementView = View(0, Vector3(0.0f, 0.0f, 1.0f), 2);
    // The blue neighbour covers the same spot and lies nearer to the camera, at z 0 against 1.
    // Sorting order counts before depth, so the red element at order 2 is drawn over it until its
    // order falls below 1.
    View(2, Vector3(0.0f, 0.0f, 0.0f), 1);
    provider->views->Set(element->get_Uid(), elementView);
    // The item views stand clear of the origin, so that they never cover the centre pixel read
    // below.
    LayeredSpriteView* shownView = View(3, Vector3(-3.0f, 0.0f, 0.0f));
    LayeredSpriteView* transientView = View(4, Vector3(3.0f, 0.0f, 0.0f));
    provider->cell->views->Set(shown->get_Uid(), shownView);
    provider->cell->views->Set(transient->get_Uid(), transientView);
    // The same view sits in the cell's container and is the provider's transient answer, yet it is
    // recorded once, as the count of three below shows.
    provider->transient = transientView;
    LayeredSpriteView* keptView = View(1, Vector3(-2.0f, 2.0f, 0.0f));
    LayeredSpriteView* layerView = View(1, Vector3(-2.0f, -2.0f, 0.0f));
    provider->element->views->Set(kept->get_Uid(), keptView);
    provider->element->views->Set(layer->get_Uid(), layerView);
    LayeredSpriteView* wideView = View(1);
    provider->views->Set(77, wideView);
    // The id 77 ties the item to the view stored just above. Its cells (2, 3) and (3, 3) have
    // their middle at (2.5, 3), which is where the lift has to move the view from the origin.
    provider->wide->Add(Tarvik::New<WideItem>(77, Vector2Int(2, 3), Vector2Int(3, 3)));

    auto* overlay = Tarvik::New<BoardFocusOverlay>(provider);
    overlay->RestoreAll(); // a fresh overlay has nothing to put back
    EXPECT_EQ(2, Order(elementView));

    overlay->Lift(cell, true);
    ASSERT_EQ(4, cell->get_Effects()->Count()) << "the marker joins the cell's items";
    // The marker is appended after the three effects added above, hence index 3.
    CellEffectBase* marker = (*cell->get_Effects())[3];
    EXPECT_EQ(FocusMarkerEffect::kTypeId, marker->get_TypeId());
    // The container sees the marker under its type name and uid. The uid is given at run time, so
    // the expected key is built from the marker itself.
    const std::string key = "FocusMarkerEffect/" + std::to_string(marker->get_Uid());
    EXPECT_EQ(std::vector<std::string>{"+" + key}, provider->cell->Log());
    EXPECT_EQ(1, Order(shownView));
    EXPECT_EQ(1, Order(transientView));
    EXPECT_EQ(0, Order(keptView)) << "sub-items of the kept type stay";
    EXPECT_EQ(4, Order(layerView));
    EXPECT_EQ(1, Order(wideView));
    EXPECT_EQ(Vector3(2.5f, 3.0f, 3.0f), wideView->get_transform()->get_position())
        << "between its cells, then placed by the view's own depth rule";
    // The record is keyed by cell: one entry for the one lifted cell, holding a list of its items.
    ASSERT_EQ(1, overlay->liftedCellItems->Count());
    EXPECT_EQ(3, (*overlay->liftedCellItems)[cell]->Count()) << "the marker, the shown item, the transient item";

    // Drawn: the lifted element over its neighbour.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographicSize(4);
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
    // The centre pixel is where the element and its neighbour overlap; red is the element.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(Render(camera), 32, 32));

    overlay->RestoreAll();
    // The order falls from 2 to 0, under the neighbour's 1, and that turns the centre pixel blue
    // in the next check.
    EXPECT_EQ(0, Order(elementView));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(Render(camera), 32, 32)) << "back under its neighbour";
    EXPECT_EQ(SpriteBoardViewKeys::kRestingOrder, Order(shownView)) << "reset to its own sorting";
    EXPECT_FALSE(transientView->get_gameObject()->get_activeSelf()) << "handed back to the pool";
    // The marker is taken away under the very key it was shown with, and nothing else went through
    // the cell's container.
    EXPECT_EQ((std::vector<std::string>{"+" + key, "-" + key}), provider->cell->Log());
    // The count alone could hide a lost effect and a marker left behind, so the loop also checks
    // the type of the three that remain.
    EXPECT_EQ(3, cell->get_Effects()->Count());
    for (CellEffectBase* effect : *cell->get_Effects())
        EXPECT_NE(FocusMarkerEffect::kTypeId, effect->get_TypeId());
    EXPECT_EQ(0, Order(layerView)) << "back on the attachments' layer";
    EXPECT_EQ(SpriteBoardViewKeys::kRestingOrder, Order(wideView));
    // The four records have to be empty, or the next RestoreAll would touch views that are no
    // longer lifted.
    EXPECT_EQ(0, overlay->liftedElements->Count());
    EXPECT_EQ(0, overlay->liftedCellItems->Count());
    EXPECT_EQ(0, overlay->liftedSubItems->Count());
    EXPECT_EQ(0, overlay->liftedWideViews->Count());

    // Reusable; a second marker on a lifted cell is refused before anything is lifted.
    provider->wide->Clear();
    // Lifting again works because the restore removed the first marker from the cell.
    overlay->Lift(cell, true);
    EXPECT_EQ(1, overlay->liftedElements->Count());
    EXPECT_THROW(overlay->Lift(cell, true), Tarvik::ThrownException);
    // Still one record after the throw: the refused call added nothing, so the single restore
    // below is enough.
    EXPECT_EQ(1, overlay->liftedElements->Count());
    overlay->RestoreAll();
    EXPECT_EQ(3, cell->get_Effects()->Count());
}
} // namespace
