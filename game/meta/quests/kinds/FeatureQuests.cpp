/*
 * Starts a guided quest when a game service reports a change while the player's highest unlocked
 * level is exactly the one the quest wants. The shared path lies in FeatureQuestBase: Init hooks
 * one delegate to the given service, OnTrigger checks the level and CanBegin, then builds the
 * stages and begins, and Complete requests the kind's closing messages. The concrete quests mostly
 * supply a level, stages and messages through virtual methods. Screens are looked up while the
 * stages are built, so they must be registered by the time of the notification, not by Init.
 */
#include "game/meta/quests/kinds/FeatureQuests.h"

#include "game/boot/ServerTime.h"
#include "game/boot/content/ContentRecords.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/quests/QuestStages.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/ui/menu/ComicsService.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// The screen flow's popups and screen 20's two events, as the stages wait for them.
constexpr int32_t kRewardsPopup = 0;
constexpr int32_t kSecondPopup = 1;
// These share the values 0 and 1 with the popups above but are not interchangeable: the popups go
// to ScreenModeStage on the screen flow, these to ScreenEventStage on screen 20.
constexpr int32_t kRevealOpened = 0;
constexpr int32_t kRevealSecond = 1;
// Stage kinds of the screen stages.
constexpr int32_t kFeatureAfterAction = 6;
constexpr int32_t kOnAction = 9;
} // namespace

// Composed from chapter 1 and level 1, and compared for equality with the profile's level id in
// OnTrigger.
const int32_t FeatureQuest11::kTriggerLevelId = NumberUtil::ConcatInts(1, 1);

void FeatureQuestBase::Init()
{
    if (m_OnTrigger == nullptr)
        m_OnTrigger = Tarvik::Action<>::Create(this, &FeatureQuestBase::OnTrigger);
    // A game without the quest's service (a test's, a tool's) never triggers it, instead of failing the
    // registration of every quest after it.
    if (progressTracker != nullptr)
        progressTracker->add_Changed(m_OnTrigger);
    if (comicsEvents != nullptr)
        comicsEvents->add_ComicsClosed(m_OnTrigger);
}

void FeatureQuestBase::Reset()
{
    // Null when Init never ran; then nothing was subscribed and only the stages are stopped.
    if (m_OnTrigger != nullptr)
    {
        if (progressTracker != nullptr)
            progressTracker->remove_Changed(m_OnTrigger);
        if (comicsEvents != nullptr)
            comicsEvents->remove_ComicsClosed(m_OnTrigger);
    }
    // The delegate is already off the service here, so a notification raised while the stages stop
    // cannot build them again.
    StopStages();
}

void FeatureQuestBase::Complete(QuestMessageSet*)
{
    LevelFreeQuest::Complete(ClosingMessages());
}

void FeatureQuestBase::OnTrigger()
{
    // The level must match exactly: quest 1 wants 2, so a notification at level 3 does nothing.
    // CanBegin is asked only once the level matches.
    if (Tarvik::Ref<PlayerProfile>(profile)->get_LastLevelUnlocked() != get_TriggerLevelId() || !CanBegin())
        return;
    BuildStages();
    Begin(OpeningMessages());
}

// Quests 1 and 7 override this; the others begin without opening messages.
QuestMessageSet* FeatureQuestBase::OpeningMessages()
{
    return NoMessages();
}
// Quests 5 and 7 return their own text here and quest 3 a blank message; the rest close with none.
QuestMessageSet* FeatureQuestBase::ClosingMessages()
{
    return NoMessages();
}

Tarvik::Object* ScreenFeatureQuestBase::ScreenAt(int32_t key)
{
    return Tarvik::Ref<KeyedObjectMap>(screenObjects)->GetObject(key);
}

QuestMessageSet* FeatureQuest1::OpeningMessages()
{
    // Key numbers do not tell the role of a message: 1.3 is handed to Begin, while 1.1 and 1.2
    // belong to the stage.
    return BuildMessages({{.key = "tutorial.1.3", .dim = 1}});
}

void FeatureQuest1::BuildStages()
{
    // Both lines form one message set, and the final 1 is the number of sequences to be closed, so
    // it stays 1 however many lines the set has.
    AddStage(
        Tarvik::New<MessagesClosedStage>(signalBus,
                                         BuildMessages({{.key = "tutorial.1.1", .anchor = 3, .focus = 8},
                                                        {.key = "tutorial.1.2", .anchor = 2, .dim = 1, .focus = 10}}),
                                         1));
}

