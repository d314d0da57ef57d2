/*
 * Computes control rectangles in two steps: a Layout event records requests as entries in a tree
 * of groups, and later events read the rectangles back in the same order. The layout runs place
 * widths before they measure heights, because wrapped text and scroll bars make height depend on
 * width. LayoutState keeps the tree of one owner or window between events, and SelectState loads
 * it into activeState, on which groups and requests work. GUI code must open the same groups and
 * make the same requests in each event, or the replay throws or returns another control's
 * rectangle.
 */
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"

#include "Runtime/Export/IMGUI/GUIBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ZorvaEngine
{
// Answer of LastEntryRect when there is no rectangle to return. GUILayoutUtility keeps a separate
// one for its own methods.
Rect GUILayoutEntry::placeholderRect = Rect(0, 0, 1, 1);
// Indentation of the tree dump in spaces. It is static so that the nested ToString calls of one
// dump share it.
int32_t GUILayoutEntry::dumpIndent = 0;
// Owners and windows have separate maps, so an owner and a window with the same number do not
// share a layout.
Tarvik::Dictionary<int32_t, LayoutState*>* GUILayoutUtility::ownerStates = nullptr;
Tarvik::Dictionary<int32_t, LayoutState*>* GUILayoutUtility::windowStates = nullptr;
// Working copy of the selected state. Opening and closing groups replaces openGroup in this object
// only, not in the stored state.
LayoutState* GUILayoutUtility::activeState = nullptr;
Rect GUILayoutUtility::placeholderRect = Rect(0, 0, 1, 1);
GUIStyle* GUILayoutUtility::s_SpacerStyle = nullptr;

namespace
{
Tarvik::InternalCall<GUILayoutUtility_Internal_GetWindowRect_Injected_Function> s_GetWindowRect(
    "ZorvaEngine.GUILayoutUtility::Internal_GetWindowRect_Injected(System.Int32,ZorvaEngine.Rect&)");
Tarvik::InternalCall<GUILayoutUtility_Internal_MoveWindow_Injected_Function> s_MoveWindow(
    "ZorvaEngine.GUILayoutUtility::Internal_MoveWindow_Injected(System.Int32,ZorvaEngine.Rect&)");

// Layout works in points, not pixels: a screen 1920 pixels wide at 2 pixels per point is 960 wide
// here.
Vector2 ScreenInPoints()
{
    const float perPoint = GUIUtility::get_pixelsPerPoint();
    return Vector2(float(Screen::get_width()) / perPoint, float(Screen::get_height()) / perPoint);
}

float RoundEven(float value)
{
    return Mathf::Round(value);
}
float Lerp(float a, float b, float t)
{
    return a + (b - a) * Mathf::Clamp(t, 0.0f, 1.0f);
}

bool IsEmptyStyle(GUIStyle* style)
{
    return style == GUIStyle::get_Empty();
}

void LogError(const std::string& text)
{
    Debug::LogError(Tarvik::String::New(text.c_str()));
}

// A layout call made while no event is being handled ends in a NullReferenceException.
Event& LayoutCurrentEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return *current;
}

// A null element in the options throws; it is not passed over.
LayoutOption* OptionAt(LayoutOptions* options, int32_t index)
{
    LayoutOption* option = (*options)[index];
    if (option == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return option;
}
} // namespace

// GUILayoutEntry ---------------------------------------------------------------------------------------------

GUILayoutEntry::GUILayoutEntry(float minW, float maxW, float minH, float maxH, GUIStyle* entryStyle)
    : minWidth(minW), maxWidth(maxW), minHeight(minH), maxHeight(maxH)
{
    set_style(entryStyle != nullptr ? entryStyle : GUIStyle::get_Empty());
}

GUILayoutEntry::GUILayoutEntry(float minW, float maxW, float minH, float maxH, GUIStyle* entryStyle,
                               LayoutOptions* options)
    : minWidth(minW), maxWidth(maxW), minHeight(minH), maxHeight(maxH)
{
    // The empty style stands in only if the options are missing too. A null style that comes with
    // options reaches AdoptStyle and throws there.
    if (options == nullptr && entryStyle == nullptr)
        entryStyle = GUIStyle::get_Empty();
    set_style(entryStyle);
    // Runs after the style is set, because AdoptStyle writes the stretch values that options may
    // overrule.
    ApplyLayoutOptions(options);
}

int32_t GUILayoutEntry::get_leftMargin()
{
    return m_Style->get_margin()->get_left();
}
int32_t GUILayoutEntry::get_rightMargin()
{
    return m_Style->get_margin()->get_right();
}
int32_t GUILayoutEntry::get_topMargin()
{
    return m_Style->get_margin()->get_top();
}
int32_t GUILayoutEntry::get_bottomMargin()
{
    return m_Style->get_margin()->get_bottom();
}

void GUILayoutEntry::PlaceX(float x, float width)
{
    rect.m_XMin = x;
    rect.m_Width = width;
}
void GUILayoutEntry::PlaceY(float y, float height)
{
    rect.m_YMin = y;
    rect.m_Height = height;
}

void GUILayoutEntry::set_style(GUIStyle* value)
{
    m_Style = value;
    AdoptStyle(value);
}

void GUILayoutEntry::AdoptStyle(GUIStyle* newStyle)
{
    if (newStyle == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // A fixed size rules out stretching on its axis, whatever the style's stretch flag says.
    stretchX = newStyle->get_fixedWidth() == 0 && newStyle->get_stretchWidth() ? 1 : 0;
    stretchY = newStyle->get_fixedHeight() == 0 && newStyle->get_stretchHeight() ? 1 : 0;
    m_Style = newStyle;
}

// Applies options in array order, so a later one overrules an earlier one. Minimum and maximum
// pull each other along: an entry of 100 to 100 becomes 150 to 150 with MinWidth 150, and a
// MaxWidth of 120 after that makes it 120 to 120. A fixed size or a maximum ends stretching,
// unless a later stretch option turns it on again.
void GUILayoutEntry::ApplyLayoutOptions(LayoutOptions* options)
{
    if (options == nullptr)
        return;
    for (int32_t i = 0; i < options->Length(); ++i)
    {
        LayoutOption* option = OptionAt(options, i);
        switch (option->type)
        {
        case LayoutOptionType::FixedWidth:
            minWidth = maxWidth = Tarvik::Unbox<float>(option->value);
            stretchX = 0;
            break;
        case LayoutOptionType::FixedHeight:
            minHeight = maxHeight = Tarvik::Unbox<float>(option->value);
            stretchY = 0;
            break;
        case LayoutOptionType::MinWidth:
            minWidth = Tarvik::Unbox<float>(option->value);
            if (minWidth > maxWidth)
                maxWidth = minWidth;
            break;
        case LayoutOptionType::MaxWidth:
            maxWidth = Tarvik::Unbox<float>(option->value);
            if (maxWidth < minWidth)
                minWidth = maxWidth;
            stretchX = 0;
            break;
        case LayoutOptionType::MinHeight:
            minHeight = Tarvik::Unbox<float>(option->value);
            if (minHeight > maxHeight)
                maxHeight = minHeight;
            break;
        case LayoutOptionType::MaxHeight:
            maxHeight = Tarvik::Unbox<float>(option->value);
            if (maxHeight < minHeight)
                minHeight = maxHeight;
            stretchY = 0;
            break;
        case LayoutOptionType::StretchX: stretchX = Tarvik::Unbox<int32_t>(option->value); break;
        case LayoutOptionType::StretchY: stretchY = Tarvik::Unbox<int32_t>(option->value); break;
        default: break;
        }
    }
    // A maximum of 0 is left alone, since group and wrapping entry both read it as not decided yet
    // and fill it in when measured.
    if (maxWidth != 0 && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0 && maxHeight < minHeight)
        maxHeight = minHeight;
}

std::string GUILayoutEntry::DescribeLine()
{
    std::string line(size_t(std::max(dumpIndent, 0)), ' ');
    // Copes with a missing style as well as with a style that has no name.
    Tarvik::String* name = m_Style != nullptr ? m_Style->get_name() : nullptr;
    line += m_Style == nullptr ? "<no style>" : name == nullptr ? "" : name->ToUtf8();
    line += std::string(" ") + GetClass()->Name();
    char buffer[192];
    // snprintf cuts a longer text at the buffer's size.
    std::snprintf(buffer, sizeof(buffer), " (x %g-%g, y %g-%g) width %g-%g%s height %g-%g%s", rect.m_XMin,
                  rect.m_XMin + rect.m_Width, rect.m_YMin, rect.m_YMin + rect.m_Height, minWidth, maxWidth,
                  stretchX != 0 ? " stretches" : "", minHeight, maxHeight, stretchY != 0 ? " stretches" : "");
    return line + buffer;
}

Tarvik::String* GUILayoutEntry::ToString()
{
    return Tarvik::String::New(DescribeLine().c_str());
}

// GUILayoutGroup ---------------------------------------------------------------------------------------------

namespace
{
// One axis of a group's sizing, so that widths and heights share one procedure.
float& MinOf(GUILayoutEntry* e, bool vertical)
{
    return vertical ? e->minHeight : e->minWidth;
}
// Returns a reference, as MinOf and StretchOf do, because Measure writes the group's own values
// through it.
float& MaxOf(GUILayoutEntry* e, bool vertical)
{
    return vertical ? e->maxHeight : e->maxWidth;
}
int32_t& StretchOf(GUILayoutEntry* e, bool vertical)
{
    return vertical ? e->stretchY : e->stretchX;
}
int32_t LeadingOf(GUILayoutEntry* e, bool vertical)
{
    return vertical ? e->get_topMargin() : e->get_leftMargin();
}
int32_t TrailingOf(GUILayoutEntry* e, bool vertical)
{
    return vertical ? e->get_bottomMargin() : e->get_rightMargin();
}
// Calls the entry's own methods, so a nested group measures its children here and the measuring
// descends the whole tree.
void MeasureOf(GUILayoutEntry* e, bool vertical)
{
    if (vertical)
        e->MeasureHeight();
    else
        e->MeasureWidth();
}
void PlaceOf(GUILayoutEntry* e, bool vertical, float position, float size)
{
    if (vertical)
        e->PlaceY(position, size);
    else
        e->PlaceX(position, size);
}
int32_t PadLeading(RectOffset* padding, bool vertical)
{
    return vertical ? padding->get_top() : padding->get_left();
}
int32_t PadTrailing(RectOffset* padding, bool vertical)
{
    return vertical ? padding->get_bottom() : padding->get_right();
}
} // namespace

GUILayoutGroup::GUILayoutGroup() : GUILayoutEntry(0, 0, 0, 0, nullptr)
{
    entries = Tarvik::New<Tarvik::List<GUILayoutEntry*>>();
    // The base constructor ran the entry's rule only: take the group's margins too.
    AdoptStyle(m_Style);
}

// Keeps the style's margins in fields of the group, because Measure may replace them with margins
// taken from the children.
void GUILayoutGroup::AdoptStyle(GUIStyle* newStyle)
{
    GUILayoutEntry::AdoptStyle(newStyle);
    RectOffset* margin = newStyle->get_margin();
    ownLeftMargin = margin->get_left();
    ownRightMargin = margin->get_right();
    ownTopMargin = margin->get_top();
    ownBottomMargin = margin->get_bottom();
}

// Applies the entry's rules first, then reads the options again for what only a group stores:
// which axes were given limits, and the spacing.
void GUILayoutGroup::ApplyLayoutOptions(LayoutOptions* options)
{
    if (options == nullptr)
        return;
    GUILayoutEntry::ApplyLayoutOptions(options);
    for (int32_t i = 0; i < options->Length(); ++i)
    {
        LayoutOption* option = OptionAt(options, i);
        switch (option->type)
        {
        case LayoutOptionType::FixedWidth:
        case LayoutOptionType::MinWidth:
        case LayoutOptionType::MaxWidth: widthOptionGiven = true; break;
        case LayoutOptionType::FixedHeight:
        case LayoutOptionType::MinHeight:
        case LayoutOptionType::MaxHeight: heightOptionGiven = true; break;
        // Gap carries a boxed int, while the size options carry floats, so the two need different
        // Unbox types.
        case LayoutOptionType::Gap: spacing = float(Tarvik::Unbox<int32_t>(option->value)); break;
        default: break;
        }
    }
}

// Measures one axis from the leaves up: a child is measured before its limits enter the sum. Along
// the stacking axis the children add up, across it the largest one counts. The content limits and
// the stretch sum are stored for Place, which must run afterwards on the same axis.
void GUILayoutGroup::Measure(bool vertical)
{
    RectOffset* padding = m_Style->get_padding();
    if (entries->Count() == 0)
    {
        // Without children the padding alone gives the size, and limits set earlier are replaced.
        MinOf(this, vertical) = MaxOf(this, vertical) = float(PadLeading(padding, vertical) + PadTrailing(padding, vertical));
        return;
    }
    float contentMin = 0;
    float contentMax = 0;
    int32_t stretchSum = 0;
    int32_t lead = 0;
    int32_t trail = 0;
    const bool stacking = stacksVertically == vertical;
    bool first = true;
    if (stacking)
    {
        int32_t lastMargin = 0;
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            GUILayoutEntry* e = (*entries)[i];
            MeasureOf(e, vertical);
            if (e->joinsMargins)
            {
                // Neighbouring margins overlap: a trailing margin of 4 next to a leading one of 10
                // leaves 10 between the entries, not 14. The first entry adds none here, as its
                // leading margin goes into lead below.
                const float margin = first ? 0.0f : float(std::max(lastMargin, LeadingOf(e, vertical)));
                contentMin += MinOf(e, vertical) + spacing + margin;
                contentMax += MaxOf(e, vertical) + spacing + margin;
                lastMargin = TrailingOf(e, vertical);
                first = false;
            }
            else
            {
                // An entry that does not join margins adds its bare size, without spacing.
                // lastMargin is kept, so the margin before it still counts for the next joining
                // entry.
                contentMin += MinOf(e, vertical);
                contentMax += MaxOf(e, vertical);
            }
            stretchSum += StretchOf(e, vertical);
        }
        // Joining entries added one spacing each, one more than there are gaps: three entries of
        // 10 with a spacing of 2 give 36, and taking off 2 leaves 34.
        contentMin -= spacing;
        contentMax -= spacing;
        lead = LeadingOf((*entries)[0], vertical);
        trail = lastMargin;
    }
    else
    {
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            GUILayoutEntry* e = (*entries)[i];
            MeasureOf(e, vertical);
            if (e->joinsMargins)
            {
                const int32_t l = LeadingOf(e, vertical);
                const int32_t r = TrailingOf(e, vertical);
                lead = first ? l : std::min(lead, l);
                trail = first ? r : std::min(trail, r);
                // Widths include the margins at first, heights do not. Entries 100 and 80 wide,
                // with margins of 4 and 10 on both sides, need 108 and 100. The smallest margins,
                // 4 and 4, are then taken off the larger sum, which leaves a content width of 100.
                const float margins = !vertical ? float(l + r) : 0.0f;
                contentMin = std::max(MinOf(e, vertical) + margins, contentMin);
                contentMax = std::max(MaxOf(e, vertical) + margins, contentMax);
                first = false;
            }
            stretchSum += StretchOf(e, vertical);
        }
        if (!vertical)
        {
            contentMin -= float(lead + trail);
            contentMax -= float(lead + trail);
        }
    }
    (vertical ? contentMinHeight : contentMinWidth) = contentMin;
    (vertical ? contentMaxHeight : contentMaxWidth) = contentMax;
    (vertical ? stretchSumY : stretchSumX) = stretchSum;

    float padLead = 0;
    float padTrail = 0;
    if (IsEmptyStyle(m_Style) && !(vertical ? widthOptionGiven : heightOptionGiven))
    {
        (vertical ? ownTopMargin : ownLeftMargin) = lead;
        (vertical ? ownBottomMargin : ownRightMargin) = trail;
    }
    else
    {
        // Padding and child margin overlap too: a padding of 6 and a margin of 4 give 6, not 10.
        padLead = float(std::max(PadLeading(padding, vertical), lead));
        padTrail = float(std::max(PadTrailing(padding, vertical), trail));
    }
    float& ownMin = MinOf(this, vertical);
    float& ownMax = MaxOf(this, vertical);
    // A minimum given earlier stands unless the content needs more.
    ownMin = std::max(ownMin, contentMin + padLead + padTrail);
    // A maximum of 0 means that none was given: the group takes the content's maximum and adds its
    // children's stretching to its own. With a given maximum it does not stretch.
    if (ownMax == 0)
    {
        StretchOf(this, vertical) += stretchSum + ((vertical ? m_Style->get_stretchHeight() : m_Style->get_stretchWidth()) ? 1 : 0);
        ownMax = contentMax + padLead + padTrail;
    }
    else
        StretchOf(this, vertical) = 0;
    // The maximum yields to the minimum: a given maximum of 50 becomes 80 when the content needs
    // 80.
    ownMax = std::max(ownMax, ownMin);
    // Applied last, so the style's fixed size overrules both the content and the options.
    const float fixedSize = (vertical ? m_Style->get_fixedHeight() : m_Style->get_fixedWidth());
    if (fixedSize != 0)
    {
        ownMin = ownMax = fixedSize;
        StretchOf(this, vertical) = 0;
    }
}

