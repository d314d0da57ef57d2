// The booster panel (window 17) with its slots, the booster information window (18) and their presenter on
// the UI package's canvas fixture, against a profile in memory and the shared game data's upgrade and stats
// tables installed as the content cache finds them. The slots' charge fills are read back on Mesa.

#include "game/board/config/Economy.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/BoosterPanelPresenter.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/quests/QuestStages.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/BoosterInfoWindow.h"
#include "game/ui/battle/BoosterPanelWindow.h"
#include "game/ui/battle/BoosterSlotView.h"
#include "game/ui/battle/ValueTable.h"
#include "game/ui/battle/Tests/TutorialOverlayStandIn.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/PopupView.h"
#include "game/util/BundleAssetCache.h"
#include "game/util/GameImage.h"
#include "game/views/effects/BoosterIconView.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/TemporaryFolder.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace boostertest
{
// Counts its enablings: a pointer that is switched off and on again starts its animation again.
class EnableCounter final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EnableCounter, ZorvaEngine::MonoBehaviour)

public:
    // Nothing here calls this directly. It is registered below under the name OnEnable, and the
    // pointer test reads how far the count has grown between two calls.
    void OnEnable() { ++enabled; }
    int32_t enabled = 0;
};

// A headless popup that keeps the data it was last opened with.
class DataPopup final : public Game::PopupView
{
    TARVIK_CLASS(DataPopup, Game::PopupView)

public:
    // Keeps the pointer and does nothing else, so a test can check which object the presenter
    // handed to a popup: the message box arguments or the name to edit.
    void ReceiveData(Tarvik::Object* value) override { data = value; }
    Tarvik::Object* data = nullptr;
};
} // namespace boostertest

TARVIK_REGISTER(boostertest::EnableCounter, Game::kGameImage, "GameTests", "EnableCounter")
{
    r.Field("enabled", &boostertest::EnableCounter::enabled);
    r.Method("OnEnable", &boostertest::EnableCounter::OnEnable);
}

TARVIK_REGISTER(boostertest::DataPopup, Game::kGameImage, "GameTests", "DataPopup")
{
    r.Constructor<>();
    r.Field("data", &boostertest::DataPopup::data);
}

// The overlay double comes from its own header. Both interfaces are declared because the feature
// quest test registers it in the popup registry like a window and the quest then speaks to it as
// the tutorial overlay.
TARVIK_REGISTER(overlaytest::LinesOverlay, Game::kGameImage, "GameTests", "LinesOverlay")
{
    r.Implements<Game::ITutorialOverlay>();
    r.Implements<Game::IWindow>();
}

