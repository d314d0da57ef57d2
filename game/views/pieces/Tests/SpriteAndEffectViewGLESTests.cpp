// The board's sprite views and effects on real components on Mesa: layered, random-pair, variant and
// standalone sprites, a flight read back frame by frame, the sprite switcher and the effect spawner, the
// tutorial hand's loops, decorated tiles, and the backdrop with its atlas and rows-left badge.

#include "game/board/config/CellSignals.h"
#include "game/views/pieces/Tests/PieceViewFixture.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/SpriteMask/SpriteMask.h"

#include "Tarvik/Exception.h"

#include <algorithm>
#include <set>

namespace
{
using namespace pieceviewtest;

// The colours are full-strength and compared exactly. Black is also what the camera clears to, so
// a black reading means that nothing was drawn at that point.
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// Views that draw, read back through a camera of eight units across the 64 pixels around the origin: world
// x lands on column 32 + 8x.
class SpriteViewTest : public PieceViewTest
{
protected:
    void SetUp() override
    {
        PieceViewTest::SetUp();
        // An orthographic size of 4 is half the height in world units, which gives the eight units
        // over 64 pixels. The camera stands at z -10, in front of views whose z follows their y.
        m_Camera = &MakeCamera(ColorRGBAf(0, 0, 0, 1));
        m_Camera->SetOrthographicSize(4);
        m_Camera->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        // The manager found in the slot is kept so that TearDown can put it back. Resources added
        // by a test go to a manager of its own and don't outlive it.
        m_PreviousResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = CreateObjectFromCode<ResourceManager>();
        SetManagerInSlot(ManagerContext::kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        // A test that never used the project context has none to shut down, hence the check. The
        // shutdown comes first, while the test's resource manager is still in its slot.
        if (Zorva::Kits::ProjectContext::HasInstance())
            Zorva::Kits::ProjectContext::Shutdown();
        // The slot gets the earlier manager back before this one is deleted, so it never points at
        // a deleted object.
        SetManagerInSlot(ManagerContext::kResourceManager, m_PreviousResources);
        DeleteObjectAndUnregister(m_Resources);
        PieceViewTest::TearDown();
    }
    // Lists the engine object of the script object as a resource under the path.
    void AddResource(const char* path, Tarvik::Object* scriptObject)
    {
        // The script object is a wrapper, and the manager lists native objects. The cached pointer
        // is the native side, so that is what goes under the path.
        auto* engineObject = Tarvik::Cast<ZorvaEngine::Object>(scriptObject);
        m_Resources->AddResource(path, PPtr<::Object>(static_cast<::Object*>(engineObject->GetCachedPtr())));
    }
    // Renders afresh on each call, so changes made since the last reading show. World x -2 reads
    // column 16 and 3 reads column 56. The argument must stay from -4 to below 4 or the column
    // falls outside the picture.
    Pixel CentreAt(float worldX) { return At(Render(*m_Camera), 32 + int(worldX * 8.0f), 32); }
    // The bus belongs to the context's container, which TearDown shuts down. It is therefore
    // resolved on each call and must not be kept from one test to the next.
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }

    Camera* m_Camera = nullptr;
    ResourceManager* m_Resources = nullptr;
    ::Object* m_PreviousResources = nullptr;
};

// Three layers start at index 2, and each removal lowers the index by one. The last removal takes
// it to -1, where there is no sprite, and the view goes on showing the red one of index 0.
TEST_F(SpriteViewTest, ALayeredSpriteLosesALayerPerHitAndKeepsItsLastSprite)
{
    ZorvaEngine::GameObject* go = Object("layered");
    Renderer(go);
    auto* layered = go->AddComponent<LayeredSpriteView>();
    layered->sprites = SpriteArray({0, 1, 2}); // red at one layer left, blue at three
    layered->SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    // One effect for each of the three removals. No frame runs in this test, so an effect once
    // taken stays out and the next removal has to take the next one.
    std::vector<LayeredSpriteView*> effects;
    for (int i = 0; i < 3; ++i)
    {
        // The effects land on the view's own place: hidden, so that only the view's layer is read back there.
        effects.push_back(Pooled<LayeredSpriteView>("LayerImpact"));
        effects.back()->get_gameObject()->GetComponent<ZorvaEngine::SpriteRenderer>()->set_enabled(false);
    }

    // Setup takes a boxed object, so the layer count is boxed as the 32-bit integer that the view
    // reads. A count of 3 gives index 2, the blue sprite.
    layered->Setup(Tarvik::Box(int32_t(3)));
    EXPECT_EQ(2, layered->layerIndex);
    EXPECT_EQ(kBlue, CentreAt(1.0f));
    struct Step
    {
        Pixel shown;
        int32_t index;
    };
    int step = 0;
    // From index 2 the removals give 1 (green), 0 (red) and -1 (still red). The last step tells a
    // view that keeps its sprite from one that clears it or reads before the array.
    for (const Step s : {Step{kGreen, 1}, Step{kRed, 0}, Step{kRed, -1}})
    {
        layered->RemoveLayer();
        EXPECT_EQ(s.index, layered->layerIndex);
        EXPECT_EQ(s.shown, CentreAt(1.0f)) << "after removal " << step;
        // Each removal takes a layer effect from the pool at the flat position, placed by its own rule.
        EXPECT_TRUE(effects[size_t(step)]->get_gameObject()->get_activeSelf()) << step;
        EXPECT_EQ(Vector3(1.0f, 0.0f, 0.0f), effects[size_t(step)]->get_transform()->get_position());
        ++step;
    }

    // The destroy effect stands where the view does; the variant effect where it is asked, by its own rule.
    LayeredSpriteView* destroyed = Pooled<LayeredSpriteView>("LayerDestroy");
    // Set on the transform, past the view's own SetPosition, so that z 5 really stays there. The
    // effect must come out at z 2: it takes x and y from the view and puts z equal to y.
    layered->get_transform()->set_position(Vector3(1.0f, 2.0f, 5.0f));
    layered->PlayDestroyEffect();
    EXPECT_TRUE(destroyed->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Vector3(1.0f, 2.0f, 2.0f), destroyed->get_transform()->get_position());
    LayeredSpriteView* changed = Pooled<LayeredSpriteView>("VariantChange");
    // A static call that needs no view. The 9 given as z is overruled by the same rule, so the
    // effect stands at z 3, its y.
    VariantSpriteView::SpawnEffectAt(-1.0f, 3.0f, 9.0f);
    EXPECT_TRUE(changed->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Vector3(-1.0f, 3.0f, 3.0f), changed->get_transform()->get_position());

    layered->SetSorting(S("Overlay"), 1);
    EXPECT_EQ(1, layered->spriteRenderer->get_sortingOrder());
    layered->ResetSorting();
    EXPECT_EQ(9, layered->spriteRenderer->get_sortingOrder());
}

// The second list is the main list moved along by one sprite, so a pair drawn at one index shows
// up as two neighbours in m_Sprites. Index 2, for example, must give sprites 2 and 3.
TEST_F(SpriteViewTest, ARandomPairAlwaysShowsTwoSpritesOfOneIndex)
{
    auto* pair = Object("pair")->AddComponent<RandomPairSpriteView>();
    pair->mainRenderer = Renderer(Object("main"));
    pair->secondRenderer = Renderer(Object("second"));
    pair->mainSprites = SpriteList(4);
    pair->secondSprites = SpriteArray({1, 2, 3, 4}); // one further along than the main list
    std::set<ZorvaEngine::Sprite*> seen;
    for (int32_t seed = 1; seed <= 24; ++seed)
    {
        // Seeding before each draw makes the run repeatable, so the later check that all four
        // indices came up can't fail by chance.
        ZorvaEngine::Random::InitState(seed);
        pair->Randomize();
        const auto main = std::find(m_Sprites.begin(), m_Sprites.end(), pair->mainRenderer->get_sprite());
        // An assertion that ends the test, because the next lines read through this iterator and
        // the one after it.
        ASSERT_NE(m_Sprites.end(), main);
        EXPECT_EQ(*(main + 1), pair->secondRenderer->get_sprite()) << "seed " << seed;
        seen.insert(*main);
    }
    EXPECT_EQ(4u, seen.size()) << "every index comes up";
}

// Two ways to set the variant are told apart here: the property stores the number, while
// SetVariant also puts the sprite on the renderer.
TEST_F(SpriteViewTest, AVariantShowsItsSpriteOnlyWhenSetAndReportsItsCell)
{
    ZorvaEngine::GameObject* go = Object("variant");
    Renderer(go)->set_sprite(m_Sprites[0]);
    auto* variant = go->AddComponent<VariantSpriteView>();
    variant->sprites = SpriteArray({0, 1, 2});
    variant->set_Variant(2);
    EXPECT_EQ(2, variant->get_Variant());
    EXPECT_EQ(kRed, CentreAt(0.0f)) << "the property only stores";
    // The same value as the one already stored, and the sprite must still change. SetVariant
    // therefore can't return early when the number is equal.
    variant->SetVariant(2);
    EXPECT_EQ(kBlue, CentreAt(0.0f));
    variant->SetVisible(false);
    EXPECT_EQ(kBlack, CentreAt(0.0f));

    // The handlers write into this list by reference in the order the signals arrive. The check
    // below comes with no frame in between, so the bus has to deliver within the call that fires.
    std::vector<std::string> heard;
    Bus()->Subscribe<CellSignal>(Tarvik::Action<CellSignal*>::FromLambda(
        [&heard](CellSignal* s)
        { heard.push_back("cell " + std::to_string(s->Cell.m_X) + "," + std::to_string(s->Cell.m_Y)); }));
    Bus()->Subscribe<CellCommandSignal>(Tarvik::Action<CellCommandSignal*>::FromLambda(
        [&heard](CellCommandSignal* s)
        { heard.push_back("command " + std::to_string(s->Command) + " at " + std::to_string(s->Cell.m_X)); }));
    // The cell is what the signals carry, so it has to be set before any of the notify calls. The
    // command number is fixed by which method is called, from 0 to 2.
    variant->set_Cell(Vector2Int(4, 2));
    variant->NotifyCell();
    variant->NotifyCommand0();
    variant->NotifyCommand1();
    variant->NotifyCommand2();
    EXPECT_EQ((std::vector<std::string>{"cell 4,2", "command 0 at 4", "command 1 at 4", "command 2 at 4"}), heard);

    auto* standalone = Object("standalone")->AddComponent<StandaloneSpriteView>();
    // Setup is what makes the attachments object and ties it back to this view as its owner.
    standalone->Setup();
    ASSERT_NE(nullptr, standalone->attachments);
    EXPECT_EQ(standalone, standalone->attachments->get_Owner());
    standalone->set_Cell(Vector2Int(1, 5));
    // Emptied so that what follows holds the standalone view's signals alone. They are sent in the
    // opposite order this time, and the list has to follow it.
    heard.clear();
    standalone->NotifyCommand2();
    standalone->NotifyCell();
    EXPECT_EQ((std::vector<std::string>{"command 2 at 1", "cell 1,5"}), heard);
}

TEST_F(SpriteViewTest, AStandaloneSpriteKeepsItsDepthAndIsPooledByName)
{
    ZorvaEngine::GameObject* go = Object("Stone");
    auto* view = go->AddComponent<StandaloneSpriteView>();
    view->spriteRenderer = Renderer(go);
    view->sprites = SpriteList(1);
    view->RandomizeSprite();
    // With y 0, a view under the z = y rule would end at z 0. The 5 coming back unchanged shows
    // that this class stores the position as given.
    view->SetPosition(Vector3(-2.0f, 0.0f, 5.0f));
    EXPECT_EQ(Vector3(-2.0f, 0.0f, 5.0f), view->GetPosition()) << "no depth rule of its own";
    EXPECT_EQ(kRed, CentreAt(-2.0f));
    // Registering switches the object off and files it under its object's name. Activating by that
    // name must give back this very view, with its sprite and place unchanged, as the last pixel
    // shows.
    ViewRegistry::Register(view);
    EXPECT_FALSE(go->get_activeSelf());
    EXPECT_EQ(kBlack, CentreAt(-2.0f));
    EXPECT_EQ(view, ViewRegistry::Activate<StandaloneSpriteView>(S("Stone")));
    EXPECT_TRUE(go->get_activeSelf());
    EXPECT_EQ(kRed, CentreAt(-2.0f));
}

TEST_F(SpriteViewTest, AFlightLandsOnItsFourthFrameAndGoesBackToThePoolAMomentLater)
{
    struct Case
    {
        float duration;
        std::vector<float> xs; // after each quarter-second frame, the first being the frame of the call
    };
    // From -2 to 2 in one second is four units, one for each quarter-second frame: -1, 0, 1, 2.
    // With duration 0 the view never leaves -2 but is still released after the wait.
    for (const Case& c : {Case{1.0f, {-1.0f, 0.0f, 1.0f, 2.0f}}, Case{0.0f, {-2.0f}}})
    {
        Pooled<FlyingEffectView>("Spark");
        // The pool knows the effect as Spark, while Create is given a path. The last part of the
        // path is what has to match the pooled name.
        auto* flight = ViewRegistry::Create<FlyingEffectView>(S("Effects/Spark"), 1);
        flight->SetPosition(Vector3(-2.0f, 0.0f, 0.0f));
        // Sets the frame time to a quarter second before the call. Fly takes its first step inside
        // the call itself, so without this frame the move from -2 to -1 would use some other time
        // step.
        Frame(0.25);
        EXPECT_NE(nullptr, flight->Fly(2.0f, 0.0f, 7.0f, c.duration));
        for (size_t frame = 0; frame < c.xs.size(); ++frame)
        {
            // Entry 0 is checked straight after Fly, with no frame run. Three more frames bring
            // the view to the target.
            if (frame > 0)
                Frame(0.25);
            EXPECT_FLOAT_EQ(c.xs[frame], flight->get_Position().x) << c.duration << " frame " << frame + 1;
        }
        if (c.duration > 0.0f)
        {
            // The 7 given to Fly as the target z is not kept: the view lands at z 0, its y.
            EXPECT_EQ(Vector3(2.0f, 0.0f, 0.0f), flight->get_Position()) << "on the target, by the z = y rule";
            EXPECT_EQ(kRed, CentreAt(2.0f));
            EXPECT_EQ(kBlack, CentreAt(-2.0f));
        }
        else
            EXPECT_EQ(kRed, CentreAt(-2.0f)) << "no flight without a duration";
        if (c.duration > 0.0f)
        {
            // The step after the landing frame finds no time left and starts the wait.
            Frame(0.25);
            EXPECT_TRUE(flight->get_gameObject()->get_activeSelf());
            EXPECT_EQ(Vector3(2.0f, 0.0f, 0.0f), flight->get_Position());
        }
        // The release waits 0.2 s.
        for (int i = 0; i < 3; ++i)
            Frame(0.0625);
        // Three frames of 0.0625 s make 0.1875 s, just short of the 0.2 s wait, so the view is
        // still out. The fourth makes 0.25 s and releases it. A flight without a duration starts
        // the wait in the call, so it needs no extra frame before this.
        EXPECT_TRUE(flight->get_gameObject()->get_activeSelf()) << c.duration;
        Frame(0.0625);
        EXPECT_FALSE(flight->get_gameObject()->get_activeSelf()) << c.duration;
        EXPECT_EQ(kBlack, CentreAt(c.duration > 0.0f ? 2.0f : -2.0f));
        EXPECT_EQ(flight, ViewRegistry::Activate<FlyingEffectView>(S("Spark"))) << "back in its pool";
        // Activate took the view out of the pool and switched it on. Registering it again hides
        // it, so it doesn't show in the next case's pixels.
        ViewRegistry::Register(flight);
        ViewRegistry::SetPool(nullptr); // each case with a pool of its own
    }
}

TEST_F(SpriteViewTest, ASwitcherShowsItsKindsSpriteAndASpawnerSpawnsWhereItIsShown)
{
    ZorvaEngine::GameObject* go = Object("switcher");
    ZorvaEngine::SpriteRenderer* own = Renderer(go);
    auto* switcher = go->AddComponent<SpriteSwitcherView>();
    switcher->sprites = SpriteArray({0, 1, 2});
    // Kind 0 comes last, which leaves the switcher's own renderer red. The check further down that
    // it was not touched relies on that.
    for (const auto& [kind, shown] : {std::pair<int32_t, Pixel>{1, kGreen}, {2, kBlue}, {0, kRed}})
    {
        switcher->Setup(Tarvik::Box(kind));
        EXPECT_EQ(shown, CentreAt(0.0f)) << kind;
    }
    // The field was left empty above, so it was Setup that found the renderer on the same object
    // and stored it.
    EXPECT_EQ(own, switcher->spriteRenderer);
    // Looked up once: a renderer put in its place afterwards is the one that changes.
    // Off the centre, so that the pixels there are the switcher's own renderer's whatever the draw order.
    ZorvaEngine::GameObject* otherObject = Object("other");
    otherObject->get_transform()->set_position(Vector3(3.0f, 0.0f, 0.0f));
    ZorvaEngine::SpriteRenderer* other = Renderer(otherObject);
    switcher->spriteRenderer = other;
    switcher->Setup(Tarvik::Box(int32_t(1)));
    EXPECT_EQ(m_Sprites[1], other->get_sprite());
    EXPECT_EQ(m_Sprites[0], own->get_sprite());
    // With three sprites the valid kinds are 0 to 2, so 3 is the first one past the end. It must
    // throw and not keep the old sprite silently.
    EXPECT_THROW(switcher->Setup(Tarvik::Box(int32_t(3))), Tarvik::ThrownException) << "outside the sprites";
    // By a plain index, on the renderer the prefab gives.
    switcher->spriteRenderer = own;
    switcher->Show(2);
    EXPECT_EQ(kBlue, CentreAt(0.0f));
    EXPECT_THROW(switcher->Show(-1), Tarvik::ThrownException) << "outside the sprites";

    // The effect is pooled under the name the spawner asks for, with the blue sprite, so that its
    // pixels can't be taken for the red default.
    auto* burst = Pooled<SpriteSwitcherView>(EffectSpawnerView::kEffectName, 2);
    auto* spawner = Object("spawner")->AddComponent<EffectSpawnerView>();
    spawner->get_transform()->set_position(Vector3(-3.0f, 0.0f, 0.0f));
    EXPECT_FALSE(burst->get_gameObject()->get_activeSelf());
    // Switching the spawner on is what takes the effect from the pool and puts it at the spawner's
    // place. Until then the effect is hidden.
    spawner->SetActive(true);
    EXPECT_TRUE(burst->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Vector3(-3.0f, 0.0f, 0.0f), burst->get_transform()->get_position());
    EXPECT_EQ(kBlue, CentreAt(-3.0f));
}

// Nudge and Pulse each replace the running sequence with a looping one of two seconds: one second
// out and one second back. The checks therefore fall on whole seconds, where the hand is at one
// end of its motion.
TEST_F(SpriteViewTest, TheTutorialHandPulsesOrNudgesInLoopsAndPausesOnRequest)
{
    ZorvaEngine::GameObject* go = Object("hand");
    // Hidden at the start, so that it can be seen which calls switch the hand on.
    go->SetActive(false);
    auto* view = Object("tutorial")->AddComponent<TutorialHandView>();
    view->hand = Renderer(go);
    Tarvik::Cast<ZorvaEngine::SpriteRenderer>(view->hand)->set_sprite(m_Sprites[0]);
    view->hand->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    ZorvaEngine::Transform* hand = go->get_transform();
    // Moves the tweens without running engine frames. A step of 0.125 s is exact in binary, so one
    // second is exactly eight steps and the hand can be compared without a tolerance.
    const auto seconds = [](float total)
    {
        for (float t = 0.0f; t < total; t += 0.125f)
            TweenKit::Update(0.125f, 0.125f);
    };

    view->Nudge(0);
    EXPECT_FALSE(go->get_activeSelf()) << "direction 0 does nothing";
    EXPECT_EQ(nullptr, view->sequence);

    struct Case
    {
        int32_t direction;
        Vector3 far;
    };
    // The directions are single bits: 1 left, 2 right, 4 up and 8 down, each moving the hand by
    // one unit.
    for (const Case c : {Case{1, Vector3(-1.0f, 0.0f, 0.0f)}, Case{2, Vector3(1.0f, 0.0f, 0.0f)},
                         Case{4, Vector3(0.0f, 1.0f, 0.0f)}, Case{8, Vector3(0.0f, -1.0f, 0.0f)}})
    {
        view->Nudge(c.direction);
        EXPECT_TRUE(go->get_activeSelf());
        seconds(1.0f);
        EXPECT_EQ(c.far, hand->get_localPosition()) << c.direction;
        seconds(1.0f);
        EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), hand->get_localPosition()) << c.direction;
        seconds(1.0f);
        EXPECT_EQ(c.far, hand->get_localPosition()) << "looping; " << c.direction;
        // The fourth second completes the second loop, so the hand is back at its start before the
        // next direction is tried.
        seconds(1.0f);
    }
    // Drawn where the hand is: a nudge to the left shows it a unit left of its element.
    view->Nudge(1);
    seconds(1.0f);
    EXPECT_EQ(kRed, CentreAt(-1.0f));
    EXPECT_EQ(kBlack, CentreAt(0.0f));
    // A second passes while paused and must not count. After Resume the loop goes on from the far
    // end, so one more second brings the hand home.
    view->Pause();
    seconds(1.0f);
    EXPECT_EQ(Vector3(-1.0f, 0.0f, 0.0f), hand->get_localPosition()) << "paused";
    view->Resume();
    seconds(1.0f);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), hand->get_localPosition());

    view->Pulse();
    seconds(1.0f);
    EXPECT_EQ(Vector3(0.75f, 0.75f, 0.75f), hand->get_localScale());
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), hand->get_localPosition()) << "the nudge stopped with the new sequence";
    seconds(1.0f);
    EXPECT_EQ(Vector3(1.0f, 1.0f, 1.0f), hand->get_localScale());
    seconds(1.0f);
    EXPECT_EQ(Vector3(0.75f, 0.75f, 0.75f), hand->get_localScale()) << "looping";

    view->Nudge(3); // no such direction: an empty loop, and the pulse stops where it is
    // A pulse still running would have moved off 0.75 in half a second. The scale is left where
    // the old sequence stopped and is not put back to 1.
    seconds(0.5f);
    EXPECT_EQ(Vector3(0.75f, 0.75f, 0.75f), hand->get_localScale());
}