// Stores the group's rectangle on one axis and gives each child its part, descending into nested
// groups through PlaceOf. Along the stacking axis the children share the size; across it each one
// is fitted into the full extent on its own.
void GUILayoutGroup::Place(bool vertical, float position, float size)
{
    (vertical ? rect.m_YMin : rect.m_XMin) = position;
    (vertical ? rect.m_Height : rect.m_Width) = size;
    // The group's own rectangle stays in the parent's coordinates; only the children start again
    // from 0.
    if (localOrigin)
        position = 0;
    const int32_t count = entries->Count();
    RectOffset* padding = m_Style->get_padding();
    if (stacksVertically == vertical)
    {
        if (!IsEmptyStyle(m_Style))
        {
            int32_t l = PadLeading(padding, vertical);
            int32_t r = PadTrailing(padding, vertical);
            if (count > 0)
            {
                // The same choice of the larger value as in Measure, so that the room left here
                // matches the size asked for there.
                l = std::max(l, LeadingOf((*entries)[0], vertical));
                r = std::max(r, TrailingOf((*entries)[count - 1], vertical));
            }
            position += float(l);
            size -= float(l + r);
        }
        const float avail = size - spacing * float(count - 1);
        const float contentMin = vertical ? contentMinHeight : contentMinWidth;
        const float contentMax = vertical ? contentMaxHeight : contentMaxWidth;
        const int32_t stretchSum = vertical ? stretchSumY : stretchSumX;
        // Moves the children from minimum to maximum by the same fraction. Two entries of 50 to
        // 100, without spacing or margins, in a size of 150: the content runs from 100 to 200, t
        // is 0.5 and each gets 75. Equal limits are tested first, as they would divide by zero.
        const float t = contentMin == contentMax ? 0.0f : Mathf::Clamp((avail - contentMin) / (contentMax - contentMin), 0.0f, 1.0f);
        // Room beyond the maximums goes to stretching entries by their stretch value. If those two
        // entries get 260 and only the first stretches, with a value of 1, extra is 60 and they
        // become 160 and 100.
        const float extra = avail > contentMax && stretchSum > 0 ? (avail - contentMax) / float(stretchSum) : 0.0f;
        int32_t lastMargin = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* e = (*entries)[i];
            const float extent = Lerp(MinOf(e, vertical), MaxOf(e, vertical), t) + extra * float(StretchOf(e, vertical));
            if (e->joinsMargins)
            {
                position += first ? 0.0f : float(std::max(lastMargin, LeadingOf(e, vertical)));
                lastMargin = TrailingOf(e, vertical);
                first = false;
            }
            // Only the values handed to the child are rounded. position keeps its fraction, so
            // rounding errors do not add up along the row.
            PlaceOf(e, vertical, RoundEven(position), RoundEven(extent));
            position += extent + spacing;
        }
        return;
    }
    // The cross axis is not rounded.
    if (!IsEmptyStyle(m_Style))
    {
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* e = (*entries)[i];
            // Each child has its own inset, the larger of its margin and the group's padding. A
            // child that does not stretch stays within its limits, so one with a large minimum can
            // reach past the group's edge.
            const float l = float(std::max(LeadingOf(e, vertical), PadLeading(padding, vertical)));
            const float r = float(std::max(TrailingOf(e, vertical), PadTrailing(padding, vertical)));
            const float extent = size - l - r;
            PlaceOf(e, vertical, position + l, StretchOf(e, vertical) != 0 ? extent : Mathf::Clamp(extent, MinOf(e, vertical), MaxOf(e, vertical)));
        }
        return;
    }
    // The children's margins were handed to the parent: place them against the group's outer edges.
    const float outerStart = position - float(LeadingOf(this, vertical));
    // Widens the group by its own margins, then takes off each child's. For a position of 0, a
    // size of 100 and group margins of 4, the outer range is -4 to 104. A stretching child with
    // margins of 4 gets 0 to 100, one with margins of 10 gets 6 to 94.
    const float outerSize = size + float(LeadingOf(this, vertical) + TrailingOf(this, vertical));
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry* e = (*entries)[i];
        const float extent = outerSize - float(LeadingOf(e, vertical) + TrailingOf(e, vertical));
        PlaceOf(e, vertical, outerStart + float(LeadingOf(e, vertical)),
                      StretchOf(e, vertical) != 0 ? extent : Mathf::Clamp(extent, MinOf(e, vertical), MaxOf(e, vertical)));
    }
}

