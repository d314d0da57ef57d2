/*
 * Fades the panels of a comic page in and turns touches on the page into taps or swipes. Play
 * starts one coroutine per panel; a routine that runs to its end raises Shown, and the page counts
 * these until the count equals the number of panels and Completed fires. ShowAllNow cuts this
 * short and raises Completed itself. The pointer and drag callbacks share pressPosition and meet
 * in EndTouch. Shown reaches the page only between SubscribePanels and UnsubscribePanels, so the
 * page has to stay enabled while its panels appear.
 */
#include "game/ui/menu/ComicPage.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/ui/Core/Graphic.h"
#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

namespace Game
{
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector2Int;
using ZorvaEngine::Vector3;

void ComicPanel::Awake()
{
    graphic = GetComponent<ZorvaEngine::UI::Graphic>();
}

void ComicPanel::SetAlpha(float alpha)
{
    Tarvik::Ref<ZorvaEngine::UI::Graphic>(graphic)->set_color(ZorvaEngine::Color(1, 1, 1, alpha));
    // The canvas group is optional: op_Implicit is the engine's test for a live object, so an
    // unassigned or destroyed group is skipped and only the graphic changes.
    if (ZorvaEngine::Object::op_Implicit(canvasGroup))
        canvasGroup->set_alpha(alpha);
}

void ComicPanel::StartAppear()
{
    // The handle is kept so that StopAppear can end the routine before it finishes.
    appearRoutine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(AppearRoutine()));
}

// Does nothing for a panel with no routine running. A stopped routine never gets to raise Shown,
// so the page's count does not move for it.
void ComicPanel::StopAppear()
{
    if (appearRoutine != nullptr)
        StopCoroutine(appearRoutine);
    appearRoutine = nullptr;
}

// Waits out the delay, then raises the alpha step by step: with the default fadeSeconds of 0.5 the
// first step gives 0.01 / 0.5 = 0.02, the second 0.04. After the fade it waits fadeSeconds once
// more before it raises Shown, so with the defaults Shown comes at least about a second after the
// delay.
Tarvik::Enumerator ComicPanel::AppearRoutine()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(delay);
    for (float t = 0.0f; t <= fadeSeconds;)
    {
        // The time advances by the fixed step, not by a measured one. A wait lasts at least until
        // the next frame, so with frames longer than 0.01 seconds the fade takes longer than
        // fadeSeconds.
        t += kStepSeconds;
        SetAlpha(t / fadeSeconds);
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kStepSeconds);
    }
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(fadeSeconds);
    // Sets the exact end value: the loop tests t before adding to it, so its last step can
    // overshoot, for example 0.51 / 0.5 = 1.02.
    SetAlpha(1.0f);
    // Cleared before Shown is raised, so a handler that calls StopAppear finds no routine to stop.
    appearRoutine = nullptr;
    if (Shown != nullptr)
        Shown->Invoke();
}

// The list starts empty, not null, so the loops over the panels also work on a page that was given
// none.
ComicPage::ComicPage() : panels(Tarvik::New<Tarvik::List<ComicPanel*>>()) {}

// Creates the delegate on first use and returns the same one from then on, so remove_Shown gets
// exactly what add_Shown was given.
Tarvik::Action<>* ComicPage::ShownHandler()
{
    if (m_OnShown == nullptr)
        m_OnShown = Tarvik::Action<>::Create(this, &ComicPage::OnPanelShown);
    return m_OnShown;
}

void ComicPage::SubscribePanels()
{
    for (ComicPanel* panel : *Tarvik::Ref<Tarvik::List<ComicPanel*>>(panels))
        Tarvik::Ref<ComicPanel>(panel)->add_Shown(ShownHandler());
}

void ComicPage::UnsubscribePanels()
{
    for (ComicPanel* panel : *Tarvik::Ref<Tarvik::List<ComicPanel*>>(panels))
        Tarvik::Ref<ComicPanel>(panel)->remove_Shown(ShownHandler());
}

void ComicPage::OnPanelShown()
{
    ++shownCount;
    // Only the total matters, since delays and fades decide the order in which panels finish. With
    // three panels the first two signals just raise the count and the third raises Completed.
    if (shownCount == Tarvik::Ref<Tarvik::List<ComicPanel*>>(panels)->Count() && Completed != nullptr)
        Completed->Invoke();
}

