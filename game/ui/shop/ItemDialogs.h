#pragma once
// Small windows that show one thing and close again: the item purchase dialog (10) sells three copies of an
// item for coins through ItemCoinPurchase, the unlock notice (33) presents an item just unlocked, and the
// guide entry (36) shows one numbered entry. Their close buttons and background close them.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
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

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class GameItem;
class ItemDefinition;
class ItemPurchaseWindow;
class KeyedObjectMap;
class OfferItemView;
class PlayerProfile;
class PopupService;

// Sells single items for coins, three at a time, through window 10.
class ItemCoinPurchase final : public Tarvik::Object
{
    TARVIK_CLASS(ItemCoinPurchase, Tarvik::Object)

public:
    static constexpr int32_t kPackCount = 3;

    ItemCoinPurchase() = default;
    ItemCoinPurchase(PlayerProfile* playerProfile, PopupService* windows) : profile(playerProfile), registry(windows) {}

    ItemPurchaseWindow* get_Dialog();
    // Looks the item's price up in the game content (read again each time) and fills the dialog's row.
    void Show(GameItem* item);
    // Buys when the coins suffice, then hides the dialog; otherwise opens the coin shop. NullReference
    // without a definition for the item.
    void Confirm();

    PlayerProfile* profile = nullptr;
    // The window registry as the container binds it.
    PopupService* registry = nullptr;
    ItemDefinition* definition = nullptr;
};

// Closes the window on a button's click for as long as it listens.
class CloseButtons final : public Tarvik::Object
{
    TARVIK_CLASS(CloseButtons, Tarvik::Object)

public:
    CloseButtons() = default;
    void Listen(WindowBase* window, std::initializer_list<ZorvaEngine::UI::Button*> buttons, bool on);

    ZorvaEngine::Events::EventCallback* call = nullptr;
    bool listening = false;
};

class ItemPurchaseWindow final : public WindowBase
{
    TARVIK_CLASS(ItemPurchaseWindow, WindowBase)

public:
    ItemPurchaseWindow() = default;

    int32_t get_Id() override { return WindowIds::kItemPurchaseWindow; }
    OfferItemView* get_ItemView() const { return itemView; }
    void Confirm();
    void OnEnable();
    void OnDisable();

    ZorvaEngine::UI::Button* closeButton = nullptr;
    OfferItemView* itemView = nullptr;
    ItemCoinPurchase* purchase = nullptr;

protected:
    // InvalidCastException for anything but a game item.
    void OnBeforeShow(Tarvik::Object* args) override;

private:
    CloseButtons* m_Close = nullptr;
};

class ItemUnlockWindow final : public WindowBase
{
    TARVIK_CLASS(ItemUnlockWindow, WindowBase)

public:
    static constexpr int32_t kId = 33;

    ItemUnlockWindow() = default;

    int32_t get_Id() override { return kId; }

    ZorvaEngine::UI::Button* closeButtonA = nullptr;
    ZorvaEngine::UI::Button* closeButtonB = nullptr;
    ZorvaEngine::UI::Image* icon = nullptr;
    Zorva::Text::RGX_TextBase* nameText = nullptr;
    Zorva::Text::RGX_TextBase* descriptionText = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnHiding() override;

private:
    CloseButtons* m_Close = nullptr;
};

class GuideEntryWindow final : public WindowBase
{
    TARVIK_CLASS(GuideEntryWindow, WindowBase)

public:
    static constexpr int32_t kId = 36;

    GuideEntryWindow() = default;

    int32_t get_Id() override { return kId; }
    // An entry outside the pictures is an index error.
    void ShowEntry(int32_t n);

    ZorvaEngine::Sprite* specialBadge = nullptr;
    ZorvaEngine::Sprite* normalBadge = nullptr;
    Tarvik::Array<ZorvaEngine::Sprite*>* pictures = nullptr;
    ZorvaEngine::UI::Button* closeButtonA = nullptr;
    ZorvaEngine::UI::Button* closeButtonB = nullptr;
    ZorvaEngine::UI::Image* picture = nullptr;
    ZorvaEngine::UI::Image* badge = nullptr;
    Zorva::Text::RGX_TextBase* textB = nullptr;
    Zorva::Text::RGX_TextBase* title = nullptr;
    Zorva::Text::RGX_TextBase* textA = nullptr;

protected:
    // InvalidCastException for anything but a boxed integer.
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnHiding() override;

private:
    CloseButtons* m_Close = nullptr;
};
} // namespace Game
