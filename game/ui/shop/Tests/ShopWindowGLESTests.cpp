// The shop window on the UI package's canvas fixture, drawn on Mesa: the cards are ordered by their sort
// order, so each card's artwork (picked by name from the shop sprites) is read back at the slot its sort
// order gives it; the background follows the number of contents.

#include "game/board/config/Economy.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/Rewards.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/ui/shop/ItemDialogs.h"
#include "game/ui/shop/RewardArgs.h"
#include "game/ui/shop/RewardCollect.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/shop/ShopCards.h"
#include "game/ui/shop/ShopService.h"
#include "game/ui/shop/RewardWindows.h"
#include "game/ui/shop/ShopWindows.h"
#include "game/ui/shop/SpriteCatalog.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Layout/HorizontalLayoutGroup.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace canvaspixels;
using namespace Game;
using ZorvaEngine::Vector2;

// All tests here build their windows and views in code instead of loading prefabs, so each one
// sets every reference the component will read. The fixture supplies what they share: a sprite
// catalogue, a reward sprite provider and an object registry, made anew in SetUp for every test.
class ShopWindowPixelsTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        // The current table is global state, so TearDown clears it again. Its single text is only
        // the placeholder, which makes the formatted text equal to the argument put into it.
        Zorva::Kits::LocalizationTable::set_Current(
            Zorva::Kits::LocalizationTable::FromText("shop.offer.unlimited={0}\n"));
        // The window sounds are only heard here.
        GameAudioManager::Output =
            Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda([](Tarvik::String*, int32_t, float) {});
        // The catalogue is constructed with null and given an empty asset directly on the next
        // line; Name then fills that asset's entry list.
        m_Catalog = Keep(Tarvik::New<SpriteCatalog>(nullptr));
        m_Catalog->asset = ZorvaEngine::ScriptableObject::CreateInstance<SpriteCatalogAsset>();
        // The asset hangs on no game object, so its native object is put on the fixture's own
        // object list instead of being left without an owner.
        m_Objects.push_back(static_cast<::Object*>(m_Catalog->asset->GetCachedPtr()));
        m_Sprites = Keep(Tarvik::New<RewardSpriteProvider>());
        m_Registry = Keep(Tarvik::New<KeyedObjectMap>());
    }
    void TearDown() override
    {
        // Pending end-of-frame callbacks run first, while the scene, the localization table and
        // the sound output they might use are still in place. Moving this below the resets would
        // run them against null globals.
        TriggerEndOfFrameCallbacks();
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        GameAudioManager::Output = nullptr;
        ImageTest::TearDown();
    }
    // Every texel has the same colour, so a stretched image reads the same wherever it is sampled.
    // The size matters only where an image takes on its sprite's own size, as the 40 x 40 artworks
    // do; elsewhere 4 is enough.
    ZorvaEngine::Sprite* Solid(ColorRGBA32 colour, int size)
    {
        return NewSprite(TextureOf(size, size, [colour](int, int) { return colour; }));
    }
    // Adds the sprite under a name that an offer can then use as its ImageName. Call it before
    // SetOffer, so the entry exists when the card picks its artwork. Nothing here checks for a
    // name used twice.
    void Name(const char* name, ZorvaEngine::Sprite* sprite)
    {
        auto* entry = Tarvik::New<SpriteCatalogEntry>();
        entry->Name = Tarvik::String::New(name);
        entry->Sprite = sprite;
        m_Catalog->asset->Entries->Add(entry);
    }
    // Callers pass a zero size for texts, icons and holders that a component needs to have but
    // that must not cover a pixel the test reads.
    ZorvaEngine::GameObject* Child(const char* name, ZorvaEngine::GameObject* parent, Vector2 size = Vector2(10, 10))
    {
        return UIObject(name, parent, size);
    }
    // A 100 x 100 card: its background and a 40 x 40 artwork in its middle.
    OfferCard* NewOfferCard(ZorvaEngine::GameObject* parent)
    {
        ZorvaEngine::GameObject* go = UIObject("OfferCard", parent, Vector2(100, 100));
        auto* card = go->AddComponent<OfferCard>();
        card->sprites = m_Catalog;
        card->background = NewImage("Background", go, Vector2(100, 100));
        // Starts at 10 x 10 on purpose: the 40 x 40 area read back later can only come from the
        // card resizing the image to its sprite when the offer is set. Starting at 40 would hide a
        // card that no longer resizes.
        card->artwork = NewImage("Artwork", go, Vector2(10, 10));
        card->button = go->AddComponent<ZorvaEngine::UI::Button>();
        card->specialText = Child("Special", go, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
        card->typeOneObject = Child("TypeOne", go);
        card->typeTwoObject = Child("TypeTwo", go);
        card->featuredObject = Child("Featured", go);
        card->plainObject = Child("Plain", go);
        card->wideObject = Child("Wide", go);
        // The two greys tell the backgrounds apart in the pixels. The shop test expects this
        // lighter one for one or two contents and the darker one below for three.
        card->smallBackground = Solid(ColorRGBA32(128, 128, 128, 255), 4);
        card->largeBackground = Solid(ColorRGBA32(64, 64, 64, 255), 4);
        // Three content slots too small to draw.
        for (int i = 0; i < 3; ++i)
        {
            auto* slot = Tarvik::New<OfferSlot>();
            slot->object = Child("Slot", go, Vector2(0, 0));
            slot->icon = NewImage("Icon", slot->object, Vector2(0, 0));
            slot->text = Child("Amount", slot->object, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
            card->slots->Add(slot);
        }
        return card;
    }
    // Contents add up in a fixed order: coins always, energy from two, unlimited energy from
    // three. With contents 2 the bundle gets 10 coins and 5 energy and its unlimited energy amount
    // is left untouched. Anything below 1 still gives coins, and anything above 3 gives the same
    // as 3.
    ShopOffer* Offer(const char* image, int32_t sortOrder, int32_t contents)
    {
        auto* offer = Tarvik::New<ShopOffer>();
        offer->ImageName = Tarvik::String::New(image);
        offer->Type = 1;
        offer->SortOrder = sortOrder;
        offer->Bundle->Coins->Amount = 10;
        if (contents > 1)
            offer->Bundle->Energy->Amount = 5;
        if (contents > 2)
            offer->Bundle->UnlimitedEnergy->Amount = 30;
        // All three rewards get the provider, including those without an amount, so a card may ask
        // any of them for its icon.
        offer->Bundle->Coins->spriteProvider = m_Sprites;
        offer->Bundle->Energy->spriteProvider = m_Sprites;
        offer->Bundle->UnlimitedEnergy->spriteProvider = m_Sprites;
        return offer;
    }

    SpriteCatalog* m_Catalog = nullptr;
    RewardSpriteProvider* m_Sprites = nullptr;
    // Handed to every window the tests build, and always before the window is shown.
    KeyedObjectMap* m_Registry = nullptr;
};

TEST_F(ShopWindowPixelsTest, TheShopDrawsItsCardsInSortOrderEachWithItsArtworkAndBackground)
{
    // The names must be in the catalogue before the offers are set on the cards below. The size of
    // 40 is what the later count of 1600 pixels per artwork rests on.
    Name("red", Solid(ColorRGBA32(255, 0, 0, 255), 40));
    Name("green", Solid(ColorRGBA32(0, 255, 0, 255), 40));
    Name("blue", Solid(ColorRGBA32(0, 0, 255, 255), 40));
    Name("yellow", Solid(ColorRGBA32(255, 255, 0, 255), 40));

    // The shop: a row of cards laid out left to right in sibling order across the middle of the screen.
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* host = UIObject("Shop", canvas, Vector2(400, 100));
    // The host stays inactive while the component is added and its fields are filled, so its
    // activation code first runs at SetActive(true) with every reference in place. The other
    // windows below are built in the same way.
    host->SetActive(false);
    auto* window = Keep(host->AddComponent<ShopWindow>());
    window->registry = m_Registry;
    window->root = UIObject("Root", host, Vector2(400, 100));
    ZorvaEngine::GameObject* row = UIObject("Cards", window->root, Vector2(400, 100));
    auto* layout = row->AddComponent<ZorvaEngine::UI::HorizontalLayoutGroup>();
    // With control and expansion off, the layout only positions the cards and leaves them at 100 x
    // 100. Four of them fill the 400 wide row exactly, so slot i starts at x = 100 * i, which the
    // pixel reads depend on.
    layout->set_childControlWidth(false);
    layout->set_childControlHeight(false);
    layout->set_childForceExpandWidth(false);
    layout->set_childForceExpandHeight(false);
    window->cardContainer = RectOf(row);
    window->cardParent = row->get_transform();
    window->energyText = Child("Energy", window->root, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
    window->unlimitedMarker = Child("Unlimited", window->root);
    auto* meter = Keep(Tarvik::New<EnergyMeter>());
    meter->set_MaxEnergy(30);
    auto* progress = Tarvik::New<ProgressTracker>();
    auto* rewards = Keep(Tarvik::New<RewardService>());
    // Below the fourth level the featured-offer timer is not shown, and the profile is not asked.
    rewards->progress = progress;
    window->energy = meter;
    window->rewards = rewards;
    host->SetActive(true);

    auto* offers = Tarvik::New<Tarvik::List<ShopOffer*>>();
    // The offers are added out of order on purpose: 3, 0, 2, 1. Left as added, red would stand
    // first; sorted, the row reads green, yellow, blue, red. The contents vary as well, so a
    // background that stayed with the slot instead of its card would show.
    offers->Add(Offer("red", 3, 1));
    offers->Add(Offer("green", 0, 3));
    offers->Add(Offer("blue", 2, 2));
    offers->Add(Offer("yellow", 1, 3));
    // The cards as the shop's build makes them from its prefab (copies of a prefab made in this fixture do
    // not carry script fields, so each card is made as the prefab is), filed with their sort orders.
    for (ShopOffer* offer : *offers)
    {
        // The card becomes the row's last child as it is made, so until ApplySortOrder runs the
        // siblings stand in the order of the offers list.
        OfferCard* card = NewOfferCard(row);
        card->SetOffer(offer);
        window->offerCards->Add(card);
        // Pairs the card's transform with its offer's sort order for ApplySortOrder. Each card
        // therefore has to be added to this list as well as to offerCards.
        window->order->Add(Tarvik::New<CardOrder>(card->get_transform(), offer->SortOrder));
    }
    window->ApplySortOrder();
    ASSERT_EQ(4, window->offerCards->Count());
    std::vector<std::vector<uint8_t>> frames;
    // Drawn while the host is already active but before Show. Finding no red here proves that the
    // window itself keeps its root hidden until it is shown, and that the later red comes from
    // Show.
    frames.push_back(DrawFrame());
    window->Show();
    frames.push_back(DrawFrame());

    EXPECT_EQ(0, Count(frames[0], kRed)) << "nothing shows before the window";
    const std::vector<uint8_t>& pixels = frames[1];
    struct Slot
    {
        Pixel artwork;
        Pixel background;
    };
    const Pixel kGrey = {128, 128, 128, 255}, kDark = {64, 64, 64, 255};
    const Slot slots[] = {
        {{0, 255, 0, 255}, kDark},   // green, sort order 0, three contents
        {{255, 255, 0, 255}, kDark}, // yellow, 1
        {{0, 0, 255, 255}, kGrey},   // blue, 2, two contents
        {{255, 0, 0, 255}, kGrey},   // red, 3, one
    };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Slot 2, for example, has its middle at x = 250. Its artwork covers x 230 to 269 and y
        // 130 to 169, so the reads at -19 fall just inside the edge and the one at -21 just
        // outside. The last read lies near the card's corner, where only the background can be.
        const int middle = 100 * i + 50;
        EXPECT_TRUE(SameColour(slots[i].artwork, At(pixels, middle, 150))) << "the artwork in the middle";
        EXPECT_TRUE(SameColour(slots[i].artwork, At(pixels, middle - 19, 131)));
        EXPECT_TRUE(SameColour(slots[i].background, At(pixels, middle - 21, 150))) << "just outside the artwork";
        EXPECT_TRUE(SameColour(slots[i].background, At(pixels, middle + 45, 105)));
    }
    // Each artwork is its 40 x 40 sprite.
    EXPECT_NEAR(1600, Count(pixels, kRed), 80);
    // 40 * 40 is 1600, and the margin of 80 allows for about two rows of pixels lost or blended at
    // the edges. A copy of the artwork drawn elsewhere would exceed it.
    EXPECT_NEAR(1600, Count(pixels, Pixel{0, 255, 0, 255}), 80);
    window->Hide();
    EXPECT_EQ(0, Count(DrawFrame(), kRed)) << "a hidden shop draws nothing";
}

TEST_F(ShopWindowPixelsTest, AnItemRowKeepsItsIconWhenGivenNoneAndTheGuideBadgeFollowsTheEntry)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* go = UIObject("Row", canvas, Vector2(100, 100));
    go->SetActive(false);
    auto* row = go->AddComponent<OfferItemView>();
    row->icon = NewImage("Icon", go, Vector2(100, 100));
    row->button = go->AddComponent<ZorvaEngine::UI::Button>();
    go->SetActive(true);
    row->SetIcon(Solid(ColorRGBA32(255, 0, 0, 255), 4));
    // The second call must leave the first sprite in place. If null replaced it, the middle of the
    // icon would no longer read red.
    row->SetIcon(nullptr);
    EXPECT_TRUE(SameColour(kRed, At(DrawFrame(), 200, 150))) << "none keeps the red icon";

    ZorvaEngine::GameObject* host = UIObject("Guide", canvas, Vector2(100, 100));
    host->SetActive(false);
    auto* guide = Keep(host->AddComponent<GuideEntryWindow>());
    guide->registry = m_Registry;
    guide->root = UIObject("Root", host, Vector2(100, 100));
    // Six null pictures are enough here, because the picture image has no size and only the badge
    // is read.
    guide->pictures = Tarvik::Array<ZorvaEngine::Sprite*>::New(6);
    guide->picture = NewImage("Picture", guide->root, Vector2(0, 0));
    guide->badge = NewImage("Badge", guide->root, Vector2(100, 100));
    guide->title = Child("Title", guide->root, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
    guide->textA = Child("A", guide->root, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
    guide->textB = Child("B", guide->root, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
    guide->specialBadge = Solid(ColorRGBA32(0, 0, 255, 255), 4);
    guide->normalBadge = Solid(ColorRGBA32(0, 255, 0, 255), 4);
    host->SetActive(true);
    // The item row lies on the same middle 100 x 100 as the guide's badge. Hiding it leaves the
    // badge as the only thing that can colour the pixel at (200, 150).
    go->SetActive(false);
    struct Case
    {
        int32_t entry;
        Pixel badge;
    };
    // Entries 3 and 4 expect the special blue badge and entry 2 the normal green one. The order 4,
    // 2, 3 changes the badge in both directions, so one left over from the previous show would
    // fail.
    for (const Case& c :
         {Case{4, Pixel{0, 0, 255, 255}}, Case{2, Pixel{0, 255, 0, 255}}, Case{3, Pixel{0, 0, 255, 255}}})
    {
        SCOPED_TRACE(c.entry);
        // Show takes its argument as an object, hence the boxed integer.
        guide->Show(Tarvik::Box(c.entry));
        EXPECT_TRUE(SameColour(c.badge, At(DrawFrame(), 200, 150)));
        guide->Hide();
    }
}

TEST_F(ShopWindowPixelsTest, TheCollectWindowShowsBothCoinIconsAtTheirSlotsUntilTheyLandTogetherAtThreeSeconds)
{
    // Tweens live in global state and move only when the test calls Update, which gives exact
    // control over the time. The Clear at the end keeps unfinished tweens from reaching another
    // test.
    Zorva::Kits::TweenKit::Init();
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* host = UIObject("Collect", canvas, Vector2(400, 300));
    host->SetActive(false);
    auto* window = Keep(host->AddComponent<RewardCollectWindow>());
    window->registry = m_Registry;
    window->root = UIObject("Root", host, Vector2(400, 300));
    auto* profile = Keep(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
    // The balance is 1500 before the window is shown, and the counter's target is expected to be
    // 1500 at the end, not 2000. The rewards of 200 and 300 therefore count as already credited:
    // the window presents them and must not add them again.
    profile->SetCoins(1500);
    auto* meter = Keep(Tarvik::New<EnergyMeter>());
    meter->set_MaxEnergy(30);
    window->profile = profile;
    window->energy = meter;
    window->resourceRow = Child("Resources", window->root, Vector2(0, 0));
    window->itemRow = Child("Items", window->root, Vector2(0, 0));
    // Builds a counter with no visible area at height 100 whose own transform is the place icons
    // fly to. The coin counter at x 150 is screen pixel (350, 250), far from both slots, so an
    // icon that has left its slot cannot be counted there.
    auto counter = [&](const char* name, float x)
    {
        ZorvaEngine::GameObject* go = Child(name, window->resourceRow, Vector2(0, 0));
        RectOf(go)->set_anchoredPosition(Vector2(x, 100));
        auto* view = go->AddComponent<RewardCounterView>();
        view->doneObject = Child("Done", go, Vector2(0, 0));
        view->text = Child("Text", go, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
        view->flyTarget = go->get_transform();
        view->icon = NewImage("Icon", go, Vector2(0, 0));
        return view;
    };
    window->coinCounter = counter("Coins", 150);
    window->energyCounter = counter("Energy", -150);
    window->unlimitedEnergyCounter = counter("Unlimited", -150);
    // Stays empty because both rewards are coins, but the list itself is still supplied.
    window->itemCounters = Tarvik::New<Tarvik::List<SwitchingRewardCounterView*>>();
    window->slots = Tarvik::New<Tarvik::List<RewardSlotView*>>();
    for (int i = 0; i < 2; ++i)
    {
        // Slots of 40 x 40 white icons, left of the middle, 80 pixels apart.
        ZorvaEngine::GameObject* go = Child("Slot", window->root, Vector2(40, 40));
        RectOf(go)->set_anchoredPosition(Vector2(-150.0f + 80.0f * i, -50));
        auto* slot = go->AddComponent<RewardSlotView>();
        slot->icon = NewImage("Icon", go, Vector2(40, 40));
        slot->unclaimedObject = Child("Unclaimed", go, Vector2(0, 0));
        slot->claimedObject = Child("Claimed", go, Vector2(0, 0));
        slot->text = Child("Text", go, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
        window->slots->Add(slot);
    }
    host->SetActive(true);

    auto* rewards = Tarvik::New<Tarvik::List<ProfileReward*>>();
    for (int32_t amount : {200, 300})
    {
        auto* coins = Tarvik::New<CoinsReward>(amount);
        coins->spriteProvider = m_Sprites;
        rewards->Add(coins);
    }
    window->Show(rewards);
    // Advances the tweens in steps of 0.1 s without drawing. The small margin stops rounding in
    // the summed float from adding a step: run(1.0f) makes 10 updates, not 11. The calls add up,
    // so the three below end at 1.0, 3.5 and 4.1 s.
    auto run = [&](float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f)
            Zorva::Kits::TweenKit::Update(0.1f, 0.1f);
    };
    const Pixel kWhite = {255, 255, 255, 255};
    // Screen pixel (x, y) is canvas point (x - 200, y - 150): the slots' middles are (50, 100) and (130, 100).
    auto whiteAround = [&](const std::vector<uint8_t>& pixels, int cx, int cy)
    {
        // The area is 51 x 51 around a 40 x 40 icon, which leaves about 5 pixels on each side, so
        // an icon that is shifted or too large changes the count. The areas cover x 25 to 75 and
        // 105 to 155 and never share a pixel.
        int n = 0;
        for (int y = cy - 25; y <= cy + 25; ++y)
            for (int x = cx - 25; x <= cx + 25; ++x)
                n += SameColour(kWhite, At(pixels, x, y)) ? 1 : 0;
        return n;
    };
    run(1.0f);
    std::vector<uint8_t> atOne = DrawFrame();
    EXPECT_NEAR(1600, whiteAround(atOne, 50, 100), 90) << "the first icon at its slot at 1 s";
    EXPECT_NEAR(1600, whiteAround(atOne, 130, 100), 90) << "the second icon at its slot";
    run(2.5f);
    std::vector<uint8_t> landed = DrawFrame();
    EXPECT_EQ(0, whiteAround(landed, 50, 100)) << "no icon left in the slots at 3.5 s";
    EXPECT_EQ(0, whiteAround(landed, 130, 100));
    // Counts over the whole frame, which also rules out an icon stopped on its way or left at full
    // size on the counter.
    EXPECT_EQ(0, Count(landed, kWhite)) << "both shrank to nothing on the counter";
    EXPECT_EQ(1500, window->coinCounter->target);
    // Reaches 4.1 s. The test never calls Hide, so the window has to close by itself once the
    // icons have landed.
    run(0.6f);
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_EQ(0, Count(DrawFrame(), kWhite));
    Zorva::Kits::TweenKit::Clear();
}
namespace
{
// The reveal rig's animations: open (0.5 s) and idle, with the counts the window appends.
std::string RevealRigText()
{
    // Makes six names for each base, one plain and one for each number from 0 to 4: for the
    // opening "open", "open0" and so on to "open4". Both keys hold the same rotation, so no bone
    // moves; the second key only gives each animation its length of 0.5 s.
    std::string animations;
    for (const char* base : {RewardRevealWindow::kOpenAnimation, RewardRevealWindow::kIdleAnimation})
        for (int n = -1; n <= 4; ++n)
            animations += std::string(animations.empty() ? "" : ",") + "\"" + base +
                          (n < 0 ? std::string() : std::to_string(n)) +
                          R"(": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0}]}}})";
    // Keeps the shared skeleton text up to its "animations" key and writes a new section and
    // closing brace after it. This relies on the animations being the last section, since
    // everything behind the key is dropped. Were the key missing, the whole text would be kept and
    // the result would not be valid JSON.
    std::string json = skeletontest::kJson;
    return json.substr(0, json.find("\"animations\"")) + "\"animations\": {" + animations + "}\n}";
}
} // namespace

