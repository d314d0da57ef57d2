#pragma once
// The battle's two offers. Window 6, the continue offer: pay coins for five more moves, watch a rewarded
// video for the content's bonus, or decline. Window 24, the coin offer: pay its price in coins, or watch a
// video instead, or close it. Too few coins open the coin shop (window 25) over either, which stays. Both
// report their outcome through their events and the client state's reports; neither changes the board.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
namespace UI
{
class Button;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class ButtonListeners;
class CoinPriceLabel;
class PlayerProfile;
class RewardedAdService;

// What the continue offer shows: the offer's id (reported with video results), its coin price, and whether
// the video is withheld (non-zero).
class ContinueOfferArgs final : public Tarvik::Object
{
    TARVIK_CLASS(ContinueOfferArgs, Tarvik::Object)

public:
    ContinueOfferArgs() = default;
    ContinueOfferArgs(int32_t id, int32_t price, int32_t adBlocked) : Id(id), Price(price), AdBlocked(adBlocked) {}

    int32_t get_Id() { return Id; }
    int32_t get_Price() { return Price; }
    int32_t get_AdBlocked() { return AdBlocked; }

    int32_t Id = 0;
    int32_t Price = 0;
    int32_t AdBlocked = 0;
};

// The board's coin offer: price in coins, what it gives, the key reported with video results, and whether
// the video choice is never offered.
class OfferRecord final : public Tarvik::Object
{
    TARVIK_CLASS(OfferRecord, Tarvik::Object)

public:
    int32_t get_Price() { return Price; }
    int32_t get_Amount() { return Amount; }
    int32_t get_Key() { return Key; }
    bool get_NoVideo() { return NoVideo; }

    int32_t Price = 0;
    int32_t Amount = 0;
    int32_t Key = 0;
    bool NoVideo = false;
};

// What the two offers share: the coin balance check and the video's placement.
struct OfferRules
{
    static constexpr int32_t kCoinShop = 25;
    static constexpr int32_t kPlacement = 0;
};

class ContinueOfferWindow final : public WindowBase
{
    TARVIK_CLASS(ContinueOfferWindow, WindowBase)

public:
    static constexpr int32_t kId = 6;
    static constexpr int32_t kCoinBonus = 5;
    static constexpr const char* kBonusFormat = "+";

    ContinueOfferWindow() = default;

    int32_t get_Id() override { return kId; }
    void add_Continued(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(Continued, h); }
    void remove_Continued(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(Continued, h); }
    void add_Declined(Tarvik::Action<>* h) { Tarvik::AddHandler(Declined, h); }
    void remove_Declined(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Declined, h); }

    void BuyWithCoins();
    void Finish(int32_t amount);
    void WatchAd();
    void OnAdRewarded();
    void OnAdNotRewarded();
    void Decline();

    Tarvik::Action<int32_t>* Continued = nullptr;
    Tarvik::Action<>* Declined = nullptr;
    CoinPriceLabel* priceLabelA = nullptr;
    ZorvaEngine::UI::Button* coinButtonA = nullptr;
    CoinPriceLabel* priceLabelB = nullptr;
    ZorvaEngine::UI::Button* coinButtonB = nullptr;
    ZorvaEngine::UI::Button* declineButton = nullptr;
    ZorvaEngine::UI::Button* adButton = nullptr;
    Zorva::Text::RGX_TextBase* adBonusText = nullptr;
    ZorvaEngine::GameObject* noAdPanel = nullptr;
    ZorvaEngine::GameObject* adPanel = nullptr;
    PlayerProfile* profile = nullptr;
    RewardedAdService* ads = nullptr;
    ContinueOfferArgs* args = nullptr;
    bool adOffered = false;

protected:
    void OnBeforeShow(Tarvik::Object* argument) override;
    void OnHiding() override;

private:
    int32_t AdBonus();

    ButtonListeners* m_Listeners = nullptr;
    Tarvik::Action<>* m_Rewarded = nullptr;
    Tarvik::Action<>* m_Missed = nullptr;
};

class CoinOfferPopup final : public WindowBase
{
    TARVIK_CLASS(CoinOfferPopup, WindowBase)

public:
    static constexpr int32_t kId = 24;

    CoinOfferPopup() = default;

    int32_t get_Id() override { return kId; }
    void add_Accepted(Tarvik::Action<>* h) { Tarvik::AddHandler(Accepted, h); }
    void remove_Accepted(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Accepted, h); }
    void add_Declined(Tarvik::Action<>* h) { Tarvik::AddHandler(Declined, h); }
    void remove_Declined(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Declined, h); }

    void OnBuy();
    void Complete();
    void OnWatchVideo();
    void OnVideoRewarded();
    void OnVideoNotRewarded();
    void OnClose();

    Tarvik::Action<>* Accepted = nullptr;
    Tarvik::Action<>* Declined = nullptr;
    CoinPriceLabel* priceLabel = nullptr;
    ZorvaEngine::UI::Button* buyButton = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    ZorvaEngine::UI::Button* videoButton = nullptr;
    PlayerProfile* profile = nullptr;
    RewardedAdService* adService = nullptr;
    int32_t price = 0;
    int32_t amount = 0;
    bool videoAvailable = false;
    OfferRecord* offer = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* argument) override;
    void OnHiding() override;

private:
    ButtonListeners* m_Listeners = nullptr;
    Tarvik::Action<>* m_Rewarded = nullptr;
    Tarvik::Action<>* m_Missed = nullptr;
};
} // namespace Game