// Covers three things that UpdateSprite and the tile's routines do: choosing the connected sprite,
// choosing the decoration and waking idle objects over time.
TEST_F(SpriteViewTest, ADecoratedTileJoinsWallsOfItsKindAndWakesItsIdleChildren)
{
    auto* set = Tarvik::New<NeighbourSpriteSet>();
    set->none = m_Sprites[0];
    set->up = m_Sprites[1];
    set->upDown = m_Sprites[2];
    set->leftRight = m_Sprites[3];
    ZorvaEngine::GameObject* go = Object("tile");
    auto* tile = go->AddComponent<DecoratedConnectedSpriteView>();
    tile->spriteRenderer = Renderer(go);
    tile->spriteSet = set;
    tile->decorationRenderer = Renderer(Object("decoration"));
    tile->decorationSprites = SpriteList(2);
    tile->idleObjects = Tarvik::New<Tarvik::List<ZorvaEngine::GameObject*>>();
    for (int i = 0; i < 3; ++i)
    {
        ZorvaEngine::GameObject* idle = Object("idle");
        idle->SetActive(false);
        tile->idleObjects->Add(idle);
    }
    // Returned as the base type because the neighbour list holds board cells. The tile has to find
    // out for itself which of them are walls.
    const auto wall = [](const char* id)
    {
        auto* cell = Tarvik::New<WallCell>();
        cell->PrefabId = S(id);
        return static_cast<BoardCell*>(cell);
    };
    BoardCell* hedge = wall(DecoratedConnectedSpriteView::kIdentifier);
    BoardCell* stone = wall("Stone");
    BoardCell* plain = Tarvik::New<BoardCell>();
    plain->PrefabId = S(DecoratedConnectedSpriteView::kIdentifier);
    struct Case
    {
        std::vector<BoardCell*> neighbours;
        ZorvaEngine::Sprite* shown;
    };
    // Entry 1 is the cell above and entry 3 the one below, as the first two cases show. A null
    // entry is no neighbour. To count, a cell must be a wall and also carry the tile's identifier;
    // the last case breaks one condition in each entry.
    const Case cases[] = {
        {{nullptr, hedge, nullptr, nullptr, nullptr}, set->up},
        {{nullptr, hedge, nullptr, hedge, nullptr}, set->upDown},
        {{hedge, nullptr, hedge, nullptr, hedge}, set->leftRight},
        {{nullptr, stone, nullptr, plain, nullptr}, set->none}, // another wall, and a plain cell of the id
    };
    for (const Case& c : cases)
    {
        auto* list = Tarvik::New<Tarvik::List<BoardCell*>>();
        for (BoardCell* cell : c.neighbours)
            list->Add(cell);
        tile->UpdateSprite(list);
        EXPECT_EQ(c.shown, tile->spriteRenderer->get_sprite());
    }

    // The decoration: a sprite with a chance of 0.3, else the renderer is turned off.
    int decorated = 0, bare = 0;
    for (int32_t seed = 1; seed <= 40; ++seed)
    {
        // Both are put back in each round, as a bare result leaves the renderer off and a
        // decorated one leaves a sprite on it.
        tile->decorationRenderer->set_enabled(true);
        tile->decorationRenderer->set_sprite(nullptr);
        // The test draws first to learn the number, then seeds again so that the tile draws the
        // same one. This holds as long as the decoration chance is the first random draw in
        // UpdateSprite. A draw placed before it there would break the expectation.
        ZorvaEngine::Random::InitState(seed);
        const float draw = ZorvaEngine::Random::Range(0.0f, 1.0f);
        ZorvaEngine::Random::InitState(seed);
        // An empty list is valid input and stands for a tile with no neighbours.
        auto* list = Tarvik::New<Tarvik::List<BoardCell*>>();
        tile->UpdateSprite(list);
        if (draw < 0.3f)
        {
            ++decorated;
            EXPECT_NE(nullptr, tile->decorationRenderer->get_sprite()) << seed;
            EXPECT_TRUE(tile->decorationRenderer->get_enabled()) << seed;
        }
        else
        {
            ++bare;
            EXPECT_FALSE(tile->decorationRenderer->get_enabled()) << seed;
        }
    }
    // Both outcomes have to occur among the 40 seeds, otherwise one of the branches above would
    // have checked nothing.
    EXPECT_GT(decorated, 0);
    EXPECT_GT(bare, 0);
    tile->spriteRenderer->set_sprite(set->upDown);
    EXPECT_EQ(kBlue, CentreAt(0.0f));

    // Every routine first waits up to 19 s, then wakes one child at a time; none runs on a hidden tile.
    for (int i = 0; i < 20 * 4; ++i)
        Frame(0.25);
    // Eighty frames of 0.25 s make 20 s, past the longest first wait of 19 s. Which child wakes is
    // random, so the check asks for at least one.
    int awake = 0;
    for (ZorvaEngine::GameObject* idle : *tile->idleObjects)
        awake += idle->get_activeSelf() ? 1 : 0;
    EXPECT_GT(awake, 0) << "some child woke within 20 s";
    // The tile is hidden before its children are put back to sleep, so no routine can wake one in
    // between. The 40 s that follow are twice as long as the run that was enough to wake one.
    go->SetActive(false);
    for (ZorvaEngine::GameObject* idle : *tile->idleObjects)
        idle->SetActive(false);
    for (int i = 0; i < 40 * 4; ++i)
        Frame(0.25);
    for (ZorvaEngine::GameObject* idle : *tile->idleObjects)
        EXPECT_FALSE(idle->get_activeSelf()) << "the routines end with the tile";
}