namespace boostertest
{
using namespace canvaspixels;
using namespace Game;
using ZorvaEngine::GameObject;
using ZorvaEngine::Vector2;
using FillMethod = ZorvaEngine::UI::Image::FillMethod;
using Type = ZorvaEngine::UI::Image::Type;

// Three levels: level 1 needs 8 cards and 100 coins, level 2 needs 10 and 250 (colour 2: 12 and 300), level 3
// (the top) 20 and 500. Damage by level 1, 2, 3: 10, 14, 21 for every colour.
constexpr int32_t kTopLevel = 3;
// Indexed by level minus one. The presenter's records turn these into a current value and a gain:
// at level 1 that is 10 and 14 - 10 = 4, at level 2 it is 14 and 21 - 14 = 7.
const int32_t kDamage[] = {10, 14, 21};

// A missing component and a component without a string both read as the empty text, so
// expectations need no null checks. An expected "" therefore does not tell the two apart.
std::string Text(Zorva::Text::RGX_TextBase* text)
{
    return text != nullptr && text->get_text() != nullptr ? text->get_text()->ToUtf8() : "";
}

// SetUp builds everything that needs no window: game data, localization, profile, bus, registry
// and presenter. The windows come from NewWindows, which a test calls itself, because one test
// needs none, some want fewer slots and one fires a signal before any panel exists. NewWindows
// wires the windows to the registry and presenter made in SetUp.
class BoosterPanelTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        // The two classes registered above live in the game image, so it has to be in this list
        // along with the kits and text images whose components the windows use.
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        // A file system may exist already. Only one created here is marked as owned, and TearDown
        // destroys it only then.
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_OwnsFileSystem = true;
        }
        m_Folder.MakeFolder("Documents");
        // Kept in a member and not in a local, because the folders structure receives only a
        // character pointer into this string.
        m_Documents = m_Folder.Path("Documents");
        HostFolders folders;
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
        m_Resources = CreateObjectFromCode<ResourceManager>();
        // The manager has to be in its slot before InstallGameData runs, which adds the economy
        // object to it.
        SetManagerInSlot(ManagerContext::kResourceManager, m_Resources);
        // Both caches are static and outlive a test. They are emptied before the new game data is
        // installed, so that nothing loaded for an earlier test is found again.
        ContentCache::Reset();
        BundleAssetCache::Reset();
        InstallGameData();

        // Sound goes to a function that does nothing. The output is a static, so TearDown sets it
        // back to null.
        GameAudioManager::Output =
            Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda([](Tarvik::String*, int32_t, float) {});
        // Only booster 2 has a title, a description and a detail line, so tests that check those
        // texts use kind 2. {0} takes the number: a gain of 7 gives "Damage +7", 3 missing cards
        // give "3 cards to go".
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "booster.title.2=Fire\nbooster.description.2=Burns\nbooster.detail.2=Flame\n"
            "booster.group.first=Fighters\nbooster.group.second=Casters\n"
            "booster.group.label.first=Strike\nbooster.group.label.second=Spell\n"
            "booster.info.requirement=Damage +{0}\nbooster.info.remaining={0} cards to go\n"
            "booster.upgrade.nocoins=Not enough coins\n"));
        ClientState::ResetForTests();
        m_Bus = Hold(Tarvik::New<Zorva::Kits::SignalBus>());
        m_Registry = Hold(Tarvik::New<PopupService>());
        m_Profile = Hold(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
        // Enough for the upgrades in tests that do not set coins themselves. The price at level 1
        // is 100.
        m_Profile->SetCoins(1000);
        GameServices::s_Profile = m_Profile;
        // Reports go to a backend that sends nothing.
        ClientState::get_Instance()->Initialize(m_Profile, false);
        m_Catalogue = Hold(Tarvik::New<UpgradeCatalogue>());
        m_Catalogue->records->Add(Tarvik::New<BoosterPage>(0, 0));
        // The first number is the profile's selection value and the second the page marker it
        // lights: selection 0 lights marker 0 and selection 7 lights marker 1. A selection without
        // a record, such as 3, lights neither.
        m_Catalogue->records->Add(Tarvik::New<BoosterPage>(7, 1));
        m_Progress = Hold(Tarvik::New<UpgradeProgressSource>());
        m_Presenter = Hold(Tarvik::New<BoosterPanelPresenter>());
        // The presenter gets all its partners here but is not initialized. Tests call Initialize
        // or show the panel after NewWindows, when there are slots to fill.
        m_Presenter->Construct(m_Profile, m_Registry, m_Catalogue, m_Bus, m_Progress);
        // Records the kinds in the order of their upgrades, so a test sees both which boosters
        // were raised and that each purchase was signalled once. The action is held like the other
        // managed objects, and it captures the fixture, which outlives it.
        m_Bus->Subscribe<BoosterUpgradedSignal>(Hold(Tarvik::Action<BoosterUpgradedSignal*>::FromLambda(
            [this](BoosterUpgradedSignal* s) { m_Upgraded.push_back(s->get_Kind()); })));
        Frame(0.1);
    }
    void TearDown() override
    {
        // Pending callbacks run first, while the objects and services they may touch still exist.
        TriggerEndOfFrameCallbacks();
        GameAudioManager::Output = nullptr;
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        ClientState::ResetForTests();
        GameServices::Reset();
        // Dropping the handles lets the collector take the objects. This comes after the static
        // services are reset.
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        // Engine assets are destroyed explicitly; they are tracked in their own list and not
        // through handles.
        for (ZorvaEngine::Object* asset : m_Assets)
            ZorvaEngine::Object::DestroyImmediate(asset);
        m_Assets.clear();
        ContentCache::Reset();
        BundleAssetCache::Reset();
        // The slot is emptied before the manager is deleted, so that nobody finds a dangling
        // manager in between. The caches were reset before that for the same reason.
        SetManagerInSlot(ManagerContext::kResourceManager, nullptr);
        DeleteObjectAndUnregister(m_Resources);
        SetHostFolders(HostFolders());
        // Comes after the host folders are cleared, and leaves alone a file system that was there
        // before the test.
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        ImageTest::TearDown();
    }
    // The fixture's members and the test's locals are plain C++ pointers, so a strong handle keeps
    // the object from being collected until TearDown frees it. Returning the object lets a
    // creation be wrapped in place. Whatever must survive the whole test goes through here.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }

    // Builds one economy object with upgrade steps and damage, then makes it findable in two
    // places under the same asset name: a bundle file in the documents folder and an entry in the
    // resource manager. The file holds only a few words of text; the object with the tables is the
    // resource manager's entry.
    void InstallGameData()
    {
        auto* economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
        economy->UnitUpgrades = Tarvik::New<UnitUpgradeTable>();
        const int32_t cards[] = {8, 10, 20};
        const int32_t coins[] = {100, 250, 500};
        for (int32_t level = 0; level < kTopLevel; ++level)
        {
            UpgradeStep step{};
            // The order is unit, cards, coins. The default carries unit 0, while an entry in
            // PerUnit names the colour it applies to.
            step.Default = UpgradeRequirement{0, cards[level], coins[level], 0, 0};
            step.PerUnit = Tarvik::New<Tarvik::List<UpgradeRequirement>>();
            // Steps are listed from level 1, so index 1 is level 2. There colour 2 pays 300 coins
            // and needs 12 cards, where the others pay 250 and need 10. Tests use this to see that
            // a colour's own entry wins over the default.
            if (level == 1)
                step.PerUnit->Add(UpgradeRequirement{2, 12, 300, 0, 0});
            economy->UnitUpgrades->Steps->Add(step);
        }
        economy->FightingData = Tarvik::New<UnitStatsTable>();
        // Every colour gets the same damage, so differences between kinds in the tests come from
        // their level, cards and requirements alone.
        for (int32_t colour = 1; colour <= 6; ++colour)
        {
            FriendlyDamageData data{};
            data._unitId = colour;
            data._damage = Tarvik::New<Tarvik::List<int32_t>>();
            for (int32_t damage : kDamage)
                data._damage->Add(damage);
            economy->FightingData->FriendlyDamage->Add(data);
        }
        m_Folder.WriteFile("Documents/" + std::string(ContentNames::kGameDataAsset) + ContentNames::kBundleExtension,
                           "game data");
        // The resource manager holds native objects, so the managed economy is unwrapped to its
        // native counterpart first.
        m_Resources->AddResource(
            ContentNames::kGameDataAsset,
            PPtr<::Object>(static_cast<::Object*>(static_cast<ZorvaEngine::Object*>(economy)->GetCachedPtr())));
        m_Assets.push_back(economy);
    }
    // Writes straight into the profile's entry and tells nobody. A panel that is already filled
    // keeps its old numbers until something refreshes it, which the tap test relies on: it sets 6
    // cards and expects them on the bar only after the continue button.
    void SetBooster(int32_t kind, int32_t level, int32_t cards)
    {
        UnitUpgradeEntry* entry = m_Profile->get_UnitUpgrades()->GetEntry(kind);
        entry->Level = level;
        entry->Cards = cards;
    }

    ZorvaEngine::GameObject* Child(const char* name, ZorvaEngine::GameObject* parent)
    {
        return UIObject(name, parent, Vector2(10, 10));
    }
    Zorva::Text::RGX_TextBase* NewText(const char* name, ZorvaEngine::GameObject* parent)
    {
        return Child(name, parent)->AddComponent<Zorva::Text::RGX_TextBase>();
    }
    // A slot whose charge fill is a 200 x 20 bar of its own colour, filled from the left, at the height.
    BoosterSlotView* NewSlot(ZorvaEngine::GameObject* parent, int32_t kind, float y, ZorvaEngine::Color colour)
    {
        // The button, the slot view and the fill share one object tree, with the fill as large as
        // the slot. The pixel test depends on this 200 x 20 size.
        GameObject* go = UIObject("Slot", parent, Vector2(200, 20), Vector2(0, y));
        auto* button = go->AddComponent<ZorvaEngine::UI::Button>();
        auto* slot = go->AddComponent<BoosterSlotView>();
        // The slot's own wake-up takes the same button once the hidden panel first shows.
        slot->button = button;
        slot->kind = kind;
        slot->fill = NewImage("Fill", go, Vector2(200, 20));
        // A plain white sprite leaves the fill's own colour unchanged on screen, so that pixels
        // can be compared with it exactly.
        slot->fill->set_sprite(NewSprite(WhiteTexture(4, 4)));
        // The fill amount cuts the image only in the Filled type, and the horizontal method makes
        // the cut a column that can be measured.
        slot->fill->set_type(Type::Filled);
        slot->fill->set_fillMethod(FillMethod::Horizontal);
        slot->fill->set_color(colour);
        slot->readyObject = Child("Ready", go);
        slot->notReadyObject = Child("NotReady", go);
        slot->lockObject = Child("Lock", go);
        slot->numberText = NewText("Number", go);
        GameObject* iconObject = Child("Icon", go);
        auto* icon = iconObject->AddComponent<BoosterIconView>();
        GameObject* graphicObject = Child("Skeleton", iconObject);
        // The renderer is added on the native side before the skeleton graphic that draws through
        // it; the preview in the information window is set up the same way.
        AddComponent<UI::CanvasRenderer>(*Native(graphicObject));
        icon->graphic = graphicObject->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        slot->icon = icon;
        // The extra object is a sibling of the slot and not its child. Switching off the slot's
        // own object would not hide it, so the slot has to do that itself.
        slot->extraObjects = Tarvik::Array<GameObject*>::New(1);
        (*slot->extraObjects)[0] = Child("Extra", parent);
        return slot;
    }
    // Window 17 with slots of kinds 1 to 6 from top to bottom, two page markers and a pointer; window 18 beside
    // it. Both registered in the registry; the slots' taps listened to.
    void NewWindows(int32_t slotCount = 6)
    {
        // The pixel test tells the bars apart by these colours and lists them again in the same
        // order. A change here has to be made there too.
        static const ZorvaEngine::Color kColours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                                      {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
        GameObject* canvas = CanvasObject();
        GameObject* host = UIObject("BoosterPanel", canvas, Vector2(400, 300));
        // The host stays off while its fields are filled, since components wake up when their
        // object first becomes active. It is switched on at the end, when everything is wired.
        host->SetActive(false);
        m_Panel = Hold(host->AddComponent<BoosterPanelWindow>());
        m_Panel->registry = m_Registry;
        m_Panel->root = UIObject("Root", host, Vector2(400, 300));
        m_Panel->nameText = NewText("Name", m_Panel->root);
        m_Panel->button = Child("Continue", m_Panel->root)->AddComponent<ZorvaEngine::UI::Button>();
        (*m_Panel->pages)[0] = Child("Page0", m_Panel->root);
        (*m_Panel->pages)[1] = Child("Page1", m_Panel->root);
        // The list is created here, whereas the two page markers above are written into an array
        // the window already has.
        m_Panel->slots = Tarvik::New<Tarvik::List<BoosterSlotView*>>();
        // Kinds start at 1, so index 0 becomes kind 1. The heights run 100, 60, 20, -20, -60,
        // -100; with bars 20 high this leaves gaps of 20 and no bar covers another.
        for (int32_t i = 0; i < slotCount; ++i)
            m_Panel->slots->Add(NewSlot(m_Panel->root, i + 1, 100.0f - 40.0f * float(i), kColours[i % 6]));
        m_Panel->pointer = Child("Pointer", m_Panel->root);
        // Sits on the pointer's own object, so it counts each time that object is switched on.
        m_Pointer = m_Panel->pointer->AddComponent<EnableCounter>();
        m_Panel->presenter = m_Presenter;

        GameObject* infoHost = UIObject("BoosterInfo", canvas, Vector2(400, 300));
        // Off during the wiring for the same reason as the panel's host.
        infoHost->SetActive(false);
        m_Info = Hold(infoHost->AddComponent<BoosterInfoWindow>());
        m_Info->registry = m_Registry;
        m_Info->root = UIObject("Root", infoHost, Vector2(10, 10));
        m_Info->closeButton = Child("Close", m_Info->root)->AddComponent<ZorvaEngine::UI::Button>();
        m_Info->upgradeButton = Child("Upgrade", m_Info->root)->AddComponent<ZorvaEngine::UI::Button>();
        m_Info->titleText = NewText("Title", m_Info->root);
        m_Info->kindText = NewText("Kind", m_Info->root);
        m_Info->thirdText = NewText("Third", m_Info->root);
        m_Info->secondText = NewText("Second", m_Info->root);
        m_Info->fourthText = NewText("Fourth", m_Info->root);
        m_Info->levelText = NewText("Level", m_Info->root);
        m_Info->bonusText = NewText("Bonus", m_Info->root);
        m_Info->icon = NewImage("Icon", m_Info->root, Vector2(10, 10));
        // Index 0 is the sprite shown when a record's icon flag is set. The presenter sets that
        // flag for the second group.
        m_Info->iconSprites = Tarvik::Array<ZorvaEngine::Sprite*>::New(2);
        (*m_Info->iconSprites)[0] = NewSprite(WhiteTexture(2, 2));
        (*m_Info->iconSprites)[1] = NewSprite(WhiteTexture(2, 2));
        GameObject* previewObject = Child("Preview", m_Info->root);
        AddComponent<UI::CanvasRenderer>(*Native(previewObject));
        m_Info->preview = previewObject->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        // Seven entries let a kind from 1 to 6 index the arrays directly, with 0 left over.
        m_Info->previewData = Tarvik::Array<Zorva::Kits::Skeletons::SkeletonDataAsset*>::New(7);
        m_Info->previewPositions = Tarvik::Array<ZorvaEngine::Vector3>::New(7);
        m_Info->previewScales = Tarvik::Array<float>::New(7);
        m_Info->previewSecond = Tarvik::New<Tarvik::List<ZorvaEngine::Material*>>();
        // Place and scale differ for each kind, so a wrong index shows up in the checks. Kind 4
        // stands at (4, 8, 0) with scale 1 + 0.5 * 4 = 3.
        for (int32_t kind = 0; kind < 7; ++kind)
        {
            (*m_Info->previewPositions)[kind] = ZorvaEngine::Vector3(float(kind), 2.0f * float(kind), 0.0f);
            (*m_Info->previewScales)[kind] = 1.0f + 0.5f * float(kind);
            m_Info->previewSecond->Add(nullptr);
        }
        m_Info->progressPanel = Child("Progress", m_Info->root);
        m_Info->readyObject = Child("Ready", m_Info->root);
        // The texts and the bar about missing cards are children of the progress panel and
        // disappear with it. Title, level and bonus hang on the root and stay.
        m_Info->remainingText = NewText("Remaining", m_Info->progressPanel);
        m_Info->requirementText = NewText("Requirement", m_Info->progressPanel);
        m_Info->progressFill = NewImage("ProgressFill", m_Info->progressPanel, Vector2(10, 10));
        m_Info->nextLevelText = NewText("NextLevel", m_Info->progressPanel);
        m_Info->totalText = NewText("Total", m_Info->progressPanel);
        m_Info->maxBadge = Child("Max", m_Info->root);

        infoHost->SetActive(true);
        host->SetActive(true);
        // Start is called by hand, because most tests tap the slots or read them straight after
        // this without running a frame.
        for (BoosterSlotView* slot : *m_Panel->slots)
            slot->Start();
    }
    // Valid for kinds 1 up to the slot count given to NewWindows. The tests dereference the result
    // at once.
    BoosterSlotView* SlotOf(int32_t kind) { return m_Panel->FindSlot(kind); }
    // Reads the object's own switch and not whether it is visible on screen. A child that is
    // switched on counts as active even under a hidden parent, so the checks show exactly which
    // objects the code under test switched.
    bool Active(GameObject* go) { return go->get_activeSelf(); }
    bool Active(ZorvaEngine::Component* c) { return c->get_gameObject()->get_activeSelf(); }

    TemporaryFolder m_Folder;
    std::string m_Documents;
    bool m_OwnsFileSystem = false;
    ResourceManager* m_Resources = nullptr;
    std::vector<ZorvaEngine::Object*> m_Assets;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    PopupService* m_Registry = nullptr;
    PlayerProfile* m_Profile = nullptr;
    UpgradeCatalogue* m_Catalogue = nullptr;
    UpgradeProgressSource* m_Progress = nullptr;
    BoosterPanelPresenter* m_Presenter = nullptr;
    BoosterPanelWindow* m_Panel = nullptr;
    BoosterInfoWindow* m_Info = nullptr;
    EnableCounter* m_Pointer = nullptr;
    // Kinds from the upgrade signals, oldest first.
    std::vector<int32_t> m_Upgraded;
    std::vector<Tarvik::GCHandle> m_Held;
};

