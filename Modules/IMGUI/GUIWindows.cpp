/*
 * Keeps a display's GUI windows and hands them events around the script code that declares them.
 * BeginWindows runs at most one window for an input event, and on layout clears the used marks
 * that DeclareWindow sets again. EndWindows then draws the list on repaint, or on layout deletes
 * unmarked windows and runs the rest. RepaintModalWindow has to follow it, because the modal
 * window lives outside the ordered list. Windows run through RunWindow, which sets m_CurrentWindow
 * during the script call.
 */
#include "Modules/IMGUI/GUIWindows.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"

#include <algorithm>

namespace
{
const char* const kWindowsSource = "./Modules/IMGUI/GUIWindows";

// Left and top edges count as inside, right and bottom do not, so touching windows never both
// claim a point: x 10 with width 20 covers 10 but not 30. A zero size contains nothing.
bool RectContains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// The drawing state a window pass changes, put back afterwards.
struct SavedDrawingState
{
    explicit SavedDrawingState(GUIState& state)
        : color(state.m_Color), backgroundColor(state.m_BackgroundColor), contentColor(state.m_ContentColor),
          enabled(state.m_Enabled), matrix(state.m_GUIClipState.GetMatrix())
    {
    }
    void Restore(GUIState& state) const
    {
        state.m_Color = color;
        state.m_BackgroundColor = backgroundColor;
        state.m_ContentColor = contentColor;
        state.m_Enabled = enabled;
        state.m_GUIClipState.SetMatrix(state.GetEvent(), matrix);
    }
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
    Matrix4x4f matrix;
};

bool IsMouseType(int32_t type)
{
    return type == GUIEvent::kMouseUp || type == GUIEvent::kMouseMove || type == GUIEvent::kMouseDrag;
}
} // namespace

// Strong handles keep script objects alive, so they are dropped once an event is done with them.
// BeginWindows skips a window whose function handle is empty until it is declared again.
void GUIWindow::ReleaseHandles()
{
    function.Release();
    skin.Release();
    style.Release();
}

GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : m_Windows)
        ZORVA_DELETE(window, kMemEditorGui);
    if (m_ModalWindow != nullptr)
        ZORVA_DELETE(m_ModalWindow, kMemEditorGui);
}

GUIWindow* GUIWindowList::FindWindow(int32_t id)
{
    for (GUIWindow* window : m_Windows)
        if (window->id == id)
            return window;
    if (m_ModalWindow != nullptr && m_ModalWindow->id == id)
        return m_ModalWindow;
    return nullptr;
}

void GUIWindowList::DeleteWindow(GUIWindow* window)
{
    ZORVA_DELETE(window, kMemEditorGui);
}

