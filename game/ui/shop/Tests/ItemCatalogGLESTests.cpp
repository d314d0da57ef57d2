// The item catalogue over a profile kept in memory: the slot lists it fills (their empty and filled states
// read back on Mesa), taps that buy or choose, items used, unlocks granted and announced once, and the
// profile's inventory and slot values as they are saved.

#include "game/boot/backend/ClientState.h"
#include "game/boot/content/GameContent.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupView.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/Support/TemporaryFolder.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace itemtest
{
// Runs the item catalogue against a real profile, signal bus and window registry, with the profile
// stored in memory and recording popups in place of the purchase and unlock windows. A test
// changes the profile or calls the catalogue, then reads the outcome from the slot list's items
// and drawn colours, the signals in m_Signals, the names in Sounds, the popups and the store's
// write count. To see what was saved, tests build a second PlayerProfile on the same store. This
// constant is the image name RecordingPopup is registered under, and ExtraScriptImages has to
// return the same one.
constexpr const char* kTestImage = "ItemCatalogTests.dll";

// A headless window that keeps what it was shown with.
class RecordingPopup final : public Game::PopupView
{
    TARVIK_CLASS(RecordingPopup, Game::PopupView)

public:
    // The payload of the latest show. Nothing in this class resets it, so a test that expects no
    // show has to clear it first.
    Tarvik::Object* shownWith = nullptr;
    // Runs on for the whole test, so a check compares it with the value from before the call.
    int32_t shows = 0;

protected:
    // Keeps the payload without looking at its type, so a test can compare the very object that
    // was handed to the window.
    void ReceiveData(Tarvik::Object* data) override
    {
        shownWith = data;
        ++shows;
    }
};
} // namespace itemtest

TARVIK_REGISTER(itemtest::RecordingPopup, itemtest::kTestImage, "ItemCatalogTests", "RecordingPopup") {}

namespace
{
using namespace canvaspixels;
using namespace Game;
using itemtest::RecordingPopup;
using ZorvaEngine::Vector2;

// The colours NewList gives a slot's two states, Color(1, 0, 0, 1) and Color(0, 0, 1, 1), as drawn
// pixels. Changing them in one place only breaks the colour checks in Shown.
const Pixel kFilled = PixelOf(255, 0, 0);
const Pixel kEmpty = PixelOf(0, 0, 255);

// One list for the whole file, reached through a function because Sound is a plain function with
// no fixture to write to. SetUp empties it.
std::vector<std::string>& Sounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}
void Sound(Tarvik::String* name, int32_t, float)
{
    // A null name is recorded as an empty string, so the play still counts.
    Sounds().push_back(name != nullptr ? name->ToUtf8() : "");
}

class ItemCatalogTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, itemtest::kTestImage};
    }
    void SetUp() override
    {
        // The base set-up precedes everything that creates objects, and TearDown mirrors this by
        // calling the base last.
        ImageTest::SetUp();
        // A file system that already exists is used as it is. The flag remembers whether this
        // fixture made one, so that TearDown destroys only its own.
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_OwnsFileSystem = true;
        }
        m_Folder.MakeFolder("Documents");
        // Kept in a member because the folders get a bare pointer into this string, which has to
        // stay valid until TearDown puts empty folders in their place.
        m_Documents = m_Folder.Path("Documents");
        HostFolders folders;
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
        // ClientState is reached through one shared instance. Without the reset, the use counts of
        // an earlier test would add to those of this one.
        ClientState::ResetForTests();
        Sounds().clear();
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::Create(&Sound);
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "item.name.1=Hammer\nitem.name.2=Bomb\nitem.label.second=Ready\n"));
        // The order follows the dependencies: the store feeds the profile, and the catalogue takes
        // the registry, the bus and the profile.
        m_Bus = Hold(Tarvik::New<Zorva::Kits::SignalBus>());
        m_Registry = Hold(Tarvik::New<KeyedObjectMap>());
        m_Store = Hold(Tarvik::New<MemoryProfileStore>());
        m_Profile = Hold(Tarvik::New<PlayerProfile>(m_Store));
        // Reports go to a backend that sends nothing.
        ClientState::get_Instance()->Initialize(m_Profile, false);
        m_Catalog = Hold(Tarvik::New<ItemCatalog>(m_Registry, m_Bus, m_Profile));
        // With definitions set here the catalogue has no need of the content file, which only the
        // test about that file writes.
        m_Catalog->set_Definitions(Definitions());
        m_Purchase = AddPopup(ItemCatalog::kPurchaseWindow);
        m_Unlock = AddPopup(ItemCatalog::kUnlockWindow);
        // Signals are kept as text, such as "item 2 1.1" for signal kind 2 about the item of kind
        // 1 and level 1. Both handlers write to the same list, so the order between the two signal
        // types can be checked as well.
        m_Bus->Subscribe<ItemSignal>(Hold(Tarvik::Action<ItemSignal*>::FromLambda([this](ItemSignal* s) {
            m_Signals.push_back("item " + std::to_string(s->get_Kind()) + " " + Name(s->get_Item()));
        })));
        m_Bus->Subscribe<ItemUsedSignal>(Hold(Tarvik::Action<ItemUsedSignal*>::FromLambda(
            [this](ItemUsedSignal* s) { m_Signals.push_back("used " + Name(s->Item)); })));
    }
    void TearDown() override
    {
        // Shared state is cleared and the handles are freed while the runtime is still up, so
        // ImageTest::TearDown has to stay at the end.
        GameAudioManager::Output = nullptr;
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        ClientState::ResetForTests();
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        SetHostFolders(HostFolders());
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        ImageTest::TearDown();
    }
    // The strong handle keeps an object alive that may otherwise be known only through a raw
    // pointer in the fixture. TearDown frees it, so the pointer is good for the whole test.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    // The catalogue finds its windows by id, so the popup and its registry entry have to carry the
    // same one.
    RecordingPopup* AddPopup(int32_t id)
    {
        auto* popup = Hold(Tarvik::New<RecordingPopup>());
        popup->set_Id(id);
        m_Registry->Register(id, popup);
        return popup;
    }
    // Kind 1 levels 1 and 2, kind 2 level 1; kind 2 unlocks at level id 1003, kind 1 level 2 at 1005.
    static Tarvik::List<ItemDefinition*>* Definitions()
    {
        auto* list = Tarvik::New<Tarvik::List<ItemDefinition*>>();
        // The arguments are kind, level, price and unlock value.
        list->Add(Tarvik::New<ItemDefinition>(1, 1, 100, 1002));
        list->Add(Tarvik::New<ItemDefinition>(2, 1, 250, 1003));
        list->Add(Tarvik::New<ItemDefinition>(1, 2, 400, 1005));
        return list;
    }
    static std::string Name(GameItem* item)
    {
        // Kind and level only, as in "2.1". The count is left out, so signal texts stay the same
        // however many copies remain.
        return item == nullptr ? "none" : std::to_string(item->get_Kind()) + "." + std::to_string(item->get_Level());
    }

    // Three 60 x 60 slots side by side, 100 apart, at the canvas's middle row: the filled state red, the empty
    // state blue. The list is left inactive.
    ItemSlotList* NewList(ZorvaEngine::GameObject* canvas)
    {
        ZorvaEngine::GameObject* go = UIObject("Loadout", canvas, Vector2(300, 100));
        // Inactive while it is being built, so that the list is not enabled before its catalogue
        // and slots are in place. The tests switch it on themselves.
        go->SetActive(false);
        auto* list = go->AddComponent<ItemSlotList>();
        list->catalog = m_Catalog;
        // The slot centres lie at -100, 0 and 100 from the canvas centre, which is at x = 200, y =
        // 150 in the frame. Shown therefore samples the pixels at x = 100, 200 and 300; moving the
        // slots means changing that formula too.
        for (int i = 0; i < 3; ++i)
        {
            ZorvaEngine::GameObject* slotObject =
                UIObject(("Slot" + std::to_string(i)).c_str(), go, Vector2(60, 60), Vector2(float(100 * i - 100), 0));
            auto* slot = slotObject->AddComponent<ItemSlotView>();
            Image* empty = NewImage("Empty", slotObject, Vector2(60, 60));
            empty->set_color(ZorvaEngine::Color(0, 0, 1, 1));
            slot->emptyObject = empty->get_gameObject();
            Image* filled = NewImage("Filled", slotObject, Vector2(60, 60));
            filled->set_color(ZorvaEngine::Color(1, 0, 0, 1));
            slot->filledObject = filled->get_gameObject();
            slot->button = slotObject->AddComponent<ZorvaEngine::UI::Button>();
            // The icon and the count hang below the filled state, so they disappear with it when
            // the slot is empty.
            slot->icon = NewImage("Icon", slot->filledObject, Vector2(1, 1));
            slot->countText = UIObject("Count", slot->filledObject, Vector2(1, 1))
                                  ->AddComponent<Zorva::Text::RGX_TextBase>();
            list->slots->Add(slot);
        }
        return list;
    }
    // "kind.level xcount" of each slot, "-" for an empty one, checked against the drawn slot's colour while the
    // list is shown.
    std::vector<std::string> Shown(ItemSlotList* list)
    {
        // An inactive list draws no slots, so its colours are not compared, but its items are
        // still read. This lets the first test look at a list that was never enabled.
        const bool drawn = list->get_gameObject()->get_activeInHierarchy();
        const std::vector<uint8_t> pixels = DrawFrame();
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->slots->Count(); ++i)
        {
            ItemSlotView* slot = (*list->slots)[i];
            GameItem* item = slot->get_Item();
            if (drawn)
            {
                EXPECT_TRUE(SameColour(item != nullptr ? kFilled : kEmpty, At(pixels, 100 + 100 * i, 150)))
                    << "slot " << i;
            }
            // The count comes from the label's text and not from the item, so a refill that leaves
            // the label behind shows up here.
            out.push_back(item == nullptr ? "-"
                                          : Name(item) + " x" + slot->countText->get_text()->ToUtf8());
        }
        return out;
    }
    // Saves the profile made so far.
    int32_t Writes() const { return m_Store->Writes; }

    TemporaryFolder m_Folder;
    std::string m_Documents;
    bool m_OwnsFileSystem = false;
    std::vector<Tarvik::GCHandle> m_Held;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    KeyedObjectMap* m_Registry = nullptr;
    MemoryProfileStore* m_Store = nullptr;
    PlayerProfile* m_Profile = nullptr;
    ItemCatalog* m_Catalog = nullptr;
    RecordingPopup* m_Purchase = nullptr;
    RecordingPopup* m_Unlock = nullptr;
    // In order of arrival, both signal types together. Tests clear it before the step they check.
    std::vector<std::string> m_Signals;
};