// A backdrop of a background and frame renderers, a mask, an overlay, the badge icon and the count label,
// and an atlas in the resources that holds every sprite the view may fill in (green).
class BackdropTest : public SpriteViewTest
{
protected:
    void SetUp() override
    {
        SpriteViewTest::SetUp();
        // Copies of the badge prefab carry its texts and its references to its parts.
        CreateTransferFunctionScriptingTraits();
        m_MonoScripts.push_back(
            CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(Zorva::Text::RGX_TextBase::StaticClass()))
                ->GetInstanceID());
        ZorvaEngine::Sprite* green = m_Sprites[1];
        ::SpriteAtlas* atlas = CreateObjectFromCode<::SpriteAtlas>();
        m_Objects.insert(m_Objects.begin(), atlas);
        atlas->SetTag(core::string("Backdrop"));
        // The view asks the atlas for sprites by name, so each name it may ask for gets its own.
        // All are plain green, which tells an atlas sprite from a red or blue one set by a test.
        for (const char* name : {BoardBackdropView::kFirstFrameSprite, BoardBackdropView::kSecondFrameSprite,
                                 BoardBackdropView::kBackgroundSprite, BoardBackdropView::kMaskSprite,
                                 BoardBackdropView::kOverlaySprite, BoardBackdropView::kBadgeIconSprite})
        {
            ::Sprite* native =
                UnitSprite(m_GreenTexture = PatternTexture([](int, int) { return ColorRGBA32(0, 255, 0, 255); }));
            native->SetName(name);
            SpriteAtlasData placement;
            placement.texture = PPtr<::Texture2D>(m_GreenTexture);
            // The rectangle covers the whole eight by eight texture.
            placement.textureRect = Rectf(0, 0, 8, 8);
            atlas->AddPackedSprite(*native, placement);
        }
        (void)green;
        AddResource(BoardBackdropView::kAtlasPath, ZorvaEngine::FromScriptingObject<ZorvaEngine::U2D::SpriteAtlas>(
                                                       GetOrCreateScriptingWrapper(atlas)));

