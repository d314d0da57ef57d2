// The log viewer's drawing on the immediate-mode GUI: the styles built from the row size, the regions, the
// press position and drag that scroll the panes with a finger, and the two pages: the toolbar over the log
// list with the details or the sample strip below it, and the information page.
#include "game/util/logviewer/LogViewer.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/IMGUI/AutoLayout.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace Game
{
using ZorvaEngine::Application;
using ZorvaEngine::AutoLayout;
using ZorvaEngine::Color;
using ZorvaEngine::Event;
using ZorvaEngine::EventType;
using ZorvaEngine::GUI;
using ZorvaEngine::GUIContent;
using ZorvaEngine::GUILayoutUtility;
using ZorvaEngine::GUISkin;
using ZorvaEngine::GUIStyle;
using ZorvaEngine::Input;
using ZorvaEngine::LayoutOptions;
using ZorvaEngine::Rect;
using ZorvaEngine::RectOffset;
using ZorvaEngine::Screen;
using ZorvaEngine::ScriptableObject;
using ZorvaEngine::SystemInfo;
using ZorvaEngine::Texture2D;
using ZorvaEngine::Time;
using ZorvaEngine::Touch;
using ZorvaEngine::TouchPhase;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

namespace drawdetail
{
// Style settings as the GUI takes them.
constexpr int32_t kUpperLeft = 0;
// The alignment values run row by row, three to a row: 4 is the centre of the middle row, 6 and 7
// are the left and centre of the bottom row.
constexpr int32_t kMiddleCenter = 4;
constexpr int32_t kLowerLeft = 6;
constexpr int32_t kLowerCenter = 7;
constexpr int32_t kClip = 1;
constexpr int32_t kImageLeft = 0;
constexpr int32_t kBold = 1;

using logviewertext::Text;

// Rounds to the given decimals, so 59.96 becomes "60.0". The buffer holds even the largest float
// (39 digits) with a sign, a point and up to six decimals; snprintf would cut anything longer.
std::string Number(float value, int decimals = 1)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
    return text;
}

// The press position (0, 0) stands for no press yet, so a press on exactly that corner point
// counts as none.
bool HasPress(Vector2 press)
{
    return press.x != 0 || press.y != 0;
}

// The left and top edges belong to the rectangle, the right and bottom edges do not. A point on
// the border of two stacked panes therefore belongs to the lower one only, and a press there
// scrolls one pane.
bool Contains(const Rect& rect, float x, float y)
{
    return x >= rect.get_xMin() && x < rect.get_xMax() && y >= rect.get_yMin() && y < rect.get_yMax();
}

LayoutOptions* Sized(float width, float height)
{
    return AutoLayout::Options({AutoLayout::WidthOption(width), AutoLayout::HeightOption(height)});
}

GUIStyle* NewStyle(int32_t fontSize)
{
    auto* style = Tarvik::New<GUIStyle>();
    style->set_fontSize(fontSize);
    return style;
}

// A skin whose scroll bars take the given sizes (0 hides a bar; its view still scrolls), over the base's styles.
GUISkin* ScrollerSkin(GUISkin* base, Texture2D* bar, Texture2D* thumb, float verticalWidth, float horizontalHeight)
{
    GUISkin* skin = ScriptableObject::CreateInstance<GUISkin>();
    // Only the pointers are copied, so these styles stay shared with the base skin. That is why
    // the bar slots below get new styles instead of having the existing ones changed, which would
    // alter the base skin too.
    for (int slot = 1; slot <= GUISkin::kStyleCount; ++slot)
        if (base != nullptr && base->GetSlot(slot) != nullptr)
            *skin->SlotAddress(slot) = base->GetSlot(slot);
    skin->font = base != nullptr ? base->font : nullptr;
    // Slots 12 and 13 are the horizontal bar and its thumb, 16 and 17 the vertical ones.
    for (int slot : {12, 13, 16, 17})
    {
        GUIStyle* style = Tarvik::New<GUIStyle>();
        style->get_normal()->set_background(slot == 12 || slot == 16 ? bar : thumb);
        if (slot >= 16)
            style->set_fixedWidth(verticalWidth);
        else
            style->set_fixedHeight(horizontalHeight);
        *skin->SlotAddress(slot) = style;
    }
    // Comes after the last slot change, so that the map is built from the final styles.
    skin->BuildStyleMap();
    return skin;
}
} // namespace drawdetail
using namespace drawdetail;