void ComicPage::Play(bool animated)
{
    played = true;
    // An animated page has to be hidden here because a panel's routine leaves the alpha alone
    // until its delay has passed; without this a panel could stand fully visible and then jump
    // back to the start of its fade.
    SetAllPanels(!animated);
    if (!animated)
        return;
    for (ComicPanel* panel : *Tarvik::Ref<Tarvik::List<ComicPanel*>>(panels))
        Tarvik::Ref<ComicPanel>(panel)->StartAppear();
}

void ComicPage::ShowAllNow()
{
    // The routines stop before the panels are shown: one still running would write its own partial
    // alpha at its next step. Completed is raised directly below because the stopped routines no
    // longer report.
    for (ComicPanel* panel : *Tarvik::Ref<Tarvik::List<ComicPanel*>>(panels))
        Tarvik::Ref<ComicPanel>(panel)->StopAppear();
    SetAllPanels(true);
    if (Completed != nullptr)
        Completed->Invoke();
}

void ComicPage::SetAllPanels(bool visible)
{
    for (ComicPanel* panel : *Tarvik::Ref<Tarvik::List<ComicPanel*>>(panels))
        Tarvik::Ref<ComicPanel>(panel)->SetVisible(visible);
}

// The rectangle's position is ignored; only its width and height are used.
void ComicPage::FitTo(float, float, float width, float height)
{
    using Axis = ZorvaEngine::RectTransform::Axis;
    Tarvik::Ref<ZorvaEngine::RectTransform> pageFrame(frame);
    pageFrame->SetSizeWithCurrentAnchors(Axis::Vertical, height);
    pageFrame->SetSizeWithCurrentAnchors(Axis::Horizontal, width);
    Tarvik::Ref<ZorvaEngine::RectTransform> art(artwork);
    // Read after the frame is resized, because art whose anchors stretch with the frame changes
    // size with it. The rectangle does not include the art's own scale, so calling FitTo again
    // does not multiply scales.
    const ZorvaEngine::Rect own = art->get_rect();
    // The smaller ratio wins, so neither side sticks out: art of 1000 by 2000 in a 500 by 500
    // rectangle gets min(0.5, 0.25) = 0.25 and is drawn 250 by 500.
    const float scale = std::min(width / own.get_width(), height / own.get_height());
    art->set_localScale(Vector3(scale, scale, scale));
}

void ComicPage::OnPointerDown(ZorvaEngine::UI::PointerEventData* eventData)
{
    const Vector2 at = Tarvik::Ref<ZorvaEngine::UI::PointerEventData>(eventData)->get_position();
    pressPosition = Vector3(at.x, at.y, 0.0f);
}

void ComicPage::OnPointerUp(ZorvaEngine::UI::PointerEventData* eventData)
{
    Tarvik::Ref<ZorvaEngine::UI::PointerEventData> touch(eventData);
    // The release comes before the drag's end, which decides a dragged touch.
    if (touch->dragging)
        return;
    const Vector2 at = touch->get_position();
    EndTouch(Vector3(at.x, at.y, 0.0f));
}

void ComicPage::OnBeginDrag(ZorvaEngine::UI::PointerEventData* eventData)
{
    const Vector2 at = Tarvik::Ref<ZorvaEngine::UI::PointerEventData>(eventData)->get_position();
    // Replaces the position stored at the press, so a dragged touch is measured from where its
    // drag was reported, not from where the finger first came down.
    pressPosition = Vector3(at.x, at.y, 0.0f);
}

void ComicPage::OnEndDrag(ZorvaEngine::UI::PointerEventData* eventData)
{
    const Vector2 at = Tarvik::Ref<ZorvaEngine::UI::PointerEventData>(eventData)->get_position();
    EndTouch(Vector3(at.x, at.y, 0.0f));
}