// Window 20 as the reward service shows it: the frame takes the reward's colour, a row per reward item shows
// its icon (the rows past the items stay hidden), and the claim button grows in only after the count
// skeleton's opening; the claim hides the window and a second show starts over with its own colour and rows.
TEST_F(ShopWindowPixelsTest, TheRevealWindowTintsItsFrameShowsARowPerItemAndPopsInTheClaimAfterTheOpening)
{
    // Holds the native objects of the rig that this test has to destroy itself. RigText receives
    // the list too, for the text assets it makes.
    std::vector<::Object*> made;
    auto* rig = ZorvaEngine::ScriptableObject::CreateInstance<Zorva::Kits::Skeletons::SkeletonDataAsset>();
    made.push_back(static_cast<::Object*>(rig->GetCachedPtr()));
    rig->set_name(Tarvik::String::New("rig"));
    rig->skeletonJSON = skeletontest::RigText(made, "rig.json", RevealRigText());
    rig->atlasText = skeletontest::RigText(made, "rig.atlas", skeletontest::kAtlas);
    rig->materials = Tarvik::Array<ZorvaEngine::Material*>::New(0);
    rig->scale = 1;

    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* host = UIObject("Reveal", canvas, Vector2(400, 300));
    host->SetActive(false);
    auto* window = Keep(host->AddComponent<RewardRevealWindow>());
    window->registry = m_Registry;
    window->root = UIObject("Root", host, Vector2(400, 300));
    // Frame 300 x 260 in the middle, under the rows and the button.
    Image* frame = NewImage("Frame", window->root, Vector2(300, 260));
    // The image's colour is multiplied with its sprite, so a white sprite lets the tint be read
    // back unchanged.
    frame->set_sprite(Solid(ColorRGBA32(255, 255, 255, 255), 4));
    window->tintTarget = frame;
    // The names also choose the field each skeleton goes into: a first letter C means the count,
    // otherwise a fourth letter A means the first box and anything else the second. Renaming one
    // can therefore put it in the wrong field.
    for (const char* name : {"BoxA", "Count", "BoxB"})
    {
        // The skeletons stand in the top right corner, away from every point read.
        ZorvaEngine::GameObject* figure = UIObject(name, window->root, Vector2(10, 10));
        RectOf(figure)->set_anchoredPosition(Vector2(180, 140));
        auto* graphic = figure->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        graphic->skeletonDataAsset = rig;
        (name[0] == 'C' ? window->countGraphic : name[3] == 'A' ? window->skinnedGraphicA : window->skinnedGraphicB) =
            graphic;
    }
    // Three rows 50 apart from y 60 down, each with a 30 x 30 icon at x -100.
    for (int i = 0; i < 3; ++i)
    {
        ZorvaEngine::GameObject* row = UIObject("Row", window->root, Vector2(200, 40));
        // Gives the rows y 60, 10 and -40, the heights sampled below. The icons at x -100 lie
        // inside the frame, which reaches from -150 to 150, so a hidden row reads as the frame's
        // tint and not as empty screen.
        RectOf(row)->set_anchoredPosition(Vector2(0, 60.0f - 50.0f * float(i)));
        auto* view = row->AddComponent<RewardItemView>();
        view->icon = NewImage("Icon", row, Vector2(30, 30), Vector2(-100, 0));
        view->caption = Child("Caption", row, Vector2(0, 0))->AddComponent<Zorva::Text::RGX_TextBase>();
        window->itemViews->Add(view);
    }
    // Magenta is used for nothing else in this scene, so counting it over the whole frame tells
    // whether any part of the button is drawn.
    Image* claimImage = NewImage("Claim", window->root, Vector2(80, 30), Vector2(0, -100));
    claimImage->set_sprite(Solid(ColorRGBA32(255, 0, 255, 255), 4));
    window->claimButton = claimImage->get_gameObject()->AddComponent<ZorvaEngine::UI::Button>();
    // All four differ, so a wrong colour index shows up as a wrong pixel. They are kept as bytes
    // for the comparison and divided by 255 for the window.
    const Pixel tints[] = {{40, 60, 140, 255}, {50, 115, 90, 255}, {130, 90, 50, 255}, {90, 60, 130, 255}};
    for (const Pixel& tint : tints)
        window->colours->Add(ZorvaEngine::Color(tint[0] / 255.0f, tint[1] / 255.0f, tint[2] / 255.0f, 1));
    host->SetActive(true);

    int32_t claimedId = -1, claimedSource = -1;
    // The handler takes the id first and the source second. The window is shown with source 3 and
    // id 2, so swapped arguments would be noticed, and the starting -1 shows whether it was called
    // at all.
    window->add_Claimed(Tarvik::Action<int32_t, int32_t>::FromLambda(
        [&](int32_t id, int32_t source)
        {
            claimedId = id;
            claimedSource = source;
        }));
    auto item = [&](ColorRGBA32 colour)
    {
        auto* entry = Tarvik::New<RewardItem>();
        entry->Icon = Solid(colour, 4);
        entry->Caption = Tarvik::String::New("x");
        return entry;
    };
    const Pixel kMagenta = {255, 0, 255, 255}, kBlue = {0, 0, 255, 255};
    // Canvas point (x, y) is screen pixel (x + 200, y + 150).
    auto at = [&](const std::vector<uint8_t>& pixels, int x, int y) { return At(pixels, x + 200, y + 150); };
    // Frames of 20 ms; the skeletons move on by each frame's time as the engine's update moves them.
    auto frames = [&](double seconds)
    {
        // The margin keeps rounding from adding a frame: 1.2 s is 60 frames. Skeletons advance
        // before Frame so that it sees their new state, and a graphic that has no animation state
        // yet is skipped.
        for (double t = 0; t < seconds - 1e-6; t += 0.02)
        {
            for (auto* graphic : {window->skinnedGraphicA, window->countGraphic, window->skinnedGraphicB})
                if (graphic->get_AnimationState() != nullptr)
                    graphic->get_AnimationState()->Update(0.02f);
            Frame(0.02);
            // The frame's end, after its drawing, resumes what waits for it.
            m_Calls->Update(DelayedCallManager::kEndOfFrame);
        }
    };

    auto* items = Tarvik::New<Tarvik::List<RewardItem*>>();
    items->Add(item(ColorRGBA32(255, 0, 0, 255)));
    items->Add(item(ColorRGBA32(0, 0, 255, 255)));
    window->Show(Tarvik::New<RewardArgs>()->SetSource(3)->SetSourceId(2)->SetColorIndex(1)->SetItems(items));
    // One plain frame lets the window begin without moving the skeletons, since only the frames
    // helper advances them. The picture that follows is therefore from the very start of the
    // opening.
    Frame(0.02);
    std::vector<uint8_t> opening = DrawFrame();
    // The point (120, 0) is inside the frame but clear of the icons and of the claim button, so it
    // shows the bare tint.
    EXPECT_TRUE(SameColour(tints[1], at(opening, 120, 0))) << "the frame in the daily reward's colour";
    EXPECT_TRUE(SameColour(kRed, at(opening, -100, 60))) << "row 0 shows the first item's icon";
    EXPECT_TRUE(SameColour(kBlue, at(opening, -100, 10))) << "row 1 the second's";
    EXPECT_TRUE(SameColour(tints[1], at(opening, -100, -40))) << "row 2 is hidden";
    EXPECT_EQ(0, Count(opening, kMagenta)) << "the claim button waits for the opening";

    EXPECT_EQ("open2", window->countGraphic->get_AnimationState()->GetCurrent(0)->get_Animation()->get_Name()->ToUtf8())
        << "the count skeleton opens with the number of rows";
    // Long enough for the 0.5 s opening, the change to idle and the button's growth to finish.
    frames(1.2);
    EXPECT_EQ("idle2", window->countGraphic->get_AnimationState()->GetCurrent(0)->get_Animation()->get_Name()->ToUtf8());
    std::vector<uint8_t> opened = DrawFrame();
    EXPECT_TRUE(SameColour(kMagenta, at(opened, 0, -100))) << "the claim button popped in after the opening";
    // At its full 80 x 30 size.
    for (int x : {-38, 38})
        for (int y : {-113, -87})
            EXPECT_TRUE(SameColour(kMagenta, at(opened, x, y))) << x << ", " << y;
    // The button spans x -40 to 40 and y -115 to -85. The corners above lie 2 pixels inside it,
    // while these two points lie 3 pixels outside, so a button still larger than its final size
    // fails.
    EXPECT_FALSE(SameColour(kMagenta, at(opened, 43, -100)));
    EXPECT_FALSE(SameColour(kMagenta, at(opened, 0, -82)));
    EXPECT_TRUE(SameColour(kRed, at(opened, -100, 60)));

    window->claimButton->get_onClick()->Invoke();
    EXPECT_EQ(2, claimedId);
    EXPECT_EQ(3, claimedSource);
    // The claim has to hide the window within five frames of the click.
    frames(0.1);
    std::vector<uint8_t> claimed = DrawFrame();
    EXPECT_FALSE(SameColour(tints[1], at(claimed, 120, 0))) << "the claim hides the window";
    EXPECT_EQ(0, Count(claimed, kRed));

    auto* single = Tarvik::New<Tarvik::List<RewardItem*>>();
    // The single item is blue where row 0 was red, and row 1 held an icon before, so a row not
    // refreshed or not hidden again would show. The source, id and colour index differ from the
    // first show as well.
    single->Add(item(ColorRGBA32(0, 0, 255, 255)));
    window->Show(Tarvik::New<RewardArgs>()->SetSource(5)->SetSourceId(7)->SetColorIndex(3)->SetItems(single));
    Frame(0.02);
    std::vector<uint8_t> again = DrawFrame();
    EXPECT_TRUE(SameColour(tints[3], at(again, 120, 0))) << "the quest's colour";
    EXPECT_TRUE(SameColour(kBlue, at(again, -100, 60)));
    EXPECT_TRUE(SameColour(tints[3], at(again, -100, 10))) << "row 1 hidden with one item";
    EXPECT_EQ(0, Count(again, kRed));
    EXPECT_EQ(0, Count(again, kMagenta)) << "the claim button shrank for the new opening";
    window->Hide();
    // The rig goes last, after the window is hidden and no further frame is drawn, because the
    // skeleton graphics refer to it for as long as they are shown.
    for (::Object* object : made)
        DestroyObjectHighLevel(object);
}

} // namespace