// Makes every style anew from the current row size and the loaded pictures, so the images and the
// store must exist before the call. It runs again whenever the size slider moves; a style derived
// from the size but made elsewhere would keep its old measure.
void LogViewer::InitializeStyles()
{
    const float w = size.x;
    const float h = size.y;
    metrics = LogViewerMetrics::FromRowSize(w, h);
    const int32_t f = metrics.fontSize;
    // This and the next helper make a new offset at each call, so no two styles share one and a
    // change to one style's padding or border leaves the others alone.
    const auto padding = [&] { return Tarvik::New<RectOffset>(metrics.paddingX, metrics.paddingX, metrics.paddingY, metrics.paddingY); };
    const auto border = [](int32_t n) { return Tarvik::New<RectOffset>(n, n, n, n); };

    nonStyle = NewStyle(f);
    nonStyle->set_clipping(kClip);
    nonStyle->set_border(border(0));
    nonStyle->set_alignment(kMiddleCenter);

    lowerLeftFontStyle = NewStyle(f);
    lowerLeftFontStyle->set_clipping(kClip);
    lowerLeftFontStyle->set_border(border(0));
    lowerLeftFontStyle->set_fontStyle(kBold);
    lowerLeftFontStyle->set_alignment(kLowerLeft);

    barStyle = NewStyle(f);
    barStyle->set_border(border(1));
    barStyle->get_normal()->set_background(images->barImage);
    barStyle->get_active()->set_background(images->button_activeImage);
    barStyle->set_alignment(kMiddleCenter);
    barStyle->set_margin(border(1));
    barStyle->set_clipping(kClip);

    // Its normal background is the picture the bar style shows only while pressed, so a switch
    // that is on looks like a button held down.
    buttonActiveStyle = NewStyle(f);
    buttonActiveStyle->set_border(border(1));
    buttonActiveStyle->get_normal()->set_background(images->button_activeImage);
    buttonActiveStyle->set_alignment(kMiddleCenter);
    buttonActiveStyle->set_margin(border(1));

    backStyle = NewStyle(f);
    backStyle->get_normal()->set_background(images->even_logImage);
    backStyle->set_clipping(kClip);

    // The fixed height matters: the list computes its blank space and its column cells as row
    // height times index, so a row of any other height would drift away from its cells.
    const auto row = [&](Texture2D* background)
    {
        GUIStyle* style = NewStyle(f);
        style->get_normal()->set_background(background);
        style->set_fixedHeight(h);
        style->set_clipping(kClip);
        style->set_alignment(kUpperLeft);
        style->set_imagePosition(kImageLeft);
        return style;
    };
    evenLogStyle = row(images->even_logImage);
    oddLogStyle = row(images->odd_logImage);

    logButtonStyle = NewStyle(f);
    logButtonStyle->set_fixedHeight(h);
    logButtonStyle->set_clipping(kClip);
    logButtonStyle->set_alignment(kUpperLeft);
    logButtonStyle->set_padding(padding());

    // Made twice: one style is the row's background, the other, with padding added, carries the
    // message. The padding equals that of the unselected message button, so the text does not
    // shift when its row gets selected.
    const auto selected = [&]
    {
        GUIStyle* style = NewStyle(f);
        style->get_normal()->set_background(images->selectedImage);
        style->set_fixedHeight(h);
        style->set_clipping(kClip);
        style->set_alignment(kUpperLeft);
        style->get_normal()->set_textColor(Color(1, 1, 1, 1));
        return style;
    };
    selectedLogStyle = selected();
    selectedLogFontStyle = selected();
    selectedLogFontStyle->set_padding(padding());

    stackLabelStyle = NewStyle(f);
    stackLabelStyle->set_wordWrap(true);
    stackLabelStyle->set_padding(padding());

    scrollerStyle = NewStyle(f);
    scrollerStyle->get_normal()->set_background(images->barImage);

    searchStyle = NewStyle(f);
    searchStyle->set_clipping(kClip);
    searchStyle->set_alignment(kLowerCenter);
    searchStyle->set_wordWrap(true);

    sliderBackStyle = NewStyle(f);
    sliderBackStyle->get_normal()->set_background(images->barImage);
    sliderBackStyle->set_fixedHeight(h);
    sliderBackStyle->set_border(border(1));

    sliderThumbStyle = NewStyle(f);
    sliderThumbStyle->get_normal()->set_background(images->selectedImage);
    sliderThumbStyle->set_fixedWidth(w);

    // The store keeps its own copy of the row height, which has to follow each change of size.
    store->rowHeight = h;
    // The skins are copied from a GUI skin, which is only at hand during a GUI call: made again at the next one.
    DestroyMadeSkins();
}

void LogViewer::DestroyMadeSkins()
{
    // Skins already gone are skipped. All three pointers are cleared together because DrawGui
    // tests only the toolbar's skin before making the whole set again.
    for (GUISkin* skin : {toolbarScrollerSkin, logScrollerSkin, graphScrollerSkin})
        if (Object::op_Implicit(skin))
            Object::DestroyImmediate(skin);
    toolbarScrollerSkin = logScrollerSkin = graphScrollerSkin = nullptr;
}

// Records where the latest press began, in screen coordinates that count y from the bottom; users
// of the position flip it with H - y to compare it with GUI rectangles. It is not cleared on
// release, so the place of the last press stays known. With two or more fingers down nothing is
// recorded.
void LogViewer::UpdatePressPosition()
{
    if (LogViewerOnTouchPlatform())
    {
        if (Input::get_touchCount() == 1)
        {
            const Touch touch = Input::GetTouch(0);
            if (touch.phase == TouchPhase::Began)
                downPos = touch.position;
        }
    }
    else if (Input::GetMouseButtonDown(0))
    {
        const Vector3 mouse = Input::get_mousePosition();
        downPos = Vector2(mouse.x, mouse.y);
    }
}

// Returns the whole way from the press to the pointer, not the step since the last call, and zero
// when nothing is held or several fingers are down. Each pane keeps the drag it saw last and
// scrolls by the difference: a press at y 100 that moves to 130 and then 145 gives drags of 30 and
// 45, so steps of 30 and 15. A second GUI call in the same frame gives a step of 0.
Vector2 LogViewer::GetDrag()
{
    if (LogViewerOnTouchPlatform())
    {
        if (Input::get_touchCount() != 1)
            return Vector2(0, 0);
        const Vector2 at = Input::GetTouch(0).position;
        return Vector2(at.x - downPos.x, at.y - downPos.y);
    }
    if (!Input::GetMouseButton(0))
        return Vector2(0, 0);
    const Vector3 mouse = Input::get_mousePosition();
    mousePosition = Vector2(mouse.x, mouse.y);
    return Vector2(mousePosition.x - downPos.x, mousePosition.y - downPos.y);
}

