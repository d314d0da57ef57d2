/*
 * Builds backend events that start with the same 17 parameters. The constructor reads the facts
 * that are taken once per run, such as device, version and address, and BuildEvent adds the counts
 * and profile values as they stand at each call. Keys and values are matched by position, not by
 * name: the CommonKey order, the name list in CommonKeys and the value list in BuildEvent must
 * agree. The key set and the empty parameter set are shared by all events, while the boxed numbers
 * and the units text are cached in the object and renewed when their source values change.
 */
#include "game/boot/backend/RequestContext.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/UnitColors.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Sdk/AttributionSdkKit.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace Game
{
namespace
{
// Indexed by unit kind. A name too many fails to compile, but a missing one leaves a null pointer
// at the end, so the list has to grow together with kUnitKindCount.
constexpr const char* kUnitKindNames[RequestContext::kUnitKindCount] = {"none",   "red",    "green", "blue",
                                                                        "yellow", "purple", "orange"};
constexpr const char* kPlatformNames[] = {"Editor", "Android", "iOS"};
constexpr char kAddressSeparator = '.';

Tarvik::String* ContextText(const char* text)
{
    return Tarvik::String::New(text);
}

// The common parameters' keys in their order. Texts never change, so every event shares one set, made on
// the first event; static storage, which the collector scans.
enum CommonKey : int32_t
{
    // These positions index both the names in CommonKeys and the values in BuildEvent. A new
    // parameter goes into the same place in all three.
    kDeviceId,
    kDeviceLabel,
    kPlatform,
    kOperatingSystem,
    kAddress,
    kAppVersion,
    kSessionCount,
    kLaunchCount,
    kCoins,
    kLastLevel,
    kUserId,
    kTestGroup,
    kEnergy,
    kDaysPlayed,
    kUnits,
    kAttributionId,
    kAdvertisingId,
    kCommonKeyCount,
};

const std::array<Tarvik::String*, kCommonKeyCount>& CommonKeys()
{
    static const std::array<Tarvik::String*, kCommonKeyCount> s_Keys = []
    {
        // The array's size comes from the enum, so a name left out here still compiles and leaves
        // a null pointer in the last place.
        const char* const names[kCommonKeyCount] = {
            RequestContext::kDeviceIdKey,        RequestContext::kDeviceLabelKey,   RequestContext::kPlatformKey,
            RequestContext::kOperatingSystemKey, RequestContext::kAddressKey,       RequestContext::kAppVersionKey,
            RequestContext::kSessionCountKey,    RequestContext::kLaunchCountKey,   RequestContext::kCoinsKey,
            RequestContext::kLastLevelKey,       RequestContext::kUserIdKey,        RequestContext::kTestGroupKey,
            RequestContext::kEnergyKey,          RequestContext::kDaysPlayedKey,    RequestContext::kUnitsKey,
            RequestContext::kAttributionIdKey,   RequestContext::kAdvertisingIdKey,
        };
        std::array<Tarvik::String*, kCommonKeyCount> keys{};
        for (int32_t i = 0; i < kCommonKeyCount; ++i)
            keys[static_cast<size_t>(i)] = ContextText(names[i]);
        return keys;
    }();
    return s_Keys;
}

// The common keys with null values, inserted in their order: the shape every event's parameters start from.
EventDictionary* CommonParameters()
{
    // Every event copies this set, so it must stay as built. An eighteenth key added here would
    // reach each later event and send BuildEvent's walk past the end of its 17 values.
    static EventDictionary* const s_Parameters = []
    {
        auto* parameters = Tarvik::New<EventDictionary>();
        for (Tarvik::String* key : CommonKeys())
            parameters->Add(key, nullptr);
        return parameters;
    }();
    return s_Parameters;
}

// The address's parts as numbers, empty parts dropped; false when a part is no decimal number.
bool ParseOctets(const std::string& address, std::vector<int64_t>& octets)
{
    size_t start = 0;
    // The limit is inclusive so that an empty rest after a final separator is still visited, and
    // then dropped. For "10." the start becomes 3, equal to the size, the part is empty, and the
    // next start of 4 ends the loop.
    while (start <= address.size())
    {
        size_t end = address.find(kAddressSeparator, start);
        if (end == std::string::npos)
            end = address.size();
        const std::string part = address.substr(start, end - start);
        if (!part.empty())
        {
            // Nine digits give at most 999999999, so the sum below cannot overflow. A longer part
            // counts as unreadable.
            if (part.size() > 9)
                return false;
            int64_t value = 0;
            for (char c : part)
            {
                // Parts read before the bad one stay in the vector, so its content means something
                // only when the result is true.
                if (c < '0' || c > '9')
                    return false;
                // "172" builds up as 1, 17, 172.
                value = value * 10 + (c - '0');
            }
            octets.push_back(value);
        }
        start = end + 1;
    }
    return true;
}
} // namespace

RequestContext::RequestContext(PlayerProfile* playerProfile)
{
    // Set first, because the advertising id at the end of the constructor is read through it.
    profile = playerProfile;
    platformName = PlatformName(kPlatformValue);
    appVersion = ZorvaEngine::Application::get_version();
    operatingSystem = ZorvaEngine::SystemInfo::get_operatingSystem();
    unitKindCount = kUnitKindCount;
    // Looked up once and then kept: BuildEvent sends this value without walking the interfaces
    // again.
    publicAddress = FindPublicAddress();
    deviceId = DeviceIdentity::DeviceId();
    deviceLabel = Tarvik::String::Concat(
        Tarvik::String::Concat(ZorvaEngine::SystemInfo::get_deviceModel(), ContextText(kDeviceLabelSeparator)),
        ZorvaEngine::SystemInfo::get_deviceName());
    // The client is built once per run, so this counts runs.
    ClientStateData* data = ClientState::get_Instance()->get_Data();
    // Raised before this object can build an event, so a stored count of 4 is reported as 5 from
    // the first event on. A second RequestContext in the same run would count again.
    data->set_launchCount(data->get_launchCount() + 1);
    attributionId = Zorva::Kits::AttributionSdkKit::GetInstallId();
    advertisingId = Tarvik::Ref<PlayerProfile>(profile)->get_AdvertisingId();
}

BackendEvent* RequestContext::BuildEvent(Tarvik::String* name)
{
    // A copy of the keyed, empty set: its entries are in the common order and hashed, so the values are
    // written in place instead of each key being looked up and the table grown twice on the way.
    EventDictionary* p = Tarvik::New<EventDictionary>(*CommonParameters());
    auto* event = Tarvik::New<BackendEvent>(name, p);
    // Until the profile has an id, events carry null under this key. Once one is found it is kept
    // and the profile is no longer asked.
    if (advertisingId == nullptr)
        advertisingId = Tarvik::Ref<PlayerProfile>(profile)->get_AdvertisingId();
    ClientStateData* data = ClientState::get_Instance()->get_Data();
    // Read in the common order (a braced list is evaluated left to right).
    Tarvik::Object* const values[kCommonKeyCount] = {
        deviceId,
        deviceLabel,
        platformName,
        operatingSystem,
        publicAddress,
        appVersion,
        BoxedOnce(boxes[kSessionCountBox], data->get_sessionCount()),
        BoxedOnce(boxes[kLaunchCountBox], data->get_launchCount()),
        BoxedOnce(boxes[kCoinsBox], profile->get_Coins()),
        BoxedOnce(boxes[kLastLevelBox], profile->get_LastLevelUnlocked()),
        profile->get_UserId(),
        BoxedOnce(boxes[kTestGroupBox], profile->get_TestGroup()),
        BoxedOnce(boxes[kEnergyBox], profile->get_Energy()),
        BoxedOnce(boxes[kDaysPlayedBox], profile->GetDaysPlayed()),
        UnitsText(),
        attributionId,
        advertisingId,
    };
    int32_t at = 0;
    // Relies on the dictionary enumerating in insertion order: entry 8 is "coins" and takes
    // values[8], the boxed coins. The reference matters, since a copied entry would leave the
    // nulls in place.
    for (auto& entry : *p)
        entry.value = values[at++];
    return event;
}

// Meant for whole numbers, since the comparison is made after the cast to int64_t. If coins go
// from 120 to 95, a new box is made and earlier events keep the box with 120.
template <class T> Tarvik::Object* RequestContext::BoxedOnce(BoxedValue& slot, T value)
{
    const int64_t number = static_cast<int64_t>(value);
    // The null check covers the first use: a fresh slot already holds the value 0, so a first
    // count of 0 would otherwise be returned without a box.
    if (slot.box == nullptr || slot.value != number)
    {
        slot.box = Tarvik::Box(value);
        slot.value = number;
    }
    return slot.box;
}

Tarvik::String* RequestContext::UnitsText()
{
    UnitUpgradeProgress* upgrades = Tarvik::Ref<UnitUpgradeProgress>(profile->get_UnitUpgrades());
    // unitKindCount is an open, registered field, so it is limited to 1 to 7 here to keep the loop
    // inside the arrays.
    const int32_t kinds = std::clamp<int32_t>(unitKindCount, 1, kUnitKindCount);
    // Zeroed because the comparison covers the whole arrays: kind 0 and kinds beyond the limit are
    // never read and must compare equal.
    int32_t levels[kUnitKindCount] = {};
    float cards[kUnitKindCount] = {};
    for (int32_t kind = 1; kind < kinds; ++kind)
    {
        levels[kind] = upgrades->GetLevel(kind);
        cards[kind] = upgrades->GetCards(kind);
    }
    // Compared bit for bit: a card count that reads back equal is written the same.
    if (unitsText != nullptr && unitsTextKinds == unitKindCount &&
        std::memcmp(levels, unitsTextLevels, sizeof levels) == 0 &&
        std::memcmp(cards, unitsTextCards, sizeof cards) == 0)
        return unitsText;
    auto* units = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, EventDictionary*>>();
    // Runs to the unlimited count, so a count above 7 ends in the exception of UnitKindName. Kind
    // 0, "none", is left out. An entry reads like "red":{"level":3,"cards":2.5}.
    for (int32_t kind = 1; kind < unitKindCount; ++kind)
    {
        auto* entry = Tarvik::New<EventDictionary>();
        entry->Set(ContextText(kUnitLevelKey), Tarvik::Box(upgrades->GetLevel(kind)));
        entry->Set(ContextText(kUnitCardsKey), Tarvik::Box(upgrades->GetCards(kind)));
        units->Set(UnitKindName(kind), entry);
    }
    // The snapshot is stored after the text. If serializing throws, the old text and its old
    // numbers still belong together, and the next call tries again.
    unitsText = Zorva::Kits::JsonConvert::SerializeObject(units);
    unitsTextKinds = unitKindCount;
    std::memcpy(unitsTextLevels, levels, sizeof levels);
    std::memcpy(unitsTextCards, cards, sizeof cards);
    return unitsText;
}

Tarvik::String* RequestContext::UnitKindName(int32_t kind)
{
    // Kind 4 gives "yellow"; 7 and -1 throw before the array is touched.
    if (kind < 0 || kind >= kUnitKindCount)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            "kind", ("Unit kind " + std::to_string(kind) + " is not one of the kinds 0 to 6").c_str());
    return ContextText(kUnitKindNames[kind]);
}

