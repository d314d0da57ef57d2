/*
 * Controls at fixed rectangles run once per GUI event: they take a control ID, act on the current
 * event's type, draw on Repaint, and return the new value or whether they were clicked. What must
 * last from one event to the next lives outside the calls, in the hot and keyboard control, in
 * state objects found by control ID, and in static fields for held scrollbars and touch fields.
 * Scrollbars combine a slider with two step buttons under one ID. Text fields share one core that
 * passes the event to touch or desktop handling. SliderHandler is built anew for each slider call
 * and does the value and pixel arithmetic.
 */
#include "ScriptAPI/IMGUI/GUI.h"

#include "Runtime/Export/IMGUI/GUIBindings.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUISettings.h"
#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace ZorvaEngine
{
Tarvik::DateTime (*GUI::s_Now)() = &Tarvik::DateTime::Now;
// Called on each run of EditTextCore, so the choice between touch and desktop handling follows
// whatever function is assigned at that moment.
bool (*GUI::s_KeyboardSupported)() = &TouchScreenKeyboard::get_keyboardSupported;
// ID of the scrollbar whose step button is being held, 0 when none is. ScrollbarStepButton
// compares against it to tell a new press from a held one.
int32_t GUI::scrollerControlId = 0;
// ID of the field that last opened the on-screen keyboard; -1 means none has.
int32_t GUI::hotTextFieldId = -1;
// The hints stay 0 until InitializeClass has run, which is why controls call
// EnsureClassInitialized before asking for an ID with one of them.
int32_t GUI::boxHint = 0;
int32_t GUI::buttonHint = 0;
int32_t GUI::holdButtonHint = 0;
int32_t GUI::sliderHint = 0;
int32_t GUI::groupHint = 0;
int32_t GUI::scrollAreaHint = 0;
// Side of the thumb on which a paging press began, 1 or -1. It is 0 after a press that started a
// drag, and OnRepaint uses that to tell the two apart.
int32_t GUI::troughSide = 0;
// Shared by the scrollbar step buttons and trough paging: the earliest time at which a held press
// may act again.
Tarvik::DateTime GUI::nextStepTime = {};
GUISkin* GUI::s_Skin = nullptr;
Tarvik::List<ScrollViewState*>* GUI::scrollAreaStack = nullptr;

namespace
{
Tarvik::InternalCall<GUI_set_changed_Function> s_SetChanged("ZorvaEngine.GUI::set_changed(System.Boolean)");
Tarvik::InternalCall<GUI_get_usePageScrollbars_Function>
    s_UsePageScrollbars("ZorvaEngine.GUI::get_usePageScrollbars()");
Tarvik::InternalCall<GUI_GrabMouseControl_Function> s_Grab("ZorvaEngine.GUI::GrabMouseControl(System.Int32)");
Tarvik::InternalCall<GUI_HasMouseControl_Function> s_Has("ZorvaEngine.GUI::HasMouseControl(System.Int32)");
Tarvik::InternalCall<GUI_ReleaseMouseControl_Function> s_Release("ZorvaEngine.GUI::ReleaseMouseControl()");
Tarvik::InternalCall<GUI_InternalRepaintEditorWindow_Function>
    s_Repaint("ZorvaEngine.GUI::InternalRepaintEditorWindow()");

// One tick is 100 nanoseconds, so the first repeat comes after 2,500,000 ticks and later ones
// 300,000 ticks apart.
constexpr int64_t kTicksPerMillisecond = 10000;
// The first repeat of a held step or page, and every one after it.
constexpr int64_t kFirstRepeatTicks = 250 * kTicksPerMillisecond;
constexpr int64_t kRepeatTicks = 30 * kTicksPerMillisecond;

// Returns a reference to the shared event, not a copy. After a Use anywhere, the type read through
// it is Used, which ScrollbarCore depends on.
Event& CurrentEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return *current;
}

Vector2 MouseOf(Event& event)
{
    return event.get_mousePosition();
}

int32_t HintOf(const char* name)
{
    return Tarvik::String::New(name)->GetHashCode();
}

bool Before(const Tarvik::DateTime& a, const Tarvik::DateTime& b)
{
    return a.Ticks() < b.Ticks();
}

GUIStyle* StyleOrThrow(GUIStyle* style)
{
    if (style == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return style;
}

// The first maxLength units of the content's text, when a limit is set and the text is longer; a surrogate pair
// that the limit would split goes whole.
void CutToMaxLength(GUIContent* content, int32_t maxLength)
{
    Tarvik::String* text = content->get_text();
    if (maxLength < 0 || text == nullptr || text->Length() <= maxLength)
        return;
    const std::u16string_view units = text->View();
    const auto in = [&](size_t i, char16_t low, char16_t high) { return units[i] >= low && units[i] <= high; };
    size_t cut = size_t(maxLength);
    // With a limit of 3 and a text of two letters and one surrogate pair, the limit falls between
    // the halves and the cut moves back to 2. Reading unit cut is in range because the text is
    // known to be longer than the limit.
    if (cut > 0 && in(cut - 1, 0xD800, 0xDBFF) && in(cut, 0xDC00, 0xDFFF))
        --cut;
    content->set_text(Tarvik::String::NewUtf16(units.data(), int32_t(cut)));
}

GUIContent* ContentOrThrow(GUIContent* content)
{
    if (content == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return content;
}

// The button style of the active skin, read without the pass check.
GUIStyle* SkinButtonStyle()
{
    if (GUI::s_Skin == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return GUI::s_Skin->get_buttonStyle();
}
} // namespace

// Registered below as the static constructor. It hashes the control names into ID hints and clears
// the touch field and the repeat time.
void GUI::InitializeClass()
{
    hotTextFieldId = -1;
    boxHint = HintOf("Box");
    buttonHint = HintOf("Button");
    holdButtonHint = HintOf("HoldButton");
    sliderHint = HintOf("Slider");
    groupHint = HintOf("BeginGroup");
    scrollAreaHint = HintOf("scrollView");
    nextStepTime = Now();
}

void GUI::set_changed(bool value)
{
    s_SetChanged(value);
}
bool GUI::get_usePageScrollbars()
{
    return s_UsePageScrollbars();
}
void GUI::GrabMouseControl(int32_t id)
{
    s_Grab(id);
}
bool GUI::HasMouseControl(int32_t id)
{
    return s_Has(id);
}
void GUI::ReleaseMouseControl()
{
    s_Release();
}
void GUI::InternalRepaintEditorWindow()
{
    s_Repaint();
}

GUISkin* GUI::get_activeSkin()
{
    GUIUtility::EnsureInGuiPass();
    return s_Skin;
}

void GUI::set_activeSkin(GUISkin* skin)
{
    GUIUtility::EnsureInGuiPass();
    SetActiveSkin(skin);
}

// Makes no pass check, unlike set_activeSkin. A skin that converts to false is replaced by the
// default skin; if that is null too, s_Skin stays null and the call throws.
void GUI::SetActiveSkin(GUISkin* skin)
{
    Tarvik::EnsureClassInitialized<GUI>();
    if (!ZorvaEngine::Object::op_Implicit(skin))
        skin = GUIUtility::GetDefaultSkin();
    s_Skin = skin;
    if (skin == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    skin->MakeCurrentSkin();
}

void GUI::DrawLabel(Rect position, Tarvik::String* text, GUIStyle* style)
{
    DrawLabel(position, GUIContent::TempText(text), style);
}

// Acts only on Repaint and asks for no control ID, since a label takes no input.
void GUI::DrawLabel(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::EnsureInGuiPass();
    Event& current = CurrentEvent();
    if (current.get_type() != EventType::Repaint)
        return;
    StyleOrThrow(style)->Draw(position, content, false, false, false, false);
    Tarvik::String* tooltip = content != nullptr ? content->m_Tooltip : nullptr;
    // The mouse must be inside both the label and the visible clip area, so a label partly
    // scrolled out of view shows no tooltip from its hidden part.
    if (!Tarvik::String::IsNullOrEmpty(tooltip) && position.Contains(MouseOf(current)) &&
        GUIClip::get_visibleRect().Contains(MouseOf(current)))
        GUIStyle::SetMouseTooltip(tooltip, position);
}

void GUI::DrawBox(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::EnsureClassInitialized<GUI>();
    // The ID is requested on each event, not just on Repaint. IDs depend on the order of requests,
    // so skipping one would shift those of the controls after it.
    const int32_t id = GUIUtility::GetControlID(boxHint, FocusType::Passive);
    if (CurrentEvent().get_type() == EventType::Repaint)
        StyleOrThrow(style)->Draw(position, content, id);
}

bool GUI::PushButton(Rect position, Tarvik::String* text)
{
    return PushButton(position, GUIContent::TempText(text), SkinButtonStyle());
}

bool GUI::PushButton(Rect position, GUIContent* content)
{
    return PushButton(position, content, SkinButtonStyle());
}

bool GUI::PushButton(Rect position, GUIContent* content, GUIStyle* style)
{
    Tarvik::EnsureClassInitialized<GUI>();
    const int32_t id = GUIUtility::GetControlID(buttonHint, FocusType::Passive, position);
    return PushButton(position, id, content, style);
}

bool GUI::PushButton(Rect position, int32_t id, GUIContent* content, GUIStyle* style)
{
    GUIUtility::EnsureInGuiPass();
    return DoButton(position, id, false, content, style);
}

// Shared button logic that returns the new on state. PushButton passes on as false, so the result
// is true only for the event that completes a click; with on true, the same click would return
// false.
bool GUI::DoButton(Rect position, int32_t id, bool on, GUIContent* content, GUIStyle* style)
{
    Event& current = CurrentEvent();
    const bool hover = position.Contains(MouseOf(current));
    switch (current.get_type())
    {
    case EventType::MouseDown:
        // A press only grabs the mouse. The click counts on release, so the user can still cancel
        // by moving off the button.
        if (hover)
        {
            GrabMouseControl(id);
            current.Use();
        }
        return on;
    case EventType::MouseUp:
        if (HasMouseControl(id))
        {
            // The grab is released wherever the mouse is, but only a release over the button sets
            // changed and flips the state.
            ReleaseMouseControl();
            current.Use();
            if (hover)
            {
                set_changed(true);
                return !on;
            }
        }
        return on;
    case EventType::MouseDrag:
        if (HasMouseControl(id))
            current.Use();
        return on;
    case EventType::KeyDown:
        // Space acts as a click when this control has keyboard focus, at once and without a
        // release.
        if (current.get_character() == u' ' && GUIUtility::get_keyboardControl() == id)
        {
            current.Use();
            set_changed(true);
            return !on;
        }
        return on;
    case EventType::Repaint:
        StyleOrThrow(style)->Draw(position, content, id, on, hover);
        return on;
    default:
        return on;
    }
}

// Returns true on each Repaint while the control is hot, and once more when the mouse is released
// inside. The press itself returns false, so a press and release with no Repaint between them
// still reports once.
bool GUI::HoldButton(Rect position, GUIContent* content, GUIStyle* style, FocusType focus)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::EnsureClassInitialized<GUI>();
    const int32_t id = GUIUtility::GetControlID(holdButtonHint, focus, position);
    Event& current = CurrentEvent();
    const bool inside = position.Contains(MouseOf(current));
    switch (current.GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (inside)
        {
            GUIUtility::set_hotControl(id);
            current.Use();
        }
        return false;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        GUIUtility::set_hotControl(0);
        current.Use();
        return inside;
    case EventType::Repaint:
        StyleOrThrow(style)->Draw(position, content, id, false, inside);
        return GUIUtility::get_hotControl() == id;
    default:
        return false;
    }
}

void GUI::BeginClipGroup(Rect position, GUIContent* content, GUIStyle* style)
{
    BeginClipGroup(position, content, style, Vector2(0, 0));
}

void GUI::BeginClipGroup(Rect position, GUIContent* content, GUIStyle* style, Vector2 scrollOffset)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::EnsureClassInitialized<GUI>();
    const int32_t id = GUIUtility::GetControlID(groupHint, FocusType::Passive);
    // Compares pointers with the shared empty content and style: passing exactly those two skips
    // the background, while another object counts as something to draw even if it is blank.
    if (content != GUIContent::get_Empty() || style != GUIStyle::get_Empty())
    {
        Event& current = CurrentEvent();
        if (current.get_type() == EventType::Repaint)
            StyleOrThrow(style)->Draw(position, content, id);
        else if (position.Contains(MouseOf(current)))
            GUIUtility::set_mouseUsed(true);
    }
    // Pushed on each event, drawn or not, because EndClipGroup always pops. Each begin needs
    // exactly one matching end.
    GUIClip::Internal_Push(position, scrollOffset, Vector2(0, 0), false);
}

void GUI::EndClipGroup()
{
    GUIUtility::EnsureInGuiPass();
    GUIClip::Internal_Pop();
}

float GUI::HSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle* slider, GUIStyle* thumb)
{
    return SliderControl(position, value, 0, leftValue, rightValue, slider, thumb, true, 0);
}

float GUI::SliderControl(Rect position, float value, float size, float start, float end, GUIStyle* slider,
                         GUIStyle* thumb, bool horizontal, int32_t id)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::EnsureClassInitialized<GUI>();
    // 0 asks for a new ID. A scrollbar passes its own, so that its slider and its step buttons
    // work under the same scrollbar ID.
    if (id == 0)
        id = GUIUtility::GetControlID(sliderHint, FocusType::Passive, position);
    return SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Process();
}