        // The anchor is left empty here, so the view counts on its own label and icon. A test that
        // wants the separate badge sets the anchor before Setup.
        ZorvaEngine::GameObject* go = Object("Backdrop");
        m_View = go->AddComponent<BoardBackdropView>();
        m_View->firstFrameRenderer = Renderer(Object("frameA"));
        m_View->secondFrameRenderer = Renderer(Object("frameB"));
        m_View->backgroundRenderer = Renderer(Object("background"));
        m_View->overlayRenderer = Renderer(Object("overlay"));
        m_View->badgeIconRenderer = Renderer(Object("badgeIcon"));
        m_View->mask = Object("mask")->AddComponent<ZorvaEngine::SpriteMask>();
        m_View->countLabel = Object("count")->AddComponent<Zorva::Text::RGX_TextBase>();
    }
    void TearDown() override
    {
        // The atlas hands out a copy of its sprite on every request: the copies go with the test.
        for (ZorvaEngine::SpriteRenderer* renderer :
             {m_View->firstFrameRenderer, m_View->secondFrameRenderer, m_View->backgroundRenderer,
              m_View->overlayRenderer, m_View->badgeIconRenderer})
            Forget(renderer->get_sprite());
        // The sprites have to be collected before the base TearDown, while the view and its
        // renderers can still be asked for them.
        Forget(m_View->mask->get_sprite());
        SpriteViewTest::TearDown();
        // The serialization cache and traits go last, in the reverse of SetUp, once the objects
        // that were copied with them have been dealt with.
        SerializationCache::Clear();
        DestroyTransferFunctionScriptingTraits();
    }
    // Adds a sprite copy to the objects the fixture cleans up. An empty renderer, one of the
    // fixture's own sprites or a copy already listed is passed over, so that nothing is listed
    // twice.
    void Forget(ZorvaEngine::Sprite* sprite)
    {
        if (sprite == nullptr || std::find(m_Sprites.begin(), m_Sprites.end(), sprite) != m_Sprites.end())
            return;
        auto* native = static_cast<::Object*>(sprite->GetCachedPtr());
        if (std::find(m_Objects.begin(), m_Objects.end(), native) == m_Objects.end())
            m_Objects.insert(m_Objects.begin(), native);
    }
    std::string Label() { return Tarvik::Ref<Tarvik::String>(m_View->countLabel->get_text())->ToUtf8(); }
    static std::string Text(Zorva::Text::RGX_TextBase* text)
    {
        return Tarvik::Ref<Tarvik::String>(text->get_text())->ToUtf8();
    }
    void FireRows(int32_t rows)
    {
        auto* signal = Tarvik::New<RowsLeftSignal>();
        signal->Rows = rows;
        Bus()->Fire(signal);
    }
    // A badge prefab in the resources, under the badge path.
    BoardCounterBadge* BadgePrefab()
    {
        // The badge is built from plain objects and listed by its game object, not by the
        // component. It has to be in the resources before a Setup that needs a badge.
        ZorvaEngine::GameObject* go = Object("RowsBadge");
        auto* badge = go->AddComponent<BoardCounterBadge>();
        badge->numberLabel = Object("number")->AddComponent<Zorva::Text::RGX_TextBase>();
        badge->captionLabel = Object("caption")->AddComponent<Zorva::Text::RGX_TextBase>();
        badge->iconRenderer = Renderer(Object("icon"));
        // The copy's references point into the copy only for children: the parts hang under the prefab.
        for (ZorvaEngine::Component* part : {static_cast<ZorvaEngine::Component*>(badge->numberLabel),
                                             static_cast<ZorvaEngine::Component*>(badge->captionLabel),
                                             static_cast<ZorvaEngine::Component*>(badge->iconRenderer)})
            part->get_transform()->SetParent(go->get_transform());
        // The path comes from a call and not a constant, so the prefab is listed under exactly
        // what the view will ask for.
        AddResource(Tarvik::Ref<Tarvik::String>(BoardBackdropView::BadgePath())->ToUtf8().c_str(), go);
        return badge;
    }

    BoardBackdropView* m_View = nullptr;
    Texture2D* m_GreenTexture = nullptr;
};

