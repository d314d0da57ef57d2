/*
 * Shows comic pages on a strip, each instantiated from a prefab before the window shows and
 * destroyed when it hides. Setup decides between two modes from the arguments: a first showing
 * starts locked and listens for completion, while a repeat can be closed from the start. The pages
 * report back through handlers that change two flags: closable decides what a tap does, and moving
 * keeps further swipes out while the strip slides. OnShown and the handlers rely on the page list
 * and arguments that setup stored, so setup has to run before them.
 */
#include "game/ui/menu/ComicsWindow.h"

#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/menu/ComicPage.h"
#include "game/ui/menu/MenuServices.h"
#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Registration.h"

namespace Game
{
ComicsWindowArgs::ComicsWindowArgs() : pages(Tarvik::New<Tarvik::List<ComicPage*>>()) {}

void ComicsWindow::MakeHandlers()
{
    // All four are made together, so the first one stands for the rest. They are kept because
    // OnHiding has to pass the pages the same delegates that setup added.
    if (m_Tapped != nullptr)
        return;
    m_Tapped = Tarvik::Action<>::Create(this, &ComicsWindow::OnPageTapped);
    m_Swiped = Tarvik::Action<ZorvaEngine::Vector2Int>::Create(this, &ComicsWindow::OnPageSwiped);
    m_Completed = Tarvik::Action<>::Create(this, &ComicsWindow::OnPageCompleted);
    m_MoveDone = Tarvik::Action<>::Create(this, &ComicsWindow::OnMoveDone);
}

void ComicsWindow::SetTitle(const char* key)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(titleText)->set_text(Zorva::Kits::LocalizationTable::Text(key));
}

void ComicsWindow::OnBeforeShow(Tarvik::Object* arguments)
{
    Tarvik::Ref<ComicsWindowArgs> given(Tarvik::Cast<ComicsWindowArgs>(arguments));
    MakeHandlers();
    args = given.operator->();
    pages = Tarvik::New<Tarvik::List<ComicPage*>>();
    closable = !given->firstTime;
    Tarvik::Ref<Tarvik::List<ComicPage*>> prefabs(given->pages);
    // Three pages shown again get the pages title; the same three on a first showing, or a single
    // page at any time, get the single title.
    SetTitle(!given->firstTime && prefabs->Count() > 1 ? kPagesTitleKey : kSingleTitleKey);
    // The page area is the viewport's rectangle, whose width is also the step OnPageSwiped moves
    // the strip by.
    const ZorvaEngine::Rect area = Tarvik::Ref<ZorvaEngine::RectTransform>(viewport)->get_rect();
    for (ComicPage* prefab : *prefabs)
    {
        auto* page = Tarvik::Cast<ComicPage>(ZorvaEngine::Object::Instantiate(prefab, strip));
        page->FitTo(area.get_x(), area.get_y(), area.get_width(), area.get_height());
        page->add_Tapped(m_Tapped);
        page->add_Swiped(m_Swiped);
        // On a repeat OnPageCompleted is not attached, so the profile is not marked a second time.
        if (given->firstTime)
            page->add_Completed(m_Completed);
        pages->Add(page);
    }
}

void ComicsWindow::OnShown()
{
    for (ComicPage* page : *Tarvik::Ref<Tarvik::List<ComicPage*>>(pages))
        Tarvik::Ref<ComicPage>(page)->Play(Tarvik::Ref<ComicsWindowArgs>(args)->firstTime);
}

void ComicsWindow::OnPageTapped()
{
    if (closable)
    {
        Hide();
        return;
    }
    // While the window is still locked, a tap goes to the first page instead of closing. Once
    // OnPageCompleted has set closable, the next tap hides the window.
    Tarvik::Ref<ComicPage>((*Tarvik::Ref<Tarvik::List<ComicPage*>>(pages))[0])->ShowAllNow();
}

void ComicsWindow::OnPageCompleted()
{
    Tarvik::Ref<PlayerProfile>(ResolveOnce(profile))
        ->MarkComicSeen(Tarvik::Ref<ComicPage>((*Tarvik::Ref<Tarvik::List<ComicPage*>>(pages))[0])->get_Id());
    closable = true;
    SetTitle(kSingleTitleKey);
}

void ComicsWindow::OnPageSwiped(ZorvaEngine::Vector2Int direction)
{
    // A purely vertical swipe has x 0 and is ignored. A swipe during a slide is dropped too: its
    // target would be counted from a halfway position and leave the strip between two pages.
    if (direction.get_x() == 0 || moving)
        return;
    Tarvik::Ref<ZorvaEngine::RectTransform> moved(strip);
    const float step = Tarvik::Ref<ZorvaEngine::RectTransform>(viewport)->get_rect().get_width();
    // With a viewport 800 wide and the strip at -800, a direction of -1 gives -1600 and a
    // direction of 1 gives 0.
    const float target = moved->get_anchoredPosition().x + step * float(direction.get_x());
    UiTweens::TweenAnchoredPositionX(moved.operator->(), target, kMoveSeconds)->OnComplete(m_MoveDone);
    moving = true;
}

void ComicsWindow::OnHiding()
{
    // The hide at wake-up comes before any setup.
    if (pages == nullptr)
        return;
    for (ComicPage* entry : *pages)
    {
        Tarvik::Ref<ComicPage> page(entry);
        page->remove_Completed(m_Completed);
        page->remove_Tapped(m_Tapped);
        page->remove_Swiped(m_Swiped);
        ZorvaEngine::Object::Destroy(page->get_gameObject());
    }
    // The strip stays when its pages are destroyed, so the offset that swiping gave it is put back
    // to the origin here.
    Tarvik::Ref<ZorvaEngine::RectTransform>(strip)->set_anchoredPosition(ZorvaEngine::Vector2(0, 0));
}
} // namespace Game

TARVIK_REGISTER(Game::ComicsWindowArgs, Game::kGameImage, "Game", "ComicsWindowArgs")
{
    using Game::ComicsWindowArgs;
    r.Constructor<>();
    r.Field("firstTime", &ComicsWindowArgs::firstTime);
    r.Field("pages", &ComicsWindowArgs::pages);
}

// The names are strings, separate from the C++ identifiers, so renaming a member does not rename
// its entry here.
TARVIK_REGISTER(Game::ComicsWindow, Game::kGameImage, "Game", "ComicsWindow")
{
    using Game::ComicsWindow;
    r.Field("strip", &ComicsWindow::strip);
    r.Field("viewport", &ComicsWindow::viewport);
    r.Field("titleText", &ComicsWindow::titleText);
    Zorva::Kits::InjectField(r, "profile", &ComicsWindow::profile);
    r.Field("args", &ComicsWindow::args);
    r.Field("pages", &ComicsWindow::pages);
    r.Field("closable", &ComicsWindow::closable);
    r.Field("moving", &ComicsWindow::moving);
    r.Method("get_Id", &ComicsWindow::get_Id);
    r.Method("OnPageTapped", &ComicsWindow::OnPageTapped);
    r.Method("OnPageSwiped", &ComicsWindow::OnPageSwiped);
    r.Method("OnPageCompleted", &ComicsWindow::OnPageCompleted);
    r.Method("OnMoveDone", &ComicsWindow::OnMoveDone);
}
