#pragma once
// What the window registry drives of a window: its id, its Hidden event, where it stands among its
// siblings, whether it is shown, and showing, timed showing, hiding and the back action. The argument of a
// show goes unchanged to the window, which casts it to its own record.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class IWindow
{
    TARVIK_INTERFACE(IWindow)

public:
    virtual int32_t get_Id() = 0;
    virtual void add_Hidden(Tarvik::Action<>* handler) = 0;
    virtual void remove_Hidden(Tarvik::Action<>* handler) = 0;
    virtual int32_t get_SiblingIndex() = 0;
    virtual bool get_IsShown() = 0;
    virtual void Show() = 0;
    virtual void Show(Tarvik::Object* args) = 0;
    virtual void ShowFor(float seconds) = 0;
    virtual void ShowFor(Tarvik::Object* args, float seconds) = 0;
    virtual void Hide() = 0;
    virtual void Back() = 0;

protected:
    ~IWindow() = default;
};

// The fixed window ids, and which of them take part in back navigation.
struct WindowIds
{
    static constexpr int32_t kLoadingScreen = 1;
    static constexpr int32_t kHomeScreen = 2;
    static constexpr int32_t kBattleHud = 3;
    static constexpr int32_t kLevelRewardsWindow = 5;
    static constexpr int32_t kShopWindow = 9;
    static constexpr int32_t kItemPurchaseWindow = 10;
    static constexpr int32_t kMessageBoxWindow = 11;
    static constexpr int32_t kPauseWindow = 13;
    static constexpr int32_t kBoosterPanelWindow = 17;
    static constexpr int32_t kBoosterInfoWindow = 18;
    static constexpr int32_t kRewardRevealWindow = 20;
    static constexpr int32_t kDownloadPopup = 21;
    static constexpr int32_t kEnergyOfferWindow = 23;
    static constexpr int32_t kCoinShopWindow = 25;
    static constexpr int32_t kTutorialOverlayWindow = 26;
    static constexpr int32_t kShopPlainWindow = 28;
    static constexpr int32_t kRewardCollectWindow = 29;
    static constexpr int32_t kConfirmWindow = 31;
    static constexpr int32_t kEmptyPopup = 35;
    static constexpr int32_t kItemRewardWindow = 38;

    // False for the base screens (loading, home, battle HUD, shop, booster panel): the back key never
    // closes them.
    static bool AllowsBack(int32_t id)
    {
        return id != kLoadingScreen && id != kHomeScreen && id != kBattleHud && id != kShopWindow &&
               id != kBoosterPanelWindow;
    }
};
} // namespace Game
