/*
 * Draws the coin balance and two kinds of price label, and keeps them in step with the player's
 * data through change events. PriceText joins the rich-text pieces; each price label picks the
 * icon, the style and the amount and hands them to PriceText::Line. The components create their
 * handlers at the first OnEnable and keep them, because OnDisable has to remove the same objects
 * that were added. The price labels find their profile or meter through the injection container
 * when the field is empty, while the balance view uses the profile and registry already set in its
 * fields.
 */
#include "game/ui/shop/PriceLabels.h"

#include "game/boot/EnergyMeter.h"
#include "game/boot/NumberText.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/Object.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using Zorva::Text::RGX_TextBase;
using ZorvaEngine::Events::EventCallback;

namespace
{
// A null string becomes an empty one, so a missing amount or translation adds nothing to the line.
std::string Utf8(Tarvik::String* text)
{
    return text == nullptr ? std::string() : text->ToUtf8();
}

template <class T> T* Resolve()
{
    return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<T>();
}
} // namespace

std::string PriceText::IconTag(int32_t icon)
{
    return "<sprite=" + std::to_string(icon) + ">";
}

// The tag is opened and not closed, so the style runs on over what follows; Line keeps the amount
// as the last piece.
std::string PriceText::StyleTag(ZorvaEngine::Object* style)
{
    return "<style=" + Utf8(Tarvik::Ref<ZorvaEngine::Object>(style)->get_name()) + ">";
}

// Without a caption the first separator stays, so the line then begins with a space before the
// icon tag.
Tarvik::String* PriceText::Line(Tarvik::String* captionKey, int32_t icon, ZorvaEngine::Object* style,
                                Tarvik::String* amount)
{
    // A named string, so that the pointer from c_str stays valid during the lookup; an empty key
    // is not looked up at all.
    const std::string key = Utf8(captionKey);
    const std::string caption = key.empty() ? std::string() : Utf8(Zorva::Kits::LocalizationTable::Text(key.c_str()));
    return Tarvik::String::New(caption + kSeparator + IconTag(icon) + kSeparator + StyleTag(style) + Utf8(amount));
}

void CoinBalanceView::OnEnable()
{
    // m_ClickCall stands for both handlers: they are created together, so one test covers the two
    // here and in OnDisable.
    if (m_ClickCall == nullptr)
    {
        m_ClickCall = EventCallback::Create<EventCallback>(this, &CoinBalanceView::OnShopClicked);
        m_CoinsHandler = Tarvik::Action<>::Create(this, &CoinBalanceView::Refresh);
    }
    Tarvik::Ref<ZorvaEngine::UI::Button>(shopButton)->get_onClick()->AddListener(m_ClickCall);
    Tarvik::AddHandler(Tarvik::Ref<PlayerProfile>(profile)->CoinsChanged, m_CoinsHandler);
    // The event reports later changes only; this draws the balance as it is now, including changes
    // made while the view was disabled.
    Refresh();
}

void CoinBalanceView::OnDisable()
{
    if (m_ClickCall == nullptr)
        return;
    Tarvik::Ref<ZorvaEngine::UI::Button>(shopButton)->get_onClick()->RemoveListener(m_ClickCall);
    Tarvik::RemoveHandler(Tarvik::Ref<PlayerProfile>(profile)->CoinsChanged, m_CoinsHandler);
}

void CoinBalanceView::Refresh()
{
    Tarvik::Ref<RGX_TextBase>(text)->set_text(NumberText::Compact(Tarvik::Ref<PlayerProfile>(profile)->get_Coins()));
}

void CoinBalanceView::OnShopClicked()
{
    Tarvik::Ref<KeyedObjectMap>(registry)->Show(kCoinShopWindow);
}

// A profile put into the field beforehand is used as it is; the container is asked only while the
// field is null.
PlayerProfile* CoinPriceLabel::get_Profile()
{
    if (profile == nullptr)
        profile = Resolve<PlayerProfile>();
    return profile;
}

// Redraws at once, enabled or not, since get_Profile also works before the first OnEnable.
void CoinPriceLabel::SetPrice(int32_t value)
{
    price = value;
    Refresh();
}

// With a price of 100, 100 coins give the affordable style and 99 the other, because the
// comparison is strict.
void CoinPriceLabel::Refresh()
{
    const int32_t coins = Tarvik::Ref<PlayerProfile>(get_Profile())->get_Coins();
    Tarvik::Ref<RGX_TextBase>(text)->set_text(PriceText::Line(captionKey, PriceText::kCoinIcon,
                                                              coins < price ? unaffordableStyle : affordableStyle,
                                                              NumberText::Grouped(price)));
}

void CoinPriceLabel::OnEnable()
{
    if (m_CoinsHandler == nullptr)
        m_CoinsHandler = Tarvik::Action<>::Create(this, &CoinPriceLabel::Refresh);
    Tarvik::AddHandler(Tarvik::Ref<PlayerProfile>(get_Profile())->CoinsChanged, m_CoinsHandler);
    Refresh();
}