float GUI::HScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle* style)
{
    GUISkin* skin = get_activeSkin();
    // The part styles are looked up by name, the scrollbar style's own name plus a suffix, so
    // renaming that style also changes which thumb and button styles are used.
    const std::string name = StyleOrThrow(style)->get_name()->ToUtf8();
    return ScrollbarCore(position, value, size, leftValue, rightValue, style,
                         skin->StyleByName((name + GUISkin::kThumbSuffix).c_str()),
                         skin->StyleByName((name + GUISkin::kLeftButtonSuffix).c_str()),
                         skin->StyleByName((name + GUISkin::kRightButtonSuffix).c_str()), true);
}

float GUI::VScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle* style)
{
    GUISkin* skin = get_activeSkin();
    const std::string name = StyleOrThrow(style)->get_name()->ToUtf8();
    return ScrollbarCore(position, value, size, topValue, bottomValue, style,
                         skin->StyleByName((name + GUISkin::kThumbSuffix).c_str()),
                         skin->StyleByName((name + GUISkin::kUpButtonSuffix).c_str()),
                         skin->StyleByName((name + GUISkin::kDownButtonSuffix).c_str()), false);
}

// Cuts the rectangle into a button at each end and a trough between them, sized by the buttons'
// fixed width or height. A horizontal bar 200 wide with two 15-wide buttons leaves a trough of 170
// starting 15 in.
float GUI::ScrollbarCore(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle* slider,
                         GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton, bool horizontal)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::EnsureClassInitialized<GUI>();
    const int32_t id = GUIUtility::GetControlID(sliderHint, FocusType::Passive, position);
    Rect trough, first, second;
    if (horizontal)
    {
        const float firstWidth = StyleOrThrow(leftButton)->get_fixedWidth();
        const float secondWidth = StyleOrThrow(rightButton)->get_fixedWidth();
        trough = Rect(position.get_x() + firstWidth, position.get_y(),
                      position.get_width() - firstWidth - secondWidth, position.get_height());
        first = Rect(position.get_x(), position.get_y(), firstWidth, position.get_height());
        second = Rect(position.get_xMax() - secondWidth, position.get_y(), secondWidth, position.get_height());
    }
    else
    {
        const float firstHeight = StyleOrThrow(leftButton)->get_fixedHeight();
        const float secondHeight = StyleOrThrow(rightButton)->get_fixedHeight();
        trough = Rect(position.get_x(), position.get_y() + firstHeight, position.get_width(),
                      position.get_height() - firstHeight - secondHeight);
        first = Rect(position.get_x(), position.get_y(), position.get_width(), firstHeight);
        second = Rect(position.get_x(), position.get_yMax() - secondHeight, position.get_width(), secondHeight);
    }
    value = SliderControl(trough, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
    Event& current = CurrentEvent();
    // Sampled after the slider has run, so a release that the slider consumed already reads as
    // Used and doesn't count. What remains is a release that a step button may take.
    const bool wasMouseUp = current.get_type() == EventType::MouseUp;
    // The sign follows the range, so the first button moves toward leftValue and the second toward
    // rightValue even when the range runs downward.
    const float step = leftValue < rightValue ? 10.0f : -10.0f;
    if (ScrollbarStepButton(id, first, leftButton))
        value -= step;
    if (ScrollbarStepButton(id, second, rightButton))
        value += step;
    // A step button consumed the release, so the hold is over and the next press on the same
    // scrollbar steps at once again.
    if (wasMouseUp && current.get_type() == EventType::Used)
        scrollerControlId = 0;
    // The value is the near edge of the visible part, so its size comes off the upper limit. For a
    // range of 0 to 100 and a size of 20, a step from 75 gives 85 and is cut to 80.
    return rightValue > leftValue ? Mathf::Clamp(value, leftValue, rightValue - size)
                                  : Mathf::Clamp(value, rightValue, leftValue - size);
}

