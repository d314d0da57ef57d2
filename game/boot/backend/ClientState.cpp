#include "game/boot/backend/ClientState.h"

#include "game/meta/timedquests/TimedQuest.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

namespace Game
{
ClientState* ClientState::s_Instance = nullptr;
bool ClientState::s_Noted = false;

ClientState* ClientState::get_Instance()
{
    if (s_Instance == nullptr)
        s_Instance = Tarvik::New<ClientState>();
    return s_Instance;
}

void ClientState::ResetForTests()
{
    s_Instance = nullptr;
    s_Noted = false;
}

Tarvik::List<Tarvik::Action<>*>* ClientState::get_DeferredActions()
{
    if (deferredActions == nullptr)
        deferredActions = Tarvik::New<Tarvik::List<Tarvik::Action<>*>>();
    return deferredActions;
}

void ClientState::Record(const std::string& call)
{
    Calls->Add(Tarvik::String::New(call));
}

void ClientState::ReportsNothing()
{
    if (s_Noted)
        return;
    s_Noted = true;
    ZorvaEngine::Debug::LogWarning(Tarvik::String::New(kNoBackendMessage));
}

void ClientState::Initialize(PlayerProfile* playerProfile, bool enabled)
{
    Record(enabled ? "Initialize(True)" : "Initialize(False)");
    profile = playerProfile;
    initialized = true;
    // A deferred report may defer another; it runs in this pass, after the ones before it.
    Tarvik::List<Tarvik::Action<>*>* actions = get_DeferredActions();
    for (int32_t i = 0; i < actions->Count(); ++i)
        (*actions)[i]->Invoke();
    actions->Clear();
}

void ClientState::OnFocusChanged(bool focused)
{
    Record(focused ? "OnFocusChanged(True)" : "OnFocusChanged(False)");
    ReportsNothing();
}

void ClientState::FlushEvents()
{
    Record("FlushEvents");
    ReportsNothing();
}

void ClientState::ReportAttribution(Tarvik::String* data)
{
    Record("ReportAttribution(" + (data == nullptr ? std::string() : data->ToUtf8()) + ")");
    ReportsNothing();
}

void ClientState::StartLevel(int32_t levelNumber)
{
    LevelCounters->Clear();
    CurrentLevel = levelNumber;
    int32_t attempts = 0;
    Attempts->TryGetValue(levelNumber, attempts);
    Attempts->Set(levelNumber, attempts + 1);
    Record("StartLevel(" + std::to_string(levelNumber) + ", " + (attempts > 0 ? "True" : "False") + ")");
    ReportsNothing();
}

void ClientState::ReportUpdateRequired()
{
    Record("ReportUpdateRequired");
    ReportsNothing();
}

void ClientState::ReportUpdateAccepted()
{
    Record("ReportUpdateAccepted");
    ReportsNothing();
}

namespace
{
std::string QuestTypeText(TimedQuest* quest)
{
    return quest != nullptr ? std::to_string(quest->get_QuestType()) : std::string("none");
}

std::string QuestTypesText(Tarvik::List<TimedQuest*>* quests)
{
    std::string text;
    for (int32_t i = 0; quests != nullptr && i < quests->Count(); ++i)
        text += (i > 0 ? " " : "") + QuestTypeText((*quests)[i]);
    return text;
}
} // namespace

void ClientState::ReportQuestStateChanged(TimedQuest* quest)
{
    Record("ReportQuestStateChanged(" + QuestTypeText(quest) + ", " +
           std::to_string(Tarvik::Ref<TimedQuest>(quest)->get_Category()) + ")");
    ReportsNothing();
}

void ClientState::ReportQuestAssigned(TimedQuest* quest)
{
    Record("ReportQuestAssigned(" + QuestTypeText(quest) + ")");
    ReportsNothing();
}

void ClientState::ReportQuestsAssigned(Tarvik::List<TimedQuest*>* quests)
{
    Record("ReportQuestsAssigned(" + QuestTypesText(quests) + ")");
    ReportsNothing();
}

void ClientState::ReportQuestsReplaced(Tarvik::List<TimedQuest*>* quests, TimedQuest* quest, bool flag)
{
    Record("ReportQuestsReplaced(" + QuestTypesText(quests) + "; " + QuestTypeText(quest) + ", " +
           (flag ? "True" : "False") + ")");
    ReportsNothing();
}
} // namespace Game

TARVIK_REGISTER(Game::ClientCounters, Game::kGameImage, "Game", "ClientCounters")
{
    using Game::ClientCounters;
    r.Field("BattleScore", &ClientCounters::BattleScore);
    r.Field("CoinAward", &ClientCounters::CoinAward);
    r.Field("MovesLeft", &ClientCounters::MovesLeft);
    r.Field("restarted", &ClientCounters::restarted);
}

TARVIK_REGISTER(Game::ClientState, Game::kGameImage, "Game", "ClientState")
{
    using Game::ClientState;
    r.Field("Calls", &ClientState::Calls);
    r.Field("profile", &ClientState::profile);
    r.Field("initialized", &ClientState::initialized);
    r.Field("deferredActions", &ClientState::deferredActions);
    r.Field("Counters", &ClientState::Counters);
    r.Field("LevelCounters", &ClientState::LevelCounters);
    r.Field("Attempts", &ClientState::Attempts);
    r.Field("CurrentLevel", &ClientState::CurrentLevel);
    r.Method("get_Counters", &ClientState::get_Counters);
    r.Method("StartLevel", &ClientState::StartLevel);
    r.Method("get_Instance", &ClientState::get_Instance);
    r.Method("get_IsInitialized", &ClientState::get_IsInitialized);
    r.Method("get_DeferredActions", &ClientState::get_DeferredActions);
    r.Method("get_IsReady", &ClientState::get_IsReady);
    r.Method("get_PendingActions", &ClientState::get_PendingActions);
    r.Method("Initialize", &ClientState::Initialize);
    r.Method("OnFocusChanged", &ClientState::OnFocusChanged);
    r.Method("FlushEvents", &ClientState::FlushEvents);
    r.Method("ReportAttribution", &ClientState::ReportAttribution);
    r.Method("ReportUpdateRequired", &ClientState::ReportUpdateRequired);
    r.Method("ReportUpdateAccepted", &ClientState::ReportUpdateAccepted);
    r.Method("ReportQuestStateChanged", &ClientState::ReportQuestStateChanged);
    r.Method("ReportQuestAssigned", &ClientState::ReportQuestAssigned);
    r.Method("ReportQuestsAssigned", &ClientState::ReportQuestsAssigned);
    r.Method("ReportQuestsReplaced", &ClientState::ReportQuestsReplaced);
}