void GUILayoutGroup::MeasureWidth()
{
    Measure(false);
}
void GUILayoutGroup::MeasureHeight()
{
    Measure(true);
}
void GUILayoutGroup::PlaceX(float x, float width)
{
    Place(false, x, width);
}
void GUILayoutGroup::PlaceY(float y, float height)
{
    // A group without entries keeps its own rectangle only.
    if (entries->Count() == 0)
    {
        rect.m_YMin = y;
        rect.m_Height = height;
        return;
    }
    Place(true, y, height);
}

// Hands out the recorded entries in order, one per call. Going past the end means that this event
// makes more requests than the layout event did; that raises an ArgumentException, as no rectangle
// was computed for the request.
GUILayoutEntry* GUILayoutGroup::NextEntry()
{
    const int32_t count = entries->Count();
    if (replayIndex >= count)
    {
        const std::string message = "Layout replay asked for entry " + std::to_string(replayIndex) + " of a group of " +
                                    std::to_string(count) + " entries in event type " +
                                    std::to_string(int32_t(LayoutCurrentEvent().get_rawType())) +
                                    ": the layout event made fewer requests";
        Tarvik::Throw<Tarvik::ArgumentException>(Tarvik::String::New(message.c_str()));
    }
    return (*entries)[replayIndex++];
}

