#pragma once
// ZorvaEngine.GUI: the immediate-mode controls. Script code calls one function per control in every GUI pass;
// the function draws the control in a repaint and reacts to input in the other events, answering the
// control's new value. Labels, boxes, push and hold buttons, clip groups, sliders and scrollbars, and the
// window body the engine runs for each window, and text fields (each keeps a TextEditor as its state object),
// fed by the on-screen keyboard where there is one, else by pointer and key events.
// Scroll areas show part of a larger content with bars where needed; modal windows are kept and drawn by the
// engine, which runs their bodies through CallWindowDelegate.
// ZorvaEngine.SliderState: what a slider keeps between passes. ZorvaEngine.ScrollViewState: what a scroll area
// keeps between passes (a wheel movement waits there for the next BeginScrollArea).

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/IMGUI/TextEditor.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class SliderState final : public Tarvik::Object
{
    TARVIK_CLASS(SliderState, Tarvik::Object)

public:
    float dragStartPos = 0;
    float dragStartValue = 0;
    bool isDragging = false;
};

class ScrollViewState final : public Tarvik::Object
{
    TARVIK_CLASS(ScrollViewState, Tarvik::Object)

public:
    Rect areaRect;
    Rect visibleArea;
    Rect contentRect;
    Vector2 scrollPosition;
    bool pendingApply = false;
};

class GUI final : public Tarvik::Object
{
    TARVIK_CLASS(GUI, Tarvik::Object)

public:
    class WindowFunction;

    static void set_changed(bool value);
    static bool get_usePageScrollbars();
    static void GrabMouseControl(int32_t id);
    static bool HasMouseControl(int32_t id);
    static void ReleaseMouseControl();
    static void InternalRepaintEditorWindow();

    static GUISkin* get_activeSkin();
    static void set_activeSkin(GUISkin* skin);
    // A null or destroyed skin installs the default one.
    static void SetActiveSkin(GUISkin* skin);

    static void DrawLabel(Rect position, Tarvik::String* text, GUIStyle* style);
    static void DrawLabel(Rect position, GUIContent* content, GUIStyle* style);
    static void DrawBox(Rect position, GUIContent* content, GUIStyle* style);
    // True in the pass in which the button was clicked.
    static bool PushButton(Rect position, Tarvik::String* text);
    static bool PushButton(Rect position, GUIContent* content);
    static bool PushButton(Rect position, GUIContent* content, GUIStyle* style);
    static bool PushButton(Rect position, int32_t id, GUIContent* content, GUIStyle* style);
    // True in every repaint while held, and on a release inside.
    static bool HoldButton(Rect position, GUIContent* content, GUIStyle* style, FocusType focus);
    static void BeginClipGroup(Rect position, GUIContent* content, GUIStyle* style);
    static void BeginClipGroup(Rect position, GUIContent* content, GUIStyle* style, Vector2 scrollOffset);
    static void EndClipGroup();

