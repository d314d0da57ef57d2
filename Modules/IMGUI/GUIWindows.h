#pragma once
// The GUI windows of one display: declared anew in every layout pass by script code, ordered front to
// back by clicks, handed the events they should see and run through their script window function. A
// window that a layout pass does not declare goes at that pass's end.

#include "Modules/IMGUI/GUIContent.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

class GUIState;

struct GUIWindow
{
    int32_t id = 0;
    int32_t instanceID = 0;
    GUIControlIDList controlIDs;
    Rectf rect{0, 0, 0, 0};
    int32_t depth = -1;
    GUIContent title;
    uint8_t used = 0;
    uint8_t moved = 0;
    uint8_t forceRect = 0;
    ScriptingGCHandle function;
    ScriptingGCHandle skin;
    ScriptingGCHandle style;
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    Matrix4x4f matrix = Matrix4x4f::identity;
    uint8_t enabled = 1;

    ~GUIWindow() { ReleaseHandles(); }
    void ReleaseHandles();
};

class GUIWindowList
{
public:
    GUIWindowList() = default;
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    // Creates the state's list when absent.
    static Rectf DeclareWindow(GUIState& state, int32_t id, int32_t instanceID, const Rectf& rect,
                               ScriptingObjectPtr function, const GUIContent& content, ScriptingObjectPtr style,
                               ScriptingObjectPtr skin, bool forceRect, bool modal);
    static void BeginWindows(GUIState& state, bool resetClip, bool ignoreModal);
    static void EndWindows(GUIState& state, bool ignoreModal);
    static void RepaintModalWindow(GUIState& state);
    static GUIWindow* GetFocusedWindow(GUIState& state);
    static Rectf GetWindowRect(GUIState& state, int32_t id);
    static void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
    // Releases the handles of every window of the state's list (the next layout pass declares them again).
    static void ReleaseAllHandles(GUIWindowList* list);

    GUIWindow* FindWindow(int32_t id);
    GUIWindow* GetCurrentWindow() const { return m_CurrentWindow; }
    GUIWindow* GetModalWindow() const { return m_ModalWindow; }
    int32_t GetFocusedWindowID() const { return m_FocusedWindow; }
    const dynamic_array<GUIWindow*>& GetWindows() const { return m_Windows; }
    void SortWindows();

private:
    GUIWindow* WindowForEvent(GUIState& state, bool ignoreModal);
    GUIWindow* WindowUnderMouse(GUIState& state);
    void RunWindow(GUIWindow& window, GUIState& state);
    void DeleteWindow(GUIWindow* window);

    dynamic_array<GUIWindow*> m_Windows{kMemEditorGui};
    int32_t m_FocusedWindow = -1;
    uint8_t m_NeedsSort = 0;
    GUIWindow* m_CurrentWindow = nullptr;
    GUIWindow* m_ModalWindow = nullptr;
};