// Runs for each GUI call the host passes on, so several times per frame. It makes the skins if
// needed, takes the screen size afresh, so that a turned screen is followed, updates the press
// position and then draws one page.
void LogViewer::DrawGui()
{
    if (!show)
        return;
    // Null at the first call and after each change of row size. The toolbar's skin hides both
    // bars, the list's shows a vertical bar and the strip's a horizontal one, each two row widths
    // thick.
    if (toolbarScrollerSkin == nullptr)
    {
        GUISkin* base = Object::op_Implicit(images->reporterScrollerSkin) ? images->reporterScrollerSkin
                                                                          : GUI::get_activeSkin();
        toolbarScrollerSkin = ScrollerSkin(base, images->barImage, images->selectedImage, 0, 0);
        logScrollerSkin = ScrollerSkin(base, images->barImage, images->selectedImage, 2 * size.x, 0);
        graphScrollerSkin = ScrollerSkin(base, images->barImage, images->selectedImage, 0, 2 * size.x);
    }
    const float W = float(Screen::get_width());
    const float H = float(Screen::get_height());
    const float h = size.y;
    screenRect = Rect(0, 0, W, H);
    // Must come before the pages, since their panes test this position to decide which of them a
    // drag belongs to.
    UpdatePressPosition();
    // With a screen height of 800 and rows of 32, the toolbar takes 0 to 64, the list 64 to 600,
    // the details 600 to 768, and the last 32 are left for the bottom bar.
    logsRect = Rect(0, 2 * h, W, 0.75f * H - 2 * h);
    stackRect = Rect(0, 0.75f * H, W, 0.25f * H - h);
    // The page is chosen once per call. A button that changes the view while its page is being
    // drawn takes effect at the next call, so the page is finished with all its areas closed.
    if (currentView == LogViewerView::Logs)
    {
        DrawToolbar();
        DrawLogList();
    }
    else if (currentView == LogViewerView::Info)
        DrawInfoPage();
}

// Draws a switch two rows wide and high and reports the click; the caller flips the value, so the
// new look appears at the next call.
bool LogViewer::SwitchButton(int icon, bool on)
{
    return AutoLayout::PushButton(Content(icon), on ? buttonActiveStyle : barStyle, Sized(2 * size.x, 2 * size.y));
}