// ---- the slot ----

TEST_F(BoosterPanelTest, ASlotIsReadyOnlyAtAFullChargeAndItsLockGivesWayWhileReady)
{
    NewWindows(1);
    BoosterSlotView* slot = SlotOf(1);
    struct Case
    {
        const char* what;
        bool locked;
        float charge;
        float fill;
        bool ready;
    };
    // All rows run on the same slot, one after another, so each starts in the state the previous
    // one left. The last row needs this: the slot is still ready from the row before and has to
    // bring its lock back.
    const Case cases[] = {
        {"over full is full", false, 1.5f, 1.0f, true},
        {"just short is not ready", false, 0.999f, 0.999f, false},
        {"below empty is empty", false, -0.5f, 0.0f, false},
        {"locked and ready hides the lock", true, 1.0f, 1.0f, true},
        {"locked and no longer ready shows it again", true, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        slot->SetLocked(c.locked);
        // Locking shows the mark at once, even if the slot is still ready, as at the start of the
        // last row. Only the following SetCharge weighs the charge and hides it.
        EXPECT_EQ(c.locked, Active(slot->lockObject));
        slot->SetCharge(c.charge);
        // The charge is clamped to the range 0 to 1: 1.5 gives 1 and -0.5 gives 0, while 0.999
        // passes unchanged and is not rounded up to ready.
        EXPECT_FLOAT_EQ(c.fill, slot->fill->get_fillAmount());
        EXPECT_EQ(c.ready, Active(slot->readyObject));
        EXPECT_EQ(!c.ready, Active(slot->notReadyObject));
        EXPECT_EQ(c.locked && !c.ready, Active(slot->lockObject));
    }

    // The count names the level and picks the icon's skin; the max text fills the bar but is not ready.
    slot->SetCount(2);
    EXPECT_EQ("Lv.2", Text(slot->numberText));
    EXPECT_EQ("level2", slot->icon->graphic->initialSkinName->ToUtf8());
    // Locked on purpose before ShowInfinite. A full bar set by a charge would hide the lock, but
    // this one does not count as ready, so the lock has to stay.
    slot->SetLocked(true);
    slot->ShowInfinite(3);
    EXPECT_EQ("MAX", Text(slot->numberText));
    EXPECT_FLOAT_EQ(1.0f, slot->fill->get_fillAmount());
    EXPECT_FALSE(Active(slot->readyObject));
    EXPECT_TRUE(Active(slot->notReadyObject));
    EXPECT_TRUE(Active(slot->lockObject));
    EXPECT_EQ("level3", slot->icon->graphic->initialSkinName->ToUtf8());

    // Hiding takes the icon's graphic and the extra objects along.
    slot->SetVisible(false);
    // These are the objects' own switches, so the icon's graphic must have been turned off itself
    // and not merely sit under a hidden slot.
    EXPECT_FALSE(Active(slot));
    EXPECT_FALSE(Active(slot->icon->get_Graphic()));
    EXPECT_FALSE(Active((*slot->extraObjects)[0]));
    slot->SetVisible(true);
    EXPECT_TRUE(Active(slot->icon->get_Graphic()));
    EXPECT_TRUE(Active((*slot->extraObjects)[0]));
}

// ---- the panel ----

TEST_F(BoosterPanelTest, PagesPointerAndTheKindOperationsOfThePanel)
{
    // Three slots only, so that kind 4 is missing for the null reference checks further down.
    NewWindows(3);
    m_Panel->Show();
    m_Panel->ShowPage(Tarvik::New<BoosterPage>(7, 1));
    EXPECT_FALSE(Active((*m_Panel->pages)[0]));
    EXPECT_TRUE(Active((*m_Panel->pages)[1]));
    // No page is a valid argument and switches both markers off.
    m_Panel->ShowPage(nullptr);
    EXPECT_FALSE(Active((*m_Panel->pages)[0]));
    EXPECT_FALSE(Active((*m_Panel->pages)[1]));

    // The pointer jumps to another slot and starts again even though it is showing already.
    m_Panel->PointAt(1);
    // Taken after the first PointAt, so enablings up to then do not matter. The next call must add
    // exactly one, which happens only if the pointer goes off and on again.
    const int32_t enabled = m_Pointer->enabled;
    EXPECT_TRUE(Active(m_Panel->pointer));
    m_Panel->PointAt(3);
    EXPECT_EQ(enabled + 1, m_Pointer->enabled);
    const ZorvaEngine::Vector3 at = m_Panel->pointer->get_transform()->get_position();
    const ZorvaEngine::Vector3 slot = SlotOf(3)->get_transform()->get_position();
    EXPECT_FLOAT_EQ(slot.x, at.x);
    EXPECT_FLOAT_EQ(slot.y, at.y);
    // Guards against a pointer that never moved: slot 1 is at height 100 and slot 3 at height 20.
    EXPECT_NE(SlotOf(1)->get_transform()->get_position().y, at.y);

    // A kind without a slot is a null reference for every kind operation.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"visible", [this] { m_Panel->SetSlotVisible(4, true); }},
        {"charge", [this] { m_Panel->SetSlotCharge(4, 1, 0.5f); }},
        {"locked", [this] { m_Panel->SetSlotLocked(4, true); }},
        {"infinite", [this] { m_Panel->ShowSlotInfinite(4, 3); }},
        {"pointer", [this] { m_Panel->PointAt(0); }},
    };
    for (const auto& [what, call] : calls)
    {
        // Stays empty when the call raises nothing, and the comparison below then fails. Managed
        // exceptions arrive wrapped, so the kind is recognised by its class name.
        std::string raised;
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            raised = e.Get()->GetClass()->Name();
        }
        EXPECT_EQ("NullReferenceException", raised) << what;
    }
}

