#pragma once
// ZorvaEngine.AutoLayout: the controls GUI code places without rectangles. Each control asks the layout for a
// rectangle sized by its style and content (an entry while the layout event records, the recorded rectangle
// afterwards) and then runs the fixed-rectangle control of the same kind; rows, columns, fixed areas and
// scroll areas open and close layout groups; the option factories make the options the requests take.

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <initializer_list>

namespace ZorvaEngine
{
class AutoLayout final : public Tarvik::Object
{
    TARVIK_CLASS(AutoLayout, Tarvik::Object)

public:
    // The options array of a call, as script code writes them after the other arguments.
    static LayoutOptions* Options(std::initializer_list<LayoutOption*> options);

    static LayoutOption* WidthOption(float width);
    static LayoutOption* MinWidthOption(float minWidth);
    static LayoutOption* HeightOption(float height);
    static LayoutOption* StretchXOption(bool stretch);
    static LayoutOption* StretchYOption(bool stretch);

    static void DrawLabel(Tarvik::String* text, LayoutOptions* options);
    static void DrawLabel(Tarvik::String* text, GUIStyle* style, LayoutOptions* options);
    static void DrawBox(GUIContent* content, GUIStyle* style, LayoutOptions* options);
    // True when clicked.
    static bool PushButton(Tarvik::String* text, LayoutOptions* options);
    static bool PushButton(Tarvik::String* text, GUIStyle* style, LayoutOptions* options);
    static bool PushButton(GUIContent* content, GUIStyle* style, LayoutOptions* options);
    // A one-line field without length limit, sized for the text with the input method's composition; answers
    // the edited text.
    static Tarvik::String* EditText(Tarvik::String* text, GUIStyle* style, LayoutOptions* options);
    static float HSlider(float value, float leftValue, float rightValue, GUIStyle* slider, GUIStyle* thumb,
                         LayoutOptions* options);

    // A fixed gap along the open group's axis, outside margin collapsing.
    static void Spacer(float pixels);
    // Takes nearly all surplus space beside controls of stretch 1.
    static void FlexibleSpacer();

    static void BeginRow(LayoutOptions* options);
    static void BeginRow(GUIStyle* style, LayoutOptions* options);
    // Draws its box only with a style or content of its own.
    static void BeginRow(GUIContent* content, GUIStyle* style, LayoutOptions* options);
    static void EndRow();
    static void BeginColumn(LayoutOptions* options);
    static void BeginColumn(GUIContent* content, GUIStyle* style, LayoutOptions* options);
    static void EndColumn();

    // A free-floating area at the screen rectangle, laid out at exactly its size.
    static void BeginFixedArea(Rect screenRect);
    static void BeginFixedArea(Rect screenRect, GUIStyle* style);
    static void BeginFixedArea(Rect screenRect, GUIContent* content, GUIStyle* style);
    static void EndFixedArea();

    // Answers the scroll position to use.
    static Vector2 BeginScrollArea(Vector2 scrollPosition, LayoutOptions* options);
    static Vector2 BeginScrollArea(Vector2 scrollPosition, bool alwaysShowX, bool alwaysShowY, GUIStyle* barStyleX,
                                   GUIStyle* barStyleY, GUIStyle* background, LayoutOptions* options);
    static void EndScrollArea() { EndScrollArea(true); }
    static void EndScrollArea(bool handleScrollWheel);

    // The text the slider is measured with.
    static constexpr const char* kSliderSample = "mmmm";
};
} // namespace ZorvaEngine