// Draws the bar of buttons at the top edge inside a scroll area without visible bars, which a
// sideways drag moves when the buttons do not fit. Buttons that change which entries are listed
// also rebuild the store's shown list, as the list drawn right after this reads it.
void LogViewer::DrawToolbar()
{
    const float W = screenRect.get_width();
    const float H = screenRect.get_height();
    const float w = size.x;
    const float h = size.y;
    toolbarRect = Rect(0, 0, W, 2 * h);
    GUI::SetActiveSkin(toolbarScrollerSkin);
    const Vector2 drag = GetDrag();
    // Compared in screen coordinates, where the top strip is the highest part: with a height of
    // 800 and rows of 32, presses above 736 count. The drag is subtracted so that the buttons move
    // along with the finger.
    if (drag.x != 0 && HasPress(downPos) && downPos.y > H - 2 * h)
        toolbarScrollPosition.x -= drag.x - oldToolbarDrag;
    // Stored even when nothing scrolled. On release the drag falls to 0, the test above skips the
    // step that would undo the whole drag, and the 0 kept here gives the next press a clean start.
    oldToolbarDrag = drag.x;
    AutoLayout::BeginFixedArea(toolbarRect);
    toolbarScrollPosition = AutoLayout::BeginScrollArea(toolbarScrollPosition, nullptr);
    AutoLayout::BeginRow(barStyle, nullptr);

    if (AutoLayout::PushButton(Content(LogViewerImages::kClear), barStyle, Sized(2 * w, 2 * h)))
        store->Clear();
    if (SwitchButton(LogViewerImages::kCollapse, store->collapse))
    {
        store->collapse = !store->collapse;
        store->RebuildShownList();
    }
    if (showClearOnNewSceneLoadedButton && SwitchButton(LogViewerImages::kClearOnNewSceneLoaded, clearOnNewSceneLoaded))
        clearOnNewSceneLoaded = !clearOnNewSceneLoaded;
    // Flips the given setting on a click and writes the current value over the button. These
    // settings choose columns of the list, not entries, so no rebuild is needed.
    const auto labelledSwitch = [&](bool visible, int icon, bool& value, Tarvik::String* label)
    {
        if (!visible)
            return;
        if (SwitchButton(icon, value))
            value = !value;
        // The last rectangle is that of the switch just drawn, so no other layout call may come
        // between the two.
        GUI::DrawLabel(GUILayoutUtility::LastRect(), label, lowerLeftFontStyle);
    };
    labelledSwitch(showTimeButton, LogViewerImages::kTime, showTime, Text(Number(Time::get_realtimeSinceStartup())));
    labelledSwitch(showSceneButton, LogViewerImages::kScene, showScene, currentScene);
    labelledSwitch(showMemButton, LogViewerImages::kMemory, showMemory, Text(Number(gcTotalMemory)));
    labelledSwitch(showFpsButton, LogViewerImages::kFps, showFps, fpsText);
    if (showSearchText)
    {
        AutoLayout::DrawBox(Content(LogViewerImages::kSearch), barStyle, Sized(2 * w, 2 * h));
        Tarvik::String* typed = GUI::EditText(GUILayoutUtility::LastRect(), store->filterText, searchStyle);
        // The field returns its text at every call; comparing it keeps the list from being rebuilt
        // when nothing was typed.
        if (!Tarvik::String::Equals(typed, store->filterText))
        {
            store->filterText = typed;
            store->RebuildShownList();
        }
    }
    if (AutoLayout::PushButton(Content(LogViewerImages::kInfo), barStyle, Sized(2 * w, 2 * h)))
        currentView = LogViewerView::Info;
    AutoLayout::FlexibleSpacer();

    // Ties a message type to its icon and to the store's flag for it, so one loop can draw and
    // flip all three groups through the member pointer.
    struct Kind
    {
        int32_t type;
        int icon;
        bool LogViewerStore::*shown;
    };
    const Kind kinds[] = {{3, LogViewerImages::kLog, &LogViewerStore::showLog},
                          {2, LogViewerImages::kWarning, &LogViewerStore::showWarning},
                          {0, LogViewerImages::kError, &LogViewerStore::showError}};
    for (const Kind& kind : kinds)
    {
        bool& shown = store->*kind.shown;
        // Hidden errors lose their background; hidden logs and warnings keep the bar's.
        GUIStyle* group = shown ? buttonActiveStyle : kind.type == 0 ? nonStyle : barStyle;
        AutoLayout::BeginRow(group, nullptr);
        // While equal messages are collapsed the number counts groups, otherwise single entries.
        const int32_t count = store->collapse ? store->GroupCount(kind.type) : store->EntryCount(kind.type);
        // Both results are taken before they are combined. Joining the calls with || would skip
        // the second button when the first is clicked, and the layout would lose a control.
        const bool iconPressed = AutoLayout::PushButton(Content(kind.icon), nonStyle, Sized(2 * w, 2 * h));
        const bool countPressed =
            AutoLayout::PushButton(GUIContent::TempText(Text("#" + std::to_string(count))), nonStyle, Sized(2 * w, 2 * h));
        if (iconPressed || countPressed)
        {
            shown = !shown;
            store->RebuildShownList();
        }
        AutoLayout::EndRow();
    }
    // No return after hiding: the row, the scroll area and the fixed area opened above still have
    // to be closed, in reverse order.
    if (AutoLayout::PushButton(Content(LogViewerImages::kClose), barStyle, Sized(2 * w, 2 * h)))
        Hide();

    AutoLayout::EndRow();
    AutoLayout::EndScrollArea();
    AutoLayout::EndFixedArea();
}

