/*
 * Shows one timed quest with its reward and pays that reward when the claim button is pressed. The
 * id of the quest's state is the key in both steps: ShowQuest looks the bundle up with it and
 * PressClaim claims with it. ShowQuest has to come first, since PressClaim works on the quest
 * stored there.
 */
#include "game/ui/windows/QuestPopup.h"

#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

namespace Game
{
void QuestPopup::ShowQuest(TimedQuest* quest)
{
    Quest = quest;
    const int32_t id = Tarvik::Ref<TimedQuestState>(Tarvik::Ref<TimedQuest>(quest)->get_State())->Id;
    RewardCatalogRegistry* registry = Tarvik::Ref<RewardCatalogRegistry>(catalogs).operator->();
    Bundle = registry->GetBundle(QuestRewardCatalog::kKind, id);
    // A quest handed out after the catalogue was last filed would otherwise show and pay nothing.
    if (Bundle == nullptr)
    {
        (*registry->catalogs)[QuestRewardCatalog::kKind]->Fill(0);
        // Looked up again after the refill. Bundle can still be null here, and the popup opens all
        // the same.
        Bundle = registry->GetBundle(QuestRewardCatalog::kKind, id);
    }
    Show();
}

void QuestPopup::PressClaim()
{
    TimedQuestState* state = Tarvik::Ref<TimedQuest>(Quest)->get_State();
    // The claim goes by the state id as it is at the press, not by the bundle ShowQuest found.
    Tarvik::Ref<RewardCatalogRegistry>(catalogs)->Claim(QuestRewardCatalog::kKind,
                                                        Tarvik::Ref<TimedQuestState>(state)->Id);
    // The handlers run after the claim and before Hide, so they still find the popup open; Hidden
    // is raised after them.
    if (Tarvik::Action<>* handlers = ClaimPressed)
        handlers->Invoke();
    Hide();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(QuestPopup, kGameImage, "Game", "QuestPopup")
{
    Zorva::Kits::InjectField(r, "catalogs", &QuestPopup::catalogs);
    r.Field("Quest", &QuestPopup::Quest);
    r.Field("Bundle", &QuestPopup::Bundle);
    r.Field("ClaimPressed", &QuestPopup::ClaimPressed);
    r.Method("ShowQuest", &QuestPopup::ShowQuest);
    r.Method("PressClaim", &QuestPopup::PressClaim);
}
