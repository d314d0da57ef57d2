// The container controls of ZorvaEngine.GUI: scroll areas, and modal windows with the body the engine runs for
// each window.

#include "Runtime/Export/IMGUI/GUIBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/IMGUI/AutoLayout.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"

#include <algorithm>

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<GUI_Internal_DoModalWindow_Injected_Function> s_DoModalWindow(
    "ZorvaEngine.GUI::Internal_DoModalWindow_Injected(System.Int32,System.Int32,ZorvaEngine.Rect&,"
    "ZorvaEngine.GUI/WindowFunction,ZorvaEngine.GUIContent,ZorvaEngine.GUIStyle,System.Object,ZorvaEngine.Rect&)");

// One wheel step in content units per unit of the event's delta.
constexpr float kScrollStep = 20;

// Throws the script's NullReferenceException when no event is being handled, so callers can hold a
// reference and skip null tests of their own.
Event& CurrentEventOf()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return *current;
}

// Runs only where a style's size is read or its background drawn, so a null bar style is accepted
// as long as no space is reserved for that bar.
GUIStyle* NeedStyle(GUIStyle* style)
{
    if (style == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return style;
}


// Takes three IDs in place of a bar that is not drawn. IMGUI matches controls by the order in
// which IDs are taken, so skipping them would shift the IDs of the controls that follow.
void TakePassiveBarIDs()
{
    GUIUtility::GetControlID(GUI::sliderHint, FocusType::Passive);
    GUIUtility::GetControlID(GUI::holdButtonHint, FocusType::Passive);
    GUIUtility::GetControlID(GUI::holdButtonHint, FocusType::Passive);
}

// Created on first use. BeginScrollArea adds at the end and EndScrollArea removes there, so the
// last entry is the innermost open area.
Tarvik::List<ScrollViewState*>* ScrollAreaStack()
{
    if (GUI::scrollAreaStack == nullptr)
        GUI::scrollAreaStack = Tarvik::New<Tarvik::List<ScrollViewState*>>();
    return GUI::scrollAreaStack;
}
} // namespace

