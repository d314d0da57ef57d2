// The board's piece views on real components with sprites on Mesa: link segments turned to their shape,
// level and counter sprites, pip rows, group centres, bars that ease and raise staggered numbers behind the
// board's pause gate, and dual bars; connected tiles and the screen fitter; a level sprite read back through
// an orthographic camera.

#include "game/views/pieces/Tests/PieceViewFixture.h"

#include "Tests/Support/TemporaryFolder.h"
#include "Tools/board-play/BoardDriver.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"

namespace
{
using namespace pieceviewtest;

// Runs a new segment through each pair of incoming and outgoing direction and checks its sprite,
// its turn, the one piece that is active and the direction it keeps.
TEST_F(PieceViewTest, ALinkSegmentShowsTheMasksSpriteAndTurnsItsCornerOrStraightPiece)
{
    // Directions are single bits, with 1 opposite 2 and 4 opposite 8, and 0 for none.
    struct Case
    {
        int32_t keptDirection;
        int32_t incoming;
        int32_t outgoing;
        int32_t mask;
        float degrees;
        const char* shown; // "A", "B" or "straight"
        int32_t direction;
    };
    // The mask is the opposite of the incoming direction joined with the outgoing one: 2 then 4
    // gives 1 | 4 = 5, and 1 then 2 gives 2 | 2 = 2. Corners turn by mask (5 to 0, 9 to 90, 10 to
    // 180, 6 to 270 degrees) and keep direction 0. Straight pieces turn by direction (2 to 0, 4 to
    // 90, 1 to 180, 8 to 270): a direction kept from before wins, then the outgoing one, then the
    // incoming one.
    const Case cases[] = {
        {0, 2, 4, 5, 0.0f, "A", 0},         {0, 8, 1, 5, 0.0f, "B", 0},
        {0, 1, 0, 2, 180.0f, "straight", 1}, {0, 0, 8, 8, 270.0f, "straight", 8},
        {0, 4, 2, 10, 180.0f, "B", 0},      {0, 1, 8, 10, 180.0f, "A", 0},
        {0, 8, 2, 6, 270.0f, "A", 0},       {0, 4, 1, 9, 90.0f, "A", 0},
        {4, 1, 2, 2, 90.0f, "straight", 4}, {0, 1, 2, 2, 0.0f, "straight", 2},
        {0, 2, 1, 1, 180.0f, "straight", 1},
    };
    auto* set = Tarvik::New<LinkSpriteSet>();
    // Fifteen masks share five sprites, so mask 6 shows sprite 1 and mask 9 sprite 4. Masks 5 and
    // 10 both show sprite 0 and are told apart by their turn, 0 against 180 degrees.
    for (int32_t mask = 1; mask <= 15; ++mask)
        set->Set(mask, m_Sprites[size_t(mask % 5)]);
    for (const Case& c : cases)
    {
        auto* segment = Tarvik::New<LinkSegmentView>("segment");
        ZorvaEngine::GameObject* rotated = Object("rotated");
        segment->spriteRenderer = Renderer(Object("segment"));
        segment->rotated = rotated;
        segment->straight = Object("straight");
        segment->cornerA = Object("cornerA");
        segment->cornerB = Object("cornerB");
        segment->sprites = set;
        // Turned away first, so that a turn to 0 shows.
        rotated->get_transform()->set_eulerAngles(Vector3(0.0f, 0.0f, 45.0f));
        // Set before SetShape because a direction other than 0 decides how a straight piece turns:
        // with 4 kept, 1 then 2 turns to 90 degrees and not to 0.
        segment->Direction = c.keptDirection;
        segment->SetShape(c.incoming, c.outgoing);
        const std::string at = std::to_string(c.incoming) + " -> " + std::to_string(c.outgoing);
        EXPECT_EQ(m_Sprites[size_t(c.mask % 5)], segment->spriteRenderer->get_sprite()) << at;
        // Compared as an angle in [0, 360), since the transform may give the same turn back in
        // another form.
        EXPECT_NEAR(c.degrees, Turned(rotated->get_transform()->get_eulerAngles().z), 1e-3f) << at;
        EXPECT_EQ(std::string(c.shown) == "A", segment->cornerA->get_activeSelf()) << at;
        EXPECT_EQ(std::string(c.shown) == "B", segment->cornerB->get_activeSelf()) << at;
        EXPECT_EQ(std::string(c.shown) == "straight", segment->straight->get_activeSelf()) << at;
        EXPECT_EQ(c.direction, segment->Direction) << at;
    }
    // Masks run from 1 to 15; the values just outside give no sprite.
    EXPECT_EQ(nullptr, set->Get(0));
    EXPECT_EQ(nullptr, set->Get(16));

    // No renderer, pieces or sprites are assigned, so SetShape has to manage without them. With no
    // outgoing direction it keeps the incoming 1.
    auto* headless = Tarvik::New<LinkSegmentView>("headless");
    headless->SetShape(1, 0);
    EXPECT_EQ(1, headless->Direction) << "a segment without its parts keeps the direction all the same";
}

// The two views count alike, with number 1 as the first sprite, but treat zero differently: a
// level of zero hides the renderer, while a counter of zero goes on showing the first sprite.
TEST_F(PieceViewTest, LevelAndCounterSpritesClampToTheirSpriteLists)
{
    auto* level = Object("level")->AddComponent<LevelSpriteView>();
    level->spriteRenderer = Renderer(Object("levelSprite"));
    level->sprites = SpriteList(4);
    struct Case
    {
        int32_t level;
        bool shown;
        int sprite;
    };
    // The rows build on one another. Level 0 turns the renderer off but leaves the sprite of the
    // row before, so it still holds sprite 1 after level 2, and -3 still holds sprite 0 after
    // level 1. Levels past the four sprites stop at the last: 99 shows sprite 3.
    for (const Case c : {Case{2, true, 1}, Case{0, false, 1}, Case{1, true, 0}, Case{-3, false, 0},
                         Case{4, true, 3}, Case{99, true, 3}})
    {
        level->SetLevel(c.level);
        EXPECT_EQ(c.shown, level->spriteRenderer->get_enabled()) << c.level;
        EXPECT_EQ(m_Sprites[size_t(c.sprite)], level->spriteRenderer->get_sprite()) << c.level;
    }

    auto* counter = Object("counter")->AddComponent<CounterSpriteView>();
    counter->spriteRenderer = Renderer(Object("counterSprite"));
    counter->sprites = Tarvik::Array<ZorvaEngine::Sprite*>::New(3);
    for (int i = 0; i < 3; ++i)
        (*counter->sprites)[i] = m_Sprites[size_t(i)];
    // The index is the boxed number less one, so 0 gives -1 and 3 gives 2.
    counter->Setup(Tarvik::Box(int32_t(0)));
    EXPECT_EQ(-1, counter->index);
    EXPECT_EQ(m_Sprites[0], counter->spriteRenderer->get_sprite()) << "index -1 reads as the first sprite";
    counter->Setup(Tarvik::Box(int32_t(3)));
    EXPECT_EQ(m_Sprites[2], counter->spriteRenderer->get_sprite());
    // Counting down from index 2 shows sprites 1 and 0; the third step goes below the list and
    // still shows sprite 0.
    for (int expected : {1, 0, 0})
    {
        counter->Decrement();
        EXPECT_EQ(m_Sprites[size_t(expected)], counter->spriteRenderer->get_sprite());
    }
}

// Three pips stand for counts up to six: the first pass lights them one by one, the second gives
// them the other sprite from the start again.
TEST_F(PieceViewTest, APipRowWrapsPastItsPipsIntoTheSecondPassSprite)
{
    auto* row = Object("pips")->AddComponent<PipRow>();
    row->firstPassSprite = m_Sprites[0];
    row->secondPassSprite = m_Sprites[1];
    row->images = Tarvik::New<Tarvik::List<ZorvaEngine::UI::Image*>>();
    for (int i = 0; i < 3; ++i)
        row->images->Add(Object("pip")->AddComponent<ZorvaEngine::UI::Image>());
    struct Case
    {
        int32_t count;
        bool active[3];
        int sprite[3];
    };
    // With three pips, a count of 5 is one full pass and two more, so the first two show the
    // second sprite and the third keeps the first. Pips past the count are inactive yet still get
    // the first-pass sprite, as the rows for 2 and 0 show. One row object runs through the cases,
    // so a lower count also has to undo a higher one.
    for (const Case& c : {Case{5, {true, true, true}, {1, 1, 0}}, Case{2, {true, true, false}, {0, 0, 0}},
                          Case{6, {true, true, true}, {1, 1, 1}}, Case{0, {false, false, false}, {0, 0, 0}},
                          Case{3, {true, true, true}, {0, 0, 0}}})
    {
        row->SetCount(c.count);
        for (int j = 0; j < 3; ++j)
        {
            ZorvaEngine::UI::Image* pip = (*row->images)[j];
            EXPECT_EQ(c.active[j], pip->get_gameObject()->get_activeSelf()) << "count " << c.count << " pip " << j;
            EXPECT_EQ(m_Sprites[size_t(c.sprite[j])], pip->get_sprite()) << "count " << c.count << " pip " << j;
        }
    }
    row->images->Clear();
    // Nothing to check but that it returns: a row without pips has no length to wrap the count by.
    row->SetCount(4);
}

// The anchor counts as one more cell in the mean, though it is not in the list.
TEST_F(PieceViewTest, AGroupCentresOnTheMeanOfItsAnchorAndCells)
{
    struct Case
    {
        Vector2Int anchor;
        std::vector<Vector2Int> cells;
        Vector2 center;
    };
    // The first group averages 0, 1 and 2 to x = 1; the second averages x values 2, 3, 2 and 3 to
    // 2.5. The last has no cells, so its centre is the anchor itself.
    const Case cases[] = {
        {Vector2Int(0, 0), {Vector2Int(1, 0), Vector2Int(2, 0)}, Vector2(1.0f, 0.0f)},
        {Vector2Int(2, 2), {Vector2Int(3, 2), Vector2Int(2, 3), Vector2Int(3, 3)}, Vector2(2.5f, 2.5f)},
        {Vector2Int(4, 1), {}, Vector2(4.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        auto* group = Object("group")->AddComponent<GroupView>();
        group->anchor = c.anchor;
        auto* cells = Tarvik::New<Tarvik::List<Vector2Int>>();
        for (Vector2Int cell : c.cells)
            cells->Add(cell);
        group->Init(cells);
        EXPECT_FLOAT_EQ(c.center.x, group->center.x);
        EXPECT_FLOAT_EQ(c.center.y, group->center.y);
        // The stored list keeps just the cells passed in, without the anchor.
        EXPECT_EQ(int32_t(c.cells.size()), group->cells->Count());
    }
}

// Two clocks are at work here: TweenKit::Update moves the bar's ease, while Pass and Drain move
// the wait before a number appears. The test moves them apart, so that each part can be checked by
// itself.
TEST_F(PieceViewTest, ABarEasesFromWhereItVisiblyIsAndNumbersWaitForTheBoard)
{
    BarView* bar = NewBar();
    NumberPopupView* popup = PoolPopup("DamageNumber");
    NumberPopupView* alt = PoolPopup("DamageNumberAlt");
    ZorvaEngine::UI::Slider* slider = bar->slider;
    // NewBar has set the bar up with true, which means a full slider and the normal fill sprite.
    EXPECT_EQ(1.0f, slider->get_value());
    EXPECT_EQ(m_Sprites[2], bar->fillImage->get_sprite());

    // The arguments are the amount, the number's style and the ratio to ease to. An amount of 0
    // shows no number.
    Tarvik::Object* first = bar->SetValue(0, 0, 0.5f);
    EXPECT_EQ(bar->tween, first) << "no number: the tween is the answer";
    EXPECT_FLOAT_EQ(0.4f, bar->tween->Duration(false));
    // Half of the 0.4 seconds takes the slider half the way from 1 to 0.5, which is 0.75.
    TweenKit::Update(0.2f, 0.2f);
    EXPECT_NEAR(0.75f, slider->get_value(), 1e-4f);
    EXPECT_FALSE(popup->get_gameObject()->get_activeSelf()) << "no number shown";

    // The second call completes the first (its decrement too) and goes on from 0.75, not from 0.5.
    bar->SetValue(0, 0, 0.0f);
    // A finished ease takes one off the count. No number was shown to add one first, so it goes to
    // -1 here, and to -2 when the second ease ends.
    EXPECT_EQ(-1, bar->popupCount);
    EXPECT_NEAR(0.75f, slider->get_value(), 1e-4f);
    TweenKit::Update(0.2f, 0.2f);
    // Halfway from 0.75 to 0. Had the ease started from the first target 0.5, this would read
    // 0.25.
    EXPECT_NEAR(0.375f, slider->get_value(), 1e-4f);
    TweenKit::Update(0.2f, 0.2f);
    EXPECT_EQ(0.0f, slider->get_value());
    EXPECT_EQ(-2, bar->popupCount);

    // Delay 0 with the gate open: shown within the call.
    bar->popupCount = 0;
    bar->get_transform()->set_position(Vector3(2.0f, 3.0f, 0.0f));
    // With a number to show, the answer is the task that shows it and no longer the tween. It has
    // already completed, as there was nothing to wait for.
    auto* task = Tarvik::Cast<Tarvik::Task>(bar->SetValue(7, 0, 0.5f));
    EXPECT_TRUE(task->get_IsCompletedSuccessfully());
    EXPECT_TRUE(popup->get_gameObject()->get_activeSelf());
    EXPECT_EQ("7", Tarvik::Ref<Tarvik::String>(popup->text->get_text())->ToUtf8());
    const Vector3 placed = popup->get_transform()->get_position();
    EXPECT_EQ(Vector3(2.0f, 3.0f, 3.0f), placed) << "placed by the popup's own (x, y, y) rule";
    // The number just shown raised the count, so the next one waits one step.
    EXPECT_EQ(1, bar->popupCount);

    // Paused: the next number of the other style waits its 150 ms and then for the board.
    BoardDelay::SetPaused(true);
    bar->SetValue(12, 1, 0.25f);
    // Twice the 150 ms delay, so the delay itself is over and just the pause still holds the
    // number back.
    Pass(300);
    EXPECT_FALSE(alt->get_gameObject()->get_activeSelf()) << "held by the pause gate";
    BoardDelay::SetPaused(false);
    // The task clock does not move here; opening the gate alone has to be enough.
    Drain();
    EXPECT_TRUE(alt->get_gameObject()->get_activeSelf());
    EXPECT_EQ("12", Tarvik::Ref<Tarvik::String>(alt->text->get_text())->ToUtf8());

    // SetFill puts the slider at its value at once, without an ease, and shows or hides the whole
    // bar with it.
    bar->SetFill(1.0f);
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf()) << "a full bar is hidden";
    bar->SetFill(0.999f);
    EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(0.999f, slider->get_value());

    bar->SetHighlight(true);
    EXPECT_TRUE(bar->highlight->get_activeSelf());
    EXPECT_EQ(m_Sprites[1], bar->frameImage->get_sprite());
    EXPECT_EQ(m_Sprites[4], bar->fillImage->get_sprite());
    // The bar was set up with true, so the fill goes back to the normal sprite; after a set-up
    // with false the normal look is sprite 3.
    bar->ClearHighlight();
    EXPECT_EQ(m_Sprites[2], bar->fillImage->get_sprite());
    bar->Setup(Tarvik::Box(false));
    EXPECT_EQ(m_Sprites[3], bar->fillImage->get_sprite());
    EXPECT_EQ(1.0f, slider->get_value());

    // Handed back mid-ease and set up for its next unit: full, and the earlier ease does not go on.
    bar->SetValue(0, 0, 0.2f);
    TweenKit::Update(0.1f, 0.1f);
    bar->Setup(Tarvik::Box(true));
    // A full 0.4 seconds, long enough for an ease that was still alive to reach 0.2.
    TweenKit::Update(0.4f, 0.4f);
    EXPECT_EQ(1.0f, slider->get_value()) << "the earlier unit's ease went on";
}

// The special piece's one pool serves every colour: each set-up's colour becomes the view's kind and picks that
// colour's look; a set-up without data keeps both, and a headless view has no look to pick.
TEST_F(PieceViewTest, ASpecialPieceShowsTheLookOfTheColourItIsSetUpWith)
{
    auto* look = Object("look")->AddComponent<CounterSpriteView>();
    look->spriteRenderer = Renderer(Object("lookSprite"));
    // Colour 1 is the first sprite, so colour n shows sprite n - 1.
    look->sprites = SpriteArray({0, 1, 2});
    auto* piece = Object("ElementKind9")->AddComponent<SpecialPieceView>();
    piece->colourSprite = look;
    struct Case
    {
        Tarvik::Object* data;
        int32_t kind;
        int sprite;
    };
    // The order matters: the null row follows colour 2 and has to leave kind 2 and sprite 1 as
    // they were. The last two rows show that a used piece takes on a new colour, upwards and
    // downwards.
    for (const Case& c : {Case{Tarvik::Box(int32_t(2)), 2, 1}, Case{nullptr, 2, 1}, Case{Tarvik::Box(int32_t(3)), 3, 2},
                          Case{Tarvik::Box(int32_t(1)), 1, 0}})
    {
        piece->Setup(c.data);
        EXPECT_EQ(c.kind, piece->kind);
        EXPECT_EQ(m_Sprites[size_t(c.sprite)], look->spriteRenderer->get_sprite()) << c.kind;
    }
    // Made with New and not AddComponent, so it has no game object behind it.
    auto* headless = Tarvik::New<SpecialPieceView>();
    headless->Setup(Tarvik::Box(int32_t(2)));
    EXPECT_EQ(0, headless->kind) << "no look and no kind without a game object";
}

// A popup with a lifetime hands itself back to the pool that long after each showing; without one it stays
// for its owner to hand back.
TEST_F(PieceViewTest, ANumberPopupWithALifetimeGoesBackToThePoolAfterItAndOneWithoutStays)
{
    NumberPopupView* timed = PoolPopup("DamageNumber");
    timed->lifetime = 1.0f;
    NumberPopupView* kept = PoolPopup("ValuePopup");
    // The second round shows that the lifetime counts from the latest showing and that a popup
    // which went back by itself can be used again.
    for (int round = 0; round < 2; ++round)
    {
        // The same object has to come out each time; a new instance would mean that the pool had
        // not got its popup back.
        EXPECT_EQ(timed, ViewRegistry::Create<NumberPopupView>(S("Effects/DamageNumber"), 1));
        EXPECT_EQ(kept, ViewRegistry::Create<NumberPopupView>(S("Effects/ValuePopup"), 1));
        // A sixteenth of a second is exact in binary, so 15 frames make 0.9375 seconds and the
        // 16th makes exactly 1. That pins the end of the lifetime down to a single frame.
        for (int i = 0; i < 15; ++i)
            Frame(0.0625);
        EXPECT_TRUE(timed->get_gameObject()->get_activeSelf()) << "0.94 s; " << round;
        Frame(0.0625);
        EXPECT_FALSE(timed->get_gameObject()->get_activeSelf()) << "1 s; " << round;
        for (int i = 0; i < 16; ++i)
            Frame(0.0625);
        EXPECT_TRUE(kept->get_gameObject()->get_activeSelf()) << "2 s; " << round;
        // Nothing hands this popup back, so the test does; otherwise the next round's Create would
        // find no pooled one.
        ViewRegistry::Register(kept);
    }
}

// In mode 1 the two sliders form one bar in two halves, with the second half emptying first. In
// mode 0 the first slider carries the whole ratio.
TEST_F(PieceViewTest, ADualBarSplitsTheRatioBetweenItsTwoSliders)
{
    struct Case
    {
        int32_t mode;
        float ratio;
        float first;
        float second;
    };
    // In mode 1 the first slider shows twice the ratio, at most 1, and the second twice the ratio
    // less 1, at least 0. So 0.75 gives 1 and 0.5, 0.25 gives 0.5 and 0, and 0.5 is the border
    // with 1 and 0. In mode 0 the second slider is hidden and keeps the 1 it was given.
    for (const Case c : {Case{1, 0.75f, 1.0f, 0.5f}, Case{1, 0.25f, 0.5f, 0.0f}, Case{1, 0.5f, 1.0f, 0.0f},
                         Case{0, 0.3f, 0.3f, 1.0f}})
    {
        auto* dual = Object("dual")->AddComponent<DualBarView>();
        dual->firstSlider = NewSlider("first");
        dual->secondSlider = NewSlider("second");
        dual->firstSlider->set_value(1.0f);
        dual->secondSlider->set_value(1.0f);
        dual->set_Mode(c.mode);
        EXPECT_EQ(c.mode == 1, dual->secondSlider->get_gameObject()->get_activeSelf());
        // Starts above zero so that the clearing checked at the end is visible.
        dual->popupCount = 3;
        dual->Show(0, 0, c.ratio);
        Pass(100);
        // Watches the slider that moves in each case: in mode 1 the second always leaves 1, while
        // the first stays at 1 for ratios of 0.5 and more.
        const float early = c.mode == 1 ? dual->secondSlider->get_value() : dual->firstSlider->get_value();
        EXPECT_GT(std::fabs(early - 1.0f), 0.0f) << "under way";
        // Now 350 ms in, the animation is over; the values are final although the count may not
        // have been cleared yet.
        Pass(250);
        EXPECT_FLOAT_EQ(c.first, dual->firstSlider->get_value()) << c.mode << " " << c.ratio;
        EXPECT_FLOAT_EQ(c.second, dual->secondSlider->get_value()) << c.mode << " " << c.ratio;
        Pass(300);
        EXPECT_EQ(0, dual->popupCount) << "cleared a quarter second after the animation";
    }
}

// Draws the levels and reads pixels back, which covers the renderer, the material and the camera
// as well as the choice of sprite.
TEST_F(PieceViewTest, ALevelSpriteDrawsItsLevelsColourAndNothingAtLevelZero)
{
    // Eight units across the 64 pixels around the origin: the unit sprite covers columns 28 to 35.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographicSize(4);
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
    ZorvaEngine::GameObject* go = Object("level");
    auto* level = go->AddComponent<LevelSpriteView>();
    level->spriteRenderer = Renderer(go);
    level->sprites = SpriteList(3);
    struct Case
    {
        int32_t level;
        Pixel centre;
    };
    // Level 0 has to leave the black background, right after a level that drew something. Level 9
    // stops at the last of three sprites, the blue one.
    for (const Case c : {Case{2, Pixel{0, 255, 0, 255}}, Case{0, Pixel{0, 0, 0, 255}}, Case{1, Pixel{255, 0, 0, 255}},
                         Case{9, Pixel{0, 0, 255, 255}}})
    {
        level->SetLevel(c.level);
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ(c.centre, At(pixels, 32, 32)) << c.level;
        // Column 20 lies left of the sprite, so it stays black whatever the level; a sprite drawn
        // too large would show here.
        EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 20, 32)) << "outside the sprite; level " << c.level;
    }
}
TEST_F(PieceViewTest, TheScreenFitterScalesToThePixelSizeWithAFlatZ)
{
    auto* fitter = Object("backdrop")->AddComponent<ScreenSizeFitter>();
    for (const auto& size : {std::pair<int, int>{1125, 2436}, std::pair<int, int>{1080, 1920}})
    {
        m_Screen.SetResolutionImmediate(size.first, size.second, 0, 60);
        // Start is called by hand after each change of resolution. The second size shows that the
        // scale is set from the current screen and not multiplied onto the earlier scale.
        fitter->Start();
        EXPECT_EQ(Vector3(float(size.first), float(size.second), 0.0f), fitter->get_transform()->get_localScale());
    }
}