// Reads the entry handed out last without moving replayIndex, so asking does not disturb the
// replay. Where there is none, it logs an error and returns the placeholder; it does not throw.
Rect GUILayoutGroup::LastEntryRect()
{
    if (replayIndex == 0)
    {
        LogError("There is no last rectangle: no entry of this group was replayed yet");
        return GUILayoutEntry::placeholderRect;
    }
    if (replayIndex <= entries->Count())
        return (*entries)[replayIndex - 1]->rect;
    Event* current = Event::get_current();
    LogError("There is no last rectangle: entry " + std::to_string(replayIndex) + " of a group of " +
             std::to_string(entries->Count()) + " entries in event type " +
             std::to_string(current != nullptr ? int32_t(current->get_type()) : -1));
    return GUILayoutEntry::placeholderRect;
}

Tarvik::String* GUILayoutGroup::ToString()
{
    std::string text = DescribeLine() + " content height " + std::to_string(contentMinHeight) + "\n";
    // Raised for the children and lowered by the same amount after them, so each level of nesting
    // is indented by 4 more.
    dumpIndent += 4;
    for (int32_t i = 0; i < entries->Count(); ++i)
        text += (*entries)[i]->ToString()->ToUtf8() + "\n";
    dumpIndent -= 4;
    return Tarvik::String::New(text.c_str());
}

// GUIScrollGroup ---------------------------------------------------------------------------------------------