// Draws only the rows near the visible part of the shown list, with one blank row above and one
// below standing in for the rest, so the scroll range stays that of the full list. Then it sets
// the bottom bar's region and hands over to the sample strip or the details.
void LogViewer::DrawLogList()
{
    const float W = screenRect.get_width();
    const float H = screenRect.get_height();
    const float w = size.x;
    const float h = size.y;
    GUI::SetActiveSkin(logScrollerSkin);
    const Vector2 drag = GetDrag();
    // The press position is flipped to GUI coordinates first. The drag counts upward as positive
    // and is added, so the rows follow the finger.
    if (drag.y != 0 && Contains(logsRect, downPos.x, H - downPos.y))
        store->scrollY += drag.y - oldLogsDrag;
    oldLogsDrag = drag.y;
    AutoLayout::BeginFixedArea(logsRect, backStyle);
    // The store owns the scroll offset. It is copied in before the scroll area and back after it,
    // so that moves made with the scroll bar reach the store as well as drags do.
    scrollPosition.y = store->scrollY;
    scrollPosition = AutoLayout::BeginScrollArea(scrollPosition, nullptr);
    store->scrollY = scrollPosition.y;

    Tarvik::List<LogViewerEntry*>* shown = store->currentLog;
    const int32_t total = shown->Count();
    // The start index is brought into the range of the current list, which may be shorter than the
    // index assumes; an empty list gives 0 and no rows.
    const int32_t first = std::clamp(store->startIndex, 0, total);
    // Counts the rows in three quarters of the screen, two more than the pane below the toolbar
    // has room for, which covers rows cut at its edges. Height 800 and rows of 32 give 18 rows,
    // while the pane holds 16.75.
    const int32_t visible = std::min(int32_t(H * 0.75f / h), total - first);
    // The blank row has the height of everything above the first drawn row: 10 skipped rows of 32
    // give 320.
    const int32_t before = int32_t(h * float(first));
    if (before >= 1)
    {
        AutoLayout::BeginRow(AutoLayout::Options({AutoLayout::HeightOption(float(before))}));
        AutoLayout::DrawLabel(Text(" "), nullptr);
        AutoLayout::EndRow();
    }
    const int32_t end = std::clamp(first + visible, 0, total);
    drawnRows = 0;
    // A new press forgets the entry of the last one, so a press that lands on no row leaves
    // nothing to open.
    Event* event = Event::get_current();
    if (event != nullptr && event->get_type() == EventType::MouseDown)
        pressedLog = nullptr;
    // Here i walks the shown list and n counts the rows drawn. An entry of a hidden kind advances
    // i alone, so it takes none of the places meant for visible rows.
    for (int32_t i = first, n = 0; i < total;)
    {
        LogViewerEntry* entry = (*shown)[i];
        if (!store->PassesKind(entry->type))
        {
            ++i;
            if (first + n >= end)
                break;
            continue;
        }
        if (n >= visible)
            break;
        const int icon = entry->type == 3   ? LogViewerImages::kLog
                         : entry->type == 2 ? LogViewerImages::kWarning
                                            : LogViewerImages::kError;
        const bool isSelected = entry == store->selectedLog;
        // Stripes go by the place in the list, not on the screen: place 11 is odd with first 10
        // and n 1 as well as with first 11 and n 0, so rows keep their shade while scrolling.
        GUIStyle* rowStyle = isSelected ? selectedLogStyle : ((first + n) % 2 == 1 ? oddLogStyle : evenLogStyle);

        // Count cell, then the column cells from right to left.
        Tarvik::String* countText = Text(std::to_string(entry->count));
        // Measured in the style that draws it. Without collapsing the width is 0, and the columns
        // begin at the right edge.
        const float c = store->collapse ? barStyle->CalcSize(GUIContent::TempText(countText)).x + 3 : 0;
        countRect = Rect(W - c, h * float(i) + (before >= 1 ? 8 : 0), c, h);
        // Rows that do not all fit bring up the vertical bar, two row widths thick; the cells move
        // left by as much to stay clear of it.
        if (visible < total)
            countRect.set_x(countRect.get_x() - 2 * w);
        // An entry whose sample number lies outside the sample list gets empty column texts
        // instead of a read past the list.
        LogViewerSample* sample =
            entry->sampleId >= 0 && entry->sampleId < store->samples->Count() ? (*store->samples)[entry->sampleId] : nullptr;
        const struct
        {
            bool on;
            int icon;
            Tarvik::String* text;
        } columns[kColumnCount] = {
            {showTime, LogViewerImages::kTime, Text(sample != nullptr ? Number(sample->time) : "")},
            {showScene, LogViewerImages::kScene, sample != nullptr ? SceneName(sample->sceneIndex) : Text("")},
            {showMemory, LogViewerImages::kMemory, Text(sample != nullptr ? Number(sample->memory) + " MB" : "")},
            {showFps, LogViewerImages::kFps, sample != nullptr ? sample->fpsText : Text("")},
        };
        // Each column ends where the one to its right begins, so a column that is off leaves no
        // gap. With right at 800, a row width of 32 and a text 40 wide, the icon goes to 728, the
        // label to 760, and the next column ends at 728.
        Rect right = countRect;
        for (int k = kColumnCount - 1; k >= 0; --k)
        {
            columnIconRects[k] = columnLabelRects[k] = Rect(0, 0, 0, 0);
            if (!columns[k].on)
                continue;
            const float s = rowStyle->CalcSize(GUIContent::TempText(columns[k].text)).x + w;
            Rect cell = right;
            cell.set_x(cell.get_x() - s);
            cell.set_width(w);
            columnIconRects[k] = cell;
            columnLabelRects[k] = Rect(cell.get_x() + w, cell.get_y(), s - w, h);
            right = cell;
        }

        // The message takes the row's width, never more: a long one is cut by its style instead of widening
        // the list, whose scroll bars would then come and go between a press and its release as rows scroll by.
        LayoutOptions* messageWidth =
            AutoLayout::Options({AutoLayout::WidthOption(std::max(0.0f, W - 3 * w - 8))});
        AutoLayout::BeginRow(rowStyle, nullptr);
        // The selected row is made of a box and a label rather than buttons, so clicking it again
        // changes nothing.
        if (isSelected)
        {
            AutoLayout::DrawBox(Content(icon), nonStyle, Sized(w, h));
            AutoLayout::DrawLabel(entry->condition, selectedLogFontStyle, messageWidth);
        }
        else
        {
            // Read before the buttons run, because the button that takes the press marks the event
            // as used. Seeing a press before and a used event after means that this row took it;
            // later rows find the event already used and do not claim it.
            const bool down = event != nullptr && event->get_type() == EventType::MouseDown;
            const bool iconPressed = AutoLayout::PushButton(Content(icon), nonStyle, Sized(w, h));
            const bool textPressed = AutoLayout::PushButton(entry->condition, logButtonStyle, messageWidth);
            // A button clicks on the release, by its place in the row order; lines that arrived since the press
            // have moved other entries into that place, so the entry under the press is the one opened.
            if (down && event->get_type() == EventType::Used)
                pressedLog = entry;
            if (iconPressed || textPressed)
            {
                // The pressed entry may have left the shown list by the time of the release, for
                // example through a new filter; then the entry now in the clicked row is opened
                // instead.
                const bool pressedShown = pressedLog != nullptr && shown->IndexOf(pressedLog) >= 0;
                store->selectedLog = pressedShown ? pressedLog : entry;
                pressedLog = nullptr;
            }
        }
        // Placed by rectangle and drawn after the message, so the columns lie over its right end
        // and take no part in the row's layout.
        for (int k = 0; k < kColumnCount; ++k)
        {
            if (!columns[k].on)
                continue;
            GUI::DrawBox(columnIconRects[k], Content(columns[k].icon), rowStyle);
            GUI::DrawLabel(columnLabelRects[k], columns[k].text, rowStyle);
        }
        if (store->collapse)
            GUI::DrawLabel(countRect, countText, barStyle);
        AutoLayout::EndRow();
        ++drawnRows;
        ++n;
        ++i;
        if (first + n >= end)
            break;
    }
    // With 100 entries, first 10 and 18 visible, 72 rows remain below: 320 above, 576 drawn and
    // 2304 below add up to 3200, the height of 100 rows of 32.
    const int32_t after = int32_t(h * float(total - visible - first));
    if (after >= 1)
    {
        AutoLayout::BeginRow(AutoLayout::Options({AutoLayout::HeightOption(float(after))}));
        AutoLayout::DrawLabel(Text(" "), nullptr);
        AutoLayout::EndRow();
    }
    AutoLayout::EndScrollArea();
    AutoLayout::EndFixedArea();
    // Both panes drawn next use this region, so it has to be set before either runs.
    bottomRect = Rect(0, H - h, W, h);
    if (showGraph)
        DrawGraph();
    else
        DrawDetails();
}

