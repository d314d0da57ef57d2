/*
 * Lays out immediate-mode controls without positions from the caller: a control asks
 * GUILayoutUtility for a rectangle that fits its content, style and options, then passes it to the
 * matching GUI call. Rows, columns, areas and scroll views open a group in
 * GUILayoutUtility::activeState, and what follows goes into that group until the matching End
 * call. These calls must therefore be paired and nested. Areas, scroll views and spacers adjust
 * their group or entry only during the Layout event, while the requests and GUI calls run whatever
 * the event is.
 */
#include "ScriptAPI/IMGUI/AutoLayout.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// Tells whether groups and entries may be given their settings now. Without a current event it
// raises a NullReferenceException instead of answering false.
bool InLayoutEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return current->get_type() == EventType::Layout;
}

GUISkin* Skin()
{
    return GUI::get_activeSkin();
}

// The spacer just recorded stands outside margin collapsing and spacing.
void DetachLastEntry()
{
    // The newest entry is the last one of the open group, so this has to follow the spacer's
    // RequestRect directly, and only in the Layout event. After another request it would change
    // the wrong entry.
    Tarvik::List<GUILayoutEntry*>* entries = GUILayoutUtility::activeState->openGroup->entries;
    (*entries)[entries->Count() - 1]->joinsMargins = false;
}

// Rows and columns share this and differ only in the stacking direction.
void BeginGroup(GUIContent* content, GUIStyle* style, LayoutOptions* options, bool vertical)
{
    GUILayoutGroup* group = GUILayoutUtility::OpenGroup(style, options, GUILayoutGroup::StaticClass());
    group->stacksVertically = vertical;
    // The comparison is by identity with the shared Empty objects: a group given neither style nor
    // content draws no box, while any other object draws one, even if its text is empty.
    if (style != GUIStyle::get_Empty() || content != GUIContent::get_Empty())
        GUI::DrawBox(group->rect, content, style);
}
} // namespace

// Builds the runtime array that the layout calls take, in the order given; an empty list gives an
// array of length 0.
LayoutOptions* AutoLayout::Options(std::initializer_list<LayoutOption*> options)
{
    LayoutOptions* array = LayoutOptions::New(int64_t(options.size()));
    int32_t i = 0;
    for (LayoutOption* option : options)
        (*array)[i++] = option;
    return array;
}

LayoutOption* AutoLayout::WidthOption(float width)
{
    return Tarvik::New<LayoutOption>(LayoutOptionType::FixedWidth, Tarvik::Box(width));
}
LayoutOption* AutoLayout::MinWidthOption(float minWidth)
{
    return Tarvik::New<LayoutOption>(LayoutOptionType::MinWidth, Tarvik::Box(minWidth));
}
LayoutOption* AutoLayout::HeightOption(float height)
{
    return Tarvik::New<LayoutOption>(LayoutOptionType::FixedHeight, Tarvik::Box(height));
}
// The flag is boxed as an int32, 1 or 0, and not as a bool. FlexibleSpacer relies on this form
// when it puts a larger number into the same option.
LayoutOption* AutoLayout::StretchXOption(bool stretch)
{
    return Tarvik::New<LayoutOption>(LayoutOptionType::StretchX, Tarvik::Box(int32_t(stretch ? 1 : 0)));
}
LayoutOption* AutoLayout::StretchYOption(bool stretch)
{
    return Tarvik::New<LayoutOption>(LayoutOptionType::StretchY, Tarvik::Box(int32_t(stretch ? 1 : 0)));
}

void AutoLayout::DrawLabel(Tarvik::String* text, LayoutOptions* options)
{
    DrawLabel(text, Skin()->get_labelStyle(), options);
}
void AutoLayout::DrawLabel(Tarvik::String* text, GUIStyle* style, LayoutOptions* options)
{
    GUIContent* content = GUIContent::TempText(text);
    // The rectangle is measured with the same content and style that are drawn below; measuring
    // with others could cut the text off or leave a gap.
    const Rect rect = GUILayoutUtility::RequestRect(content, style, options);
    GUI::DrawLabel(rect, content, style);
}
void AutoLayout::DrawBox(GUIContent* content, GUIStyle* style, LayoutOptions* options)
{
    const Rect rect = GUILayoutUtility::RequestRect(content, style, options);
    GUI::DrawBox(rect, content, style);
}

bool AutoLayout::PushButton(Tarvik::String* text, LayoutOptions* options)
{
    return PushButton(GUIContent::TempText(text), Skin()->get_buttonStyle(), options);
}
bool AutoLayout::PushButton(Tarvik::String* text, GUIStyle* style, LayoutOptions* options)
{
    return PushButton(GUIContent::TempText(text), style, options);
}
// Both text overloads end here; the answer is whatever GUI::PushButton reports for the rectangle.
bool AutoLayout::PushButton(GUIContent* content, GUIStyle* style, LayoutOptions* options)
{
    const Rect rect = GUILayoutUtility::RequestRect(content, style, options);
    return GUI::PushButton(rect, content, style);
}

