#include "game/ui/menu/MenuViews.h"

#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
void Note(const std::string& line)
{
    MenuViewLines().push_back(line);
    ZorvaEngine::Debug::Log(Tarvik::String::New(("Menu: " + line).c_str()));
}
} // namespace

std::vector<std::string>& MenuViewLines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

LockCounter* ShownAtOnce(const std::string& line)
{
    Note(line);
    LockCounter* gate = Tarvik::New<LockCounter>()->Acquire();
    gate->Release();
    return gate;
}

void MapView::Prepare() { Note("map prepared"); }
bool MapView::TryGetSelection(int32_t&) { return false; }

void MainScreen::Attach() { Note("main screen attached"); }
void MainScreen::Detach() { Note("main screen detached"); }
void MainScreen::Refresh() { Note("main screen refreshed"); }
void MainScreen::Select(int32_t selection) { Note("main screen selects " + std::to_string(selection)); }
void MainScreen::RefreshBadges() { Note("badges refreshed"); }
void MainScreen::RefreshButtons() { Note("buttons refreshed"); }

void QuestPopupView::Attach() { Note("quest popup attached"); }
void QuestPopupView::Detach() { Note("quest popup detached"); }
LockCounter* QuestPopupView::Show() { return ShownAtOnce("quest popup shown"); }

void ListView::Attach() { Note("list attached"); }
void ListView::Detach() { Note("list detached"); }
void ListView::Refresh() { Note("list refreshed"); }

LockCounter* UnlockPresenter::Present(int32_t level)
{
    return ShownAtOnce("unlock of level " + std::to_string(level) + " presented");
}

LockCounter* LevelInfoPopup::Show(int32_t level)
{
    return ShownAtOnce("level info of " + std::to_string(level) + " shown");
}

void LevelPopup::Play(LevelRequest* request)
{
    if (PlayRequested != nullptr)
        PlayRequested->Invoke(request);
}

void QuestService::NotifyMenuShown() { Note("quests told the menu is shown"); }

LockCounter* NoticeGate::Open() { return ShownAtOnce("notices passed"); }
} // namespace Game

using namespace Game;

TARVIK_REGISTER(MapView, kGameImage, "Game", "MapView") { r.Constructor<>(); }
TARVIK_REGISTER(MainScreen, kGameImage, "Game", "MainScreen")
{
    r.Constructor<>();
    r.Field("ReplayRequested", &MainScreen::ReplayRequested);
}
TARVIK_REGISTER(QuestPopupView, kGameImage, "Game", "QuestPopupView") { r.Constructor<>(); }
TARVIK_REGISTER(ListView, kGameImage, "Game", "ListView") { r.Constructor<>(); }
TARVIK_REGISTER(UnlockPresenter, kGameImage, "Game", "UnlockPresenter") { r.Constructor<>(); }
TARVIK_REGISTER(LevelInfoPopup, kGameImage, "Game", "LevelInfoPopup") { r.Constructor<>(); }
TARVIK_REGISTER(LevelPopup, kGameImage, "Game", "LevelPopup")
{
    r.Constructor<>();
    r.Field("PlayRequested", &LevelPopup::PlayRequested);
    r.Method("Play", &LevelPopup::Play);
}
TARVIK_REGISTER(QuestService, kGameImage, "Game", "QuestService") { r.Constructor<>(); }
TARVIK_REGISTER(NoticeGate, kGameImage, "Game", "NoticeGate") { r.Constructor<>(); }