// The scale is the stage size over 7 by 9 cells plus 0.015 on each axis. A 9 by 9 stage gives 9/7
// + 0.015, about 1.3007, in x and 1.015 in y. Setup runs three times on one view, so the scale
// must be set afresh and not multiplied up.
TEST_F(BackdropTest, TheBackgroundScalesToTheStageAndEmptySpritesComeFromTheAtlas)
{
    struct Case
    {
        Vector2Int size;
        float x;
        float y;
    };
    for (const Case c : {Case{Vector2Int(7, 9), 1.015f, 1.015f}, Case{Vector2Int(9, 9), 9.0f / 7.0f + 0.015f, 1.015f},
                         Case{Vector2Int(7, 12), 1.015f, 12.0f / 9.0f + 0.015f}})
    {
        m_View->Setup(0, c.size);
        const Vector3 scale = m_View->backgroundRenderer->get_transform()->get_localScale();
        EXPECT_NEAR(c.x, scale.x, 1e-5f) << c.size.m_X << " x " << c.size.m_Y;
        EXPECT_NEAR(c.y, scale.y, 1e-5f);
        EXPECT_EQ(1.0f, scale.z);
    }
    // Checks the expected formula itself against a written-out number.
    EXPECT_NEAR(1.3007f, 9.0f / 7.0f + 0.015f, 1e-4f);
    for (ZorvaEngine::SpriteRenderer* renderer :
         {m_View->firstFrameRenderer, m_View->secondFrameRenderer, m_View->backgroundRenderer, m_View->overlayRenderer})
        ASSERT_NE(nullptr, renderer->get_sprite());
    EXPECT_NE(nullptr, m_View->mask->get_sprite());
    EXPECT_EQ(50, m_View->overlayRenderer->get_sortingOrder());
    // The atlas's background drawn: green where the background stands, only it being left on.
    for (ZorvaEngine::SpriteRenderer* renderer :
         {m_View->firstFrameRenderer, m_View->secondFrameRenderer, m_View->overlayRenderer, m_View->badgeIconRenderer})
        renderer->set_enabled(false);
    // Moved to column 16, away from the other parts at the origin. Column 48 on the other side
    // must stay black.
    m_View->backgroundRenderer->get_transform()->set_position(Vector3(-2.0f, 0.0f, 0.0f));
    EXPECT_EQ(kGreen, CentreAt(-2.0f));
    EXPECT_EQ(kBlack, CentreAt(2.0f));
}