Tarvik::String* AutoLayout::EditText(Tarvik::String* text, GUIStyle* style, LayoutOptions* options)
{
    // The id comes first because the measurement depends on it: the composition counts only for
    // the field that holds the keyboard.
    const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard);
    const bool focused = id == GUIUtility::get_keyboardControl();
    // The composition is measured so that the field grows with it, but it is not handed to the field.
    GUIContent* content = GUIContent::TempText(focused ? Tarvik::String::Concat(text, Input::get_compositionString())
                                                       : text);
    const Rect rect = GUILayoutUtility::RequestRect(content, style, options);
    // With text "ab" and composition "c" the rectangle is measured for "abc", but the field must
    // edit "ab"; otherwise the unfinished input would become part of the returned text.
    if (focused)
        content = GUIContent::TempText(text);
    GUI::EditTextCore(rect, id, content, false, -1, style);
    // The edit comes back through the content object. The caller has to keep the returned text and
    // pass it in next time, since nothing is stored here.
    return content->get_text();
}

float AutoLayout::HSlider(float value, float leftValue, float rightValue, GUIStyle* slider, GUIStyle* thumb,
                          LayoutOptions* options)
{
    // The size comes from a sample text in the slider's style and from the options. The value, its
    // limits and the thumb have no part in it, so the layout does not move while the slider is
    // dragged.
    const Rect rect = GUILayoutUtility::RequestRect(GUIContent::TempText(kSliderSample), slider, options);
    return GUI::HSlider(rect, value, leftValue, rightValue, slider, thumb);
}

void AutoLayout::Spacer(float pixels)
{
    GUIUtility::EnsureInGuiPass();
    GUILayoutUtility::InitializeClass();
    // The gap runs along the group's direction and is 0 across it. Spacer(20) in a column asks for
    // 0 by 20 with a fixed height of 20; in a row it asks for 20 by 0 with a fixed width of 20.
    if (GUILayoutUtility::activeState->openGroup->stacksVertically)
        GUILayoutUtility::RequestRect(0, pixels, GUILayoutUtility::get_spacerStyle(),
                                      Options({HeightOption(pixels)}));
    else
        GUILayoutUtility::RequestRect(pixels, 0, GUILayoutUtility::get_spacerStyle(), Options({WidthOption(pixels)}));
    if (InLayoutEvent())
        DetachLastEntry();
}

void AutoLayout::FlexibleSpacer()
{
    GUIUtility::EnsureInGuiPass();
    // Comes before the first use of activeState, which the next statement reads directly to learn
    // the group's direction.
    GUILayoutUtility::InitializeClass();
    LayoutOption* option = GUILayoutUtility::activeState->openGroup->stacksVertically ? StretchYOption(true)
                                                                                      : StretchXOption(true);
    // The option was made with a boxed 1; this raises it to 10000, still as an int32, where an
    // ordinary stretch option carries 1 or 0.
    option->value = Tarvik::Box(int32_t(10000));
    GUILayoutUtility::RequestRect(0, 0, GUILayoutUtility::get_spacerStyle(), Options({option}));
    if (InLayoutEvent())
        DetachLastEntry();
}

void AutoLayout::BeginRow(LayoutOptions* options)
{
    BeginRow(GUIContent::get_Empty(), GUIStyle::get_Empty(), options);
}
void AutoLayout::BeginRow(GUIStyle* style, LayoutOptions* options)
{
    BeginRow(GUIContent::get_Empty(), style, options);
}
void AutoLayout::BeginRow(GUIContent* content, GUIStyle* style, LayoutOptions* options)
{
    BeginGroup(content, style, options, false);
}
void AutoLayout::EndRow()
{
    // Closes whichever group is innermost, just as EndColumn does, so the End calls have to come
    // in the reverse order of the Begin calls.
    GUILayoutUtility::CloseGroup();
}
void AutoLayout::BeginColumn(LayoutOptions* options)
{
    BeginColumn(GUIContent::get_Empty(), GUIStyle::get_Empty(), options);
}
void AutoLayout::BeginColumn(GUIContent* content, GUIStyle* style, LayoutOptions* options)
{
    BeginGroup(content, style, options, true);
}
void AutoLayout::EndColumn()
{
    GUILayoutUtility::CloseGroup();
}

void AutoLayout::BeginFixedArea(Rect screenRect)
{
    BeginFixedArea(screenRect, GUIContent::get_Empty(), GUIStyle::get_Empty());
}
void AutoLayout::BeginFixedArea(Rect screenRect, GUIStyle* style)
{
    BeginFixedArea(screenRect, GUIContent::get_Empty(), style);
}
void AutoLayout::BeginFixedArea(Rect screenRect, GUIContent* content, GUIStyle* style)
{
    GUIUtility::EnsureInGuiPass();
    GUILayoutGroup* group = GUILayoutUtility::OpenArea(style, GUILayoutGroup::StaticClass());
    if (InLayoutEvent())
    {
        group->localOrigin = true;
        // Equal minimum and maximum pin the size: a 200 wide rectangle gives a width of exactly
        // 200, whatever the area contains.
        group->minWidth = group->maxWidth = screenRect.m_Width;
        group->minHeight = group->maxHeight = screenRect.m_Height;
        // Only the position counts here: the layout pass gives the size.
        group->rect = Rect::MinMaxRect(screenRect.get_xMin(), screenRect.get_yMin(), group->rect.get_xMax(),
                                       group->rect.get_yMax());
    }
    // Opened in every event and not just in Layout; EndFixedArea closes it again.
    GUI::BeginClipGroup(group->rect, content, style);
}

