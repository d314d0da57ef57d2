#pragma once
// The device, application and profile facts every backend event carries, gathered once when the backend
// client is built (which also counts the run as a launch of the client state), and the 17 common parameters
// built from them, in a fixed order, at the head of every new event.

#include "game/boot/backend/BackendEvent.h"
#include "game/boot/profile/PlayerProfile.h"

#include "Tarvik/Array.h"
#include "Tarvik/NetworkInterface.h"

#include <cstdint>

namespace Game
{
class RequestContext final : public Tarvik::Object
{
    TARVIK_CLASS(RequestContext, Tarvik::Object)

public:
    // The common parameters, in their order.
    static constexpr const char* kDeviceIdKey = "device_id";
    static constexpr const char* kDeviceLabelKey = "device";
    static constexpr const char* kPlatformKey = "platform";
    static constexpr const char* kOperatingSystemKey = "os";
    static constexpr const char* kAddressKey = "ip";
    static constexpr const char* kAppVersionKey = "app_version";
    static constexpr const char* kSessionCountKey = "session_count";
    static constexpr const char* kLaunchCountKey = "launch_count";
    static constexpr const char* kCoinsKey = "coins";
    static constexpr const char* kLastLevelKey = "last_level_unlocked";
    static constexpr const char* kUserIdKey = "user_id";
    static constexpr const char* kTestGroupKey = "test_group";
    static constexpr const char* kEnergyKey = "energy";
    static constexpr const char* kDaysPlayedKey = "days_played";
    static constexpr const char* kUnitsKey = "units";
    static constexpr const char* kAttributionIdKey = "attribution_id";
    static constexpr const char* kAdvertisingIdKey = "advertising_id";
    // Inside each entry of the units text.
    static constexpr const char* kUnitLevelKey = "level";
    static constexpr const char* kUnitCardsKey = "cards";

    static constexpr const char* kDeviceLabelSeparator = " / ";
    // The unit kinds 0 to 6; the profile's units are kinds 1 to 6.
    static constexpr int32_t kUnitKindCount = 7;
    // The game's platform value of this build (names: "Editor", "Android", "iOS").
    static constexpr int32_t kPlatformValue = 2;

    RequestContext() = default;
    explicit RequestContext(PlayerProfile* playerProfile);

    // A new event of that name with the common parameters.
    BackendEvent* BuildEvent(Tarvik::String* name);

    // ArgumentOutOfRangeException outside 0 to 6.
    static Tarvik::String* UnitKindName(int32_t kind);
    static Tarvik::String* PlatformName(int32_t value);
    // The first IPv4 address outside the private ranges of the device's Ethernet and Wi-Fi interfaces, in the
    // system's order; empty when there is none or the walk fails.
    static Tarvik::String* FindPublicAddress();
    static Tarvik::String* FindPublicAddressIn(Tarvik::Array<Tarvik::NetworkInterface*>* interfaces);

    Tarvik::String* attributionId = nullptr;
    // Read again from the profile while still null: the profile receives it asynchronously.
    Tarvik::String* advertisingId = nullptr;
    PlayerProfile* profile = nullptr;
    Tarvik::String* platformName = nullptr;
    Tarvik::String* operatingSystem = nullptr;
    Tarvik::String* appVersion = nullptr;
    int32_t unitKindCount = 0;
    Tarvik::String* publicAddress = nullptr;
    Tarvik::String* deviceId = nullptr;
    Tarvik::String* deviceLabel = nullptr;

private:
    // The boxed counts of the last event: a box never changes, so events share one while its value stays.
    struct BoxedValue
    {
        int64_t value = 0;
        Tarvik::Object* box = nullptr;
    };
    enum BoxedKey : int32_t
    {
        kSessionCountBox,
        kLaunchCountBox,
        kCoinsBox,
        kLastLevelBox,
        kTestGroupBox,
        kEnergyBox,
        kDaysPlayedBox,
        kBoxedKeyCount,
    };
    template <class T> static Tarvik::Object* BoxedOnce(BoxedValue& slot, T value);

    Tarvik::String* UnitsText();

    BoxedValue boxes[kBoxedKeyCount] = {};

    // The last units text and the levels and cards it was written from: a text is shared by the events
    // until one of them changes.
    Tarvik::String* unitsText = nullptr;
    int32_t unitsTextKinds = 0;
    int32_t unitsTextLevels[kUnitKindCount] = {};
    float unitsTextCards[kUnitKindCount] = {};
};
} // namespace Game