// Writes one sample as a single row of icons and values. The caller opens the area around it and
// checks that the sample exists.
void LogViewer::DrawSampleBar(LogViewerSample* sample, bool spaceEachPart)
{
    const float w = size.x;
    const float h = size.y;
    AutoLayout::BeginRow(nullptr);
    const struct
    {
        int icon;
        Tarvik::String* text;
    } parts[] = {
        {LogViewerImages::kTime, Text(Number(sample->time))},
        {LogViewerImages::kScene, SceneName(sample->sceneIndex)},
        {LogViewerImages::kMemory, Text(Number(sample->memory))},
        {LogViewerImages::kFps, sample->fpsText},
    };
    for (const auto& part : parts)
    {
        AutoLayout::DrawBox(Content(part.icon), nonStyle, Sized(w, h));
        AutoLayout::DrawLabel(part.text, nonStyle, nullptr);
        if (spaceEachPart)
            AutoLayout::Spacer(w);
    }
    AutoLayout::FlexibleSpacer();
    AutoLayout::EndRow();
}

// Shows the selected entry's message and stack trace, with its sample in the bottom bar. It is
// called from the list drawing and sets no skin itself, so its scroll area uses the list's skin,
// with the vertical bar.
void LogViewer::DrawDetails()
{
    const float H = screenRect.get_height();
    const float h = size.y;
    LogViewerEntry* entry = store->selectedLog;
    // Without a selection both regions still get their background, so the lower part of the screen
    // stays covered.
    if (entry == nullptr)
    {
        AutoLayout::BeginFixedArea(stackRect, backStyle);
        AutoLayout::EndFixedArea();
        AutoLayout::BeginFixedArea(bottomRect, backStyle);
        AutoLayout::EndFixedArea();
        return;
    }
    const Vector2 drag = GetDrag();
    if (drag.y != 0 && Contains(stackRect, downPos.x, H - downPos.y))
        scrollPosition2.y += drag.y - oldStackDrag;
    oldStackDrag = drag.y;
    AutoLayout::BeginFixedArea(stackRect, backStyle);
    scrollPosition2 = AutoLayout::BeginScrollArea(scrollPosition2, nullptr);
    AutoLayout::BeginRow(nullptr);
    AutoLayout::DrawLabel(entry->condition, stackLabelStyle, nullptr);
    AutoLayout::EndRow();
    AutoLayout::Spacer(0.25f * h);
    AutoLayout::BeginRow(nullptr);
    AutoLayout::DrawLabel(entry->stackTrace, stackLabelStyle, nullptr);
    AutoLayout::EndRow();
    AutoLayout::Spacer(h);
    AutoLayout::EndScrollArea();
    AutoLayout::EndFixedArea();
    // An entry without a valid sample number gets no bottom bar.
    if (entry->sampleId >= 0 && entry->sampleId < store->samples->Count())
    {
        AutoLayout::BeginFixedArea(bottomRect, backStyle);
        DrawSampleBar((*store->samples)[entry->sampleId], true);
        AutoLayout::EndFixedArea();
    }
}

