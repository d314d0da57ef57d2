#pragma once
// Window 18, the information of one booster kind: its texts and icon, an animated preview at the kind's
// place and scale, its level and damage, and either the upgrade button (enough cards, not at the top
// level), the progress towards the next upgrade (cards still missing) or the max badge. The window only
// shows and asks: the booster panel's presenter listens to it while it is open and performs the upgrade.

#include "game/meta/quests/QuestScreenEvents.h"
#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
class Material;
class Sprite;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class SkeletonDataAsset;
class SkeletonGraphic;
} // namespace Zorva::Kits::Skeletons

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class BoosterInfo;

// Four values of a booster's stats, kept together.
class BoosterStatRecord final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterStatRecord, Tarvik::Object)

public:
    BoosterStatRecord() = default;
    BoosterStatRecord(int32_t a, int32_t b, int32_t c, int32_t d) : A(a), B(b), C(c), D(d) {}
    int32_t get_A() { return A; }
    int32_t get_B() { return B; }
    int32_t get_C() { return C; }
    int32_t get_D() { return D; }

    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;
    int32_t D = 0;
};

class BoosterInfoWindow : public WindowBase, public IQuestScreenEvents
{
    TARVIK_CLASS(BoosterInfoWindow, WindowBase)

public:
    static constexpr const char* kPreviewAnimation = "idle";
    static constexpr const char* kRequirementKey = "booster.info.requirement";
    static constexpr const char* kRemainingKey = "booster.info.remaining";

    BoosterInfoWindow() = default;

    int32_t get_Id() override { return WindowIds::kBoosterInfoWindow; }

    void OnUpgradeClick();
    void OnCloseClick();
    void SetUpgradeState(bool maxed, bool noneRemaining);

    void add_UpgradeClicked(Tarvik::Action<BoosterInfo*>* h) { Tarvik::AddHandler(UpgradeClicked, h); }
    void remove_UpgradeClicked(Tarvik::Action<BoosterInfo*>* h) { Tarvik::RemoveHandler(UpgradeClicked, h); }
    void add_Closed(Tarvik::Action<>* h) { Tarvik::AddHandler(Closed, h); }
    void remove_Closed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Closed, h); }
    // The quests' action: the upgrade request, after UpgradeClicked.
    void add_QuestAction(Tarvik::Action<>* h) override { Tarvik::AddHandler(UpgradeRequested, h); }
    void remove_QuestAction(Tarvik::Action<>* h) override { Tarvik::RemoveHandler(UpgradeRequested, h); }

    Tarvik::Action<BoosterInfo*>* UpgradeClicked = nullptr;
    Tarvik::Action<>* Closed = nullptr;
    Tarvik::Action<>* UpgradeRequested = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    ZorvaEngine::UI::Button* upgradeButton = nullptr;
    Zorva::Text::RGX_TextBase* titleText = nullptr;
    Zorva::Text::RGX_TextBase* kindText = nullptr;
    Zorva::Text::RGX_TextBase* thirdText = nullptr;
    Zorva::Text::RGX_TextBase* secondText = nullptr;
    Zorva::Text::RGX_TextBase* fourthText = nullptr;
    Zorva::Text::RGX_TextBase* levelText = nullptr;
    Zorva::Text::RGX_TextBase* bonusText = nullptr;
    ZorvaEngine::UI::Image* icon = nullptr;
    Tarvik::Array<ZorvaEngine::Sprite*>* iconSprites = nullptr;
    Zorva::Kits::Skeletons::SkeletonGraphic* preview = nullptr;
    Tarvik::Array<Zorva::Kits::Skeletons::SkeletonDataAsset*>* previewData = nullptr;
    Tarvik::Array<ZorvaEngine::Vector3>* previewPositions = nullptr;
    Tarvik::Array<float>* previewScales = nullptr;
    // The preview's material per kind (none: the graphic's default).
    Tarvik::List<ZorvaEngine::Material*>* previewSecond = nullptr;
    ZorvaEngine::GameObject* progressPanel = nullptr;
    ZorvaEngine::GameObject* readyObject = nullptr;
    Zorva::Text::RGX_TextBase* remainingText = nullptr;
    Zorva::Text::RGX_TextBase* requirementText = nullptr;
    ZorvaEngine::UI::Image* progressFill = nullptr;
    Zorva::Text::RGX_TextBase* nextLevelText = nullptr;
    Zorva::Text::RGX_TextBase* totalText = nullptr;
    ZorvaEngine::GameObject* maxBadge = nullptr;
    BoosterInfo* current = nullptr;

protected:
    void OnAwake() override;
    // InvalidCastException for anything but a BoosterInfo.
    void OnBeforeShow(Tarvik::Object* args) override;

private:
    void ShowPreview(int32_t kind, int32_t level);

    ZorvaEngine::Events::EventCallback* m_UpgradeCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_CloseCall = nullptr;
};
} // namespace Game
