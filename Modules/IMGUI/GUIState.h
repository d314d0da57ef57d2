#pragma once
// The immediate-mode GUI state of one display (0 to 7) and the process-wide part shared by all of them:
// control IDs and the hot control, keyboard focus with its named controls, the drawing colours and flags
// that the script side sets while OnGUI runs, the clip stack, and the current event. GetGUIState answers
// the state of the display whose event is being dispatched now (display 0 outside a dispatch).

#include "Modules/IMGUI/GUIClip.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Math/Color.h"

#include <cstdint>
#include <map>

class GUIWindowList;
class UTF16String;

struct GUIGlobalState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    uint8_t hoverAllowed = 1;
    uint8_t suspended = 0;
};

struct GUINamedControl
{
    int32_t controlID;
    int32_t windowID;
};
typedef std::map<core::string, GUINamedControl> GUINamedControls;

// Focus types of GetControlID: 0 and 2 are not focusable.
enum GUIFocusType : int32_t
{
    kGUIFocusPassive = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusNative = 2,
};

class GUIState
{
public:
    static constexpr int kDisplayCount = 8;

    explicit GUIState(int32_t displayIndex);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf* rect = nullptr);
    // The event type a control sees (scripts' Event.type and GetTypeForControl).
    int32_t GetEventType() const;
    int32_t GetTypeForControl(int32_t controlID) const;
    // The same for a type of another event record (a script event's own).
    int32_t FilterEventType(int32_t type) const;
    int32_t FilterTypeForControl(int32_t type, int32_t controlID) const;

    int32_t GetHotControl() const { return m_GlobalState->hotControl; }
    // Takes or releases the scripts' mouse capture first.
    void SetHotControl(int32_t controlID);
    int32_t GetKeyboardControl() const { return m_KeyboardControl; }
    void SetKeyboardControl(int32_t controlID) { m_KeyboardControl = controlID == -1 ? 0 : controlID; }
    void SetChanged(int32_t changed);
    // The state takes no ownership of the event.
    void SetEvent(GUIEvent* event);
    GUIEvent& GetEvent() { return *m_CurrentEvent; }
    const GUIEvent& GetEvent() const { return *m_CurrentEvent; }
    void SetMouseTooltip(const uint16_t* text, int32_t length);
    void SetKeyboardTooltip(const uint16_t* text, int32_t length);
    const UTF16String* GetMouseTooltip() const { return m_MouseTooltip; }
    const UTF16String* GetKeyboardTooltip() const { return m_KeyboardTooltip; }
    void ClearTooltipsAndName();
    // The name GetControlID gives to the next control.
    void SetNextControlName(const core::string& name);

    // The start and end of one OnGUI pass with a control-ID list.
    void BeginOnGUI(GUIControlIDList& list);
    void EndOnGUI();

    GUIWindowList*& GetWindowList() { return m_WindowList; }
    GUIGlobalState& GetGlobalState() { return *m_GlobalState; }
    int32_t GetDisplayIndex() const { return m_DisplayIndex; }

    int32_t m_KeyboardControl = 0;
    GUINamedControls m_NamedControls;
    GUIWindowList* m_WindowList = nullptr;
    ColorRGBAf m_Color{1, 1, 1, 1};
    ColorRGBAf m_BackgroundColor{1, 1, 1, 1};
    ColorRGBAf m_ContentColor{1, 1, 1, 1};
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    int32_t m_AllowKeyboardFocus = 1;
    core::string* m_PendingControlName = nullptr;
    UTF16String* m_MouseTooltip = nullptr;
    UTF16String* m_KeyboardTooltip = nullptr;
    GUIControlIDList* m_CanvasGUIState = nullptr;
    GUIClipState m_GUIClipState;
    int32_t m_IsMouseUsed = 0;
    GUIGlobalState* m_GlobalState = nullptr;
    GUIEvent* m_CurrentEvent = nullptr;
    uint8_t m_OwnsEvent = 0;
    int32_t m_OnGUIDepth = 0;
    float m_PixelsPerPoint = 1.0f;
    int32_t m_DisplayIndex = 0;
};

// Display 0 when no dispatch runs.
GUIState& GetGUIState();
GUIState& GetGUIStateForDisplay(int32_t displayIndex);
bool HasGUIStates();
// Refused (with a log entry) when the stack is full.
bool PushCurrentDisplay(int32_t displayIndex);
void PopCurrentDisplay();
// -1 when empty.
int32_t GetCurrentDisplayStackTop();

// Module start and end.
void CreateGUIStates();
void DestroyGUIStates();

// The next keyboard control over the lists in order, forward or backward; 0 when none is focusable.
int32_t FindNextKeyboardControl(GUIControlIDList* const* lists, int count, bool forward);
