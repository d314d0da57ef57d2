/*
 * Keeps the timed bonuses that are running in a dictionary by target id and mirrors their starts
 * and ends in the player profile. Attach loads the saved boosts and then subscribes to the clock,
 * whose ticks drive CheckAll; GetMultiplier also ends a bonus that is due when it is asked for.
 * Both go through ExpireIfDue and Remove, so an ended bonus leaves the dictionary and the profile
 * together. BonusTimerService is the entry point that picks the set for a bonus type.
 */
#include "game/meta/rewards/BonusTimers.h"

#include "game/boot/SecondClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <charconv>
#include <string>

namespace Game
{
namespace
{
constexpr const char* kBonusEndedText = "Timed bonus ended: ";

// Copes with a missing key because Load reports keyless records through it.
std::string DescribeBoost(ActiveBoost* boost)
{
    const Tarvik::DateTime end = boost->Expiry;
    return "type " + std::to_string(boost->Kind) + ", key " +
           (boost->Key != nullptr ? boost->Key->ToString()->ToUtf8() : std::string("none")) + ", ending " +
           std::to_string(end.Year()) + "-" + std::to_string(end.Month()) + "-" + std::to_string(end.Day()) + " " +
           std::to_string(end.Hour()) + ":" + std::to_string(end.Minute());
}

void SkipBoost(ActiveBoost* boost, const char* why)
{
    ZorvaEngine::Debug::LogWarning(
        Tarvik::String::New(std::string("A saved timed bonus ") + why + " is skipped: " + DescribeBoost(boost)));
}

// True when the whole text is a decimal 32-bit integer. "12" gives 12; "12.5" fails because
// parsing stops at the point, and "3000000000" fails as out of range. After a false result, value
// must not be used.
bool ParseKey(Tarvik::Object* key, int32_t& value)
{
    if (key == nullptr)
        return false;
    const std::string text = key->ToString()->ToUtf8();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}
} // namespace

BonusTimerSet::BonusTimerSet() : running(Tarvik::New<Tarvik::Dictionary<int32_t, ActiveBoost*>>()) {}

// Must be called from the constructor body of the concrete class, as UnitBonusTimerSet does: Load
// is pure virtual here and cannot be dispatched during the base constructor. The profile is stored
// first because Load reads it. Without a clock nothing ticks, and a bonus then ends when its
// multiplier is asked for.
void BonusTimerSet::Attach(PlayerProfile* playerProfile, SecondClock* secondClock)
{
    profile = playerProfile;
    clock = secondClock;
    Load();
    m_Ticked = Tarvik::Action<Tarvik::DateTime>::Create(this, &BonusTimerSet::CheckAll);
    if (clock != nullptr)
        clock->add_Ticked(m_Ticked);
}

float BonusTimerSet::GetMultiplier(int32_t key)
{
    ActiveBoost* boost = nullptr;
    if (!running->TryGetValue(key, boost))
        return 1.0f;
    const float multiplier = boost->Multiplier;
    // A bonus ending at 12:00:00 still counts at exactly that time and gives 1.0 one tick later.
    return ExpireIfDue(key, GameTime::Now()) ? 1.0f : multiplier;
}

bool BonusTimerSet::ExpireIfDue(int32_t key, Tarvik::DateTime now)
{
    if ((*running)[key]->Expiry.Ticks() >= now.Ticks())
        return false;
    Remove(key);
    return true;
}

void BonusTimerSet::Remove(int32_t key)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(kBonusEndedText + std::to_string(key)));
    running->Remove(key);
    Tarvik::Ref<PlayerProfile>(profile)->RemoveActiveBoost(Tarvik::Box(key));
}

void BonusTimerSet::CheckAll(Tarvik::DateTime now)
{
    // The keys are copied first because ExpireIfDue may remove entries, which must not happen
    // while the dictionary is being iterated.
    auto* keys = Tarvik::New<Tarvik::List<int32_t>>();
    for (auto& entry : *running)
        keys->Add(entry.key);
    for (int32_t i = keys->Count() - 1; i >= 0; --i)
        ExpireIfDue((*keys)[i], now);
}