void FeatureQuest3::BuildStages()
{
    // Fetched before the first AddStage, so a missing screen 20 fails with no stage added. The
    // stages then go from popup 0 to the screen's events 0 and 1 and end with popup 1; their order
    // is the order of the AddStage calls.
    Tarvik::Object* reveal = ScreenAt(kRevealKey);
    AddStage(Tarvik::New<ScreenModeStage>(
        screenFlow, kRewardsPopup,
        BuildMessages({{.key = "tutorial.3.1", .dim = 1, .keep = 1, .focus = 6, .flag = true}})));
    AddStage(
        Tarvik::New<ScreenEventStage>(reveal,
                                      BuildMessages({{.key = "tutorial.3.2", .dim = 1, .flag = true},
                                                     {.dim = 2, .keep = 1, .focus = 7, .flag = true, .ends = true}}),
                                      kRevealOpened));
    // Has no text of its own: it holds the quest until event 1, so that the message for the second
    // popup does not come up early.
    AddStage(Tarvik::New<ScreenEventStage>(reveal, BlankMessage(), kRevealSecond));
    AddStage(Tarvik::New<ScreenModeStage>(
        screenFlow, kSecondPopup,
        BuildMessages({{.key = "tutorial.3.3", .dim = 1, .keep = 1, .focus = 5, .flag = true}})));
}

void FeatureQuest4::BuildStages()
{
    AddStage(Tarvik::New<MessagesClosedStage>(signalBus,
                                              BuildMessages({{.key = "tutorial.4.1", .anchor = 0, .focus = 9}}), 1));
}

void FeatureQuest5::BuildStages()
{
    // Uses quest 3's key so that both quests watch the same screen, but waits for event 1 alone.
    AddStage(Tarvik::New<ScreenEventStage>(
        ScreenAt(FeatureQuest3::kRevealKey),
        BuildMessages({{.key = "tutorial.5.1", .dim = 2, .keep = 1, .focus = 31, .flag = true}}), kRevealSecond));
}

QuestMessageSet* FeatureQuest5::ClosingMessages()
{
    return BuildMessages({{.key = "tutorial.5.2", .dim = 2, .focus = 32, .flag = true}});
}

void FeatureQuest6::BuildStages()
{
    AddStage(Tarvik::New<MessagesClosedStage>(
        signalBus, BuildMessages({{.key = "tutorial.6.1", .portrait = 3, .dim = 1}, {.key = "tutorial.6.2", .dim = 1}}),
        1));
}

void FeatureQuest7::BuildStages()
{
    // Fetched anew on each build and shared by the first two stages.
    panel = ScreenAt(kPanelKey);
    AddStage(Tarvik::New<ScreenActionStage>(
        kFeatureAfterAction, panel,
        BuildMessages({{.key = "tutorial.7.1", .portrait = 3, .dim = 1, .keep = 1, .focus = 4, .flag = true}})));
    constexpr int32_t kSecondSlot = 2;
    AddStage(Tarvik::New<ScreenValueStage>(
        panel, kSecondSlot,
        BuildMessages({{.key = "tutorial.7.2", .dim = 2},
                       {.key = "tutorial.7.3", .dim = 1, .keep = 1, .focus = 13, .flag = true}}),
        false));
    // The last stage watches another screen, 18. It is looked up now, so it must be registered
    // when the quest triggers, although the stage's turn comes only after the two before it.
    AddStage(Tarvik::New<ScreenActionStage>(
        kOnAction, ScreenAt(kInfoKey),
        BuildMessages({{.key = "tutorial.7.4", .anchor = 1, .portrait = 1, .dim = 2, .focus = 14, .flag = true},
                       {.dim = 1, .keep = 1, .focus = 14, .flag = true, .ends = true}})));
}

QuestMessageSet* FeatureQuest7::OpeningMessages()
{
    return BuildMessages({{.key = "tutorial.7.5", .dim = 1, .focus = 4}});
}

QuestMessageSet* FeatureQuest7::ClosingMessages()
{
    return BuildMessages({{.key = "tutorial.7.6", .anchor = 3, .dim = 1}});
}

void FeatureQuest8::BuildStages()
{
    AddStage(Tarvik::New<MessagesClosedStage>(
        signalBus, BuildMessages({{.key = "tutorial.8.1", .portrait = 2, .focus = 26, .flag = true}}), 1));
}

void FeatureQuest8::Complete(QuestMessageSet* closing)
{
    IScreenEntries* root = Tarvik::Cast<IScreenEntries>(Tarvik::Ref<Tarvik::Object>(uiRoot).Get());
    // Index 1 is the second entry of whatever screen is on show when the quest completes, as the
    // list is read here and not when the quest begins.
    ScreenEntry* entry = (*Tarvik::Ref<Tarvik::List<ScreenEntry*>>(root->get_CurrentEntries()))[kSelectedEntry];
    Tarvik::Ref<ScreenEntry> selected(entry);
    // The entry's own callback gets its own name. This runs before the base Complete, so an
    // exception from the cast, the index or the callback keeps the closing step from being
    // reached.
    Tarvik::Ref<Tarvik::Action<Tarvik::String*>>(selected->Select)->Invoke(selected->Name);
    FeatureQuestBase::Complete(closing);
}