void AutoLayout::EndFixedArea()
{
    GUIUtility::EnsureInGuiPass();
    Event* current = Event::get_current();
    // For an event already used, this returns before the group is popped and before the clip group
    // is closed. A missing event does not return here but goes on.
    if (current != nullptr && current->get_type() == EventType::Used)
        return;
    LayoutState* state = GUILayoutUtility::activeState;
    Tarvik::List<GUILayoutGroup*>* stack = state->groupStack;
    if (stack->Count() == 0)
        Tarvik::Throw<Tarvik::InvalidOperationException>(Tarvik::String::New("Stack empty."));
    // The last item is the open area, and the one beneath it becomes the open group again: from
    // [root, area] the stack goes to [root] and root receives the next entries. An area therefore
    // needs a group below it, or the second check raises.
    stack->RemoveAt(stack->Count() - 1);
    if (stack->Count() == 0)
        Tarvik::Throw<Tarvik::InvalidOperationException>(Tarvik::String::New("Stack empty."));
    state->openGroup = (*stack)[stack->Count() - 1];
    GUI::EndClipGroup();
}

Vector2 AutoLayout::BeginScrollArea(Vector2 scrollPosition, LayoutOptions* options)
{
    GUISkin* skin = Skin();
    return BeginScrollArea(scrollPosition, false, false, skin->get_hScrollbarStyle(), skin->get_vScrollbarStyle(),
                           skin->get_scrollAreaStyle(), options);
}

Vector2 AutoLayout::BeginScrollArea(Vector2 scrollPosition, bool alwaysShowX, bool alwaysShowY, GUIStyle* barStyleX,
                                    GUIStyle* barStyleY, GUIStyle* background, LayoutOptions* options)
{
    GUIUtility::EnsureInGuiPass();
    // The class passed in asks for a scroll group, and the cast gives access to its bar and view
    // fields; a plain layout group has none to fill.
    GUIScrollGroup* group = Tarvik::Cast<GUIScrollGroup>(
        GUILayoutUtility::OpenGroup(background, nullptr, GUIScrollGroup::StaticClass()));
    if (InLayoutEvent())
    {
        group->localOrigin = true;
        group->stacksVertically = true;
        group->stretchX = group->stretchY = 1;
        group->barStyleX = barStyleX;
        group->barStyleY = barStyleY;
        group->showsBarX = alwaysShowX;
        group->showsBarY = alwaysShowY;
        // The options are applied last and not handed to OpenGroup, which gets null above. The
        // group first stretches both ways by default, and the caller's options can then override
        // that.
        group->ApplyLayoutOptions(options);
    }
    // The group's rectangle is the visible window, and the view size is the extent of what scrolls
    // inside it. The returned position must be passed in again at the next call, since the group
    // is not given it.
    return GUI::BeginScrollArea(group->rect, scrollPosition, Rect(0, 0, group->viewWidth, group->viewHeight),
                                alwaysShowX, alwaysShowY, barStyleX, barStyleY, background);
}

void AutoLayout::EndScrollArea(bool handleScrollWheel)
{
    // The layout group is closed before the scroll view that BeginScrollArea opened after it; both
    // have to be ended for each begin.
    GUILayoutUtility::CloseGroup();
    GUI::EndScrollArea(handleScrollWheel);
}
} // namespace ZorvaEngine

// Makes these methods known to the script runtime by name. Each name listed has a single overload,
// so its address can be taken without a cast; an overloaded one such as BeginRow would need its
// signature spelled out.
TARVIK_REGISTER(ZorvaEngine::AutoLayout, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "AutoLayout")
{
    using ZorvaEngine::AutoLayout;
    r.Method("WidthOption", &AutoLayout::WidthOption);
    r.Method("MinWidthOption", &AutoLayout::MinWidthOption);
    r.Method("HeightOption", &AutoLayout::HeightOption);
    r.Method("StretchXOption", &AutoLayout::StretchXOption);
    r.Method("StretchYOption", &AutoLayout::StretchYOption);
    r.Method("Spacer", &AutoLayout::Spacer);
    r.Method("FlexibleSpacer", &AutoLayout::FlexibleSpacer);
    r.Method("EndRow", &AutoLayout::EndRow);
    r.Method("EndColumn", &AutoLayout::EndColumn);
    r.Method("EndFixedArea", &AutoLayout::EndFixedArea);
}