bool GUI::ScrollbarStepButton(int32_t scrollerID, Rect position, GUIStyle* style)
{
    if (!HoldButton(position, GUIContent::get_Empty(), style, FocusType::Passive))
        return false;
    // True for the first report of a press, which steps at once. Held from time 0, the button can
    // step again from 250 ms and then at intervals of at least 30 ms, at most once per event.
    const bool firstStep = scrollerControlId != scrollerID;
    scrollerControlId = scrollerID;
    bool step = false;
    const Tarvik::DateTime now = Now();
    if (firstStep)
    {
        nextStepTime = now.AddTicks(kFirstRepeatTicks);
        step = true;
    }
    else if (!Before(now, nextStepTime))
    {
        nextStepTime = now.AddTicks(kRepeatTicks);
        step = true;
    }
    // A mouse at rest sends no events and HoldButton reports a hold only on Repaint, so without
    // this request the repeat would stall.
    if (CurrentEvent().get_type() == EventType::Repaint)
        InternalRepaintEditorWindow();
    return step;
}

Tarvik::String* GUI::EditText(Rect position, Tarvik::String* text, GUIStyle* style)
{
    GUIContent* content = GUIContent::TempText(text);
    const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard, position);
    // -1 turns the length limit off.
    EditTextCore(position, id, content, false, -1, style);
    return content->get_text();
}