// The atlas fills in only what the prefab leaves empty: the three sprites set here must come
// through Setup unchanged.
TEST_F(BackdropTest, SpritesOnThePrefabStayAndTheViewsOwnLabelCountsWithoutAnAnchor)
{
    m_View->firstFrameRenderer->set_sprite(m_Sprites[0]);
    m_View->backgroundRenderer->set_sprite(m_Sprites[2]);
    m_View->mask->set_sprite(m_Sprites[3]);
    m_View->Setup(0, Vector2Int(7, 9));
    EXPECT_EQ(m_Sprites[0], m_View->firstFrameRenderer->get_sprite());
    EXPECT_EQ(m_Sprites[2], m_View->backgroundRenderer->get_sprite());
    EXPECT_EQ(m_Sprites[3], m_View->mask->get_sprite());
    // At zero the icon is switched off, yet the label is still written.
    EXPECT_FALSE(m_View->badgeIconRenderer->get_gameObject()->get_activeSelf()) << "count 0";
    EXPECT_EQ("0", Label());
    EXPECT_EQ(50, m_View->badgeIconRenderer->get_sortingOrder());
    m_View->backgroundRenderer->get_transform()->set_position(Vector3(1.0f, 0.0f, 0.0f));
    // The frames and the overlay are turned off so that they can't cover the background. The badge
    // icon needs no such step, being hidden at count 0.
    m_View->firstFrameRenderer->set_enabled(false);
    m_View->secondFrameRenderer->set_enabled(false);
    m_View->overlayRenderer->set_enabled(false);
    EXPECT_EQ(kBlue, CentreAt(1.0f)) << "the prefab's own background";

    m_View->Setup(4, Vector2Int(7, 9));
    EXPECT_TRUE(m_View->badgeIconRenderer->get_gameObject()->get_activeSelf());
    EXPECT_EQ("4", Label());
    // Goes through the bus and not through Setup, so the label changes only if the view is
    // listening.
    FireRows(3);
    EXPECT_EQ("3", Label()) << "subscribed since it was enabled";
    m_View->set_enabled(false);
    FireRows(1);
    EXPECT_EQ("3", Label()) << "not heard once disabled";
}