TEST_F(BoosterPanelTest, ATapOnASlotOpensTheInformationFirstThenRaisesSlotClicked)
{
    NewWindows();
    SetBooster(2, 1, 3);
    std::vector<std::string> seen;
    // The listener is added before the presenter is initialized and must still find the window
    // open. The order therefore may not depend on who subscribed first.
    m_Panel->add_SlotClicked(Hold(Tarvik::Action<int32_t>::FromLambda(
        [this, &seen](int32_t kind) {
            seen.push_back(std::to_string(kind) + (m_Info->get_IsShown() ? " after the window" : " before the window"));
        })));
    EXPECT_FALSE(m_Info->get_IsShown());
    m_Presenter->Initialize();
    SlotOf(2)->button->get_onClick()->Invoke();
    EXPECT_EQ(std::vector<std::string>{"2 after the window"}, seen);
    ASSERT_NE(nullptr, m_Info->current);
    EXPECT_EQ(2, m_Info->current->kind);
    EXPECT_EQ("Fire", Text(m_Info->titleText));

    // Continuing refreshes the panel from the profile and takes the pointer away.
    int closed = 0;
    m_Panel->add_Closed(Hold(Tarvik::Action<>::FromLambda([&closed] { ++closed; })));
    m_Panel->PointAt(2);
    // Changes the profile behind the filled panel. Only the continue button below may bring the
    // new numbers to the slot: 6 of 12 cards is half a bar.
    SetBooster(2, 2, 6);
    m_Panel->button->get_onClick()->Invoke();
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(Active(m_Panel->pointer));
    EXPECT_EQ("Lv.2", Text(SlotOf(2)->numberText));
    EXPECT_FLOAT_EQ(0.5f, SlotOf(2)->fill->get_fillAmount()) << "colour 2 needs 12 cards at level 2";
}