float GUIScrollGroup::VerticalBarSize()
{
    if (barStyleY == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The margin beside the bar counts as part of the space it takes: a width of 15 and a left
    // margin of 1 make 16.
    return barStyleY->get_fixedWidth() + float(barStyleY->get_margin()->get_left());
}
float GUIScrollGroup::HorizontalBarSize()
{
    if (barStyleX == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return barStyleX->get_fixedHeight() + float(barStyleX->get_margin()->get_top());
}

namespace
{
// A scrolling axis asks for at most 32 points by itself; limits given with the area win.
void LimitScrollingAxis(float& min, float& max, int32_t& stretch, float givenMin, float givenMax)
{
    if (min > 32)
        min = 32;
    // A given minimum replaces the cap, even a larger one: 100 stays 100.
    if (givenMin != 0)
        min = givenMin;
    if (givenMax != 0)
    {
        max = givenMax;
        stretch = 0;
    }
}
} // namespace

// Measures the content with the given limits set aside, so the inner limits hold its real size
// while the area asks its parent for less. Content that needs 400, with no limits given, leaves
// innerMinWidth at 400 and minWidth at 32.
void GUIScrollGroup::MeasureWidth()
{
    const float givenMin = minWidth;
    const float givenMax = maxWidth;
    if (scrollsX)
        minWidth = maxWidth = 0;
    GUILayoutGroup::MeasureWidth();
    innerMinWidth = minWidth;
    innerMaxWidth = maxWidth;
    if (scrollsX)
        LimitScrollingAxis(minWidth, maxWidth, stretchX, givenMin, givenMax);
}

// Decides whether the horizontal bar shows, so it must run before MeasureHeight and PlaceY, which
// both count that bar's height. For a width of 200 and an inner minimum of 400, the children are
// laid out in 400 and viewWidth is 400, while rect keeps 200.
void GUIScrollGroup::PlaceX(float x, float width)
{
    float clipWidth = width;
    if (showsBarY)
        clipWidth -= VerticalBarSize();
    if (scrollsX && clipWidth < innerMinWidth)
    {
        showsBarX = true;
        minWidth = innerMinWidth;
        maxWidth = innerMaxWidth;
        GUILayoutGroup::PlaceX(x, innerMinWidth);
        // The base call has stored the inner width in rect, but the area occupies only the width
        // it was given.
        rect.m_Width = width;
        viewWidth = innerMinWidth;
        return;
    }
    showsBarX = false;
    if (scrollsX)
    {
        minWidth = innerMinWidth;
        maxWidth = innerMaxWidth;
    }
    GUILayoutGroup::PlaceX(x, clipWidth);
    rect.m_Width = width;
    viewWidth = clipWidth;
}

// Works like MeasureWidth, with room for the horizontal bar added. The inner limits are saved
// before that, so they describe the content alone. The cap comes after it, so the 32 points
// include the bar.
void GUIScrollGroup::MeasureHeight()
{
    const float givenMin = minHeight;
    const float givenMax = maxHeight;
    if (scrollsY)
        minHeight = maxHeight = 0;
    GUILayoutGroup::MeasureHeight();
    innerMinHeight = minHeight;
    innerMaxHeight = maxHeight;
    if (showsBarX)
    {
        minHeight += HorizontalBarSize();
        maxHeight += HorizontalBarSize();
    }
    if (scrollsY)
        LimitScrollingAxis(minHeight, maxHeight, stretchY, givenMin, givenMax);
}

// Gives the children their full inner height if the area is too low for it, otherwise the height
// that is left beside the horizontal bar. rect receives the outer height in both cases.
void GUIScrollGroup::PlaceY(float y, float height)
{
    float clipHeight = height;
    if (showsBarX)
        clipHeight -= HorizontalBarSize();
    if (scrollsY && clipHeight < innerMinHeight)
    {
        // If showsBarY is set, PlaceX has already taken off the vertical bar's width; if showsBarX
        // is set, the content already has its minimum width. Neither case needs a second pass.
        if (!showsBarX && !showsBarY)
        {
            // The vertical bar now takes width: lay the width out again beside it.
            const float outerWidth = rect.m_Width;
            // Not less than innerMinWidth, or PlaceX would turn on the horizontal bar: an outer
            // width of 200, a bar of 16 and an inner minimum of 190 give 190, not 184.
            viewWidth = std::max(outerWidth - VerticalBarSize(), innerMinWidth);
            PlaceX(rect.m_XMin, viewWidth);
            // Wrapped text can become taller in the narrower width, so innerMinHeight must be
            // taken again before it is used below.
            MeasureHeight();
            rect.m_Width = outerWidth;
        }
        // The inner limits apply only while the children are placed. Afterwards the area gets back
        // the limits it asked its parent for.
        const float keptMin = minHeight;
        const float keptMax = maxHeight;
        minHeight = innerMinHeight;
        maxHeight = innerMaxHeight;
        GUILayoutGroup::PlaceY(y, innerMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        rect.m_Height = height;
        viewHeight = innerMinHeight;
        return;
    }
    if (scrollsY)
    {
        minHeight = innerMinHeight;
        maxHeight = innerMaxHeight;
    }
    GUILayoutGroup::PlaceY(y, clipHeight);
    rect.m_Height = height;
    viewHeight = clipHeight;
}

// WrappingLayoutEntry ----------------------------------------------------------------------------------------

WrappingLayoutEntry::WrappingLayoutEntry(GUIStyle* entryStyle, GUIContent* content, LayoutOptions* options)
    : GUILayoutEntry(0, 0, 0, 0, entryStyle, options)
{
    // Needs a copy, because the caller may pass the shared temporary, and the next TempText call
    // would replace its text before the layout runs.
    wrappedContent = Tarvik::New<GUIContent>(content);
    // Taken after the base constructor has applied the options, so 0 means that the caller set no
    // limit. MeasureHeight overwrites minHeight and maxHeight; without these copies a second
    // measurement would mistake the first result for given limits.
    givenMinHeight = minHeight;
    givenMaxHeight = maxHeight;
}

// Fills in only the limits that are still 0, rounded up so that a text 41.2 wide gets 42.
void WrappingLayoutEntry::MeasureWidth()
{
    if (minWidth != 0 && maxWidth != 0)
        return;
    float measuredMin = 0;
    float measuredMax = 0;
    m_Style->CalcMinMaxWidth(wrappedContent, measuredMin, measuredMax);
    if (minWidth == 0)
        minWidth = std::ceil(measuredMin);
    if (maxWidth == 0)
        maxWidth = std::ceil(measuredMax);
}

// Reads the width stored by PlaceX, which must therefore come first. It can run twice in one
// layout, when a scroll area gives up width for its vertical bar.
void WrappingLayoutEntry::MeasureHeight()
{
    if (givenMinHeight != 0 && givenMaxHeight != 0)
        return;
    const float height = m_Style->CalcHeight(wrappedContent, rect.m_Width);
    minHeight = givenMinHeight != 0 ? givenMinHeight : height;
    maxHeight = givenMaxHeight != 0 ? givenMaxHeight : height;
}

// LayoutState ------------------------------------------------------------------------------------------------

LayoutState::LayoutState()
{
    openGroup = Tarvik::New<GUILayoutGroup>();
    groupStack = Tarvik::New<Tarvik::List<GUILayoutGroup*>>();
    // The top-level group is the bottom of the stack, so openGroup and the last stack entry agree
    // from the start.
    groupStack->Add(openGroup);
    areas = Tarvik::New<GUILayoutGroup>();
}

// Copies references, so both states then share one group stack and one set of areas. openGroup is
// not shared: groups opened in activeState leave the stored state at its top level, where the next
// event starts its replay.
void LayoutState::CopyFrom(LayoutState* other)
{
    openGroup = other->openGroup;
    groupStack = other->groupStack;
    areas = other->areas;
}

// GUILayoutUtility -------------------------------------------------------------------------------------------

Vector2 (*GUILayoutUtility::s_ScreenSize)() = &ScreenInPoints;

// Creates only what is missing, so the methods can call it again and again without losing stored
// layouts.
void GUILayoutUtility::InitializeClass()
{
    if (ownerStates == nullptr)
        ownerStates = Tarvik::New<Tarvik::Dictionary<int32_t, LayoutState*>>();
    if (windowStates == nullptr)
        windowStates = Tarvik::New<Tarvik::Dictionary<int32_t, LayoutState*>>();
    if (activeState == nullptr)
        activeState = Tarvik::New<LayoutState>();
    placeholderRect = Rect(0, 0, 1, 1);
}

// Loads the state kept under the id, or a new one on first use. It returns the stored object and
// not activeState, because Begin has to change the stored one for a tree to outlast the event.
LayoutState* GUILayoutUtility::SelectState(int32_t id, bool isWindow)
{
    InitializeClass();
    Tarvik::Dictionary<int32_t, LayoutState*>* map = isWindow ? windowStates : ownerStates;
    LayoutState* state = nullptr;
    if (!map->TryGetValue(id, state) || state == nullptr)
    {
        state = Tarvik::New<LayoutState>();
        map->Set(id, state);
    }
    activeState->CopyFrom(state);
    return state;
}

// Starts a new tree in the stored state and then copies it to activeState, so that later events
// find it again by id. The stack object is emptied and reused, while the areas of the previous
// layout are dropped.
void GUILayoutUtility::Begin(LayoutState* state, GUILayoutGroup* topLevel)
{
    state->openGroup = topLevel;
    state->groupStack->Clear();
    state->groupStack->Add(topLevel);
    state->areas = Tarvik::New<GUILayoutGroup>();
    activeState->CopyFrom(state);
}

// Only a Layout event starts a new tree. Other events keep the selected one, whose rectangles they
// replay.
void GUILayoutUtility::BeginOwner(int32_t instanceID)
{
    LayoutState* state = SelectState(instanceID, false);
    if (LayoutCurrentEvent().get_type() == EventType::Layout)
        Begin(state, Tarvik::New<GUILayoutGroup>());
}

// Style and options count for a Layout event only; in other events the window's stored tree is
// selected and both are ignored.
void GUILayoutUtility::BeginWindowContent(int32_t windowId, GUIStyle* style, LayoutOptions* options)
{
    LayoutState* state = SelectState(windowId, true);
    if (LayoutCurrentEvent().get_type() != EventType::Layout)
        return;
    GUILayoutGroup* topLevel = Tarvik::New<GUILayoutGroup>();
    topLevel->set_style(style);
    topLevel->windowId = windowId;
    if (options != nullptr)
        topLevel->ApplyLayoutOptions(options);
    Begin(state, topLevel);
}

// A negative width or height stands for the group's own maximum, which is known only after the
// measuring step for that axis.
void GUILayoutUtility::LayoutTopLevel(float width, float height)
{
    GUILayoutGroup* top = activeState->openGroup;
    top->MeasureWidth();
    top->PlaceX(0, width < 0 ? top->maxWidth : width);
    top->MeasureHeight();
    top->PlaceY(0, height < 0 ? top->maxHeight : height);
}

// Must come after the last request of a Layout event. A top group whose windowId is -1 gets its
// maximum size, but no more than the screen: a maximum of 300 on a screen 960 wide stays 300.
void GUILayoutUtility::RunLayout()
{
    InitializeClass();
    GUILayoutGroup* top = activeState->openGroup;
    if (top->windowId == -1)
    {
        const Vector2 screen = s_ScreenSize();
        top->MeasureWidth();
        top->PlaceX(0, std::min(screen.x, top->maxWidth));
        top->MeasureHeight();
        top->PlaceY(0, std::min(screen.y, top->maxHeight));
    }
    else
        LayoutDetachedGroup(top);
    LayoutAreas(activeState->areas);
}

// Gives the top group the whole screen even if its content is smaller, where RunLayout stops at
// the content's maximum.
void GUILayoutUtility::RunFullScreenLayout()
{
    InitializeClass();
    if (activeState->openGroup == nullptr)
    {
        LogError("The full-screen layout has no top-level group to lay out");
        return;
    }
    const Vector2 screen = s_ScreenSize();
    LayoutTopLevel(screen.x, screen.y);
    LayoutAreas(activeState->areas);
}

// Reads the given limits first, because measuring raises them to fit the content. With 80 given as
// both limits and content that needs 120, both become 120, and the clamp brings the width back to
// 80. The position already stored in rect is kept.
void GUILayoutUtility::LayoutDetachedGroup(GUILayoutGroup* group)
{
    const float givenMinWidth = group->minWidth;
    const float givenMaxWidth = group->maxWidth;
    group->MeasureWidth();
    group->PlaceX(group->rect.m_XMin, Mathf::Clamp(group->maxWidth, givenMinWidth, givenMaxWidth));
    const float givenMinHeight = group->minHeight;
    const float givenMaxHeight = group->maxHeight;
    group->MeasureHeight();
    group->PlaceY(group->rect.m_YMin, Mathf::Clamp(group->maxHeight, givenMinHeight, givenMaxHeight));
}

// Lays out each area by itself, then rewinds the list so that the next event replays the areas
// from the first one.
void GUILayoutUtility::LayoutAreas(GUILayoutGroup* areas)
{
    for (int32_t i = 0; i < areas->entries->Count(); ++i)
        LayoutDetachedGroup(Tarvik::Cast<GUILayoutGroup>((*areas->entries)[i]));
    areas->RewindReplay();
}

// Checks the type before an object is made, as the static_cast at the end relies on it. An
// exception raised by the script constructor is passed on to the caller.
GUILayoutGroup* GUILayoutUtility::CreateGroup(Tarvik::Class* groupType)
{
    if (groupType == nullptr || !groupType->DerivesFrom(GUILayoutGroup::StaticClass()))
        Tarvik::Throw<Tarvik::ArgumentException>(
            Tarvik::String::New("A layout group's type must be GUILayoutGroup or derive from it"));
    Tarvik::Exception* raised = nullptr;
    Tarvik::Object* made = Tarvik::NewObjectAndConstruct(groupType, &raised);
    if (raised != nullptr)
        throw Tarvik::ThrownException(raised);
    return static_cast<GUILayoutGroup*>(made);
}

namespace
{
// Takes the parent's next entry, which must be a group, and rewinds it so that its children are
// replayed from the first. Finding a plain control there means that this event opened its groups
// in another order than the layout did.
GUILayoutGroup* ReplayedGroup(GUILayoutGroup* parent)
{
    GUILayoutGroup* group = Tarvik::As<GUILayoutGroup>(parent->NextEntry());
    if (group == nullptr)
    {
        const std::string message = "The layout replay found a control where a layout group was opened (event type " +
                                    std::to_string(int32_t(LayoutCurrentEvent().get_rawType())) +
                                    "): the groups opened differ from the layout event's";
        Tarvik::Throw<Tarvik::ArgumentException>(Tarvik::String::New(message.c_str()));
    }
    group->RewindReplay();
    return group;
}
} // namespace

// Appends a new group for Layout and Used; other events fetch the recorded group and leave style
// and options unread. Either way it becomes the open group, which receives the requests until
// CloseGroup.
GUILayoutGroup* GUILayoutUtility::OpenGroup(GUIStyle* style, LayoutOptions* options, Tarvik::Class* groupType)
{
    InitializeClass();
    GUILayoutGroup* group = nullptr;
    const EventType type = LayoutCurrentEvent().get_type();
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = CreateGroup(groupType);
        // Must precede the options, since set_style resets the stretch values they may change.
        group->set_style(style);
        if (options != nullptr)
            group->ApplyLayoutOptions(options);
        activeState->openGroup->Append(group);
    }
    else
        group = ReplayedGroup(activeState->openGroup);
    activeState->groupStack->Add(group);
    activeState->openGroup = group;
    return group;
}

// Areas go into a list of their own, so they take no room in the group around them. They use the
// common stack, so CloseGroup ends an area as well.
GUILayoutGroup* GUILayoutUtility::OpenArea(GUIStyle* style, Tarvik::Class* groupType)
{
    InitializeClass();
    GUILayoutGroup* group = nullptr;
    const EventType type = LayoutCurrentEvent().get_type();
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = CreateGroup(groupType);
        group->set_style(style);
        activeState->areas->Append(group);
    }
    else
        group = ReplayedGroup(activeState->areas);
    activeState->groupStack->Add(group);
    activeState->openGroup = group;
    return group;
}

// Makes the group below on the stack the open one again. With an empty stack it only logs an error
// and leaves openGroup as it is.
void GUILayoutUtility::CloseGroup()
{
    InitializeClass();
    Tarvik::List<GUILayoutGroup*>* stack = activeState->groupStack;
    if (stack->Count() == 0)
    {
        LogError("A layout group was closed but none is open: every Begin needs its own End");
        return;
    }
    stack->RemoveAt(stack->Count() - 1);
    // Once the last group is closed, an empty one takes its place, so openGroup is not left null.
    activeState->openGroup =
        stack->Count() > 0 ? (*stack)[stack->Count() - 1] : Tarvik::New<GUILayoutGroup>();
}

// During Layout the request is only recorded and the placeholder returned, so the result must not
// be used for positions then. Used returns the placeholder without advancing the replay; other
// events return the next recorded rectangle.
Rect GUILayoutUtility::RequestRect(GUIContent* content, GUIStyle* style, LayoutOptions* options)
{
    GUIUtility::EnsureInGuiPass();
    InitializeClass();
    const EventType type = LayoutCurrentEvent().get_type();
    if (type == EventType::Layout)
    {
        if (style == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        // The height is unknown until a width has been placed, so this entry keeps the content and
        // measures it during the layout.
        if (style->get_heightFollowsWidth())
        {
            activeState->openGroup->Append(Tarvik::New<WrappingLayoutEntry>(style, content, options));
            return placeholderRect;
        }
        // The style must know the maximums while it measures. An axis without one stays 0, and if
        // there are several the last counts. The entry applies the full set of options again
        // afterwards.
        Vector2 constraints(0, 0);
        if (options != nullptr)
        {
            for (int32_t i = 0; i < options->Length(); ++i)
            {
                LayoutOption* option = OptionAt(options, i);
                if (option->type == LayoutOptionType::MaxWidth)
                    constraints.x = Tarvik::Unbox<float>(option->value);
                else if (option->type == LayoutOptionType::MaxHeight)
                    constraints.y = Tarvik::Unbox<float>(option->value);
            }
        }
        const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
        // Rounded up so that the content is not cut: 41.2 becomes 42. Minimum and maximum start
        // out equal, so only options or stretching can change the size.
        const float width = std::ceil(size.x);
        const float height = std::ceil(size.y);
        activeState->openGroup->Append(Tarvik::New<GUILayoutEntry>(width, width, height, height, style, options));
        return placeholderRect;
    }
    if (type == EventType::Used)
        return placeholderRect;
    return activeState->openGroup->NextEntry()->rect;
}

// The same cycle for a size already known: no content is measured, and both limits start at the
// given values.
Rect GUILayoutUtility::RequestRect(float width, float height, GUIStyle* style, LayoutOptions* options)
{
    InitializeClass();
    const EventType type = LayoutCurrentEvent().get_type();
    if (type == EventType::Layout)
    {
        activeState->openGroup->Append(Tarvik::New<GUILayoutEntry>(width, width, height, height, style, options));
        return placeholderRect;
    }
    if (type == EventType::Used)
        return placeholderRect;
    return activeState->openGroup->NextEntry()->rect;
}

// During Layout no rectangle has been computed yet, and in a used event nothing is replayed, so
// both get the placeholder.
Rect GUILayoutUtility::LastRect()
{
    InitializeClass();
    const EventType type = LayoutCurrentEvent().get_type();
    if (type == EventType::Layout || type == EventType::Used)
        return placeholderRect;
    return activeState->openGroup->LastEntryRect();
}

GUIStyle* GUILayoutUtility::get_spacerStyle()
{
    // Created on first use and shared from then on. Width stretching is off, so the style adds no
    // stretching of its own to a row.
    if (s_SpacerStyle == nullptr)
    {
        s_SpacerStyle = Tarvik::New<GUIStyle>();
        s_SpacerStyle->set_stretchWidth(false);
    }
    return s_SpacerStyle;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowId)
{
    Rect result;
    static_assert(sizeof(Rect) == sizeof(Rectf), "the script rect is the engine's");
    // The engine writes straight into the result; the assertion above stops the build if the two
    // rectangle types differ in size.
    s_GetWindowRect(windowId, reinterpret_cast<Rectf*>(&result));
    return result;
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowId, Rect rect)
{
    // Passes the address of this call's own parameter, so the caller's rectangle cannot change.
    s_MoveWindow(windowId, reinterpret_cast<const Rectf*>(&rect));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::LayoutOptionType, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "LayoutOptionType");

TARVIK_REGISTER(ZorvaEngine::LayoutOption, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "LayoutOption")
{
    using ZorvaEngine::LayoutOption;
    r.Field("type", &LayoutOption::type);
    r.Field("value", &LayoutOption::value);
}

TARVIK_REGISTER(ZorvaEngine::GUILayoutEntry, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUILayoutEntry")
{
    using ZorvaEngine::GUILayoutEntry;
    r.Field("minWidth", &GUILayoutEntry::minWidth);
    r.Field("maxWidth", &GUILayoutEntry::maxWidth);
    r.Field("minHeight", &GUILayoutEntry::minHeight);
    r.Field("maxHeight", &GUILayoutEntry::maxHeight);
    r.Field("rect", &GUILayoutEntry::rect);
    r.Field("stretchX", &GUILayoutEntry::stretchX);
    r.Field("stretchY", &GUILayoutEntry::stretchY);
    r.Field("joinsMargins", &GUILayoutEntry::joinsMargins);
    r.Field("m_Style", &GUILayoutEntry::m_Style);
    r.StaticField("placeholderRect", &GUILayoutEntry::placeholderRect);
    r.StaticField("dumpIndent", &GUILayoutEntry::dumpIndent);
}

// Lists only what the group adds; the limits, the rectangle and the style are registered with
// GUILayoutEntry.
TARVIK_REGISTER(ZorvaEngine::GUILayoutGroup, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUILayoutGroup")
{
    using ZorvaEngine::GUILayoutGroup;
    r.Field("entries", &GUILayoutGroup::entries);
    r.Field("stacksVertically", &GUILayoutGroup::stacksVertically);
    r.Field("localOrigin", &GUILayoutGroup::localOrigin);
    r.Field("spacing", &GUILayoutGroup::spacing);
    r.Field("windowId", &GUILayoutGroup::windowId);
    r.Field("replayIndex", &GUILayoutGroup::replayIndex);
    r.Field("stretchSumX", &GUILayoutGroup::stretchSumX);
    r.Field("stretchSumY", &GUILayoutGroup::stretchSumY);
    r.Field("widthOptionGiven", &GUILayoutGroup::widthOptionGiven);
    r.Field("heightOptionGiven", &GUILayoutGroup::heightOptionGiven);
    r.Field("contentMinWidth", &GUILayoutGroup::contentMinWidth);
    r.Field("contentMaxWidth", &GUILayoutGroup::contentMaxWidth);
    r.Field("contentMinHeight", &GUILayoutGroup::contentMinHeight);
    r.Field("contentMaxHeight", &GUILayoutGroup::contentMaxHeight);
    r.Field("ownLeftMargin", &GUILayoutGroup::ownLeftMargin);
    r.Field("ownRightMargin", &GUILayoutGroup::ownRightMargin);
    r.Field("ownTopMargin", &GUILayoutGroup::ownTopMargin);
    r.Field("ownBottomMargin", &GUILayoutGroup::ownBottomMargin);
}

TARVIK_REGISTER(ZorvaEngine::GUIScrollGroup, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUIScrollGroup")
{
    using ZorvaEngine::GUIScrollGroup;
    r.Field("innerMinWidth", &GUIScrollGroup::innerMinWidth);
    r.Field("innerMaxWidth", &GUIScrollGroup::innerMaxWidth);
    r.Field("innerMinHeight", &GUIScrollGroup::innerMinHeight);
    r.Field("innerMaxHeight", &GUIScrollGroup::innerMaxHeight);
    r.Field("viewWidth", &GUIScrollGroup::viewWidth);
    r.Field("viewHeight", &GUIScrollGroup::viewHeight);
    r.Field("scrollsX", &GUIScrollGroup::scrollsX);
    r.Field("scrollsY", &GUIScrollGroup::scrollsY);
    r.Field("showsBarX", &GUIScrollGroup::showsBarX);
    r.Field("showsBarY", &GUIScrollGroup::showsBarY);
    r.Field("barStyleX", &GUIScrollGroup::barStyleX);
    r.Field("barStyleY", &GUIScrollGroup::barStyleY);
}

TARVIK_REGISTER(ZorvaEngine::WrappingLayoutEntry, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine",
                "WrappingLayoutEntry")
{
    using ZorvaEngine::WrappingLayoutEntry;
    r.Field("wrappedContent", &WrappingLayoutEntry::wrappedContent);
    r.Field("givenMinHeight", &WrappingLayoutEntry::givenMinHeight);
    r.Field("givenMaxHeight", &WrappingLayoutEntry::givenMaxHeight);
}

TARVIK_REGISTER(ZorvaEngine::LayoutState, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "LayoutState")
{
    using ZorvaEngine::LayoutState;
    r.Field("openGroup", &LayoutState::openGroup);
    r.Field("groupStack", &LayoutState::groupStack);
    r.Field("areas", &LayoutState::areas);
}

TARVIK_REGISTER(ZorvaEngine::GUILayoutUtility, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUILayoutUtility")
{
    using ZorvaEngine::GUILayoutUtility;
    r.StaticField("ownerStates", &GUILayoutUtility::ownerStates);
    r.StaticField("windowStates", &GUILayoutUtility::windowStates);
    r.StaticField("activeState", &GUILayoutUtility::activeState);
    r.StaticField("placeholderRect", &GUILayoutUtility::placeholderRect);
    r.StaticField("s_SpacerStyle", &GUILayoutUtility::s_SpacerStyle);
    // Also called directly by the methods, which is possible because it leaves existing states
    // alone.
    r.StaticConstructor(&GUILayoutUtility::InitializeClass);
    r.Method("BeginOwner", &GUILayoutUtility::BeginOwner);
    r.Method("RunLayout", &GUILayoutUtility::RunLayout);
    r.Method("RunFullScreenLayout", &GUILayoutUtility::RunFullScreenLayout);
    r.Method("CloseGroup", &GUILayoutUtility::CloseGroup);
    r.Method("LastRect", &GUILayoutUtility::LastRect);
    r.Method("get_spacerStyle", &GUILayoutUtility::get_spacerStyle);
    r.Method("Internal_GetWindowRect", &GUILayoutUtility::Internal_GetWindowRect);
    r.Method("Internal_MoveWindow", &GUILayoutUtility::Internal_MoveWindow);
}