void GUI::EditTextCore(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                       GUIStyle* style)
{
    EditTextCore(position, id, content, multiline, maxLength, style, nullptr, 0);
}

void GUI::EditTextCore(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                       GUIStyle* style, Tarvik::String* secureText)
{
    EditTextCore(position, id, content, multiline, maxLength, style, secureText, 0);
}

void GUI::EditTextCore(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                       GUIStyle* style, Tarvik::String* secureText, char16_t maskChar)
{
    GUIUtility::EnsureInGuiPass();
    Tarvik::EnsureClassInitialized<GUI>();
    ContentOrThrow(content);
    StyleOrThrow(style);
    CutToMaxLength(content, maxLength);
    // The same editor comes back for the same ID on later events, while its text, rectangle and
    // style are set again from the arguments. The caller's string therefore stays the source of
    // the text, and an edit the caller doesn't store is lost on the next run.
    TextEditor* editor = GUIUtility::StateObjectFor<TextEditor>(id);
    editor->set_text(content->get_text());
    editor->SaveUndo();
    editor->set_fieldRect(position);
    editor->style = style;
    editor->multiLine = multiline;
    editor->controlId = id;
    editor->CheckFocus();
    if (s_KeyboardSupported())
        HandleTouchTextInput(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
    else
        HandleDesktopTextInput(position, id, content, multiline, maxLength, style, editor);
    // Runs after either handler, also when the handler left early.
    editor->UpdateScrollForEvent(Event::get_current());
}

// Masks only for Repaint and MouseDown and returns the real text for other events. The mask has
// one character per UTF-16 unit, and a null text gives an empty mask.
Tarvik::String* GUI::MaskedDisplayText(Tarvik::String* text, char16_t maskChar)
{
    const EventType type = CurrentEvent().get_type();
    if (type != EventType::Repaint && type != EventType::MouseDown)
        return text;
    const std::u16string mask(size_t(text != nullptr ? text->Length() : 0), maskChar);
    return Tarvik::String::NewUtf16(mask.data(), int32_t(mask.size()));
}

void GUI::HandleTouchTextInput(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                               GUIStyle* style, Tarvik::String* secureText, char16_t maskChar, TextEditor* editor)
{
    Event& current = CurrentEvent();
    switch (current.get_type())
    {
    case EventType::MouseDown:
        if (!position.Contains(MouseOf(current)))
            return;
        GUIUtility::set_hotControl(id);
        // Drops the keyboard of the field used before, so that field's Repaint no longer takes
        // over text typed for this one.
        if (hotTextFieldId != -1 && hotTextFieldId != id)
            GUIUtility::StateObjectFor<TextEditor>(hotTextFieldId)->onScreenKeyboard = nullptr;
        hotTextFieldId = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        editor->onScreenKeyboard = TouchScreenKeyboard::OpenKeyboard(
            secureText != nullptr ? secureText : content->get_text(), TouchScreenKeyboardType::Default, true, multiline,
            secureText != nullptr, false, Tarvik::String::New(""), 0);
        current.Use();
        return;
    case EventType::Repaint:
    {
        if (TouchScreenKeyboard* keyboard = editor->onScreenKeyboard)
        {
            // While a keyboard is open its text replaces the content on each Repaint. That happens
            // before the status check, so the final text is taken even on the pass that lets the
            // keyboard go.
            content->set_text(keyboard->get_text());
            CutToMaxLength(content, maxLength);
            if (keyboard->get_status() != 0)
            {
                editor->onScreenKeyboard = nullptr;
                set_changed(true);
            }
        }
        // The mask is put in for the draw alone and the real text is restored afterwards;
        // otherwise the caller would read back mask characters as the edited text.
        Tarvik::String* remembered = content->get_text();
        if (secureText != nullptr)
            content->set_text(MaskedDisplayText(remembered, maskChar));
        style->Draw(position, content, id, false);
        content->set_text(remembered);
        return;
    }
    default:
        return;
    }
}

// Works on the editor and copies its text back to the content at the end when something changed.
// Cases that break reach that shared end; cases that return skip it.
void GUI::HandleDesktopTextInput(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                                 GUIStyle* style, TextEditor* editor)
{
    Event& current = CurrentEvent();
    bool changed = false;
    switch (current.get_type())
    {
    case EventType::MouseDown:
    {
        if (!position.Contains(MouseOf(current)))
            break;
        // The hot control makes later drag and release events belong to this field, and the
        // keyboard control does the same for typed keys.
        GUIUtility::set_hotControl(id);
        GUIUtility::set_keyboardControl(id);
        editor->focused = true;
        // The caret must be placed first, because the double and triple click selections below
        // start from it.
        editor->PlaceCaretAt(MouseOf(current));
        GUISettings* settings = get_activeSkin()->get_settings();
        const int32_t clicks = current.get_clickCount();
        if (clicks == 2 && settings->get_wordOnDoubleClick())
        {
            editor->SelectWordAtCaret();
            editor->SetDragUnit(TextEditor::DragUnit::Words);
            editor->StartUnitDrag(true);
        }
        else if (clicks == 3 && settings->get_lineOnTripleClick())
        {
            editor->SelectParagraphAtCaret();
            editor->StartUnitDrag(true);
            editor->SetDragUnit(TextEditor::DragUnit::Paragraphs);
        }
        current.Use();
        break;
    }
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            break;
        editor->StartUnitDrag(false);
        GUIUtility::set_hotControl(0);
        current.Use();
        break;
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() != id)
            break;
        // A plain drag extends the selection to the mouse; with Shift held the caret is moved
        // there instead.
        if (current.get_shift())
            editor->PlaceCaretAt(MouseOf(current));
        else
            editor->DragSelectTo(MouseOf(current));
        current.Use();
        break;
    case EventType::KeyDown:
    {
        if (GUIUtility::get_keyboardControl() != id)
            return;
        // The editor gets the key before it is treated as typed text. A key it accepts counts as a
        // change without comparing the texts.
        if (editor->HandleKey(&current))
        {
            current.Use();
            content->set_text(editor->get_text());
            changed = true;
            break;
        }
        const char16_t character = current.get_character();
        // Tab, and a newline without Alt in a one-line field, leave the event unused for other
        // code to act on, and skip setting the text input flag below.
        if (current.get_keyCode() == KeyCode::Tab || character == u'\t')
            return;
        if (character == u'\n' && !multiline && !current.get_alt())
            return;
        Font* font = style->get_font();
        if (!ZorvaEngine::Object::op_Implicit(font))
            font = get_activeSkin()->get_font();
        // A newline is accepted even if the font has no glyph for it. Another nonzero character
        // the font lacks is neither inserted nor used up.
        if (Font::HasCharacter(font, character) || character == u'\n')
        {
            editor->InsertChar(character);
            changed = true;
        }
        else if (character == 0)
        {
            // A key event without a character arrives while the input method is composing. The
            // selection is deleted then, as typing over it would do, and the event is used up
            // either way.
            if (!Tarvik::String::IsNullOrEmpty(Input::get_compositionString()))
            {
                editor->ReplaceSelectionWith(Tarvik::String::New(""));
                changed = true;
            }
            current.Use();
        }
        break;
    }
    case EventType::Repaint:
        // The focused field is drawn by the editor, an unfocused one by the style alone.
        if (GUIUtility::get_keyboardControl() == id)
            editor->DrawEditor(content->get_text());
        else
            style->Draw(position, content, id, false);
        break;
    default:
        break;
    }
    if (GUIUtility::get_keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        set_changed(true);
        content->set_text(editor->get_text());
        // The limit is applied after the edit, so a character inserted in the middle of a full
        // text pushes the last one out.
        CutToMaxLength(content, maxLength);
        current.Use();
    }
}