// The tutorial quests' stages on windows 17 and 18, each on the screen's own path: the panel's action is its
// continue, its value the slot tapped; the information window's action is the upgrade, not the close.
TEST_F(BoosterPanelTest, TheQuestStagesHearThePanelsContinueAndSlotTapsAndTheInformationsUpgrade)
{
    NewWindows();
    // Kinds 1 and 2 lack cards, so their information shows progress. Kind 3 has its 8 of 8 cards,
    // and the upgrade button appears for it alone.
    SetBooster(1, 1, 3);
    SetBooster(2, 1, 3);
    SetBooster(3, 1, 8);
    m_Presenter->Initialize();
    auto* continued = Tarvik::New<Game::ScreenActionStage>(9, m_Panel, nullptr);
    auto* secondSlot = Tarvik::New<Game::ScreenValueStage>(m_Panel, 2, nullptr, false);
    auto* upgraded = Tarvik::New<Game::ScreenActionStage>(9, m_Info, nullptr);
    // All three stages listen at the same time. Each tap below is therefore also a check that the
    // stages it is not meant for stay open.
    for (Game::QuestStage* stage : {static_cast<Game::QuestStage*>(continued), static_cast<Game::QuestStage*>(secondSlot),
                                    static_cast<Game::QuestStage*>(upgraded)})
        stage->Begin();

    SlotOf(1)->button->get_onClick()->Invoke();
    EXPECT_FALSE(secondSlot->get_IsCompleted()) << "slot 1";
    m_Info->closeButton->get_onClick()->Invoke();
    EXPECT_FALSE(upgraded->get_IsCompleted()) << "closing is no upgrade";
    EXPECT_FALSE(continued->get_IsCompleted()) << "no continue yet";
    SlotOf(2)->button->get_onClick()->Invoke();
    EXPECT_TRUE(secondSlot->get_IsCompleted());
    // The window is still open on kind 2. Tapping another slot replaces its content without
    // closing it first.
    SlotOf(3)->button->get_onClick()->Invoke();
    // Stops the test here if the button is hidden, since the click below would then say nothing
    // about what a player can do.
    ASSERT_TRUE(Active(m_Info->upgradeButton)) << "kind 3 has its cards";
    m_Info->upgradeButton->get_onClick()->Invoke();
    EXPECT_TRUE(upgraded->get_IsCompleted());
    m_Panel->button->get_onClick()->Invoke();
    EXPECT_TRUE(continued->get_IsCompleted());

    // A passive value stage never listens.
    auto* passive = Tarvik::New<Game::ScreenValueStage>(m_Panel, 2, nullptr, true);
    passive->Begin();
    SlotOf(2)->button->get_onClick()->Invoke();
    EXPECT_FALSE(passive->get_IsCompleted());
}

// Feature quest 7 from the manager's own factory, end to end on windows 17 and 18: it begins when the progress
// notification comes at highest level 8, waits for the panel's continue (300 ms on), then for a tap on slot 2
// (not slot 1), then for the information window's upgrade, shows each stage's messages a tap at a time and ends
// recorded in the profile by its id alone.
TEST_F(BoosterPanelTest, FeatureQuestSevenRunsOnThePanelAndTheInformationWindowIntoTheProfile)
{
    // Time moves only when the test advances this clock, so the 300 ms delay is checked exactly
    // and without waiting.
    Tarvik::VirtualTaskClock tasks;
    Tarvik::SetTaskClock(&tasks);
    // Puts the default clock back however the test ends, including an early return from a failed
    // ASSERT. It is declared after the clock and so destroyed before it, which keeps the global
    // pointer from outliving the clock.
    struct ClockBack
    {
        ~ClockBack() { Tarvik::SetTaskClock(nullptr); }
    } clockBack;
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    // Advances in steps of 10 ms and runs the posted continuations after each step. Four passes
    // let a continuation that posts another finish within the same step. The time is rounded up to
    // whole steps: wait(290) makes 29 steps, wait(295) would make 30.
    const auto wait = [&tasks](int64_t milliseconds)
    {
        for (int64_t t = 0; t < milliseconds; t += 10)
        {
            tasks.Advance(10);
            for (int i = 0; i < 4; ++i)
                ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        }
    };
    // Static because the overlay keeps a pointer to it and lives until TearDown, after the test
    // body has ended. It is cleared first, as it would keep its lines if the test ran again in the
    // same process.
    static std::vector<std::string> lines;
    lines.clear();
    NewWindows();
    SetBooster(1, 1, 8);
    SetBooster(2, 1, 8);
    m_Presenter->Initialize();
    auto* overlay = Hold(Tarvik::New<overlaytest::LinesOverlay>());
    overlay->lines = &lines;
    // Has to come before AttachOverlay. The manager is given the registry and not the overlay
    // itself.
    m_Registry->Register(QuestManager::kOverlayKey, overlay);
    auto* tracker = Hold(Tarvik::New<ProgressTracker>());
    // The quest begins only at highest level 8, so this is set before the progress notification is
    // raised.
    m_Profile->SetLastLevelUnlocked(8);
    auto* manager =
        Hold(Tarvik::New<QuestManager>(m_Registry, m_Profile, nullptr, nullptr, nullptr, nullptr, nullptr, tracker, m_Bus));
    manager->AttachOverlay();
    // Drops whatever attaching the overlay wrote, so that the first expectation sees the quest's
    // own lines only.
    lines.clear();
    // Raises the tracker's notification by hand. Without a subscriber the delegate is null and
    // nothing happens, which the first expectation would then reveal.
    const auto progressed = [tracker]
    {
        if (tracker->Changed != nullptr)
            tracker->Changed->Invoke();
    };
    // Hands out the lines and leaves the list empty, so each expectation covers just what was said
    // since the previous one.
    const auto take = []
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    };
    using Lines = std::vector<std::string>;

    progressed();
    EXPECT_EQ(Lines{"tutorial.7.5"}, take()) << "the opening; the first stage's message waits for a tap";
    SlotOf(2)->button->get_onClick()->Invoke();
    m_Info->closeButton->get_onClick()->Invoke();
    overlay->Continue();
    overlay->Continue();
    // The extra parentheses keep the macro from splitting the list at its comma. The early tap on
    // slot 2 left no trace; both lines come from the two taps on the overlay.
    EXPECT_EQ((Lines{"tutorial.7.1", "hide 1"}), take()) << "slot 2 before its stage does not count";
    m_Panel->button->get_onClick()->Invoke();
    // The two waits bracket the delay: nothing may appear after 290 ms, and 10 ms more makes 300.
    wait(290);
    EXPECT_EQ(Lines{}, take());
    wait(10);
    EXPECT_EQ(Lines{"tutorial.7.2"}, take()) << "300 ms after the panel's continue";
    overlay->Continue();
    overlay->Continue();
    SlotOf(1)->button->get_onClick()->Invoke();
    m_Info->closeButton->get_onClick()->Invoke();
    EXPECT_EQ((Lines{"tutorial.7.3", "hide 1"}), take()) << "slot 1 is not the stage's slot";
    SlotOf(2)->button->get_onClick()->Invoke();
    EXPECT_EQ(Lines{"tutorial.7.4"}, take());
    ASSERT_TRUE(m_Info->get_IsShown()) << "the tap opened the information on booster 2";
    overlay->Continue();
    EXPECT_EQ(Lines{"hide 1"}, take()) << "the blank message ends the sequence";
    // The last message has gone, but the quest still waits for the upgrade. Recording it at this
    // point would be too early.
    EXPECT_FALSE(m_Profile->IsQuestIdDone(7));
    m_Info->upgradeButton->get_onClick()->Invoke();
    EXPECT_EQ(Lines{"tutorial.7.6"}, take()) << "the closing";
    EXPECT_EQ(std::vector<int32_t>{2}, m_Upgraded);
    EXPECT_TRUE(m_Profile->IsQuestIdDone(7));
    EXPECT_EQ(0, m_Profile->get_QuestProgress()->LevelIds->Count()) << "a feature quest records no level";
    overlay->Continue();
    // The quest's end runs through tasks, so they need time to finish before the overlay is
    // checked.
    wait(100);
    EXPECT_EQ(Lines{"hide 0"}, take());
    EXPECT_FALSE(overlay->get_IsShown()) << "the finished quest closed the overlay";
}