// Takes the bars' space out of the clip, lets the bars move the position, then pushes the clip
// that shifts the content. The caller must store the returned position and pass it in next time,
// because the argument overwrites the state's copy unless a wheel step is pending. EndScrollArea
// must follow, as it pops both the clip and the state.
Vector2 GUI::BeginScrollArea(Rect position, Vector2 scrollPosition, Rect contentRect, bool alwaysShowX,
                             bool alwaysShowY, GUIStyle* barStyleX, GUIStyle* barStyleY, GUIStyle* background)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::EnsureClassInitialized<GUI>();
    const int32_t id = GUIUtility::GetControlID(scrollAreaHint, FocusType::Passive);
    ScrollViewState* state = GUIUtility::StateObjectFor<ScrollViewState>(id);
    // EndScrollArea handles the wheel after the content was drawn, so the next Begin takes the
    // moved position over once, in place of the argument.
    if (state->pendingApply)
    {
        scrollPosition = state->scrollPosition;
        state->pendingApply = false;
    }
    state->areaRect = position;
    state->scrollPosition = scrollPosition;
    state->contentRect = contentRect;
    // Starts with the full size in content coordinates and is shortened for the bars below.
    // EndScrollArea derives the scroll limits from it.
    state->visibleArea = Rect(contentRect.m_XMin, contentRect.m_YMin, position.m_Width, position.m_Height);
    ScrollAreaStack()->Add(state);
    Rect clip = position;

    Event& current = CurrentEventOf();
    const EventType type = current.get_type();
    if (type == EventType::Layout)
    {
        // One call per axis: layout draws no bars but still takes the IDs for both.
        TakePassiveBarIDs();
        TakePassiveBarIDs();
    }
    else if (type != EventType::Used)
    {
        bool barX = false;
        // Has two call sites, because the vertical bar can make the horizontal one necessary after
        // the first test found it was not.
        const auto reserveBarX = [&]
        {
            GUIStyle* style = NeedStyle(barStyleX);
            const float height = style->get_fixedHeight();
            const float margin = float(style->get_margin()->get_top());
            // The visible height takes the margin back while the clip loses it.
            state->visibleArea.m_Height = position.m_Height - height + margin;
            // For a position 100 high, a bar 15 high and a margin of 1, the visible height is 86
            // and the clip height 84.
            clip.m_Height -= height + margin;
            barX = true;
        };
        if (alwaysShowX || contentRect.m_Width > clip.m_Width)
            reserveBarX();
        bool barY = false;
        if (alwaysShowY || contentRect.m_Height > clip.m_Height)
        {
            GUIStyle* style = NeedStyle(barStyleY);
            const float width = style->get_fixedWidth();
            const float margin = float(style->get_margin()->get_left());
            state->visibleArea.m_Width = position.m_Width - width + margin;
            clip.m_Width -= width + margin;
            barY = true;
            // The vertical bar has narrowed the clip: content 95 wide fits into 100, but not into
            // the 84 left by a bar of 15 and a margin of 1.
            if (!barX && contentRect.m_Width > clip.m_Width)
                reserveBarX();
        }
        if (type == EventType::Repaint && background != GUIStyle::get_Empty())
            NeedStyle(background)->Draw(position, GUIContent::get_Empty(), position.Contains(current.get_mousePosition()),
                                        false, barX && barY, false);
        GUIStyle* empty = GUIStyle::get_Empty();
        // With the empty style a bar can be reserved and still not be drawn, hence both tests.
        if (barX && barStyleX != empty)
            scrollPosition.x = HScrollbar(Rect(position.m_XMin, position.get_yMax() - barStyleX->get_fixedHeight(),
                                               clip.m_Width, barStyleX->get_fixedHeight()),
                                          scrollPosition.x, std::min(clip.m_Width, contentRect.m_Width), 0,
                                          contentRect.m_Width, barStyleX);
        else
        {
            TakePassiveBarIDs();
            // A real style without a bar means that the content fits, so the offset returns to 0.
            // With the empty style the offset may still cover the overflow: content 300 wide in a
            // position 100 wide allows 0 to 200.
            scrollPosition.x = barStyleX != empty
                                   ? 0.0f
                                   : Mathf::Clamp(scrollPosition.x, 0.0f, std::max(contentRect.m_Width - position.m_Width, 0.0f));
        }
        if (barY && barStyleY != empty)
            scrollPosition.y = VScrollbar(Rect(clip.get_xMax() + float(barStyleY->get_margin()->get_left()), clip.m_YMin,
                                               barStyleY->get_fixedWidth(), clip.m_Height),
                                          scrollPosition.y, std::min(clip.m_Height, contentRect.m_Height), 0,
                                          contentRect.m_Height, barStyleY);
        else
        {
            TakePassiveBarIDs();
            scrollPosition.y =
                barStyleY != empty ? 0.0f
                                   : Mathf::Clamp(scrollPosition.y, 0.0f, std::max(contentRect.m_Height - position.m_Height, 0.0f));
        }
    }
    // Removes both the scroll offset and the content's own origin: scroll 12 with content starting
    // at 10 shifts by -22. Rounding keeps the shift in whole units.
    GUIClip::PushClip(clip,
                      Vector2(Mathf::Round(-scrollPosition.x - contentRect.m_XMin),
                              Mathf::Round(-scrollPosition.y - contentRect.m_YMin)),
                      Vector2(0, 0), false);
    return scrollPosition;
}