// SliderHandler ---------------------------------------------------------------------------------------------

SliderHandler::SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle* slider,
                             GUIStyle* thumb, bool horizontal, int32_t id)
    : m_Position(position), m_CurrentValue(currentValue), m_Size(size), m_Start(start), m_End(end), m_Slider(slider),
      m_Thumb(thumb), m_Horizontal(horizontal), m_ID(id)
{
}

Vector2 SliderHandler::Mouse() const
{
    return MouseOf(CurrentEvent());
}

// A slider without a slider or thumb style ignores input and returns its value unchanged.
float SliderHandler::Process()
{
    if (m_Slider == nullptr || m_Thumb == nullptr)
        return m_CurrentValue;
    switch (CurrentEvent().GetTypeForControl(m_ID))
    {
    case EventType::MouseDown: return OnMouseDown();
    case EventType::MouseDrag: return OnMouseDrag();
    case EventType::MouseUp: return OnMouseUp();
    case EventType::Repaint: return OnRepaint();
    default: return m_CurrentValue;
    }
}

// A press on the thumb starts a drag without changing the value, a press on the trough of a paging
// scrollbar moves by one page, and another press moves the thumb to the mouse and starts a drag
// there.
float SliderHandler::OnMouseDown()
{
    if (!m_Position.Contains(Mouse()) || IsEmptySlider())
        return m_CurrentValue;
    GUI::troughSide = 0;
    GUIUtility::set_hotControl(m_ID);
    CurrentEvent().Use();
    if (ThumbHitRect().Contains(Mouse()))
    {
        StartDraggingWithValue(ClampedCurrentValue());
        return m_CurrentValue;
    }
    GUI::set_changed(true);
    if (Paging())
    {
        // Clears a drag flag left in the state object, so that OnMouseDrag ignores mouse movement
        // during paging.
        State()->isDragging = false;
        GUI::nextStepTime = GUI::Now().AddTicks(kFirstRepeatTicks);
        GUI::troughSide = CurrentScrollTroughSide();
        return PageMovementValue();
    }
    const float value = ValueForCurrentMousePosition();
    // The drag keeps the unclamped value while the caller gets the clamped one. The thumb thus
    // stays in step with the pointer after a press beyond the end of the range.
    StartDraggingWithValue(value);
    return Clamp(value);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != m_ID)
        return m_CurrentValue;
    SliderState* state = State();
    if (!state->isDragging)
        return m_CurrentValue;
    GUI::set_changed(true);
    CurrentEvent().Use();
    // Measured from where the drag began, not from the last event, so rounding doesn't add up. A
    // start value of 20 and 30 pixels of movement at 1.5 pixels per unit give 40.
    const float moved = MousePosition() - state->dragStartPos;
    return Clamp(state->dragStartValue + moved / PixelsPerUnit());
}

