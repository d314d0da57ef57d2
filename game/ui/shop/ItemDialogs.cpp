/*
 * Runs three small windows and the coin purchase behind one of them. ItemPurchaseWindow keeps no
 * purchase logic: it passes the item it is shown with to ItemCoinPurchase::Show and the row's
 * click to ItemCoinPurchase::Confirm, which work on the definition found by the last Show. The
 * unlock and guide windows fill their texts and pictures from the argument they are opened with.
 * All three share CloseButtons, which ties their buttons to Hide and has to be switched on and off
 * in pairs.
 */
#include "game/ui/shop/ItemDialogs.h"

#include "game/boot/TextKeys.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/GameContent.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ShopCards.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "ScriptAPI/Core/GameObject.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

ItemPurchaseWindow* ItemCoinPurchase::get_Dialog()
{
    // Looked up in the registry on each call rather than stored. The cast means that the object
    // under this id has to be an ItemPurchaseWindow.
    return Tarvik::Cast<ItemPurchaseWindow>(
        Tarvik::Ref<KeyedObjectMap>(registry)->GetObject(WindowIds::kItemPurchaseWindow));
}

void ItemCoinPurchase::Show(GameItem* item)
{
    Tarvik::Ref<GameItem> shown(item);
    // Cleared first, so that a search without a match cannot leave the previous item's definition
    // for Confirm to sell. The null also keeps the loop below running until its first match.
    definition = nullptr;
    Tarvik::List<ItemDefinition*>* definitions = GameContent::Load()->get_ItemDefinitions();
    for (int32_t i = 0; i < definitions->Count() && definition == nullptr; ++i)
        if ((*definitions)[i]->Kind == shown->get_Kind() && (*definitions)[i]->Level == shown->get_Level())
            definition = (*definitions)[i];
    Tarvik::Ref<OfferItemView> row(get_Dialog()->get_ItemView());
    // The row shows the pack size, while the amount below is the definition's price as it stands:
    // the price covers the whole pack of three and is not multiplied.
    row->SetCount(kPackCount);
    // An item the content does not price keeps the last price shown; buying it fails in Confirm.
    if (definition != nullptr)
        row->SetAmount(definition->Price);
    row->SetIcon(shown->get_Icon());
}

void ItemCoinPurchase::Confirm()
{
    Tarvik::Ref<PlayerProfile> player(profile);
    Tarvik::Ref<ItemDefinition> bought(definition);
    // Having exactly the price is enough. At a price of 100, a player with 100 coins gets three
    // copies and is left with 0; with 99 the coin shop opens, nothing is bought, and this dialog
    // is not hidden.
    if (player->get_Coins() < bought->Price)
    {
        Tarvik::Ref<KeyedObjectMap>(registry)->Show(WindowIds::kCoinShopWindow);
        return;
    }
    // Kind and level both come from the definition, so the copies added are of the level that was
    // shown. The price is taken once for the three.
    player->AddItems(bought->Kind, kPackCount, bought->Level);
    player->AddCoins(-bought->Price);
    // The report carries the kind as decimal text, so kind 7 is sent as "7", together with the
    // pack's price and size.
    ClientState::get_Instance()->ReportBoosterBought(Tarvik::String::New(std::to_string(bought->Kind).c_str()),
                                                     bought->Price, kPackCount);
    get_Dialog()->Hide();
}

void CloseButtons::Listen(WindowBase* window, std::initializer_list<Button*> buttons, bool on)
{
    // Repeated calls with the same state do nothing, so a window shown twice without hiding in
    // between still has one listener per button.
    if (listening == on)
        return;
    listening = on;
    // Made once and kept, since RemoveListener has to be given the same callback that was added.
    // It is bound to the window of the first call, so one CloseButtons serves one window.
    if (call == nullptr)
        call = EventCallback::Create<EventCallback>(window, &WindowBase::Hide);
    for (Button* button : buttons)
    {
        // Skips a button that is unset or already destroyed, which covers a background that is not
        // a Button. The remaining buttons are still handled. Switching off should name the same
        // buttons as switching on, or the ones left out keep their listener.
        if (!ZorvaEngine::Object::op_Implicit(button))
            continue;
        if (on)
            button->get_onClick()->AddListener(call);
        else
            button->get_onClick()->RemoveListener(call);
    }
}

void ItemPurchaseWindow::OnEnable()
{
    // Assigned rather than added, so enabling the window again replaces the action and a click
    // still confirms once.
    Tarvik::Ref<OfferItemView>(itemView)->clickAction = Tarvik::Action<>::Create(this, &ItemPurchaseWindow::Confirm);
    if (m_Close == nullptr)
        m_Close = Tarvik::New<CloseButtons>();
    m_Close->Listen(this, {closeButton, Tarvik::As<Button>(background)}, true);
}

void ItemPurchaseWindow::OnDisable()
{
    // The row may be gone before the window when a scene is torn down, so it is tested here, while
    // OnEnable requires it.
    if (ZorvaEngine::Object::op_Implicit(itemView))
        itemView->clickAction = nullptr;
    if (m_Close != nullptr)
        m_Close->Listen(this, {closeButton, Tarvik::As<Button>(background)}, false);
}

void ItemPurchaseWindow::Confirm()
{
    // Reached by the click on the row. It relies on OnBeforeShow having passed an item to the same
    // purchase object first.
    Tarvik::Ref<ItemCoinPurchase>(purchase)->Confirm();
}

void ItemPurchaseWindow::OnBeforeShow(Tarvik::Object* args)
{
    Tarvik::Ref<ItemCoinPurchase>(purchase)->Show(Tarvik::Cast<GameItem>(args));
}