// Scrolls the strip of samples, four pixels each, picks the sample under the last press and shows
// the extremes of the samples in view. The picked sample's values go into the bottom bar.
void LogViewer::DrawGraph()
{
    const float W = screenRect.get_width();
    const float H = screenRect.get_height();
    const float w = size.x;
    const float h = size.y;
    // Takes the full lower quarter, including the row the details leave free; the bottom bar is
    // drawn later and lies over it.
    graphRect = stackRect;
    graphRect.set_height(0.25f * H);
    GUI::SetActiveSkin(graphScrollerSkin);
    const Vector2 drag = GetDrag();
    if (Contains(graphRect, downPos.x, H - downPos.y))
    {
        if (drag.x != 0)
        {
            graphScrollPosition.x -= drag.x - oldGraphDrag;
            graphScrollPosition.x = std::max(0.0f, graphScrollPosition.x);
        }
        // Uses the first sample in view as the last call left it: with 100 at the left edge, a
        // press at x 42 picks sample 110. As the press position outlives the release, the pick
        // keeps its place on the screen and moves to other samples when the strip scrolls.
        if (HasPress(downPos))
            currentFrame = startFrame + int32_t(downPos.x / kGraphSamplePixels);
    }
    oldGraphDrag = drag.x;
    const int32_t count = store->samples->Count();
    AutoLayout::BeginFixedArea(graphRect, backStyle);
    graphScrollPosition = AutoLayout::BeginScrollArea(graphScrollPosition, nullptr);
    startFrame = int32_t(graphScrollPosition.x / kGraphSamplePixels);
    // A strip scrolled to its end keeps up with new samples: with every one added since the last call, since
    // several lines (one sample each) may arrive in one frame.
    const int32_t seen = graphSampleCount >= 0 ? graphSampleCount : count;
    // The end is reached when the last sample touches the right edge. With 300 samples on a screen
    // 800 wide that is an offset of 400; three new samples add 12 and give 412, the end for 303
    // samples.
    if (graphScrollPosition.x >= float(seen) * kGraphSamplePixels - W)
        graphScrollPosition.x += kGraphSamplePixels * float(std::max(1, count - seen));
    graphSampleCount = count;
    // A blank label as wide as all samples together gives the scroll area its range.
    AutoLayout::DrawLabel(Text(" "), AutoLayout::Options({AutoLayout::WidthOption(kGraphSamplePixels * float(count))}));
    AutoLayout::EndScrollArea();
    AutoLayout::EndFixedArea();

    maxFpsValue = 0;
    minFpsValue = 100000;
    maxMemoryValue = 0;
    minMemoryValue = 100000;
    // Looks only at the samples in view, at most a quarter as many as the screen has pixels across
    // (200 for a width of 800), and stops at the last sample there is.
    for (int32_t k = 0; float(k) < W / kGraphSamplePixels && startFrame + k < count; ++k)
    {
        LogViewerSample* sample = (*store->samples)[startFrame + k];
        maxFpsValue = std::max(maxFpsValue, sample->fps);
        minFpsValue = std::min(minFpsValue, sample->fps);
        maxMemoryValue = std::max(maxMemoryValue, sample->memory);
        minMemoryValue = std::min(minMemoryValue, sample->memory);
    }
    // A press to the right of the last sample picks a number past the list; the bar is then left
    // out instead of reading there.
    if (currentFrame != -1 && currentFrame < count)
    {
        AutoLayout::BeginFixedArea(bottomRect, backStyle);
        DrawSampleBar((*store->samples)[currentFrame], true);
        AutoLayout::EndFixedArea();
    }
    const auto rangeBar = [&](float y, float memory, float rate)
    {
        AutoLayout::BeginFixedArea(Rect(0, y, W, h));
        AutoLayout::BeginRow(nullptr);
        AutoLayout::DrawBox(Content(LogViewerImages::kMemory), nonStyle, Sized(w, h));
        AutoLayout::DrawLabel(Text(Number(memory)), nonStyle, nullptr);
        AutoLayout::DrawBox(Content(LogViewerImages::kFps), nonStyle, Sized(w, h));
        AutoLayout::DrawLabel(Text(Number(rate)), nonStyle, nullptr);
        AutoLayout::FlexibleSpacer();
        AutoLayout::EndRow();
        AutoLayout::EndFixedArea();
    };
    // The highest values stand at the strip's top edge and the lowest directly above the bottom
    // bar: at 600 and 736 for a height of 800 and rows of 32, with the bottom bar at 768.
    rangeBar(0.75f * H, maxMemoryValue, maxFpsValue);
    rangeBar(H - 2 * h, minMemoryValue, minFpsValue);
}

