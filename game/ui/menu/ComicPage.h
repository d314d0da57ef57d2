#pragma once
// One page of a chapter's comic, as the comics window puts it into its viewport: the page fits the
// viewport, its panels fade in one after another (each after its own delay), it says when every panel is
// visible, and it turns a touch into a tap (ended within 100 pixels of its start) or a swipe in one of four
// directions. A page instance is played once: the count of shown panels never goes back. A touch that never moves
// past the event system's drag threshold makes no drag at all, so the page hears the press and the release too:
// such a touch is decided where it is released.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class CanvasGroup;
class Coroutine;
class RectTransform;
namespace UI
{
class Graphic;
}
} // namespace ZorvaEngine

namespace Game
{
class ComicPanel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ComicPanel, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kStepSeconds = 0.01f;

    void add_Shown(Tarvik::Action<>* h) { Tarvik::AddHandler(Shown, h); }
    void remove_Shown(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Shown, h); }

    void Awake();
    // The graphic turns white at that alpha: the panel's colours are its picture's own.
    void SetAlpha(float alpha);
    void SetVisible(bool visible) { SetAlpha(visible ? 1.0f : 0.0f); }
    void StartAppear();
    void StopAppear();
    Tarvik::Enumerator AppearRoutine();

    Tarvik::Action<>* Shown = nullptr;
    ZorvaEngine::UI::Graphic* graphic = nullptr;
    ZorvaEngine::CanvasGroup* canvasGroup = nullptr;
    float delay = 0.0f;
    float fadeSeconds = 0.5f;
    ZorvaEngine::Coroutine* appearRoutine = nullptr;
};

class ComicPage final : public ZorvaEngine::MonoBehaviour,
                        public ZorvaEngine::UI::IPointerDownHandler,
                        public ZorvaEngine::UI::IPointerUpHandler,
                        public ZorvaEngine::UI::IBeginDragHandler,
                        public ZorvaEngine::UI::IDragHandler,
                        public ZorvaEngine::UI::IEndDragHandler
{
    TARVIK_CLASS(ComicPage, ZorvaEngine::MonoBehaviour)

public:
    // Farther than this from the press, in screen pixels, a touch is a swipe.
    static constexpr float kTapRadius = 100.0f;

    ComicPage();

    void add_Tapped(Tarvik::Action<>* h) { Tarvik::AddHandler(Tapped, h); }
    void remove_Tapped(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Tapped, h); }
    void add_Swiped(Tarvik::Action<ZorvaEngine::Vector2Int>* h) { Tarvik::AddHandler(Swiped, h); }
    void remove_Swiped(Tarvik::Action<ZorvaEngine::Vector2Int>* h) { Tarvik::RemoveHandler(Swiped, h); }
    void add_Completed(Tarvik::Action<>* h) { Tarvik::AddHandler(Completed, h); }
    void remove_Completed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Completed, h); }

    int32_t get_Id() const { return id; }

    // Engine messages: panels hidden at start (unless the page was already played: a page made and played in
    // one frame starts after its Play), their Shown listened to while enabled.
    void Start()
    {
        if (!played)
            HideAllPanels();
    }
    void OnEnable() { SubscribePanels(); }
    void OnDisable() { UnsubscribePanels(); }

    void HideAllPanels() { SetAllPanels(false); }
    void SubscribePanels();
    void UnsubscribePanels();
    void OnPanelShown();
    // Animated: every panel hidden, then each panel's appear routine; otherwise every panel at once (Completed
    // is not raised).
    void Play(bool animated);
    // Stops every routine, shows every panel and raises Completed.
    void ShowAllNow();
    void SetAllPanels(bool visible);
    // The frame takes the rectangle's size; the art is scaled uniformly to fit inside it.
    void FitTo(float x, float y, float width, float height);

    // The press is where a touch without a drag began; a dragged touch is decided at its drag's end instead.
    void OnPointerDown(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnPointerUp(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnBeginDrag(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnDrag(ZorvaEngine::UI::PointerEventData*) override {}
    void OnEndDrag(ZorvaEngine::UI::PointerEventData* eventData) override;

    // The decision of a touch that began and ended at these screen positions.
    void EndTouch(ZorvaEngine::Vector3 end);

    Tarvik::Action<>* Tapped = nullptr;
    Tarvik::Action<ZorvaEngine::Vector2Int>* Swiped = nullptr;
    Tarvik::Action<>* Completed = nullptr;
    int32_t id = 0;
    ZorvaEngine::RectTransform* frame = nullptr;
    ZorvaEngine::RectTransform* artwork = nullptr;
    Tarvik::List<ComicPanel*>* panels = nullptr;
    ZorvaEngine::Vector3 pressPosition{};
    int32_t shownCount = 0;
    bool played = false;

private:
    Tarvik::Action<>* ShownHandler();
    Tarvik::Action<>* m_OnShown = nullptr;
};
} // namespace Game