// Covers three things in turn: the table from mask to sprite, the mask built from a tile's
// neighbours, and the depth a tile gets from its position.
TEST_F(PieceViewTest, ConnectedTilesPickTheirSpriteByMaskAndLieDeeperToTheRight)
{
    auto* set = Tarvik::New<NeighbourSpriteSet>();
    // The fields pair up by position with the masks below. The bits are left 1, right 2, up 4 and
    // down 8, so leftUp is 5, upDown is 12 and leftRightDown is 11. A field moved here without its
    // mask makes the table expect the wrong sprite.
    ZorvaEngine::Sprite** fields[] = {&set->up,     &set->down,      &set->left,          &set->right,
                                      &set->leftUp, &set->rightUp,   &set->leftDown,      &set->rightDown,
                                      &set->upDown, &set->leftRight, &set->all,           &set->none,
                                      &set->leftRightDown, &set->leftRightUp, &set->rightUpDown, &set->leftUpDown};
    const int32_t masks[] = {4, 8, 1, 2, 5, 6, 9, 10, 12, 3, 15, 0, 11, 7, 14, 13};
    std::vector<ZorvaEngine::Sprite*> byMask(16);
    for (size_t i = 0; i < 16; ++i)
    {
        // Sixteen distinct objects: sprites made for the table alone.
        auto* sprite = ZorvaEngine::FromScriptingObject<ZorvaEngine::Sprite>(
            GetOrCreateScriptingWrapper(UnitSprite(PatternTexture([](int, int) { return ColorRGBA32(1, 2, 3, 255); }))));
        *fields[i] = sprite;
        byMask[size_t(masks[i])] = sprite;
    }
    for (int32_t mask = 0; mask < 16; ++mask)
        EXPECT_EQ(byMask[size_t(mask)], set->Get(mask)) << mask;
    // Masks outside 0 to 15 fall back to the sprite for no neighbours.
    EXPECT_EQ(set->none, set->Get(16));
    EXPECT_EQ(set->none, set->Get(-1));

    auto* tile = Object("tile")->AddComponent<ConnectedSpriteView>();
    tile->spriteRenderer = Renderer(Object("tileSprite"));
    tile->spriteSet = set;
    auto* gap = Tarvik::New<GapCell>();
    auto* plain = Tarvik::New<BoardCell>();
    struct Case
    {
        std::vector<BoardCell*> neighbours;
        int32_t mask;
    };
    // Gap cells at positions 1 and 3 set the bits up (4) and down (8), so gaps in both give 12.
    // Gaps at positions 0, 2 and 4 add nothing, and neither do plain cells or nulls: the fourth
    // row has three gaps but gives 8, for position 3 alone. An empty list gives 0.
    const Case cases[] = {
        {{gap, nullptr, gap, nullptr, nullptr}, 0}, {{nullptr, gap, nullptr, gap, nullptr}, 12},
        {{nullptr, gap, nullptr, plain, nullptr}, 4}, {{plain, plain, gap, gap, gap}, 8}, {{}, 0},
    };
    for (const Case& c : cases)
    {
        auto* list = Tarvik::New<Tarvik::List<BoardCell*>>();
        for (BoardCell* cell : c.neighbours)
            list->Add(cell);
        // One tile runs through the rows, so a mask must not carry bits over from the row before.
        tile->UpdateSprite(list);
        EXPECT_EQ(byMask[size_t(c.mask)], tile->spriteRenderer->get_sprite()) << c.mask;
    }

    // The depth is y plus a tenth of x: (3, 2) gives 2 + 0.3 = 2.3, and the tile to its left gets
    // 2.2.
    tile->SetPosition(3.0f, 2.0f);
    EXPECT_EQ(Vector3(3.0f, 2.0f, 2.3f), tile->get_transform()->get_position());
    auto* left = Object("left")->AddComponent<ConnectedSpriteView>();
    left->SetPosition(2.0f, 2.0f);
    EXPECT_LT(left->get_transform()->get_position().z, tile->get_transform()->get_position().z)
        << "further right on a row lies deeper";
}