float SliderHandler::OnMouseUp()
{
    if (GUIUtility::get_hotControl() == m_ID)
    {
        CurrentEvent().Use();
        GUIUtility::set_hotControl(0);
    }
    return m_CurrentValue;
}

float SliderHandler::OnRepaint()
{
    m_Slider->Draw(m_Position, GUIContent::get_Empty(), m_ID);
    // The drawn thumb is tested against the whole range, the size not taken off.
    if (!IsEmptySlider() && m_CurrentValue >= std::min(m_Start, m_End) && m_CurrentValue <= std::max(m_Start, m_End))
        m_Thumb->Draw(ThumbRect(), GUIContent::get_Empty(), m_ID);
    // What follows is the repeat of a held trough press; it needs the mouse to be down on this
    // slider and still inside it.
    if (GUIUtility::get_hotControl() != m_ID || !m_Position.Contains(Mouse()) || IsEmptySlider())
        return m_CurrentValue;
    if (ThumbRect().Contains(Mouse()))
    {
        // The thumb has reached the pointer, so paging ends by giving up the hot control. An
        // ordinary drag has side 0 and stays hot.
        if (GUI::troughSide != 0)
            GUIUtility::set_hotControl(0);
        return m_CurrentValue;
    }
    // Asks for the next Repaint before the time check, since no other event would bring the code
    // back here while the mouse is at rest.
    GUI::InternalRepaintEditorWindow();
    // If the thumb has jumped past the pointer, the side differs from the one pressed and paging
    // stops instead of swinging back and forth.
    if (Before(GUI::Now(), GUI::nextStepTime) || CurrentScrollTroughSide() != GUI::troughSide)
        return m_CurrentValue;
    GUI::nextStepTime = GUI::Now().AddTicks(kRepeatTicks);
    if (!Paging())
        return ClampedCurrentValue();
    State()->isDragging = false;
    GUI::set_changed(true);
    return PageMovementValue();
}

// Works for ranges in either direction: 0 to 100 and 100 to 0 with a size of 20 both limit the
// value to 0 to 80.
float SliderHandler::Clamp(float value) const
{
    return Mathf::Clamp(value, std::min(m_Start, m_End), std::max(m_Start, m_End) - m_Size);
}

// Measured from the slider's own left or top edge, unlike Mouse.
float SliderHandler::MousePosition() const
{
    return m_Horizontal ? Mouse().x - m_Position.get_x() : Mouse().y - m_Position.get_y();
}

// A fixed size of 0 in the style means not set, and the thumb's padding then gives its length.
float SliderHandler::ThumbSize() const
{
    if (m_Horizontal)
        return m_Thumb->get_fixedWidth() != 0 ? m_Thumb->get_fixedWidth() : float(m_Thumb->get_padding()->get_horizontal());
    return m_Thumb->get_fixedHeight() != 0 ? m_Thumb->get_fixedHeight() : float(m_Thumb->get_padding()->get_vertical());
}

// Pixels the thumb moves per unit of value, negative when start is above end. A width of 200 with
// 10 of padding and a 10-wide thumb leaves 180 pixels, or 1.8 per unit for 0 to 100. Start and end
// must differ, as their difference is the divisor.
float SliderHandler::PixelsPerUnit() const
{
    RectOffset* padding = m_Slider->get_padding();
    const float track = m_Horizontal ? m_Position.get_width() - float(padding->get_horizontal()) - ThumbSize()
                                     : m_Position.get_height() - float(padding->get_vertical()) - ThumbSize();
    return track / (m_End - m_Start);
}