void ItemUnlockWindow::OnBeforeShow(Tarvik::Object* args)
{
    if (m_Close == nullptr)
        m_Close = Tarvik::New<CloseButtons>();
    // Switched on with each show and off in OnHiding, whereas the purchase window does this in
    // OnEnable and OnDisable.
    m_Close->Listen(this, {closeButtonA, closeButtonB, Tarvik::As<Button>(background)}, true);
    Tarvik::Ref<GameItem> item(Tarvik::Cast<GameItem>(args));
    Tarvik::Ref<ZorvaEngine::UI::Image>(icon)->set_sprite(item->get_Icon());
    // Name and description depend on the kind alone; two levels of one kind read the same here.
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(nameText)->set_text(TextKeys::ItemName(item->get_Kind()));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(descriptionText)->set_text(TextKeys::ItemDescription(item->get_Kind()));
}

void ItemUnlockWindow::OnHiding()
{
    if (m_Close != nullptr)
        m_Close->Listen(this, {closeButtonA, closeButtonB, Tarvik::As<Button>(background)}, false);
}

void GuideEntryWindow::OnBeforeShow(Tarvik::Object* args)
{
    if (m_Close == nullptr)
        m_Close = Tarvik::New<CloseButtons>();
    m_Close->Listen(this, {closeButtonA, closeButtonB, Tarvik::As<Button>(background)}, true);
    // The argument is the entry number itself, boxed as an object.
    ShowEntry(Tarvik::Unbox<int32_t>(args));
}

void GuideEntryWindow::OnHiding()
{
    if (m_Close != nullptr)
        m_Close->Listen(this, {closeButtonA, closeButtonB, Tarvik::As<Button>(background)}, false);
}

void GuideEntryWindow::ShowEntry(int32_t n)
{
    // Entries count from 0, so entry 0 shows the first picture. The picture is looked up before
    // anything is changed, so a number outside the array leaves the title, texts and badge as they
    // were.
    Tarvik::Ref<ZorvaEngine::UI::Image>(picture)->set_sprite(
        (*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(pictures))[n]);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(title)->set_text(TextKeys::GuideTitle(n));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(textA)->set_text(TextKeys::GuideTextA(n));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(textB)->set_text(TextKeys::GuideTextB(n));
    Tarvik::Ref<ZorvaEngine::UI::Image>(badge)->set_sprite(TextKeys::IsSpecialEntry(n) ? specialBadge : normalBadge);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ItemCoinPurchase, kGameImage, "Game", "ItemCoinPurchase")
{
    r.Constructor<>();
    // The container fills profile and registry. The definition is an ordinary field that stays
    // null until Show finds one.
    Zorva::Kits::InjectField(r, "profile", &ItemCoinPurchase::profile);
    Zorva::Kits::InjectField(r, "registry", &ItemCoinPurchase::registry);
    r.Field("definition", &ItemCoinPurchase::definition);
    r.Method("get_Dialog", &ItemCoinPurchase::get_Dialog);
    r.Method("Show", &ItemCoinPurchase::Show);
    r.Method("Confirm", &ItemCoinPurchase::Confirm);
}

// No constructor or members are listed: the windows make this helper themselves with New and call
// it directly from C++.
TARVIK_REGISTER(CloseButtons, kGameImage, "Game", "CloseButtons") {}

TARVIK_REGISTER(ItemPurchaseWindow, kGameImage, "Game", "ItemPurchaseWindow")
{
    r.Constructor<>();
    r.Field("closeButton", &ItemPurchaseWindow::closeButton);
    r.Field("itemView", &ItemPurchaseWindow::itemView);
    // Injected, and needed before the window is first shown, since OnBeforeShow and Confirm both
    // go straight to it.
    Zorva::Kits::InjectField(r, "purchase", &ItemPurchaseWindow::purchase);
    r.Method("get_Id", &ItemPurchaseWindow::get_Id);
    r.Method("get_ItemView", &ItemPurchaseWindow::get_ItemView);
    r.Method("Confirm", &ItemPurchaseWindow::Confirm);
    r.Method("OnEnable", &ItemPurchaseWindow::OnEnable);
    r.Method("OnDisable", &ItemPurchaseWindow::OnDisable);
}

TARVIK_REGISTER(ItemUnlockWindow, kGameImage, "Game", "ItemUnlockWindow")
{
    // OnBeforeShow and OnHiding are not listed; they are overrides reached through WindowBase.
    r.Constructor<>();
    r.Field("closeButtonA", &ItemUnlockWindow::closeButtonA);
    r.Field("closeButtonB", &ItemUnlockWindow::closeButtonB);
    r.Field("icon", &ItemUnlockWindow::icon);
    r.Field("nameText", &ItemUnlockWindow::nameText);
    r.Field("descriptionText", &ItemUnlockWindow::descriptionText);
    r.Method("get_Id", &ItemUnlockWindow::get_Id);
}

TARVIK_REGISTER(GuideEntryWindow, kGameImage, "Game", "GuideEntryWindow")
{
    r.Constructor<>();
    r.Field("specialBadge", &GuideEntryWindow::specialBadge);
    r.Field("normalBadge", &GuideEntryWindow::normalBadge);
    r.Field("pictures", &GuideEntryWindow::pictures);
    r.Field("closeButtonA", &GuideEntryWindow::closeButtonA);
    r.Field("closeButtonB", &GuideEntryWindow::closeButtonB);
    r.Field("picture", &GuideEntryWindow::picture);
    r.Field("badge", &GuideEntryWindow::badge);
    r.Field("textB", &GuideEntryWindow::textB);
    r.Field("title", &GuideEntryWindow::title);
    r.Field("textA", &GuideEntryWindow::textA);
    r.Method("get_Id", &GuideEntryWindow::get_Id);
    r.Method("ShowEntry", &GuideEntryWindow::ShowEntry);
}
