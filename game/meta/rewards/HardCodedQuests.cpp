/*
 * Registers the built-in quest asset and its entry types with the runtime, naming the fields that
 * make up their data and giving the asset a creation menu entry.
 */
#include "game/meta/rewards/HardCodedQuests.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace
{
// Named arrays and not literals, because they are passed to AssetMenu as template arguments, which
// a string literal cannot be.
constexpr char kHardCodedMenu[] = "HardCoded/Quests";
constexpr char kHardCodedName[] = "HardCodedQuests";
} // namespace

using namespace Game;

TARVIK_REGISTER(QuestTier, kGameImage, "Game", "QuestTier")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Tier", &QuestTier::Tier);
}
TARVIK_REGISTER(HardCodedQuestEntry, kGameImage, "Game", "HardCodedQuestEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Order", &HardCodedQuestEntry::Order);
    r.Field("Category", &HardCodedQuestEntry::Category);
    r.Field("TierSource", &HardCodedQuestEntry::TierSource);
    r.Field("Template", &HardCodedQuestEntry::Template);
    // The tier is reached through TierSource, so it is registered as a method and not as a field
    // of the entry.
    r.Method("get_Tier", &HardCodedQuestEntry::get_Tier);
}
TARVIK_REGISTER(HardCodedQuests, kGameImage, "Game", "HardCodedQuests")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kHardCodedMenu, kHardCodedName>);
    r.Field("Quests", &HardCodedQuests::Quests);
}