TEST_F(ItemCatalogTest, AnEnabledListShowsTheLoadoutAndFollowsEveryInventoryChange)
{
    // AddItems takes kind, count, level, while GetItemCount and GameItem take kind, level. This
    // call adds two copies of item 2.1, and the next one five copies of 1.1.
    m_Profile->AddItems(2, 2, 1);
    m_Profile->AddItems(1, 5, 1);
    m_Profile->AddItems(1, 0, 2); // nothing
    EXPECT_EQ(0, m_Profile->GetItemCount(1, 2));

    ZorvaEngine::GameObject* canvas = CanvasObject();
    ItemSlotList* list = NewList(canvas);
    EXPECT_EQ((std::vector<std::string>{"-", "-", "-"}), Shown(list)) << "not registered while inactive";
    list->get_gameObject()->SetActive(true);
    EXPECT_EQ((std::vector<std::string>{"2.1 x2", "1.1 x5", "-"}), Shown(list));
    // The shown items carry their definitions.
    EXPECT_EQ(250, (*list->slots)[0]->get_Item()->get_Definition()->Price);

    // Items added and a loadout stored refill the list; a list enabled again is registered once.
    m_Profile->AddItems(2, 1, 1);
    EXPECT_EQ((std::vector<std::string>{"2.1 x3", "1.1 x5", "-"}), Shown(list));
    list->get_gameObject()->SetActive(false);
    list->get_gameObject()->SetActive(true);
    // A second entry for the same list would make later changes refill it twice.
    EXPECT_EQ(1, m_Catalog->lists->Count());
    // The keys are kind and level. The one that is not owned is skipped without leaving a gap, so
    // 2.1 moves up to the second slot and the empty slot stays at the end.
    auto* loadout = Tarvik::New<Tarvik::List<BoosterKey>>();
    loadout->Add(BoosterKey{1, 1});
    loadout->Add(BoosterKey{1, 2}); // not owned: no slot
    loadout->Add(BoosterKey{2, 1});
    // Taken just before the call, because the AddItems calls above may have written as well;
    // storing the loadout has to add exactly one write.
    const int32_t writes = Writes();
    m_Catalog->SetLoadout(loadout);
    EXPECT_EQ(writes + 1, Writes());
    EXPECT_EQ((std::vector<std::string>{"1.1 x5", "2.1 x3", "-"}), Shown(list));

    // Every owned item, with its count, whatever the loadout.
    std::vector<std::string> owned;
    // The order is still 2.1 before 1.1, although the stored loadout now has them the other way
    // round.
    for (GameItem* item : *m_Catalog->GetOwnedItems())
        owned.push_back(Name(item) + " x" + std::to_string(item->get_Count()));
    EXPECT_EQ((std::vector<std::string>{"2.1 x3", "1.1 x5"}), owned);
}

