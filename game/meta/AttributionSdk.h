#pragma once
// Starts the install-attribution SDK and forwards the conversion data it delivers, once per process, as the
// client state's attribution report; data that comes before the client state is ready waits among its
// pending actions.

#include "game/boot/AttributionCallbackReceiver.h"

#include "ScriptAPI/Core/ScriptableObject.h"

namespace Game
{
// The SDK's developer key and the application's store identifier, kept as the settings asset
// "Settings/Attribution" of the built-in resources rather than in the code.
class AttributionSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(AttributionSettings, ZorvaEngine::ScriptableObject)

public:
    static Tarvik::String* ResourcePath();

    Tarvik::String* DeveloperKey = nullptr;
    Tarvik::String* StoreId = nullptr;
};

class AttributionSdk final : public Tarvik::Object
{
    TARVIK_CLASS(AttributionSdk, Tarvik::Object)

public:
    static constexpr const char* kConversionMessage = "Attribution conversion data received";

    AttributionSdk() = default;
    // The SDK's developer key and the application's store identifier (settings).
    AttributionSdk(Tarvik::String* developerKey, Tarvik::String* storeId) : developerKey(developerKey), storeId(storeId)
    {
    }
    // The container's way: the two values from the settings asset.
    void Construct(AttributionSettings* settings);

    void Initialize(AttributionCallbackReceiver* listener);
    void OnConversionData(Tarvik::String* data);

    Tarvik::String* developerKey = nullptr;
    Tarvik::String* storeId = nullptr;
    AttributionCallbackReceiver* receiver = nullptr;

private:
    Tarvik::Action<Tarvik::String*>* m_Handler = nullptr;
};
} // namespace Game