// The thumb's length is its own size plus the pixels m_Size covers. At 1.8 pixels per unit, value
// 50, size 0, x 10 and left padding 5, a 10-wide thumb starts at 105.
Rect SliderHandler::ThumbRect() const
{
    RectOffset* padding = m_Slider->get_padding();
    const float p = PixelsPerUnit();
    const float v = ClampedCurrentValue();
    const float thumb = ThumbSize();
    const Rect& r = m_Position;
    if (m_Horizontal)
    {
        if (m_Start < m_End)
            return Rect(p * (v - m_Start) + r.get_x() + float(padding->get_left()), r.get_y() + float(padding->get_top()),
                        p * m_Size + thumb, r.get_height() - float(padding->get_vertical()));
        // In a downward range the higher value lies to the left, so the thumb starts at value plus
        // size, and subtracting the negative scale makes it longer. From 100 to 0 at -1.8, value
        // 30 and size 20 start it 90 pixels in, 36 pixels longer than the bare thumb.
        return Rect(p * (v + m_Size - m_Start) + r.get_x() + float(padding->get_left()), r.get_y(), thumb - p * m_Size,
                    r.get_height());
    }
    if (m_Start < m_End)
        return Rect(r.get_x() + float(padding->get_left()), p * (v - m_Start) + r.get_y() + float(padding->get_top()),
                    r.get_width() - float(padding->get_horizontal()), p * m_Size + thumb);
    return Rect(r.get_x() + float(padding->get_left()), p * (v + m_Size - m_Start) + r.get_y() + float(padding->get_top()),
                r.get_width() - float(padding->get_horizontal()), thumb - p * m_Size);
}

// Widens a small thumb to 12 pixels in each direction around its centre, for the press test only.
// A thumb 6 wide at x 100 can be hit from 97 to 109.
Rect SliderHandler::ThumbHitRect() const
{
    Rect rect = ThumbRect();
    constexpr float kMinimum = 12.0f;
    if (rect.get_width() < kMinimum)
        rect = Rect(rect.get_center().x - kMinimum * 0.5f, rect.get_y(), kMinimum, rect.get_height());
    if (rect.get_height() < kMinimum)
        rect = Rect(rect.get_x(), rect.get_center().y - kMinimum * 0.5f, rect.get_width(), kMinimum);
    return rect;
}

// Subtracts half the thumb so that it is centred on the mouse. With size 0, a 10-wide thumb and
// 1.8 pixels per unit from 0, a mouse at 95 gives 50.
float SliderHandler::ValueForCurrentMousePosition() const
{
    const Rect thumb = ThumbRect();
    const float half = (m_Horizontal ? thumb.get_width() : thumb.get_height()) * 0.5f;
    return m_Start + (MousePosition() - half) / PixelsPerUnit() - m_Size * 0.5f;
}

// Needs a nonzero size, so HSlider, which passes 0, never pages.
bool SliderHandler::Paging() const
{
    return m_Size != 0 && GUI::get_usePageScrollbars();
}

// Compares with the thumb's near edge only, so a point on the thumb also gives 1; OnRepaint tests
// for the thumb before it asks for the side.
int32_t SliderHandler::CurrentScrollTroughSide() const
{
    const Rect thumb = ThumbRect();
    const float along = m_Horizontal ? Mouse().x : Mouse().y;
    return along > (m_Horizontal ? thumb.get_x() : thumb.get_y()) ? 1 : -1;
}

float SliderHandler::PageMovementValue() const
{
    const Rect thumb = ThumbRect();
    const float sign = m_Start > m_End ? -1.0f : 1.0f;
    // Made relative to the slider, because MousePosition is.
    const float farEdge = m_Horizontal ? thumb.get_xMax() - m_Position.get_x() : thumb.get_yMax() - m_Position.get_y();
    // A page is nine tenths of the size, so a tenth of the old view stays visible: with size 20,
    // 50 goes to 68. The sign turns it around for a downward range.
    const float page = m_Size * sign * 0.9f;
    return Clamp(MousePosition() > farEdge ? m_CurrentValue + page : m_CurrentValue - page);
}

void SliderHandler::StartDraggingWithValue(float value) const
{
    SliderState* state = State();
    state->dragStartPos = MousePosition();
    state->dragStartValue = value;
    state->isDragging = true;
}

// The handler lasts for a single call, so drag data must be kept in this object, found by ID, for
// the next event to see it.
SliderState* SliderHandler::State() const
{
    return GUIUtility::StateObjectFor<SliderState>(m_ID);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::SliderState, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "SliderState")
{
    using ZorvaEngine::SliderState;
    r.Field("dragStartPos", &SliderState::dragStartPos);
    r.Field("dragStartValue", &SliderState::dragStartValue);
    r.Field("isDragging", &SliderState::isDragging);
}

TARVIK_REGISTER(ZorvaEngine::ScrollViewState, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "ScrollViewState")
{
    using ZorvaEngine::ScrollViewState;
    r.Field("areaRect", &ScrollViewState::areaRect);
    r.Field("visibleArea", &ScrollViewState::visibleArea);
    r.Field("contentRect", &ScrollViewState::contentRect);
    r.Field("scrollPosition", &ScrollViewState::scrollPosition);
    r.Field("pendingApply", &ScrollViewState::pendingApply);
}