TEST_F(ItemCatalogTest, ATapBuysAnItemNoneOfWhichIsOwnedAndChoosesAnyOther)
{
    // One copy of 1.1 is all the profile owns. The purchase popup only records, so no case gains
    // an item that would change the next one.
    m_Profile->AddItems(1, 1, 1);
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ItemSlotList* list = NewList(canvas);
    list->get_gameObject()->SetActive(true);

    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t level;
        bool free;
        bool buys;
    };
    // The count of the exact kind and level decides, unless the item is free: owning 1.1 does not
    // keep 1.2 from being offered for purchase.
    const Case cases[] = {
        {"owned", 1, 1, false, false},
        {"none owned", 2, 1, false, true},
        {"none owned but free", 2, 1, true, false},
        {"another level of an owned kind", 1, 2, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Signals.clear();
        Sounds().clear();
        // The popup keeps its last payload. Without this reset, the free case would still see the
        // item offered by the case before it.
        m_Purchase->shownWith = nullptr;
        m_Purchase->Hide();
        auto* item = Tarvik::New<GameItem>(c.kind, c.level);
        item->set_IsFree(c.free);
        m_Catalog->OnItemChosen(item);
        EXPECT_EQ(c.buys ? item : nullptr, m_Purchase->shownWith);
        // Buying and choosing exclude each other: a tap that opens the purchase window sends no
        // signal and plays no sound.
        EXPECT_EQ(c.buys ? std::vector<std::string>{} : std::vector<std::string>{"item 2 " + Name(item)}, m_Signals);
        EXPECT_EQ(c.buys ? std::vector<std::string>{} : std::vector<std::string>{ItemCatalog::kChosenSound},
                  Sounds());
    }

    // A slot's tap reaches the catalogue once while the list is enabled, also after an owner enabled it again
    // by hand, and not after it is disabled.
    m_Signals.clear();
    // The list is enabled already, so this is a second OnEnable in a row. If it attached the slots
    // again, the tap below would give two signals.
    list->OnEnable();
    (*list->slots)[0]->button->get_onClick()->Invoke();
    EXPECT_EQ((std::vector<std::string>{"item 2 1.1"}), m_Signals);
    // After this the slot's handler is called directly, past the button, so the silence comes from
    // the disabled list and not from a button that cannot be tapped.
    list->get_gameObject()->SetActive(false);
    (*list->slots)[0]->OnButtonClicked();
    EXPECT_EQ(1u, m_Signals.size());
}