void FeatureQuest10::BuildStages()
{
    AddStage(Tarvik::New<MessagesClosedStage>(signalBus,
                                              BuildMessages({{.key = "tutorial.10.1", .anchor = 2, .dim = 1}}), 1));
}

void FeatureQuest11::BuildStages()
{
    AddStage(Tarvik::New<MessagesClosedStage>(
        signalBus, BuildMessages({{.key = "tutorial.11.1", .anchor = 2, .focus = 15, .flag = true}}), 1));
}

bool FeatureQuest13::CanBegin()
{
    // Asked at each matching notification, so content enabled later can still let the quest begin
    // at a following one.
    return ContentManifest::IsEnabled();
}

void FeatureQuest13::BuildStages()
{
    panel = ScreenAt(kPanelKey);
    // The countdown the panel shows runs on the server's clock once it is known.
    const int32_t countdownFocus = ServerTime::HasServerTime() ? 23 : 24;
    AddStage(Tarvik::New<ScreenNotifyStage>(
        panel, BuildMessages({{.key = "tutorial.13.1", .dim = 1, .keep = 1, .focus = 22, .flag = false}})));
    // With the server time known the two lines point at 23 and then 24; without it both point at
    // 24. The choice is made when the stages are built and does not change if the time becomes
    // known later.
    AddStage(Tarvik::New<MessagesClosedStage>(
        signalBus,
        BuildMessages({{.key = "tutorial.13.2", .anchor = 1, .portrait = 1, .dim = 1, .focus = countdownFocus},
                       {.key = "tutorial.13.3", .anchor = 1, .portrait = 1, .dim = 1, .focus = 24}}),
        1));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ScreenEntry, kGameImage, "Game", "ScreenEntry")
{
    r.Constructor<>();
    r.Field("Name", &ScreenEntry::Name);
    r.Field("Select", &ScreenEntry::Select);
}
TARVIK_REGISTER(IScreenEntries, kGameImage, "Game", "IScreenEntries")
{
    r.Method("get_CurrentEntries", &IScreenEntries::get_CurrentEntries);
}
TARVIK_REGISTER(FeatureQuestBase, kGameImage, "Game", "FeatureQuestBase")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("profile", &FeatureQuestBase::profile);
    r.Field("progressTracker", &FeatureQuestBase::progressTracker);
    r.Field("comicsEvents", &FeatureQuestBase::comicsEvents);
    r.Field("m_OnTrigger", &FeatureQuestBase::m_OnTrigger);
    r.Method("OnTrigger", &FeatureQuestBase::OnTrigger);
}
TARVIK_REGISTER(ScreenFeatureQuestBase, kGameImage, "Game", "ScreenFeatureQuestBase")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    // Registered on the base, so quests 3, 5, 7 and 13 list only the fields they add themselves.
    r.Field("screenObjects", &ScreenFeatureQuestBase::screenObjects);
}
// An empty body means that the quest declares no instance fields of its own; the inherited ones
// are registered with the bases above.
TARVIK_REGISTER(FeatureQuest1, kGameImage, "Game", "FeatureQuest1") {}
TARVIK_REGISTER(FeatureQuest3, kGameImage, "Game", "FeatureQuest3")
{
    r.Field("screenFlow", &FeatureQuest3::screenFlow);
}
TARVIK_REGISTER(FeatureQuest4, kGameImage, "Game", "FeatureQuest4") {}
TARVIK_REGISTER(FeatureQuest5, kGameImage, "Game", "FeatureQuest5") {}
TARVIK_REGISTER(FeatureQuest6, kGameImage, "Game", "FeatureQuest6") {}
TARVIK_REGISTER(FeatureQuest7, kGameImage, "Game", "FeatureQuest7")
{
    r.Field("panel", &FeatureQuest7::panel);
}
TARVIK_REGISTER(FeatureQuest8, kGameImage, "Game", "FeatureQuest8")
{
    r.Field("uiRoot", &FeatureQuest8::uiRoot);
}
TARVIK_REGISTER(FeatureQuest10, kGameImage, "Game", "FeatureQuest10") {}
TARVIK_REGISTER(FeatureQuest11, kGameImage, "Game", "FeatureQuest11") {}
TARVIK_REGISTER(FeatureQuest13, kGameImage, "Game", "FeatureQuest13")
{
    r.Field("panel", &FeatureQuest13::panel);
}