void CoinPriceLabel::OnDisable()
{
    // Tests the field rather than calling get_Profile, so that disabling never resolves a profile
    // just to remove a handler from it.
    if (m_CoinsHandler != nullptr && profile != nullptr)
        Tarvik::RemoveHandler(profile->CoinsChanged, m_CoinsHandler);
}

EnergyMeter* EnergyPriceLabel::get_Energy()
{
    if (energy == nullptr)
        energy = Resolve<EnergyMeter>();
    return energy;
}

void EnergyPriceLabel::SetCost(int32_t value)
{
    cost = value;
    Refresh();
}

// Unlimited energy makes any cost affordable and replaces the number with a localized text.
// Otherwise a cost of 5 is affordable at 5 energy and not at 4.
void EnergyPriceLabel::Refresh()
{
    Tarvik::Ref<EnergyMeter> meter(get_Energy());
    const bool unlimited = meter->unlimited;
    const bool affordable = unlimited || meter->get_Current() >= cost;
    Tarvik::String* amount = unlimited ? Zorva::Kits::LocalizationTable::Text(PriceText::kUnlimitedKey)
                                       : Tarvik::String::New(std::to_string(cost));
    Tarvik::Ref<RGX_TextBase>(text)->set_text(
        PriceText::Line(captionKey, PriceText::kEnergyIcon, affordable ? affordableStyle : unaffordableStyle, amount));
}

// Only subscribes; the text is written by SetCost or at the meter's next change.
void EnergyPriceLabel::OnEnable()
{
    if (m_ChangeHandler == nullptr)
        m_ChangeHandler = Tarvik::Action<int32_t>::Create(this, &EnergyPriceLabel::OnEnergyChanged);
    Tarvik::AddHandler(Tarvik::Ref<EnergyMeter>(get_Energy())->Changed, m_ChangeHandler);
}

void EnergyPriceLabel::OnDisable()
{
    if (m_ChangeHandler != nullptr && energy != nullptr)
        Tarvik::RemoveHandler(energy->Changed, m_ChangeHandler);
}

// The reported value is ignored: Refresh reads the meter again, because the unlimited flag matters
// as well as the current energy.
void EnergyPriceLabel::OnEnergyChanged(int32_t)
{
    Refresh();
}
} // namespace Game

// The registered names are plain strings, which the compiler does not check against the members
// beside them.
TARVIK_REGISTER(Game::CoinBalanceView, Game::kGameImage, "Game", "CoinBalanceView")
{
    using Game::CoinBalanceView;
    r.Field("text", &CoinBalanceView::text);
    r.Field("shopButton", &CoinBalanceView::shopButton);
    r.Field("profile", &CoinBalanceView::profile);
    r.Field("registry", &CoinBalanceView::registry);
    r.Method("OnEnable", &CoinBalanceView::OnEnable);
    r.Method("OnDisable", &CoinBalanceView::OnDisable);
    r.Method("Refresh", &CoinBalanceView::Refresh);
    r.Method("OnShopClicked", &CoinBalanceView::OnShopClicked);
}

TARVIK_REGISTER(Game::CoinPriceLabel, Game::kGameImage, "Game", "CoinPriceLabel")
{
    using Game::CoinPriceLabel;
    r.Field("captionKey", &CoinPriceLabel::captionKey);
    r.Field("text", &CoinPriceLabel::text);
    r.Field("affordableStyle", &CoinPriceLabel::affordableStyle);
    r.Field("unaffordableStyle", &CoinPriceLabel::unaffordableStyle);
    r.Field("profile", &CoinPriceLabel::profile);
    r.Field("price", &CoinPriceLabel::price);
    r.Method("get_Profile", &CoinPriceLabel::get_Profile);
    r.Method("SetPrice", &CoinPriceLabel::SetPrice);
    r.Method("Refresh", &CoinPriceLabel::Refresh);
    r.Method("OnEnable", &CoinPriceLabel::OnEnable);
    r.Method("OnDisable", &CoinPriceLabel::OnDisable);
}

TARVIK_REGISTER(Game::EnergyPriceLabel, Game::kGameImage, "Game", "EnergyPriceLabel")
{
    using Game::EnergyPriceLabel;
    r.Field("captionKey", &EnergyPriceLabel::captionKey);
    r.Field("text", &EnergyPriceLabel::text);
    r.Field("affordableStyle", &EnergyPriceLabel::affordableStyle);
    r.Field("unaffordableStyle", &EnergyPriceLabel::unaffordableStyle);
    r.Field("energy", &EnergyPriceLabel::energy);
    r.Field("cost", &EnergyPriceLabel::cost);
    r.Method("get_Energy", &EnergyPriceLabel::get_Energy);
    r.Method("SetCost", &EnergyPriceLabel::SetCost);
    r.Method("Refresh", &EnergyPriceLabel::Refresh);
    r.Method("OnEnable", &EnergyPriceLabel::OnEnable);
    r.Method("OnDisable", &EnergyPriceLabel::OnDisable);
    r.Method("OnEnergyChanged", &EnergyPriceLabel::OnEnergyChanged);
}