TEST_F(ItemCatalogTest, AUsedItemIsCountedSpentUnlessFreeAndAnnounced)
{
    m_Profile->AddItems(1, 2, 1);
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ItemSlotList* list = NewList(canvas);
    list->get_gameObject()->SetActive(true);

    struct Case
    {
        const char* what;
        bool free;
        std::vector<std::string> shown;
    };
    // The rows build on one another, starting from two copies: 2 becomes 1, the free use keeps 1,
    // then 1 becomes 0, and 0 stays 0. Reordering them breaks the expected counts.
    const Case cases[] = {
        {"a paid item is spent", false, {"1.1 x1", "-", "-"}},
        {"a free one keeps the count", true, {"1.1 x1", "-", "-"}},
        {"the last copy leaves the slot at 0", false, {"1.1 x0", "-", "-"}},
        {"never below 0", false, {"1.1 x0", "-", "-"}},
    };
    int32_t uses = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Signals.clear();
        Sounds().clear();
        auto* item = Tarvik::New<GameItem>(1, 1);
        item->set_IsFree(c.free);
        m_Catalog->UseItem(item);
        // A use counts even when it is free or nothing is left, so the counter ends at 4 although
        // only two copies were spent.
        ++uses;
        EXPECT_EQ(c.shown, Shown(list));
        // The comparison also fixes the order: ItemUsedSignal arrives before ItemSignal.
        EXPECT_EQ((std::vector<std::string>{"used 1.1", "item 0 1.1"}), m_Signals);
        EXPECT_EQ((std::vector<std::string>{ItemCatalog::kUsedSound}), Sounds());
        EXPECT_EQ(uses, (*ClientState::get_Instance()->get_Counters()->get_countsById())[1]);
    }
    // Spending saved the profile: a profile read from the store sees the count.
    PlayerProfile* reread = Tarvik::New<PlayerProfile>(m_Store);
    EXPECT_EQ(0, reread->GetItemCount(1, 1));
    // An item that is not owned is not spent and not saved.
    const int32_t writes = Writes();
    // Goes to the profile directly, past the counting and announcing that UseItem adds, so the
    // write count shows the effect of ConsumeItem alone.
    m_Profile->ConsumeItem(Tarvik::New<GameItem>(2, 1));
    EXPECT_EQ(writes, Writes());
}

