#pragma once
// The shop and reward screens on real components, on the game's clock moved by hand: a profile in memory,
// the reward catalogues filled by hand with the applier granting into the profile, the points progress at a
// chosen player level, the reveal window with three skeletons on the test rig (whose animations carry the
// names the window plays), the item reward window, the offer timer and a stand-in collect window.

#include "game/Tests/FramesFixture.h"
#include "game/Tests/SceneCleanup.h"

#include "game/board/config/Economy.h"
#include "game/board/config/RewardBundle.h"
#include "game/board/config/UnitSprites.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/GameFlow.h"
#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/EventParameters.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/Rewards.h"
#include "game/meta/rewards/RewardApplier.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/shop/OfferTimerWidget.h"
#include "game/ui/shop/RewardArgs.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/shop/RewardWindows.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/WindowBase.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace shoptest
{
using Tarvik::DateTime;
using UiObject = ZorvaEngine::GameObject;

constexpr int64_t kTicksPerHour = DateTime::kTicksPerHour;

// A window of a chosen id that only shows and hides: the collect window's place in the shop's tests.
class StandInWindow final : public Game::WindowBase
{
    TARVIK_CLASS(StandInWindow, Game::WindowBase)

public:
    int32_t get_Id() override { return id; }
    int32_t id = 29;
    int32_t shows = 0;
    Tarvik::Object* lastArgs = nullptr;

protected:
    void OnBeforeShow() override { ++shows; }
    void OnBeforeShow(Tarvik::Object* args) override
    {
        ++shows;
        lastArgs = args;
    }
};

// Keeps the names and parameters of the events the client state reports.
class RecordingBackend final : public Tarvik::Object, public Game::IBackendClient
{
    TARVIK_CLASS(RecordingBackend, Tarvik::Object)

public:
    void Flush(bool) override {}
    void Report(Tarvik::String* name, Game::EventDictionary* parameters) override
    {
        names->Add(name);
        this->parameters->Add(parameters);
    }
    void Enqueue(Game::BackendEvent*) override {}
    Game::BackendEvent* CreateEvent(Tarvik::String*, Game::EventDictionary*) override { return nullptr; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (Tarvik::String* name : *names)
            out.push_back(name->ToUtf8());
        return out;
    }

    // The value reported under the key by the event at the index, or null.
    Tarvik::Object* Parameter(int32_t index, const char* key) const
    {
        for (auto& entry : *(*parameters)[index])
            if (entry.key->ToUtf8() == key)
                return entry.value;
        return nullptr;
    }

    Tarvik::List<Tarvik::String*>* names = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    Tarvik::List<Game::EventDictionary*>* parameters = Tarvik::New<Tarvik::List<Game::EventDictionary*>>();
};

// A flow state that only has a name: reports carry the state the game is in.
class NamedState final : public Game::GameState
{
    TARVIK_CLASS(NamedState, Game::GameState)

public:
    NamedState(int32_t kind, const char* text) : Game::GameState(kind), name(Tarvik::String::New(text)) {}
    Tarvik::String* Name() override { return name; }
    void Enter(Tarvik::Object*) override {}
    void Run(Game::StateTransition*) override {}

    Tarvik::String* name = nullptr;
};

// The rig's animations under the reveal window's names: open and idle, and both with every count 0 to 8.
std::string RevealRig();

class ShopTest : public gametest::FramesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static UiObject* Object(const char* name, UiObject* parent = nullptr);
    static DateTime At(int day, int hour, int minute, int second = 0)
    {
        return DateTime::FromParts(2031, 3, day, hour, minute, second, DateTime::kLocal);
    }
    // The player's level in the points progress.
    void SetLevel(int32_t level);
    // Files a claim of the rewards under the id of the catalogue of the kind.
    void File(int32_t kind, int32_t id, std::initializer_list<Game::ProfileReward*> rewards);
    // Rewards whose icons come from the fixture's empty sprite provider.
    template <class R> R* Pictured(R* reward)
    {
        reward->spriteProvider = sprites;
        if constexpr (std::is_same_v<R, Game::UnitUpgradeReward>)
            reward->unitSprites = unitSprites;
        return reward;
    }
    Game::CoinsReward* Coins(int32_t amount) { return Pictured(Tarvik::New<Game::CoinsReward>(amount)); }
    Game::EnergyReward* Energy(int32_t amount) { return Pictured(Tarvik::New<Game::EnergyReward>(amount)); }

    Game::RewardRevealWindow* NewRevealWindow(int32_t rows = 8);
    Game::ItemRewardWindow* NewItemRewardWindow(int32_t rows);
    Game::RewardItemView* NewRow(const char* name, UiObject* parent);
    Game::OfferTimerWidget* NewOfferTimer(UiObject* parent, bool active = true);
    StandInWindow* NewStandIn(int32_t id);
    template <class W> W* NewWindow(const char* name)
    {
        UiObject* host = Object(name);
        host->SetActive(false);
        host->AddComponent<ZorvaEngine::RectTransform>();
        auto* window = host->AddComponent<W>();
        window->registry = registry;
        window->root = Object("Root", host);
        return window;
    }
    std::string Playing(Zorva::Kits::Skeletons::SkeletonGraphic* graphic);
    // Moves the skeletons on by the frame's time as the engine's update would.
    void Step(double seconds = 0.1);

    std::optional<gametest::SceneCleanup> m_Cleanup;
    std::vector<::Object*> m_Made;
    Zorva::Kits::Skeletons::SkeletonDataAsset* m_Rig = nullptr;
    std::vector<Zorva::Kits::Skeletons::SkeletonGraphic*> m_Skeletons;
    Game::MemoryProfileStore* store = nullptr;
    Game::PlayerProfile* profile = nullptr;
    Game::EnergyMeter* meter = nullptr;
    Game::RewardApplier* applier = nullptr;
    Game::RewardCatalogRegistry* catalogs = nullptr;
    Game::ProgressTracker* progress = nullptr;
    Game::ReminderSetup* reminders = nullptr;
    Zorva::Kits::SignalBus* bus = nullptr;
    Game::PopupService* registry = nullptr;
    Game::RewardService* rewards = nullptr;
    Game::RewardSpriteProvider* sprites = nullptr;
    RecordingBackend* backend = nullptr;
    Game::UnitSpriteLookup* unitSprites = nullptr;
};
} // namespace shoptest