// A special piece that the level file places shows its own colour from the start: the level's set-up hands
// its view the element's data, as the falls and the special's spawn do. The view comes from the pool still
// showing the colour it showed last.
TEST_F(PieceViewTest, ASpecialPiecePlacedByTheLevelFileShowsItsColourFromTheStart)
{
    TemporaryFolder folder;
    // A level of a single cell that holds element type 9 in colour 3. The stage, turn and chance
    // entries give the reader the rest of a level.
    folder.WriteFile("special.json",
                     R"({"map": [[{"type": 1, "item": {"element_type": 9, "color_id": 3}}]],
                         "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 1, "y": 1}, "missions": []}],
                         "turns": {"Turns": 5, "Flag": false, "OfferValues": [3, 5]},
                         "chances": [{"unit_id": 1, "color_id": 1, "chance": 1.0, "locked": false}]})");
    std::string error;
    LevelData* level = BoardDriver::ReadLevel(folder.Path("special.json"), error);
    // Stops with the reader's own message, as the lines below need the level.
    ASSERT_NE(nullptr, level) << error;
    ElementBase* special = level->GetCell(0, 0)->Element;
    ASSERT_NE(nullptr, special);
    ASSERT_EQ(9, special->get_UnitId());

    // The pooled object has to carry the same key that the level asks for, built from the prefix
    // and the element's pid; under another name CreateViews would not find this piece.
    const std::string key = LevelBuilder::kElementPrefix + special->get_Pid()->ToUtf8();
    auto* piece = Object(key.c_str())->AddComponent<SpecialPieceView>();
    ZorvaEngine::GameObject* lookObject = Object("look");
    // The look is a child of the piece, so it moves along when the level places the view.
    lookObject->get_transform()->SetParent(piece->get_transform());
    auto* look = lookObject->AddComponent<CounterSpriteView>();
    look->spriteRenderer = Renderer(lookObject);
    look->sprites = SpriteArray({0, 1, 2});
    piece->colourSprite = look;
    // Leaves the piece in colour 1, the red look, before it enters the pool. Should CreateViews
    // not pass the element's colour on, the centre pixel would stay red.
    piece->Setup(Tarvik::Box(int32_t(1)));
    ViewRegistry::Register(piece);

    LevelBuilder::CreateViews(level);
    // Makes sure that the checks below look at the view the level shows and not at one left in the
    // pool.
    ASSERT_EQ(piece, level->GetElementView<SpecialPieceView>(special->get_Uid())) << "the pooled view";
    EXPECT_EQ(3, piece->kind);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographicSize(4);
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
    // Cell (0, 0) lies at the origin, in the middle of the camera's picture. Colour 3 picks the
    // third sprite, which is blue.
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(Render(camera), 32, 32)) << "colour 3's look, not colour 1's";
}
} // namespace