Tarvik::String* RequestContext::PlatformName(int32_t value)
{
    // An unknown value becomes its own digits instead of an exception: 2 gives "iOS", 3 gives "3".
    if (value < 0 || value >= static_cast<int32_t>(std::size(kPlatformNames)))
        return Tarvik::String::New(std::to_string(value));
    return ContextText(kPlatformNames[value]);
}

Tarvik::String* RequestContext::FindPublicAddress()
{
    // The constructor calls this, so an exception from the interface query would otherwise stop
    // the object from being built over one optional parameter.
    try
    {
        return FindPublicAddressIn(Tarvik::NetworkInterface::GetAllNetworkInterfaces());
    }
    catch (const Tarvik::ThrownException&)
    {
        return ContextText("");
    }
}

Tarvik::String* RequestContext::FindPublicAddressIn(Tarvik::Array<Tarvik::NetworkInterface*>* interfaces)
{
    if (interfaces == nullptr)
        return ContextText("");
    for (int32_t i = 0; i < interfaces->Length(); ++i)
    {
        Tarvik::NetworkInterface* device = (*interfaces)[i];
        if (device == nullptr || (device->NetworkInterfaceType != Tarvik::NetworkInterface::kEthernet &&
                                  device->NetworkInterfaceType != Tarvik::NetworkInterface::kWireless80211))
            continue;
        Tarvik::List<Tarvik::UnicastAddress*>* addresses = device->UnicastAddresses;
        for (int32_t k = 0; addresses != nullptr && k < addresses->Count(); ++k)
        {
            Tarvik::UnicastAddress* address = (*addresses)[k];
            // The family has to be tested before parsing: an IPv6 text has parts that are no
            // decimal numbers, and ParseOctets would fail on it and end the whole walk.
            if (address == nullptr || address->AddressFamily != Tarvik::UnicastAddress::kInterNetwork ||
                address->Address == nullptr)
                continue;
            std::vector<int64_t> octets;
            // A part that is no number, or a single part, ends the walk as an error would.
            if (!ParseOctets(address->Address->ToUtf8(), octets) || octets.size() < 2)
                return ContextText("");
            // The size check above guarantees both numbers. They alone decide: 10 with anything,
            // 192 with 168, and 172 with 16 to 31 are private, while 172 with 32 is not.
            const int64_t o0 = octets[0], o1 = octets[1];
            const bool isPrivate = o0 == 10 || (o0 == 192 && o1 == 168) || (o0 == 172 && o1 >= 16 && o1 < 32);
            if (!isPrivate)
                return address->Address;
        }
    }
    // Reached when every address was skipped or private. The result equals that of a failed walk,
    // so callers cannot tell the two apart.
    return ContextText("");
}
} // namespace Game

// Members are registered under string names, so renaming one in C++ does not change the name it is
// registered by.
TARVIK_REGISTER(Game::RequestContext, Game::kGameImage, "Game", "RequestContext")
{
    using Game::RequestContext;
    r.Field("attributionId", &RequestContext::attributionId);
    r.Field("advertisingId", &RequestContext::advertisingId);
    r.Field("profile", &RequestContext::profile);
    r.Field("platformName", &RequestContext::platformName);
    r.Field("operatingSystem", &RequestContext::operatingSystem);
    r.Field("appVersion", &RequestContext::appVersion);
    r.Field("unitKindCount", &RequestContext::unitKindCount);
    r.Field("publicAddress", &RequestContext::publicAddress);
    r.Field("deviceId", &RequestContext::deviceId);
    r.Field("deviceLabel", &RequestContext::deviceLabel);
    r.Method("BuildEvent", &RequestContext::BuildEvent);
    r.Method("UnitKindName", &RequestContext::UnitKindName);
    r.Method("FindPublicAddress", &RequestContext::FindPublicAddress);
}