TEST_F(BackdropTest, WithAnAnchorTheBadgeIsMadeOnceAndOnlyForRowsLeft)
{
    BadgePrefab();
    // The caption is looked up by key in the current table, so the table has to be in place before
    // Setup makes the badge.
    Zorva::Kits::LocalizationTable::set_Current(
        Zorva::Kits::LocalizationTable::FromText(std::string(BoardCounterBadge::kCaptionKey) + "=Rows left\n"));
    m_View->badgeAnchor = Object("anchor")->get_transform();
    m_View->badgeAnchor->set_position(Vector3(3.0f, 1.0f, 0.0f));

    m_View->Setup(0, Vector2Int(7, 9));
    EXPECT_EQ(nullptr, m_View->badge) << "no rows left: no badge";
    // A signal with rows left doesn't make a badge either. It updates one that exists, and Setup
    // with a count above zero is what creates it.
    FireRows(5);
    EXPECT_EQ(nullptr, m_View->badge);

    m_View->Setup(6, Vector2Int(7, 9));
    BoardCounterBadge* badge = m_View->badge;
    ASSERT_NE(nullptr, badge);
    EXPECT_EQ(m_View->badgeAnchor, badge->get_transform()->get_parent());
    // Zero in the anchor's own space, so the badge stands exactly where the anchor is, whatever
    // place that has in the world.
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), badge->get_transform()->get_localPosition());
    EXPECT_EQ("6", Text(badge->numberLabel));
    EXPECT_EQ("Rows left", Text(badge->captionLabel));
    EXPECT_EQ(50, badge->iconRenderer->get_sortingOrder());
    FireRows(2);
    EXPECT_EQ("2", Text(badge->numberLabel));
    // A second Setup must reuse the badge. The child count catches a copy that was made and then
    // left under the anchor.
    m_View->Setup(6, Vector2Int(7, 9));
    EXPECT_EQ(badge, m_View->badge) << "one badge per view";
    EXPECT_EQ(1, m_View->badgeAnchor->get_childCount());
    // The current table is shared state, so it is cleared again and later tests don't find this
    // caption.
    Zorva::Kits::LocalizationTable::set_Current(nullptr);
}

TEST_F(SpriteViewTest, AParticleEffectPlaysWhenShownAndGoesBackToThePoolASecondLater)
{
    ZorvaEngine::GameObject* go = Object("Sparks");
    auto* view = go->AddComponent<ParticleEffectView>();
    ::ParticleSystem& native = AddComponent<::ParticleSystem>(*static_cast<::GameObject*>(go->GetCachedPtr()));
    // Both systems are stopped and emptied first, so that playing later can only come from the
    // view being shown.
    native.Stop(::ParticleSystem::kStopEmittingAndClear);
    ::GameObject& below = NewGameObject("SparksBelow");
    m_GameObjects.push_back(&below);
    ::ParticleSystem& child = AddComponent<::ParticleSystem>(below);
    child.Stop(::ParticleSystem::kStopEmittingAndClear);
    SetParent(child.GetGameObject(), &native.GetGameObject());
    view->particles =
        ZorvaEngine::FromScriptingObject<ZorvaEngine::ParticleSystem>(GetOrCreateScriptingWrapper(&native));
    // Pools the view hidden and silent, which is the state each round starts from.
    ViewRegistry::Register(view);
    ASSERT_FALSE(native.IsPlaying());

    // The second round shows that a released view can be taken again and that its particles
    // restart, children included.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(view, ViewRegistry::Create<ParticleEffectView>(S("Effects/Sparks"), 1));
        EXPECT_TRUE(native.IsPlaying()) << round;
        EXPECT_TRUE(child.IsPlaying()) << "children included; " << round;
        // Fifteen frames of 0.0625 s make 0.9375 s, just under the one-second wait. The sixteenth
        // reaches 1 s exactly and sends the view back.
        for (int i = 0; i < 15; ++i)
            Frame(0.0625);
        EXPECT_TRUE(go->get_activeSelf()) << "0.94 s; " << round;
        Frame(0.0625);
        EXPECT_FALSE(go->get_activeSelf()) << "1 s, though the particles' own duration is longer; " << round;
    }
}
} // namespace