    static float HSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle* slider,
                         GUIStyle* thumb);
    // Control ID 0 takes one.
    static float SliderControl(Rect position, float value, float size, float start, float end, GUIStyle* slider,
                               GUIStyle* thumb, bool horizontal, int32_t id);
    static float HScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                            GUIStyle* style);
    static float VScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                            GUIStyle* style);
    static float ScrollbarCore(Rect position, float value, float size, float leftValue, float rightValue,
                               GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                               bool horizontal);
    // True when the scrollbar must step now.
    static bool ScrollbarStepButton(int32_t scrollerID, Rect position, GUIStyle* style);

    // A one-line field without length limit; answers the edited text.
    static Tarvik::String* EditText(Rect position, Tarvik::String* text, GUIStyle* style);
    // The content holds the result. A maximum length below 0 is no limit; a secure text makes a masked field
    // whose clear text it is.
    static void EditTextCore(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                             GUIStyle* style);
    static void EditTextCore(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                             GUIStyle* style, Tarvik::String* secureText);
    static void EditTextCore(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                             GUIStyle* style, Tarvik::String* secureText, char16_t maskChar);
    // Mask characters in repaints and mouse presses (what is shown and hit), the text itself otherwise.
    static Tarvik::String* MaskedDisplayText(Tarvik::String* text, char16_t maskChar);
    static void HandleTouchTextInput(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                                     GUIStyle* style, Tarvik::String* secureText, char16_t maskChar,
                                     TextEditor* editor);
    static void HandleDesktopTextInput(Rect position, int32_t id, GUIContent* content, bool multiline,
                                       int32_t maxLength, GUIStyle* style, TextEditor* editor);
    // Whether text fields use the on-screen keyboard (asked of the keyboard class); tests take the other path.
    static bool (*s_KeyboardSupported)();

    // Answers the scroll position to use: the wheel's movement when one waits, else the given one moved by the
    // bars. Every event but a used one takes seven control IDs.
    static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect contentRect, bool alwaysShowX,
                                   bool alwaysShowY, GUIStyle* barStyleX, GUIStyle* barStyleY, GUIStyle* background);
    // A wheel event over the area scrolls it by 20 units per unit of delta and is used.
    static void EndScrollArea(bool handleScrollWheel);
    // Answers the window's rectangle.
    static Rect ShowModalWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarvik::String* title,
                                GUIStyle* style);
    static Rect ShowModalWindowContent(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* content,
                                       GUIStyle* style, GUISkin* skin);
    static Rect Internal_DoModalWindow(int32_t id, int32_t instanceID, Rect clientRect, WindowFunction* function,
                                       GUIContent* content, GUIStyle* style, Tarvik::Object* skin);

    // Engine entry point: the body of a window. With automatic layout its content is laid out on its own, a
    // forced size given as fixed width and height; the skin in use before comes back unless the body throws.
    static void CallWindowDelegate(WindowFunction* function, int32_t id, int32_t instanceID, GUISkin* skin,
                                   int32_t forceRect, float width, float height, GUIStyle* style);

    static void InitializeClass();
    // The clock of the repeat timing (the local time now); tests put their own.
    static Tarvik::DateTime (*s_Now)();
    static Tarvik::DateTime Now() { return s_Now(); }

    static int32_t scrollerControlId;
    static int32_t hotTextFieldId;
    static int32_t boxHint;
    static int32_t buttonHint;
    static int32_t holdButtonHint;
    static int32_t sliderHint;
    static int32_t groupHint;
    static int32_t scrollAreaHint;
    static int32_t troughSide;
    static Tarvik::DateTime nextStepTime;
    static GUISkin* s_Skin;
    // The open scroll areas, innermost last.
    static Tarvik::List<ScrollViewState*>* scrollAreaStack;

private:
    // The shared click logic of push buttons; a not-on answer is a click when run with on false.
    static bool DoButton(Rect position, int32_t id, bool on, GUIContent* content, GUIStyle* style);
};

class GUI::WindowFunction final : public Tarvik::Action<int32_t>
{
    TARVIK_CLASS(WindowFunction, Tarvik::Action<int32_t>)

public:
    WindowFunction() = default;
};

// One slider's work in one event, built afresh for each call.
struct SliderHandler
{
    SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle* slider,
                  GUIStyle* thumb, bool horizontal, int32_t id);
    float Process();

    // Exposed for tests: the thumb as drawn and as hit.
    Rect ThumbRect() const;
    Rect ThumbHitRect() const;

private:
    float OnMouseDown();
    float OnMouseDrag();
    float OnMouseUp();
    float OnRepaint();
    float Clamp(float value) const;
    float ClampedCurrentValue() const { return Clamp(m_CurrentValue); }
    float MousePosition() const;
    float ThumbSize() const;
    float PixelsPerUnit() const;
    float ValueForCurrentMousePosition() const;
    bool Paging() const;
    int32_t CurrentScrollTroughSide() const;
    float PageMovementValue() const;
    void StartDraggingWithValue(float value) const;
    SliderState* State() const;
    bool IsEmptySlider() const { return m_Start == m_End; }
    Vector2 Mouse() const;

    Rect m_Position;
    float m_CurrentValue;
    float m_Size;
    float m_Start;
    float m_End;
    GUIStyle* m_Slider;
    GUIStyle* m_Thumb;
    bool m_Horizontal;
    int32_t m_ID;
};
} // namespace ZorvaEngine