// Closes the innermost area and, for a wheel event over it, stores the moved position for the next
// BeginScrollArea. Without an open area it throws before any clip is popped.
void GUI::EndScrollArea(bool handleScrollWheel)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::List<ScrollViewState*>* stack = ScrollAreaStack();
    if (stack->Count() == 0)
        Tarvik::Throw<Tarvik::InvalidOperationException>(Tarvik::String::New("Stack empty."));
    ScrollViewState* state = (*stack)[stack->Count() - 1];
    // areaRect was given in the coordinates around the area, so the clip comes off before the
    // mouse position is read.
    GUIClip::Internal_Pop();
    stack->RemoveAt(stack->Count() - 1);
    Event& current = CurrentEventOf();
    if (!handleScrollWheel || current.get_type() != EventType::ScrollWheel ||
        !state->areaRect.Contains(current.get_mousePosition()))
        return;
    const Vector2 delta = current.get_delta();
    Vector2& position = state->scrollPosition;
    // Content 300 wide with 100 visible scrolls from 0 to 200: from 190, a delta of 3 adds 60 and
    // stops at 200.
    position.x = Mathf::Clamp(position.x + kScrollStep * delta.x, 0.0f, state->contentRect.m_Width - state->visibleArea.m_Width);
    position.y =
        Mathf::Clamp(position.y + kScrollStep * delta.y, 0.0f, state->contentRect.m_Height - state->visibleArea.m_Height);
    // A content smaller than the visible area clamps below 0.
    position.x = std::max(position.x, 0.0f);
    position.y = std::max(position.y, 0.0f);
    state->pendingApply = true;
    // Consumes the wheel even at the end of the range, so that an enclosing area, whose End runs
    // later, does not scroll as well.
    current.Use();
}

Rect GUI::ShowModalWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarvik::String* title,
                          GUIStyle* style)
{
    GUIUtility::EnsureInGuiPass();
    // The title travels in the shared text temporary, which the next TempText call refills.
    return ShowModalWindowContent(id, clientRect, function, GUIContent::TempText(title), style, get_activeSkin());
}

Rect GUI::ShowModalWindowContent(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* content,
                                 GUIStyle* style, GUISkin* skin)
{
    return Internal_DoModalWindow(id, GUIUtility::s_OriginalID, clientRect, function, content, style, skin);
}

Rect GUI::Internal_DoModalWindow(int32_t id, int32_t instanceID, Rect clientRect, WindowFunction* function,
                                 GUIContent* content, GUIStyle* style, Tarvik::Object* skin)
{
    static_assert(sizeof(Rect) == sizeof(Rectf), "the script rect is the engine's");
    // Stays all zero unless the engine writes a rectangle into it.
    Rect result(0, 0, 0, 0);
    s_DoModalWindow(id, instanceID, reinterpret_cast<const Rectf*>(&clientRect), ToScriptingObject(function),
                    ToScriptingObject(content), ToScriptingObject(style), ToScriptingObject(skin),
                    reinterpret_cast<Rectf*>(&result));
    return result;
}

// Runs a window's body on the window's own layout state, so its entries do not mix with those of
// the GUI around it. For a Layout event it starts a new tree and lays it out once the body has
// recorded its entries.
void GUI::CallWindowDelegate(WindowFunction* function, int32_t id, int32_t, GUISkin* skin, int32_t forceRect,
                             float width, float height, GUIStyle* style)
{
    GUILayoutUtility::SelectState(id, true);
    GUISkin* remembered = get_activeSkin();
    // Read before the body runs, because the body may use the event and so change its type, while
    // a layout once begun must still be run.
    const bool layout = CurrentEventOf().get_type() == EventType::Layout;
    if (layout)
        GUILayoutUtility::BeginWindowContent(
            id, style,
            forceRect != 0 ? AutoLayout::Options({AutoLayout::WidthOption(width), AutoLayout::HeightOption(height)})
                           : nullptr);
    else
        GUILayoutUtility::BeginWindowContent(id, GUIStyle::get_Empty(), nullptr);
    set_activeSkin(skin);
    if (function != nullptr)
        function->Invoke(id);
    if (layout)
        GUILayoutUtility::RunLayout();
    set_activeSkin(remembered);
}
} // namespace ZorvaEngine
