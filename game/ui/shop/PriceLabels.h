#pragma once
// The player's coins and what things cost. The balance view shows the coins in the compact format and opens
// the coin shop when tapped; the price labels write one rich-text line: a caption, the coin or energy icon,
// a style tag that says whether the player can pay (an equal balance can), and the amount. The coin label
// follows the balance while enabled; a disabled label keeps its last text.

#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace ZorvaEngine
{
class Object;
namespace UI
{
class Button;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class EnergyMeter;
class KeyedObjectMap;
class PlayerProfile;

// The rich-text pieces of the labels.
struct PriceText
{
    static constexpr const char* kSeparator = " ";
    static constexpr int32_t kCoinIcon = 2;
    static constexpr int32_t kEnergyIcon = 0;
    static constexpr const char* kUnlimitedKey = "price.energy.unlimited";

    // "<sprite=N>".
    static std::string IconTag(int32_t icon);
    // "<style=name>" of the engine object's name.
    static std::string StyleTag(ZorvaEngine::Object* style);
    // caption, separator, icon, separator, style, amount; an empty or missing key gives no caption.
    static Tarvik::String* Line(Tarvik::String* captionKey, int32_t icon, ZorvaEngine::Object* style,
                                Tarvik::String* amount);
};

class CoinBalanceView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CoinBalanceView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kCoinShopWindow = 25;

    CoinBalanceView() = default;

    void OnEnable();
    void OnDisable();
    void Refresh();
    void OnShopClicked();

    Zorva::Text::RGX_TextBase* text = nullptr;
    ZorvaEngine::UI::Button* shopButton = nullptr;
    PlayerProfile* profile = nullptr;
    KeyedObjectMap* registry = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_ClickCall = nullptr;
    Tarvik::Action<>* m_CoinsHandler = nullptr;
};

class CoinPriceLabel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CoinPriceLabel, ZorvaEngine::MonoBehaviour)

public:
    CoinPriceLabel() = default;

    // Resolved from the project container on first use, then kept.
    PlayerProfile* get_Profile();
    void SetPrice(int32_t value);
    void Refresh();
    void OnEnable();
    void OnDisable();

    Tarvik::String* captionKey = nullptr;
    Zorva::Text::RGX_TextBase* text = nullptr;
    ZorvaEngine::Object* affordableStyle = nullptr;
    ZorvaEngine::Object* unaffordableStyle = nullptr;
    PlayerProfile* profile = nullptr;
    int32_t price = 0;

private:
    Tarvik::Action<>* m_CoinsHandler = nullptr;
};

class EnergyPriceLabel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EnergyPriceLabel, ZorvaEngine::MonoBehaviour)

public:
    EnergyPriceLabel() = default;

    // Resolved from the project container on first use, then kept.
    EnergyMeter* get_Energy();
    void SetCost(int32_t value);
    void Refresh();
    void OnEnable();
    void OnDisable();
    // The meter's change: the label shows its stored cost against the new energy.
    void OnEnergyChanged(int32_t current);

    Tarvik::String* captionKey = nullptr;
    Zorva::Text::RGX_TextBase* text = nullptr;
    ZorvaEngine::Object* affordableStyle = nullptr;
    ZorvaEngine::Object* unaffordableStyle = nullptr;
    EnergyMeter* energy = nullptr;
    int32_t cost = 0;

private:
    Tarvik::Action<int32_t>* m_ChangeHandler = nullptr;
};
} // namespace Game