TEST_F(ItemCatalogTest, AnUnlockIsGrantedAndShownOnceAndItsLockWaitsForTheWindow)
{
    struct Case
    {
        const char* what;
        int32_t value;
        bool shows;
        int32_t kind2Count; // after the call
    };
    // The rows share one profile, so the second 1003 finds its announcement already made. 1004
    // lies between the unlock values 1003 and 1005 and matches neither.
    const Case cases[] = {
        {"an unlock value no definition carries", 1004, false, 0},
        {"the first announcement grants three", 1003, true, 3},
        {"the second grants nothing", 1003, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t shows = m_Unlock->shows;
        // A lock comes back in every case. When there is nothing to show, its task is already
        // completed, so a caller can wait on it without asking whether a window opened.
        LockCounter* lock = m_Catalog->AnnounceUnlock(c.value);
        Tarvik::TaskOf<bool>* done = lock->get_Notifier();
        EXPECT_EQ(c.shows ? shows + 1 : shows, m_Unlock->shows);
        EXPECT_EQ(c.kind2Count, m_Profile->GetItemCount(2, 1));
        EXPECT_EQ(!c.shows, done->get_IsCompleted());
        if (!c.shows)
            continue;
        EXPECT_EQ("2.1", Name(Tarvik::As<GameItem>(m_Unlock->shownWith)));
        // The task was still open in the check above; hiding the window is what completes it.
        m_Unlock->Hide();
        EXPECT_TRUE(done->get_IsCompleted()) << "released when the window hides";
    }
    // The announcement is kept with the profile.
    PlayerProfile* reread = Tarvik::New<PlayerProfile>(m_Store);
    // Announcements are kept per kind and level, so 1.2 stays unannounced until the value 1005 is
    // passed just below.
    EXPECT_TRUE(reread->IsUnlockAnnounced(2, 1));
    EXPECT_FALSE(reread->IsUnlockAnnounced(1, 2));

    // A later hide of the window no longer reaches the old lock's release.
    LockCounter* next = m_Catalog->AnnounceUnlock(1005);
    m_Unlock->Hide();
    EXPECT_TRUE(next->get_Notifier()->get_IsCompleted());
    // Opens the window past the catalogue, with an item unrelated to any unlock. A release still
    // attached to the window would run a second time on the hide that follows.
    m_Unlock->Show(Tarvik::New<GameItem>(9, 9));
    m_Unlock->Hide();
    EXPECT_EQ(3, m_Profile->GetItemCount(1, 2));
}

TEST_F(ItemCatalogTest, DefinitionsComeFromTheGameContentFileReadOnce)
{
    // Null drops the definitions given in SetUp, so the next get goes to the content file.
    m_Catalog->set_Definitions(nullptr);
    // No content file: the reader's error.
    try
    {
        m_Catalog->get_Definitions();
        ADD_FAILURE() << "read without a file";
    }
    catch (const Tarvik::ThrownException& e)
    {
        // The native exception wraps a managed one, and As gives null for any other type. The
        // failed read leaves nothing behind, since the same getter succeeds once the file is
        // there.
        EXPECT_NE(nullptr, e.As<Tarvik::FileNotFoundException>());
    }
    // The array has two elements, but the null one is dropped, so the count below is 1.
    m_Folder.WriteFile("Documents/gamecontent.json",
                       R"({"ItemDefinitions": [{"Kind": 2, "Level": 1, "Price": 90, "UnlockAt": 1007}, null]})");
    Tarvik::List<ItemDefinition*>* definitions = m_Catalog->get_Definitions();
    ASSERT_EQ(1, definitions->Count());
    EXPECT_EQ(90, (*definitions)[0]->Price);
    // The file now lists no definitions, so getting the same list back shows that the catalogue
    // did not read it again.
    m_Folder.WriteFile("Documents/gamecontent.json", R"({"ItemDefinitions": []})");
    EXPECT_EQ(definitions, m_Catalog->get_Definitions()) << "kept";
    // The value 1007 exists only in the file, so the three copies show that the unlock ran on the
    // definitions read from it.
    m_Catalog->AnnounceUnlock(1007);
    EXPECT_EQ(3, m_Profile->GetItemCount(2, 1));

    // A file without definitions reads as none.
    m_Folder.WriteFile("Documents/gamecontent.json", "{}");
    // Load is called directly because the catalogue would answer with the list it keeps. A missing
    // key gives an empty list and not null.
    EXPECT_EQ(0, GameContent::Load()->get_ItemDefinitions()->Count());
}

TEST_F(ItemCatalogTest, TheNameLabelShowsTheKindsNameAndTheSlotValuesAreSaved)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    auto* label = UIObject("Label", canvas)->AddComponent<ItemNameLabel>();
    label->nameText = UIObject("Name", canvas)->AddComponent<Zorva::Text::RGX_TextBase>();
    label->secondText = UIObject("Second", canvas)->AddComponent<Zorva::Text::RGX_TextBase>();
    // The name is looked up by kind alone: no definition has level 3, yet kind 2 still gives
    // item.name.2, which is Bomb.
    label->SetItem(Tarvik::New<GameItem>(2, 3));
    EXPECT_EQ("Bomb", label->nameText->get_text()->ToUtf8());
    EXPECT_EQ("Ready", label->secondText->get_text()->ToUtf8());

    auto* values = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    for (int32_t slot = 1; slot <= 6; ++slot)
        values->Add(slot, 15);
    const int32_t writes = Writes();
    m_Profile->SetSlotValues(values);
    // The six values go out in one write, not one per slot.
    EXPECT_EQ(writes + 1, Writes());
    PlayerProfile* reread = Tarvik::New<PlayerProfile>(m_Store);
    ASSERT_EQ(6, reread->get_SlotValues()->Count());
    EXPECT_EQ(15, (*reread->get_SlotValues())[6]);
}
} // namespace