// Fills the whole screen with rows of device, memory, time and scene information, then the toolbar
// switches, the size slider and the way back. It has no visible scroll bars and is moved by
// dragging.
void LogViewer::DrawInfoPage()
{
    const float W = screenRect.get_width();
    const float H = screenRect.get_height();
    const float w = size.x;
    const float h = size.y;
    AutoLayout::BeginFixedArea(screenRect, backStyle);
    GUI::SetActiveSkin(toolbarScrollerSkin);
    const Vector2 drag = GetDrag();
    // The page covers the screen, so any press may scroll it and no region is tested. The two
    // directions have opposite signs because y counts upward on the screen but downward in the
    // scroll offset.
    if (drag.x != 0 && HasPress(downPos))
        infoScrollPosition.x -= drag.x - oldInfoDragX;
    if (drag.y != 0 && HasPress(downPos))
        infoScrollPosition.y += drag.y - oldInfoDragY;
    oldInfoDragX = drag.x;
    oldInfoDragY = drag.y;
    infoScrollPosition = AutoLayout::BeginScrollArea(infoScrollPosition, nullptr);
    AutoLayout::Spacer(w);

    LayoutOptions* line = AutoLayout::Options({AutoLayout::HeightOption(h)});
    // Lays out one line with an optional icon and any number of labels, one row width apart; an
    // icon of -1 means none.
    const auto infoRow = [&](int icon, std::initializer_list<Tarvik::String*> labels)
    {
        AutoLayout::BeginRow(nullptr);
        AutoLayout::Spacer(w);
        if (icon >= 0)
        {
            AutoLayout::DrawBox(Content(icon), nonStyle, Sized(w, h));
            AutoLayout::Spacer(w);
        }
        else
        {
            // Two spaces take the place of the icon and the space after it, so that the labels
            // line up with those of the other rows.
            AutoLayout::Spacer(w);
            AutoLayout::Spacer(w);
        }
        bool firstLabel = true;
        for (Tarvik::String* label : labels)
        {
            if (!firstLabel)
                AutoLayout::Spacer(w);
            firstLabel = false;
            // Texts not filled in are null, such as the user row's when no component has supplied
            // it, and are shown as empty.
            AutoLayout::DrawLabel(label != nullptr ? label : Tarvik::String::Empty(), nonStyle, line);
        }
        AutoLayout::FlexibleSpacer();
        AutoLayout::EndRow();
    };
    char now[32];
    const std::time_t clock = std::time(nullptr);
    // localtime_r fills this local structure instead of the shared one localtime returns, which
    // another thread could overwrite. The text takes 19 characters and its end mark, so it fits
    // the buffer.
    std::tm local{};
    localtime_r(&clock, &local);
    std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);
    infoRow(LogViewerImages::kBuild, {buildDate});
    infoRow(LogViewerImages::kDevice, {deviceModel, deviceType, deviceName});
    infoRow(LogViewerImages::kGraphics, {SystemInfo::get_graphicsDeviceName(), graphicsMemorySize, maxTextureSize});
    infoRow(-1, {Text("Screen width " + std::to_string(int(W))), Text("Screen height " + std::to_string(int(H)))});
    infoRow(LogViewerImages::kMemory, {Text((systemMemorySize != nullptr ? systemMemorySize->ToUtf8() : "") + " MB")});
    infoRow(-1, {Text("Log memory " + Number(store->logsMemUsage, 3) + " MB"),
                 Text("Script memory " + Number(gcTotalMemory) + " MB")});
    infoRow(LogViewerImages::kSoftware, {SystemInfo::get_operatingSystem()});
    infoRow(LogViewerImages::kDate, {Text(std::string(now) + " started " + startDate->ToUtf8())});
    infoRow(LogViewerImages::kTime, {Text(Number(Time::get_realtimeSinceStartup()))});
    infoRow(LogViewerImages::kFps, {fpsText});
    infoRow(LogViewerImages::kUser, {userData});
    infoRow(LogViewerImages::kScene, {currentScene});
    Tarvik::String* version = Application::get_zorvaVersion();
    infoRow(LogViewerImages::kScene, {Text("Engine " + (version != nullptr ? version->ToUtf8() : std::string()))});

    DrawToolbarSwitches();
    AutoLayout::FlexibleSpacer();

    AutoLayout::BeginRow(nullptr);
    AutoLayout::Spacer(w);
    // The number is cut to a whole one, so a size of 32.7 reads 32.
    AutoLayout::DrawLabel(Text("Size " + std::to_string(int(w))), nonStyle, line);
    AutoLayout::Spacer(w);
    const float picked = AutoLayout::HSlider(w, kMinRowSize, kMaxRowSize, sliderBackStyle, sliderThumbStyle,
                                             AutoLayout::Options({AutoLayout::WidthOption(0.5f * W)}));
    AutoLayout::FlexibleSpacer();
    AutoLayout::EndRow();
    // Every style is made again only when the slider has moved; the exact comparison relies on an
    // untouched slider giving back the value it was handed. Width and height are set alike, so
    // rows and icons stay square.
    if (picked != w)
    {
        size = Vector2(picked, picked);
        InitializeStyles();
    }
    AutoLayout::BeginRow(nullptr);
    AutoLayout::Spacer(w);
    if (AutoLayout::PushButton(Content(LogViewerImages::kBack), barStyle, Sized(2 * w, 2 * h)))
        currentView = LogViewerView::Logs;
    AutoLayout::FlexibleSpacer();
    AutoLayout::EndRow();
    AutoLayout::EndScrollArea();
    AutoLayout::EndFixedArea();
}

// Chooses which buttons the toolbar offers, not what they control: taking the time button away
// leaves the time column on or off as it was.
void LogViewer::DrawToolbarSwitches()
{
    const float w = size.x;
    const float h = size.y;
    AutoLayout::BeginRow(nullptr);
    AutoLayout::Spacer(w);
    AutoLayout::DrawLabel(Text("Toolbar buttons"), nonStyle, AutoLayout::Options({AutoLayout::HeightOption(h)}));
    AutoLayout::Spacer(w);
    AutoLayout::FlexibleSpacer();
    AutoLayout::EndRow();

    AutoLayout::BeginRow(nullptr);
    AutoLayout::Spacer(w);
    // Flips the flag on a click and, when a label is given, writes it over the button just laid
    // out, so the switch looks like the toolbar button it stands for.
    const auto toggle = [&](int icon, bool& value, Tarvik::String* label)
    {
        if (SwitchButton(icon, value))
            value = !value;
        if (label != nullptr)
            GUI::DrawLabel(GUILayoutUtility::LastRect(), label, lowerLeftFontStyle);
    };
    toggle(LogViewerImages::kClearOnNewSceneLoaded, showClearOnNewSceneLoadedButton, nullptr);
    toggle(LogViewerImages::kTime, showTimeButton, Text(Number(Time::get_realtimeSinceStartup())));
    toggle(LogViewerImages::kScene, showSceneButton, currentScene);
    toggle(LogViewerImages::kMemory, showMemButton, Text(Number(gcTotalMemory)));
    toggle(LogViewerImages::kFps, showFpsButton, fpsText);
    // Drawn apart from the helper because a text field rather than a label goes over it.
    if (SwitchButton(LogViewerImages::kSearch, showSearchText))
        showSearchText = !showSearchText;
    // Shown, not edited: typing goes into the toolbar's field.
    GUI::EditText(GUILayoutUtility::LastRect(), store->filterText, searchStyle);
    AutoLayout::FlexibleSpacer();
    AutoLayout::EndRow();
}
} // namespace Game