// The front window has depth 0. A window to be raised gets depth -1, sorts before the rest, and
// the depths are then renumbered: raising the last of 0, 1, 2 gives -1, 0, 1, which becomes 0, 1,
// 2 again.
void GUIWindowList::SortWindows()
{
    std::sort(m_Windows.begin(), m_Windows.end(),
              [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->depth = int32_t(i);
    m_NeedsSort = 0;
}

Rectf GUIWindowList::DeclareWindow(GUIState& state, int32_t id, int32_t instanceID, const Rectf& rect,
                                   ScriptingObjectPtr function, const GUIContent& content, ScriptingObjectPtr style,
                                   ScriptingObjectPtr skin, bool forceRect, bool modal)
{
    GUIWindowList*& list = state.GetWindowList();
    if (list == nullptr)
        list = ZORVA_NEW(GUIWindowList, kMemEditorGui)();
    // m_CurrentWindow is set only while RunWindow calls a script function; a declaration at that
    // point could change the list that EndWindows is walking by index.
    if (list->m_CurrentWindow != nullptr)
    {
        DebugStringToFile("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in "
                          "a OnGUI code path.",
                          kWindowsSource, 116, kLogModeError);
        return Rectf(0, 0, 0, 0);
    }
    GUIWindow* window = nullptr;
    for (size_t i = 0; i < list->m_Windows.size(); ++i)
        if (list->m_Windows[i]->id == id)
        {
            window = list->m_Windows[i];
            // An existing window becomes modal by moving from the list to m_ModalWindow, so it has
            // one owner and keeps its control IDs. The erase leaves a gap in the depths, hence the
            // sort request.
            if (modal && list->m_ModalWindow == nullptr)
            {
                list->m_ModalWindow = window;
                list->m_Windows.erase(list->m_Windows.begin() + i);
                list->m_NeedsSort = 1;
            }
            else if (modal)
                DebugStringToFile("Attempting to show modal windows at once; the newer windows will not be modal",
                                  kWindowsSource, 164, kLogModeError);
            break;
        }
    if (window == nullptr && list->m_ModalWindow != nullptr && list->m_ModalWindow->id == id)
        window = list->m_ModalWindow;
    if (window == nullptr)
    {
        if (modal && list->m_ModalWindow != nullptr)
        {
            DebugStringToFile("You cannot show two modal windows at once", kWindowsSource, 125, kLogModeError);
            return rect;
        }
        window = ZORVA_NEW(GUIWindow, kMemEditorGui)();
        window->id = id;
        window->instanceID = instanceID;
        window->depth = -1;
        if (modal)
            list->m_ModalWindow = window;
        else
        {
            list->m_Windows.push_back(window);
            list->m_NeedsSort = 1;
        }
    }
    // After MoveWindow the stored rect wins over the script's once: moved to x 50 while the script
    // still passes 10, this call answers 50 for the script to keep, and the next call takes the
    // passed rect again.
    if (window->moved)
        window->moved = 0;
    else
        window->rect = rect;
    window->title = content;
    window->ReleaseHandles();
    window->style.AcquireStrong(style);
    window->function.AcquireStrong(function);
    window->skin.AcquireStrong(skin);
    window->used = 1;
    // The drawing state is copied because the window function runs later, when the state may hold
    // other colours or another matrix.
    window->enabled = state.m_Enabled != 0;
    window->color = state.m_Color;
    window->backgroundColor = state.m_BackgroundColor;
    window->contentColor = state.m_ContentColor;
    window->matrix = state.m_GUIClipState.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

// The list runs front to back, so the first hit is the topmost window. The matrix of the last
// window tested stays set, so callers must save and restore it.
GUIWindow* GUIWindowList::WindowUnderMouse(GUIState& state)
{
    GUIEvent& event = state.GetEvent();
    if (m_ModalWindow != nullptr && RectContains(m_ModalWindow->rect, event.mousePosition))
        return m_ModalWindow;
    for (GUIWindow* window : m_Windows)
    {
        // The window's matrix converts the absolute mouse into its space.
        state.m_GUIClipState.SetMatrix(event, window->matrix);
        if (RectContains(window->rect, event.mousePosition))
            return window;
    }
    return nullptr;
}

GUIWindow* GUIWindowList::WindowForEvent(GUIState& state, bool ignoreModal)
{
    GUIEvent& event = state.GetEvent();
    GUIWindow* modal = ignoreModal ? nullptr : m_ModalWindow;
    switch (event.type)
    {
    case GUIEvent::kMouseDown:
    {
        // Without a modal window, a press outside every window clears the focus and a press on one
        // raises it to the front. A modal window takes the press wherever it falls.
        m_FocusedWindow = -1;
        GUIWindow* window = modal != nullptr ? modal : WindowUnderMouse(state);
        if (window != nullptr)
        {
            window->depth = -1;
            m_FocusedWindow = window->id;
            SortWindows();
        }
        return window;
    }
    case GUIEvent::kMouseUp:
    case GUIEvent::kMouseMove:
    case GUIEvent::kMouseDrag:
        if (modal != nullptr)
            return modal;
        // While a control holds the mouse, a drag stays with the focused window even after the
        // pointer has left its rect; with no hot control, the window under the pointer gets the
        // event.
        return state.GetHotControl() == 0 ? WindowUnderMouse(state) : GetFocusedWindow(state);
    case GUIEvent::kScrollWheel:
    case GUIEvent::kDragUpdated:
    case GUIEvent::kDragPerform:
    case 15:
        return modal != nullptr ? modal : WindowUnderMouse(state);
    case GUIEvent::kRepaint:
        // This sets hover for the GUI outside the windows: blocked where a window covers the
        // mouse, and everywhere while a modal window is respected. Drawing waits for EndWindows,
        // so no window is returned.
        state.GetGlobalState().hoverAllowed =
            (ignoreModal || m_ModalWindow == nullptr) ? WindowUnderMouse(state) == nullptr : 0;
        return nullptr;
    case GUIEvent::kLayout:
        // DeclareWindow sets these marks again, so a window has to be declared between
        // BeginWindows and EndWindows of the layout pass to survive it.
        for (GUIWindow* window : m_Windows)
            window->used = 0;
        if (modal != nullptr)
            modal->used = 0;
        return nullptr;
    default:
        return modal != nullptr ? modal : GetFocusedWindow(state);
    }
}

GUIWindow* GUIWindowList::GetFocusedWindow(GUIState& state)
{
    GUIWindowList* list = state.GetWindowList();
    if (list == nullptr || list->m_FocusedWindow == -1)
        return nullptr;
    return list->FindWindow(list->m_FocusedWindow);
}

void GUIWindowList::BeginWindows(GUIState& state, bool resetClip, bool ignoreModal)
{
    GUIWindowList* list = state.GetWindowList();
    if (list == nullptr)
        return;
    GUIEvent& event = state.GetEvent();
    const SavedDrawingState saved(state);
    if (resetClip)
        state.m_GUIClipState.BeginFrame(event);
    if (list->m_NeedsSort)
        list->SortWindows();
    GUIWindow* window = list->WindowForEvent(state, ignoreModal);
    if (window != nullptr && !window->function.IsEmpty())
    {
        list->RunWindow(*window, state);
        if (!ignoreModal && list->m_ModalWindow != nullptr)
        {
            // The type is read after the run, so a change made by the window function is
            // respected. A remaining press or scroll becomes kIgnore to keep it from the GUI
            // behind the modal window; moves, drags and releases still pass while a control is
            // hot, so that it can finish.
            const int32_t type = event.type;
            if (type == GUIEvent::kMouseDown || type == GUIEvent::kScrollWheel ||
                (IsMouseType(type) && state.GetHotControl() == 0))
                event.type = GUIEvent::kIgnore;
        }
    }
    saved.Restore(state);
    if (resetClip)
        state.m_GUIClipState.EndFrame(event);
}

void GUIWindowList::EndWindows(GUIState& state, bool ignoreModal)
{
    GUIWindowList* list = state.GetWindowList();
    if (list == nullptr)
        return;
    GUIEvent& event = state.GetEvent();
    const SavedDrawingState saved(state);
    if (event.type == GUIEvent::kRepaint)
    {
        GUIWindow* under = list->m_ModalWindow != nullptr ? list->m_ModalWindow : list->WindowUnderMouse(state);
        // Back to front, so that nearer windows paint over farther ones. Hover is allowed only in
        // the window under the mouse, and in none of these while a modal window exists.
        for (size_t i = list->m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = list->m_Windows[i];
            state.GetGlobalState().hoverAllowed = window == under && list->m_ModalWindow == nullptr;
            list->RunWindow(*window, state);
        }
        state.GetGlobalState().hoverAllowed = ignoreModal || list->m_ModalWindow == nullptr;
    }
    else if (event.type == GUIEvent::kLayout)
    {
        bool focusedUsed = false;
        // Counting down keeps the indices still to be visited valid when an entry is erased.
        for (size_t i = list->m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = list->m_Windows[i];
            if (!window->used)
            {
                list->m_Windows.erase(list->m_Windows.begin() + i);
                list->DeleteWindow(window);
                list->m_NeedsSort = 1;
            }
            else if (window->id == list->m_FocusedWindow)
                focusedUsed = true;
        }
        if (!ignoreModal && list->m_ModalWindow != nullptr && !list->m_ModalWindow->used)
        {
            list->DeleteWindow(list->m_ModalWindow);
            list->m_ModalWindow = nullptr;
        }
        if (list->m_ModalWindow != nullptr && list->m_ModalWindow->id == list->m_FocusedWindow)
            focusedUsed = true;
        if (!focusedUsed)
            list->m_FocusedWindow = -1;
        if (list->m_NeedsSort)
            list->SortWindows();
        if (!ignoreModal && list->m_ModalWindow != nullptr)
            list->RunWindow(*list->m_ModalWindow, state);
        for (size_t i = 0; i < list->m_Windows.size(); ++i)
            list->RunWindow(*list->m_Windows[i], state);
    }
    saved.Restore(state);
    // Handles outlive a layout pass because the event after it needs them. When a modal window is
    // respected they are also kept here, until RepaintModalWindow has drawn it and releases them
    // all.
    if (event.type != GUIEvent::kLayout && (ignoreModal || list->m_ModalWindow == nullptr))
        ReleaseAllHandles(list);
}

void GUIWindowList::RepaintModalWindow(GUIState& state)
{
    GUIWindowList* list = state.GetWindowList();
    if (list == nullptr)
        return;
    GUIEvent& event = state.GetEvent();
    const SavedDrawingState saved(state);
    if (event.type == GUIEvent::kRepaint && list->m_ModalWindow != nullptr)
    {
        state.GetGlobalState().hoverAllowed = 1;
        list->RunWindow(*list->m_ModalWindow, state);
    }
    saved.Restore(state);
    if (event.type != GUIEvent::kLayout)
        ReleaseAllHandles(list);
}

void GUIWindowList::ReleaseAllHandles(GUIWindowList* list)
{
    if (list == nullptr)
        return;
    for (GUIWindow* window : list->m_Windows)
        window->ReleaseHandles();
    if (list->m_ModalWindow != nullptr)
        list->m_ModalWindow->ReleaseHandles();
}

Rectf GUIWindowList::GetWindowRect(GUIState& state, int32_t id)
{
    GUIWindowList* list = state.GetWindowList();
    GUIWindow* window = list != nullptr ? list->FindWindow(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0, 0, 0, 0);
}

void GUIWindowList::MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindowList* list = state.GetWindowList();
    GUIWindow* window = list != nullptr ? list->FindWindow(id) : nullptr;
    // An unchanged rect must not set moved, or the next declaration would ignore the rect passed
    // by the script.
    if (window == nullptr || window->rect == rect)
        return;
    window->rect = rect;
    window->moved = 1;
}

void GUIWindowList::RunWindow(GUIWindow& window, GUIState& state)
{
    GUIEvent& event = state.GetEvent();
    state.m_Color = window.color;
    state.m_BackgroundColor = window.backgroundColor;
    state.m_ContentColor = window.contentColor;
    state.m_Enabled = window.enabled;
    state.m_GUIClipState.SetMatrix(event, window.matrix);
    m_CurrentWindow = &window;
    const bool mouseInside = RectContains(window.rect, event.mousePosition);
    if (event.type == GUIEvent::kRepaint && mouseInside)
        state.m_IsMouseUsed = 1;
    const int32_t savedFocus = state.m_AllowKeyboardFocus;
    // Keyboard focus is open only to the focused window, and only if it was allowed outside; the
    // old value returns at the end.
    state.m_AllowKeyboardFocus = (window.id == m_FocusedWindow) && savedFocus;

    if (event.type == GUIEvent::kRepaint)
        if (GUIStyle* style = GUIStyle::FromScript(window.style.Resolve()))
            style->Draw(state, window.rect, window.title, mouseInside, false, window.id == m_FocusedWindow, false);

    state.m_GUIClipState.Push(event, window.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    GUIControlIDList* outer = state.m_CanvasGUIState;
    state.BeginOnGUI(window.controlIDs);
    ScriptingExceptionPtr exception = nullptr;
    Invoke_GUI_CallWindowDelegate(window.function.Resolve(), window.id, window.instanceID, window.skin.Resolve(),
                                  window.forceRect, window.rect.width, window.rect.height, window.style.Resolve(),
                                  &exception);
    // The exception arrives as a value instead of unwinding, so the restoring steps below run in
    // either case. It is logged only when EndGUIFromException does not claim it.
    if (exception != nullptr && !Invoke_GUIUtility_EndGUIFromException(exception))
        LogScriptingException(exception, 0, nullptr, false);
    state.EndOnGUI();
    state.m_CanvasGUIState = outer;
    state.m_GUIClipState.Pop(event);
    m_CurrentWindow = nullptr;
    state.m_AllowKeyboardFocus = savedFocus;
}