// ---- the information window ----

TEST_F(BoosterPanelTest, TheInformationWindowShowsTheUpgradeTheProgressOrTheMaxBadge)
{
    NewWindows();
    struct Case
    {
        const char* what;
        bool maxed;
        int32_t remaining;
        bool badge, ready, upgrade, progress;
    };
    // Maxed outranks the remaining cards, as the first row shows with 5 still missing. The ready
    // object is hidden only in the row that offers the upgrade.
    const Case cases[] = {
        {"maxed, whatever remains", true, 5, true, true, false, false},
        {"maxed with nothing remaining", true, 0, true, true, false, false},
        {"nothing remaining: the upgrade", false, 0, false, false, true, false},
        {"cards remaining: the progress", false, 3, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The record is filled by hand, without the presenter. Level 2 with 14 damage and a gain
        // of 7 must give next level 3 and total 14 + 7 = 21.
        auto* info = Tarvik::New<BoosterInfo>();
        info->kind = 4;
        info->level = 2;
        info->bonus = 14;
        info->value = 7;
        info->maxed = c.maxed;
        info->remaining = c.remaining;
        info->progress = 0.7f;
        info->iconFlag = true;
        // Bar and text are emptied before each showing. Values left from another row could
        // otherwise look as if this showing had written them.
        m_Info->progressFill->set_fillAmount(0.0f);
        m_Info->remainingText->set_text(Tarvik::String::Empty());
        m_Info->Show(info);
        EXPECT_EQ(c.badge, Active(m_Info->maxBadge));
        EXPECT_EQ(c.ready, Active(m_Info->readyObject));
        EXPECT_EQ(c.upgrade, Active(m_Info->upgradeButton));
        EXPECT_EQ(c.progress, Active(m_Info->progressPanel));
        EXPECT_EQ("2", Text(m_Info->levelText));
        EXPECT_EQ("14", Text(m_Info->bonusText));
        EXPECT_EQ((*m_Info->iconSprites)[0], m_Info->icon->get_sprite());
        // The texts of the progress are written only while it shows.
        EXPECT_EQ(c.progress ? "3 cards to go" : "", Text(m_Info->remainingText));
        EXPECT_FLOAT_EQ(c.progress ? 0.7f : 0.0f, m_Info->progressFill->get_fillAmount());
        if (c.progress)
        {
            EXPECT_EQ("Damage +7", Text(m_Info->requirementText));
            EXPECT_EQ("3", Text(m_Info->nextLevelText));
            EXPECT_EQ("21", Text(m_Info->totalText));
        }
        // The kind's colour on its label; the preview at the kind's place and scale, on the level's skin.
        const ZorvaEngine::Color colour = m_Info->kindText->get_color();
        const ZorvaEngine::Color expected = UnitColors::ColorOf(4);
        EXPECT_FLOAT_EQ(expected.r, colour.r);
        EXPECT_FLOAT_EQ(expected.g, colour.g);
        EXPECT_FLOAT_EQ(4.0f, m_Info->preview->get_transform()->get_localPosition().x);
        EXPECT_FLOAT_EQ(3.0f, m_Info->preview->get_transform()->get_localScale().y);
        EXPECT_EQ("level2", m_Info->preview->initialSkinName->ToUtf8());
        m_Info->Hide();
    }
    // Show accepts any object but raises on a record of the wrong type.
    EXPECT_ANY_THROW(m_Info->Show(Tarvik::New<BoosterPage>()));
}

TEST_F(BoosterPanelTest, AnUpgradePaysRaisesTheLevelAndAMissingCoinNoticeLeavesThePresenterUnsubscribed)
{
    NewWindows();
    // Stands in for the message box, so that the notice and its arguments can be inspected.
    auto* messageBox = Hold(Tarvik::New<DataPopup>());
    m_Registry->Register(WindowIds::kMessageBoxWindow, messageBox);
    m_Presenter->Initialize();

    // Enough cards at level 1: the upgrade costs 100 coins, exactly what the player has.
    SetBooster(3, 1, 8);
    // Exactly the price, to show that equal is enough. The counterpart below has 99 coins.
    m_Profile->SetCoins(100);
    m_Presenter->ShowBoosterInfo(3, true);
    EXPECT_TRUE(Active(m_Info->upgradeButton));
    EXPECT_EQ(100, m_Info->current->price);
    m_Info->upgradeButton->get_onClick()->Invoke();
    EXPECT_EQ(0, m_Profile->get_Coins());
    EXPECT_EQ(2, m_Profile->get_UnitUpgrades()->GetLevel(3));
    EXPECT_EQ(std::vector<int32_t>{3}, m_Upgraded);
    EXPECT_FALSE(m_Info->get_IsShown());
    EXPECT_FALSE(messageBox->get_IsShown());
    EXPECT_EQ("Lv.2", Text(SlotOf(3)->numberText));
    // The upgrade uses up the 8 cards, so the bar starts again at 0 of the 10 needed at level 2.
    // Had they been kept, it would stand at 0.8.
    EXPECT_FLOAT_EQ(0.0f, SlotOf(3)->fill->get_fillAmount());
    EXPECT_TRUE(Active(m_Panel->pointer));
    EXPECT_FLOAT_EQ(SlotOf(3)->get_transform()->get_position().y, m_Panel->pointer->get_transform()->get_position().y);

    // Too few coins: only the notice, and the window no longer speaks to the presenter.
    SetBooster(1, 1, 8);
    m_Profile->SetCoins(99);
    m_Presenter->ShowBoosterInfo(1, true);
    m_Info->upgradeButton->get_onClick()->Invoke();
    EXPECT_EQ(99, m_Profile->get_Coins());
    EXPECT_EQ(1, m_Profile->get_UnitUpgrades()->GetLevel(1));
    EXPECT_FALSE(m_Info->get_IsShown());
    EXPECT_TRUE(messageBox->get_IsShown());
    // The cast gives null for any other type, and the ASSERT stops before the message is read.
    auto* notice = Tarvik::As<MessageBoxArgs>(messageBox->data);
    ASSERT_NE(nullptr, notice);
    EXPECT_EQ("Not enough coins", notice->message->ToUtf8());
    messageBox->Hide();
    // Now the coins would suffice, so a handler that was still attached would pay and show it. The
    // click method is called directly because the window is hidden.
    m_Profile->SetCoins(500);
    m_Info->OnUpgradeClick();
    EXPECT_EQ(500, m_Profile->get_Coins()) << "no longer subscribed";
    EXPECT_FALSE(messageBox->get_IsShown());

    // Opening twice before the tap still pays once; opening again subscribes again.
    m_Presenter->ShowBoosterInfo(1, true);
    // The second opening must not add a second subscription. One tap pays once: 500 - 100 = 400
    // coins, one level and one signal.
    m_Presenter->ShowBoosterInfo(1, true);
    m_Info->upgradeButton->get_onClick()->Invoke();
    EXPECT_EQ(400, m_Profile->get_Coins());
    EXPECT_EQ(2, m_Profile->get_UnitUpgrades()->GetLevel(1));
    EXPECT_EQ((std::vector<int32_t>{3, 1}), m_Upgraded);

    // Closing unsubscribes as well.
    m_Presenter->ShowBoosterInfo(1, true);
    m_Info->closeButton->get_onClick()->Invoke();
    EXPECT_FALSE(m_Info->get_IsShown());
    m_Info->OnUpgradeClick();
    EXPECT_EQ(400, m_Profile->get_Coins());
}

// ---- the presenter's records and refresh ----

TEST_F(BoosterPanelTest, TheInformationRecordOfAKindFollowsItsLevelCardsAndGroup)
{
    // No windows are built here: BuildInfo works from the profile, the tables and the localization
    // alone.
    struct Case
    {
        const char* what;
        int32_t kind, level, cards;
        int32_t remaining, bonus, value, price;
        float progress;
        bool maxed, secondGroup;
    };
    // Remaining is the need minus the cards and may go negative: 12 cards of 10 give -2, with a
    // progress of 1.2 that is not clamped. Level 0 has no damage yet, so its gain is level 1's
    // full 10, while need and price are those of level 1. At the top level remaining, gain and
    // price are 0, though progress still divides by that level's 20 cards: 4 / 20 = 0.2.
    const Case cases[] = {
        {"level 1 of the first group", 1, 1, 3, 5, 10, 4, 100, 3.0f / 8.0f, false, false},
        {"level 0 reads level 1's entry", 6, 0, 2, 6, 0, 10, 100, 2.0f / 8.0f, false, false},
        {"colour 2's own entry at level 2", 2, 2, 5, 7, 14, 7, 300, 5.0f / 12.0f, false, false},
        {"the top level: nothing missing, gained or paid", 1, 3, 4, 0, 21, 0, 0, 4.0f / 20.0f, true, false},
        {"colour 3 is of the second group", 3, 1, 0, 8, 10, 4, 100, 0.0f, false, true},
        {"colour 4 too, with more cards than needed", 4, 2, 12, -2, 14, 7, 250, 12.0f / 10.0f, false, true},
        {"colour 5 too", 5, 1, 1, 7, 10, 4, 100, 1.0f / 8.0f, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetBooster(c.kind, c.level, c.cards);
        BoosterInfo* info = m_Presenter->BuildInfo(c.kind);
        EXPECT_EQ(c.kind, info->kind);
        EXPECT_EQ(c.level, info->level);
        EXPECT_FLOAT_EQ(float(c.cards), info->cardsOwned);
        EXPECT_EQ(c.remaining, info->remaining);
        EXPECT_EQ(c.bonus, info->bonus);
        EXPECT_EQ(c.value, info->value);
        EXPECT_EQ(c.price, info->price);
        EXPECT_FLOAT_EQ(c.progress, info->progress);
        EXPECT_EQ(c.maxed, info->maxed);
        // The icon flag carries the group. Colours 3, 4 and 5 belong to the second, 1, 2 and 6 to
        // the first.
        EXPECT_EQ(c.secondGroup, info->iconFlag);
        EXPECT_EQ(c.secondGroup ? "Casters" : "Fighters", info->third->ToUtf8());
        EXPECT_EQ(c.secondGroup ? "Spell" : "Strike", info->fourth->ToUtf8());
    }
    BoosterInfo* fire = m_Presenter->BuildInfo(2);
    EXPECT_EQ("Fire", fire->title->ToUtf8());
    EXPECT_EQ("Burns", fire->second->ToUtf8());
    EXPECT_EQ("Flame", fire->kindLabel->ToUtf8());
}

TEST_F(BoosterPanelTest, InitializeRefreshesKindsOneToTheSlotCountWithNameAndPage)
{
    NewWindows();
    m_Profile->set_PlayerName(Tarvik::String::New("Mira"));
    m_Profile->SetUnitSelectionValue(7);
    m_Profile->SetLastLevelUnlocked(9); // colours 4 and 5 still locked
    SetBooster(1, 1, 2);
    SetBooster(2, 3, 0);
    // Colours 6 and 1 get the same factor and differ only in the flag. With false the slot shows
    // its lock mark, with true it does not.
    m_Progress->entries->Set(6, Tarvik::New<UpgradeProgressEntry>(0.5f, false));
    m_Progress->entries->Set(1, Tarvik::New<UpgradeProgressEntry>(0.5f, true));
    // Removes colour 0's entry, so that its return would give away a refresh that started at 0
    // instead of 1.
    m_Profile->get_UnitUpgrades()->Units->Remove(0);
    m_Presenter->Initialize();

    EXPECT_FALSE(m_Profile->get_UnitUpgrades()->Units->ContainsKey(0)) << "colour 0 is never refreshed";
    EXPECT_EQ("Mira", Text(m_Panel->nameText));
    EXPECT_TRUE(Active((*m_Panel->pages)[1]));
    EXPECT_FALSE(Active((*m_Panel->pages)[0]));
    for (int32_t kind = 1; kind <= 6; ++kind)
    {
        SCOPED_TRACE(kind);
        BoosterSlotView* slot = SlotOf(kind);
        EXPECT_EQ(kind != 4 && kind != 5, Active(slot));
        EXPECT_EQ(kind == 6, Active(slot->lockObject));
        // Kinds 3 to 6 were never set and read as level 1. Kind 2 is at the top level and shows
        // the max text.
        EXPECT_EQ(kind == 2 ? "MAX" : "Lv.1", Text(slot->numberText));
    }
    // 2 of 8 cards. Kind 2 has no cards at all, yet its bar is full because it is at the top
    // level, and it still does not count as ready.
    EXPECT_FLOAT_EQ(0.25f, SlotOf(1)->fill->get_fillAmount());
    EXPECT_FLOAT_EQ(1.0f, SlotOf(2)->fill->get_fillAmount());
    EXPECT_FALSE(Active(SlotOf(2)->readyObject));

    // A selection no page has lights none; another kind of progress is an argument error.
    m_Profile->SetUnitSelectionValue(3);
    m_Presenter->Refresh();
    EXPECT_FALSE(Active((*m_Panel->pages)[0]));
    EXPECT_FALSE(Active((*m_Panel->pages)[1]));
    // Colour progress is the only kind asked for here that has an answer. A colour without an
    // entry reads as factor 1, which means unmarked.
    EXPECT_ANY_THROW(m_Progress->GetProgress(2, 1));
    EXPECT_FLOAT_EQ(1.0f, m_Progress->GetProgress(1, 3));

    // The name editor opens only when registered; a confirmed name reaches the panel.
    m_Presenter->OpenRename();
    auto* rename = Hold(Tarvik::New<DataPopup>());
    m_Registry->Register(BoosterPanelPresenter::kRenameWindowId, rename);
    m_Presenter->OpenRename();
    EXPECT_TRUE(rename->get_IsShown());
    EXPECT_EQ("Mira", Tarvik::Cast<Tarvik::String>(rename->data)->ToUtf8());
    m_Bus->Fire(Tarvik::New<ProfileEditRequest>()->SetName(Tarvik::String::New("Oskar")));
    EXPECT_EQ("Oskar", Text(m_Panel->nameText));
}

// The value table fills the progress source: a colour whose factor is not 1 shows its slot's lock mark, one whose
// factor is 1 or that the table lacks shows none; filling again replaces the colour's entry.
TEST_F(BoosterPanelTest, TheValueTableFillsTheProgressSourceSoThatAColourWithAFactorOtherThanOneIsMarked)
{
    NewWindows();
    // High enough to unlock all colours. At level 9 the refresh test finds slots 4 and 5 hidden.
    m_Profile->SetLastLevelUnlocked(2000);
    auto* table = Hold(ZorvaEngine::ScriptableObject::CreateInstance<ValueTable>());
    table->Factors->Add(Tarvik::New<ValueTableEntry>(1, 1.0f));
    table->Factors->Add(Tarvik::New<ValueTableEntry>(5, 1.5f));
    table->Factors->Add(Tarvik::New<ValueTableEntry>(6, 0.25f));
    m_Progress->Fill(table);
    // Filling from no table must leave the earlier entries in place; the marks on 5 and 6 below
    // depend on it.
    m_Progress->Fill(nullptr);
    m_Presenter->Initialize();
    for (int32_t kind = 1; kind <= 6; ++kind)
        EXPECT_EQ(kind == 5 || kind == 6, Active(SlotOf(kind)->lockObject)) << kind;
    EXPECT_FLOAT_EQ(0.25f, m_Progress->GetProgress(UpgradeProgressSource::kColourProgress, 6));
    EXPECT_FLOAT_EQ(1.0f, m_Progress->GetProgress(UpgradeProgressSource::kColourProgress, 3)) << "not in the table";
    (*table->Factors)[1]->Value = 1.0f;
    // Changing the table alone does nothing. Colour 5's new factor of 1 counts only after another
    // Fill, and the slot shows it after the refresh.
    m_Progress->Fill(table);
    m_Presenter->Refresh();
    EXPECT_FALSE(Active(SlotOf(5)->lockObject));
    // The table is not in the fixture's asset list, so the test destroys it itself.
    ZorvaEngine::Object::DestroyImmediate(table);
}

TEST_F(BoosterPanelTest, ANameConfirmedBeforeThePanelOpenedWaitsForTheOpening)
{
    // The first start asks for a name before any panel exists.
    m_Bus->Fire(Tarvik::New<ProfileEditRequest>()->SetName(Tarvik::String::New("Oskar")));
    NewWindows();
    // The name is also put into the profile, which is where the opening panel gets it. Initialize
    // is not called in this test; Show alone has to fill the panel.
    m_Profile->set_PlayerName(Tarvik::String::New("Oskar"));
    m_Panel->Show();
    EXPECT_EQ("Oskar", Text(m_Panel->nameText));
    EXPECT_EQ("Lv.1", Text(SlotOf(1)->numberText)) << "showing the panel fills it";
}

// ---- pixels ----

TEST_F(BoosterPanelTest, EachSlotsChargeFillEndsAtThePixelColumnItsChargePutsItAt)
{
    NewWindows();
    // Without this, slots 4 and 5 would stay hidden and their bars would be missing from the
    // picture.
    m_Profile->SetLastLevelUnlocked(2000);
    // Cards over the 8 needed at level 1 (colour 2: over its own 12 at level 2), and one kind at the top level
    // (a full bar).
    const int32_t cards[] = {0, 3, 4, 6, 8, 0};
    const int32_t levels[] = {1, 2, 1, 1, 1, kTopLevel};
    // The expected shares by kind: 0 of 8, 3 of 12, 4 of 8, 6 of 8, 8 of 8, and a full bar for the
    // top level whatever its cards.
    const float fills[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    const Pixel colours[] = {PixelOf(255, 0, 0),   PixelOf(0, 255, 0),   PixelOf(0, 0, 255),
                             PixelOf(255, 255, 0), PixelOf(0, 255, 255), PixelOf(255, 0, 255)};
    for (int32_t kind = 1; kind <= 6; ++kind)
        SetBooster(kind, levels[kind - 1], cards[kind - 1]);
    m_Panel->Show();
    // Switches off what could be drawn over the bars, leaving the fills to be read by colour.
    for (BoosterSlotView* slot : *m_Panel->slots)
    {
        slot->readyObject->SetActive(false);
        slot->numberText->get_gameObject()->SetActive(false);
    }

    const std::vector<uint8_t> pixels = DrawFrame();
    // The bars are 200 pixels wide in the 400-pixel canvas: from column 100, each its charge's share.
    for (int32_t kind = 1; kind <= 6; ++kind)
    {
        SCOPED_TRACE(kind);
        // The start values lie outside the picture on the opposite sides, so the first matching
        // pixel replaces both.
        int first = kWidth, last = -1, lit = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (SameColour(colours[kind - 1], At(pixels, x, y)))
                {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    ++lit;
                }
        const int width = int(std::lround(fills[kind - 1] * 200.0f));
        // An empty bar has no first or last column, so it is checked by its pixel count alone.
        if (width == 0)
        {
            EXPECT_EQ(0, lit);
            continue;
        }
        EXPECT_EQ(100, first);
        // For a quarter charge the width is 50 and the last column 100 + 50 - 1 = 149. One column
        // of tolerance allows for how the edge is rasterized.
        EXPECT_NEAR(100 + width - 1, last, 1);
        // The count catches gaps that the two end columns would miss. A quarter bar has 50 * 20 =
        // 1000 pixels, and the tolerance of 40 equals two columns of 20 rows.
        EXPECT_NEAR(width * 20, lit, 40);
    }
}
} // namespace boostertest