TARVIK_REGISTER(ZorvaEngine::GUI, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUI")
{
    using ZorvaEngine::GUI;
    using ZorvaEngine::GUIContent;
    using ZorvaEngine::GUIStyle;
    using ZorvaEngine::Rect;
    // Ties InitializeClass to the class initialization that EnsureClassInitialized asks for.
    r.StaticConstructor(&GUI::InitializeClass);
    r.StaticField("scrollerControlId", &GUI::scrollerControlId);
    r.StaticField("hotTextFieldId", &GUI::hotTextFieldId);
    r.StaticField("boxHint", &GUI::boxHint);
    r.StaticField("buttonHint", &GUI::buttonHint);
    r.StaticField("holdButtonHint", &GUI::holdButtonHint);
    r.StaticField("sliderHint", &GUI::sliderHint);
    r.StaticField("groupHint", &GUI::groupHint);
    r.StaticField("scrollAreaHint", &GUI::scrollAreaHint);
    r.StaticField("troughSide", &GUI::troughSide);
    r.StaticField("nextStepTime", &GUI::nextStepTime);
    r.StaticField("s_Skin", &GUI::s_Skin);
    r.StaticField("scrollAreaStack", &GUI::scrollAreaStack);
    r.Method("set_changed", &GUI::set_changed);
    r.Method("get_usePageScrollbars", &GUI::get_usePageScrollbars);
    r.Method("GrabMouseControl", &GUI::GrabMouseControl);
    r.Method("HasMouseControl", &GUI::HasMouseControl);
    r.Method("ReleaseMouseControl", &GUI::ReleaseMouseControl);
    r.Method("InternalRepaintEditorWindow", &GUI::InternalRepaintEditorWindow);
    r.Method("get_activeSkin", &GUI::get_activeSkin);
    r.Method("set_activeSkin", &GUI::set_activeSkin);
    r.Method("SetActiveSkin", &GUI::SetActiveSkin);
    // Overloaded names need a cast to choose the function, so each overload has its own line with
    // its exact parameter list.
    r.Method("DrawLabel", static_cast<void (*)(Rect, Tarvik::String*, GUIStyle*)>(&GUI::DrawLabel));
    r.Method("DrawLabel", static_cast<void (*)(Rect, GUIContent*, GUIStyle*)>(&GUI::DrawLabel));
    r.Method("DrawBox", &GUI::DrawBox);
    r.Method("PushButton", static_cast<bool (*)(Rect, Tarvik::String*)>(&GUI::PushButton));
    r.Method("PushButton", static_cast<bool (*)(Rect, GUIContent*)>(&GUI::PushButton));
    r.Method("PushButton", static_cast<bool (*)(Rect, GUIContent*, GUIStyle*)>(&GUI::PushButton));
    r.Method("PushButton", static_cast<bool (*)(Rect, int32_t, GUIContent*, GUIStyle*)>(&GUI::PushButton));
    r.Method("HoldButton", &GUI::HoldButton);
    r.Method("BeginClipGroup", static_cast<void (*)(Rect, GUIContent*, GUIStyle*)>(&GUI::BeginClipGroup));
    r.Method("BeginClipGroup",
             static_cast<void (*)(Rect, GUIContent*, GUIStyle*, ZorvaEngine::Vector2)>(&GUI::BeginClipGroup));
    r.Method("EndClipGroup", &GUI::EndClipGroup);
    r.Method("HSlider", &GUI::HSlider);
    r.Method("SliderControl", &GUI::SliderControl);
    r.Method("HScrollbar", &GUI::HScrollbar);
    r.Method("VScrollbar", &GUI::VScrollbar);
    r.Method("ScrollbarCore", &GUI::ScrollbarCore);
    r.Method("ScrollbarStepButton", &GUI::ScrollbarStepButton);
    r.Method("EditText", &GUI::EditText);
    r.Method("EditTextCore",
             static_cast<void (*)(Rect, int32_t, GUIContent*, bool, int32_t, GUIStyle*)>(&GUI::EditTextCore));
    r.Method("EditTextCore",
             static_cast<void (*)(Rect, int32_t, GUIContent*, bool, int32_t, GUIStyle*, Tarvik::String*)>(
                 &GUI::EditTextCore));
    r.Method("EditTextCore",
             static_cast<void (*)(Rect, int32_t, GUIContent*, bool, int32_t, GUIStyle*, Tarvik::String*, char16_t)>(
                 &GUI::EditTextCore));
    r.Method("MaskedDisplayText", &GUI::MaskedDisplayText);
    r.Method("HandleTouchTextInput", &GUI::HandleTouchTextInput);
    r.Method("HandleDesktopTextInput", &GUI::HandleDesktopTextInput);
    r.Method("CallWindowDelegate", &GUI::CallWindowDelegate);
    r.Method("BeginScrollArea", &GUI::BeginScrollArea);
    r.Method("EndScrollArea", &GUI::EndScrollArea);
    r.Method("ShowModalWindow", &GUI::ShowModalWindow);
    r.Method("ShowModalWindowContent", &GUI::ShowModalWindowContent);
    r.Method("Internal_DoModalWindow", &GUI::Internal_DoModalWindow);
}

// Registers the nested type by itself; the empty body lists no members.
TARVIK_REGISTER_NESTED(ZorvaEngine::GUI::WindowFunction, ZorvaEngine::GUI, ZorvaEngine::kIMGUIModuleImage,
                       "WindowFunction")
{
}