void ComicPage::EndTouch(Vector3 end)
{
    const Vector2 delta(end.x - pressPosition.x, end.y - pressPosition.y);
    // The comparison is strict: a move of (60, 80) is exactly 100 long and still a tap, while
    // (-90, 60) is about 108 long and becomes a swipe of (-1, 0).
    if (std::sqrt(delta.x * delta.x + delta.y * delta.y) > kTapRadius)
    {
        Vector2Int direction;
        // The axis with the longer move decides, and a tie goes to the vertical one: (100, 100)
        // gives (0, 1). The direction is that of the finger's movement on the screen.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            direction = delta.x < 0 ? Vector2Int(-1, 0) : Vector2Int(1, 0);
        else
            direction = delta.y < 0 ? Vector2Int(0, -1) : Vector2Int(0, 1);
        // A swipe nobody listens to is not a tap either.
        if (Swiped != nullptr)
            Swiped->Invoke(direction);
        return;
    }
    if (Tapped != nullptr)
        Tapped->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::ComicPanel, Game::kGameImage, "Game", "ComicPanel")
{
    using Game::ComicPanel;
    r.Field("Shown", &ComicPanel::Shown);
    r.Field("graphic", &ComicPanel::graphic);
    r.Field("canvasGroup", &ComicPanel::canvasGroup);
    r.Field("delay", &ComicPanel::delay);
    r.Field("fadeSeconds", &ComicPanel::fadeSeconds);
    r.Field("appearRoutine", &ComicPanel::appearRoutine);
    r.Method("add_Shown", &ComicPanel::add_Shown);
    r.Method("remove_Shown", &ComicPanel::remove_Shown);
    r.Method("Awake", &ComicPanel::Awake);
    r.Method("SetAlpha", &ComicPanel::SetAlpha);
    r.Method("SetVisible", &ComicPanel::SetVisible);
    r.Method("StartAppear", &ComicPanel::StartAppear);
    r.Method("StopAppear", &ComicPanel::StopAppear);
    r.Method("AppearRoutine", &ComicPanel::AppearRoutine);
}

TARVIK_REGISTER(Game::ComicPage, Game::kGameImage, "Game", "ComicPage")
{
    using Game::ComicPage;
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Implements<ZorvaEngine::UI::IPointerDownHandler>();
    r.Implements<ZorvaEngine::UI::IPointerUpHandler>();
    r.Implements<ZorvaEngine::UI::IBeginDragHandler>();
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Implements<ZorvaEngine::UI::IEndDragHandler>();
    r.Field("Tapped", &ComicPage::Tapped);
    r.Field("Swiped", &ComicPage::Swiped);
    r.Field("Completed", &ComicPage::Completed);
    r.Field("id", &ComicPage::id);
    r.Field("frame", &ComicPage::frame);
    r.Field("artwork", &ComicPage::artwork);
    r.Field("panels", &ComicPage::panels);
    r.Field("pressPosition", &ComicPage::pressPosition);
    r.Field("shownCount", &ComicPage::shownCount);
    r.Field("played", &ComicPage::played);
    r.Method("add_Tapped", &ComicPage::add_Tapped);
    r.Method("remove_Tapped", &ComicPage::remove_Tapped);
    r.Method("add_Swiped", &ComicPage::add_Swiped);
    r.Method("remove_Swiped", &ComicPage::remove_Swiped);
    r.Method("add_Completed", &ComicPage::add_Completed);
    r.Method("remove_Completed", &ComicPage::remove_Completed);
    // Start, OnEnable and OnDisable are plain methods, not overrides; these entries publish them
    // by name.
    r.Method("Start", &ComicPage::Start);
    r.Method("OnEnable", &ComicPage::OnEnable);
    r.Method("OnDisable", &ComicPage::OnDisable);
    r.Method("HideAllPanels", &ComicPage::HideAllPanels);
    r.Method("SubscribePanels", &ComicPage::SubscribePanels);
    r.Method("UnsubscribePanels", &ComicPage::UnsubscribePanels);
    r.Method("OnPanelShown", &ComicPage::OnPanelShown);
    r.Method("Play", &ComicPage::Play);
    r.Method("ShowAllNow", &ComicPage::ShowAllNow);
    r.Method("SetAllPanels", &ComicPage::SetAllPanels);
    r.Method("FitTo", &ComicPage::FitTo);
    r.Method("OnPointerDown", &ComicPage::OnPointerDown);
    r.Method("OnPointerUp", &ComicPage::OnPointerUp);
    r.Method("OnBeginDrag", &ComicPage::OnBeginDrag);
    r.Method("OnDrag", &ComicPage::OnDrag);
    r.Method("OnEndDrag", &ComicPage::OnEndDrag);
}
