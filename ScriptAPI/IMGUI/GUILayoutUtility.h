#pragma once
// The automatic layout of GUI code. During a layout event every request records an entry in a tree of groups;
// at the end of that event the tree is sized (all widths, then all heights) and every entry gets a rectangle;
// every later event of the cycle makes the same requests in the same order and is answered by replaying the
// recorded rectangles. One tree per GUI owner and one per window, kept in LayoutState objects.

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace ZorvaEngine
{
enum class LayoutOptionType : int32_t
{
    FixedWidth = 0,
    FixedHeight = 1,
    MinWidth = 2,
    MaxWidth = 3,
    MinHeight = 4,
    MaxHeight = 5,
    StretchX = 6, // boxed Int32; 1 stretches, the flexible spacer uses 10000
    StretchY = 7,
    Gap = 13, // boxed Int32, read by groups only
};

// Kinds 0 to 5 box a Single; another boxed type raises InvalidCastException when the option is applied.
class LayoutOption final : public Tarvik::Object
{
    TARVIK_CLASS(LayoutOption, Tarvik::Object)

public:
    LayoutOption() = default;
    LayoutOption(LayoutOptionType kind, Tarvik::Object* boxed) : type(kind), value(boxed) {}

    LayoutOptionType type = LayoutOptionType::FixedWidth;
    Tarvik::Object* value = nullptr;
};
using LayoutOptions = Tarvik::Array<LayoutOption*>;

class GUILayoutEntry : public Tarvik::Object
{
    TARVIK_CLASS(GUILayoutEntry, Tarvik::Object)

public:
    GUILayoutEntry() : GUILayoutEntry(0, 0, 0, 0, nullptr) {}
    // A null style is the empty one.
    GUILayoutEntry(float minW, float maxW, float minH, float maxH, GUIStyle* entryStyle);
    // The style as given (null raises NullReferenceException); then the options.
    GUILayoutEntry(float minW, float maxW, float minH, float maxH, GUIStyle* entryStyle, LayoutOptions* options);

    virtual int32_t get_leftMargin();
    virtual int32_t get_rightMargin();
    virtual int32_t get_topMargin();
    virtual int32_t get_bottomMargin();
    // Plain entries were sized when recorded: nothing to measure.
    virtual void MeasureWidth() {}
    virtual void MeasureHeight() {}
    virtual void PlaceX(float x, float width);
    virtual void PlaceY(float y, float height);
    virtual void AdoptStyle(GUIStyle* newStyle);
    // In array order, so later options win.
    virtual void ApplyLayoutOptions(LayoutOptions* options);

    GUIStyle* get_style() const { return m_Style; }
    void set_style(GUIStyle* value);
    int32_t get_horizontalMargins() { return get_leftMargin() + get_rightMargin(); }
    int32_t get_verticalMargins() { return get_topMargin() + get_bottomMargin(); }
    Tarvik::String* ToString() override;

    float minWidth = 0;
    float maxWidth = 0;
    float minHeight = 0;
    float maxHeight = 0;
    Rect rect;
    int32_t stretchX = 0;
    int32_t stretchY = 0;
    bool joinsMargins = true;
    GUIStyle* m_Style = nullptr;

    static Rect placeholderRect;
    static int32_t dumpIndent;

protected:
    // The diagnostic line of this entry, without children.
    std::string DescribeLine();
};

class GUILayoutGroup : public GUILayoutEntry
{
    TARVIK_CLASS(GUILayoutGroup, GUILayoutEntry)

public:
    GUILayoutGroup();

    int32_t get_leftMargin() override { return ownLeftMargin; }
    int32_t get_rightMargin() override { return ownRightMargin; }
    int32_t get_topMargin() override { return ownTopMargin; }
    int32_t get_bottomMargin() override { return ownBottomMargin; }
    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceX(float x, float width) override;
    void PlaceY(float y, float height) override;
    void AdoptStyle(GUIStyle* newStyle) override;
    void ApplyLayoutOptions(LayoutOptions* options) override;
    Tarvik::String* ToString() override;

    void RewindReplay() { replayIndex = 0; }
    // ArgumentException past the recorded entries.
    GUILayoutEntry* NextEntry();
    // The rectangle of the entry replayed last; an error log and the placeholder where there is none.
    Rect LastEntryRect();
    void Append(GUILayoutEntry* entry) { entries->Add(entry); }

    Tarvik::List<GUILayoutEntry*>* entries = nullptr;
    bool stacksVertically = true;
    bool localOrigin = false;
    float spacing = 0;
    int32_t windowId = -1;
    int32_t replayIndex = 0;
    int32_t stretchSumX = 100;
    int32_t stretchSumY = 100;
    bool widthOptionGiven = false;
    bool heightOptionGiven = false;
    float contentMinWidth = 100;
    float contentMaxWidth = 100;
    float contentMinHeight = 100;
    float contentMaxHeight = 100;
    int32_t ownLeftMargin = 0;
    int32_t ownRightMargin = 0;
    int32_t ownTopMargin = 0;
    int32_t ownBottomMargin = 0;

private:
    // Widths (false) or heights (true).
    void Measure(bool vertical);
    void Place(bool vertical, float position, float size);
};

// The content of a scroll area: it sizes its content without the area's limits and shows bars where the
// content does not fit; by itself it asks its parent for at most 32 points along a scrolling axis.
class GUIScrollGroup final : public GUILayoutGroup
{
    TARVIK_CLASS(GUIScrollGroup, GUILayoutGroup)

public:
    GUIScrollGroup() = default;

    void MeasureWidth() override;
    void PlaceX(float x, float width) override;
    void MeasureHeight() override;
    void PlaceY(float y, float height) override;

    float innerMinWidth = 0;
    float innerMaxWidth = 0;
    float innerMinHeight = 0;
    float innerMaxHeight = 0;
    float viewWidth = 0;
    float viewHeight = 0;
    bool scrollsX = true;
    bool scrollsY = true;
    bool showsBarX = false;
    bool showsBarY = false;
    GUIStyle* barStyleX = nullptr;
    GUIStyle* barStyleY = nullptr;

private:
    float VerticalBarSize();
    float HorizontalBarSize();
};

// The entry of a control whose height depends on its width (word-wrapped text): measured after the width
// pass has placed it.
class WrappingLayoutEntry final : public GUILayoutEntry
{
    TARVIK_CLASS(WrappingLayoutEntry, GUILayoutEntry)

public:
    WrappingLayoutEntry() = default;
    WrappingLayoutEntry(GUIStyle* entryStyle, GUIContent* content, LayoutOptions* options);

    void MeasureWidth() override;
    void MeasureHeight() override;

    GUIContent* wrappedContent = nullptr;
    float givenMinHeight = 0;
    float givenMaxHeight = 0;
};

class LayoutState final : public Tarvik::Object
{
    TARVIK_CLASS(LayoutState, Tarvik::Object)

public:
    LayoutState();
    // Points this object's references at the other's.
    void CopyFrom(LayoutState* other);

    GUILayoutGroup* openGroup = nullptr;
    Tarvik::List<GUILayoutGroup*>* groupStack = nullptr;
    GUILayoutGroup* areas = nullptr;
};

class GUILayoutUtility final : public Tarvik::Object
{
    TARVIK_CLASS(GUILayoutUtility, Tarvik::Object)

public:
    static LayoutState* SelectState(int32_t id, bool isWindow);
    static void BeginOwner(int32_t instanceID);
    static void BeginWindowContent(int32_t windowId, GUIStyle* style, LayoutOptions* options);
    // Sizes and places the active tree against the screen (a window's content against its own size), then
    // the free-floating areas.
    static void RunLayout();
    // The same for an owner that always fills the screen.
    static void RunFullScreenLayout();
    // groupType must be GUILayoutGroup or derive from it.
    static GUILayoutGroup* OpenGroup(GUIStyle* style, LayoutOptions* options, Tarvik::Class* groupType);
    static void CloseGroup();
    static GUILayoutGroup* OpenArea(GUIStyle* style, Tarvik::Class* groupType);
    static Rect RequestRect(GUIContent* content, GUIStyle* style, LayoutOptions* options);
    static Rect RequestRect(GUIContent* content, GUIStyle* style) { return RequestRect(content, style, nullptr); }
    static Rect RequestRect(float width, float height, GUIStyle* style, LayoutOptions* options);
    static Rect LastRect();
    static GUIStyle* get_spacerStyle();
    static Rect Internal_GetWindowRect(int32_t windowId);
    static void Internal_MoveWindow(int32_t windowId, Rect rect);

    static void InitializeClass();
    // The screen in points; tests put their own.
    static Vector2 (*s_ScreenSize)();

    static Tarvik::Dictionary<int32_t, LayoutState*>* ownerStates;
    static Tarvik::Dictionary<int32_t, LayoutState*>* windowStates;
    static LayoutState* activeState;
    static Rect placeholderRect;
    static GUIStyle* s_SpacerStyle;

private:
    static void Begin(LayoutState* state, GUILayoutGroup* topLevel);
    static GUILayoutGroup* CreateGroup(Tarvik::Class* groupType);
    static void LayoutDetachedGroup(GUILayoutGroup* group);
    static void LayoutAreas(GUILayoutGroup* areas);
    static void LayoutTopLevel(float width, float height);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::LayoutOptionType)