// Starts from an empty dictionary, so a repeated load does not pile up entries. End times are not
// checked here: a boost that ran out while the game was closed is loaded and then removed by the
// next tick or query. Skipped records are left in the profile's list.
void UnitBonusTimerSet::Load()
{
    running = Tarvik::New<Tarvik::Dictionary<int32_t, ActiveBoost*>>();
    Tarvik::List<ActiveBoost*>* saved = Tarvik::Ref<PlayerProfile>(profile)->get_Data()->Boosts->Items;
    for (int32_t i = 0; saved != nullptr && i < saved->Count(); ++i)
    {
        ActiveBoost* boost = (*saved)[i];
        if (boost == nullptr || boost->Kind != get_Type())
            continue;
        // A damaged profile must not stop every start: such a record is left out, the others load.
        int32_t key = 0;
        // The order matters: key is meaningful for the duplicate check only after ParseKey has
        // succeeded. Of two records with the same key, the first in the list wins.
        if (boost->Key == nullptr)
            SkipBoost(boost, "without a key");
        else if (!ParseKey(boost->Key, key))
            SkipBoost(boost, "whose key is no 32-bit integer");
        else if (running->ContainsKey(key))
            SkipBoost(boost, "whose key is running already");
        else
        {
            // Gives loaded boosts the same boxed 32-bit key that Start stores and Remove passes to
            // the profile. The object is shared with the profile's list, so the saved record
            // changes too.
            boost->Key = Tarvik::Box(key);
            running->Add(key, boost);
        }
    }
}

void UnitBonusTimerSet::Start(int32_t key, int32_t minutes)
{
    auto* boost = Tarvik::New<ActiveBoost>();
    // The cast comes first so that the whole product is computed in 64 bits; 30 minutes become
    // 1800 seconds' worth of ticks.
    boost->Expiry = GameTime::Now().AddTicks(static_cast<int64_t>(minutes) * 60 * Tarvik::DateTime::kTicksPerSecond);
    boost->Kind = get_Type();
    boost->Multiplier = get_Multiplier();
    boost->Key = Tarvik::Box(key);
    // Added here before the profile is touched, so a duplicate key throws without leaving a second
    // saved boost.
    running->Add(key, boost);
    Tarvik::Ref<PlayerProfile>(profile)->AddActiveBoost(boost);
}

// Creating the set already loads the boosts and subscribes to the clock. Until this has run, units
// is null and SetOf raises NullReferenceException for type 1.
void BonusTimerService::Construct(PlayerProfile* playerProfile, SecondClock* secondClock)
{
    units = Tarvik::New<UnitBonusTimerSet>(playerProfile, secondClock);
}

UnitBonusTimerSet* BonusTimerService::SetOf(int32_t type)
{
    if (type != UnitBonusTimerSet::kType)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            "type", ("There are no timed bonuses of type " + std::to_string(type)).c_str());
    return Tarvik::Ref<UnitBonusTimerSet>(units).operator->();
}

float BonusTimerService::GetMultiplier(int32_t type, int32_t key)
{
    return SetOf(type)->GetMultiplier(key);
}

void BonusTimerService::Start(int32_t type, int32_t key, int32_t minutes)
{
    SetOf(type)->Start(key, minutes);
}

void BonusTimerService::Remove(int32_t type, int32_t key)
{
    // The type is tested first because SetOf would throw for an unknown one.
    if (type == UnitBonusTimerSet::kType)
        SetOf(type)->Remove(key);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(BonusTimerSet, kGameImage, "Game", "BonusTimerSet")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("running", &BonusTimerSet::running);
    r.Field("profile", &BonusTimerSet::profile);
    r.Field("clock", &BonusTimerSet::clock);
    // Pointers to virtual methods still dispatch to the override, so registering them on the base
    // covers UnitBonusTimerSet, which adds just its constructor.
    r.Method("get_Type", &BonusTimerSet::get_Type);
    r.Method("get_Multiplier", &BonusTimerSet::get_Multiplier);
    r.Method("Load", &BonusTimerSet::Load);
    r.Method("Start", &BonusTimerSet::Start);
    r.Method("GetMultiplier", &BonusTimerSet::GetMultiplier);
    r.Method("ExpireIfDue", &BonusTimerSet::ExpireIfDue);
    r.Method("Remove", &BonusTimerSet::Remove);
    r.Method("CheckAll", &BonusTimerSet::CheckAll);
}
TARVIK_REGISTER(UnitBonusTimerSet, kGameImage, "Game", "UnitBonusTimerSet")
{
    r.Constructor<PlayerProfile*, SecondClock*>();
}
TARVIK_REGISTER(BonusTimerService, kGameImage, "Game", "BonusTimerService")
{
    r.Field("units", &BonusTimerService::units);
    r.Method("Construct", &BonusTimerService::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Method("GetMultiplier", &BonusTimerService::GetMultiplier);
    r.Method("Start", &BonusTimerService::Start);
    r.Method("Remove", &BonusTimerService::Remove);
}
