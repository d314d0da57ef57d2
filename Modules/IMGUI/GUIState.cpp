#include "Modules/IMGUI/GUIState.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"

namespace
{
constexpr int kDisplayStackSize = 128;

GUIState* s_States[GUIState::kDisplayCount] = {};
GUIGlobalState* s_GlobalState = nullptr;
int32_t s_DisplayStack[kDisplayStackSize];
int32_t s_DisplayStackTop = -1;

bool IsFocusable(int32_t focusType)
{
    return focusType == kGUIFocusKeyboard || focusType > kGUIFocusNative;
}

void ReplaceTooltip(UTF16String*& slot, const uint16_t* text, int32_t length)
{
    if (slot == nullptr)
        slot = ZORVA_NEW(UTF16String, kMemEditorGui)();
    slot->AssignUnits(text, length);
}

void FreeTooltip(UTF16String*& slot)
{
    if (slot != nullptr)
        ZORVA_DELETE(slot, kMemEditorGui);
    slot = nullptr;
}
} // namespace

GUIState::GUIState(int32_t displayIndex) : m_GlobalState(s_GlobalState), m_DisplayIndex(displayIndex)
{
    m_CurrentEvent = ZORVA_NEW(GUIEvent, kMemEditorGui)(displayIndex);
    m_OwnsEvent = 1;
}

GUIState::~GUIState()
{
    SetEvent(nullptr);
    ClearTooltipsAndName();
    if (m_WindowList != nullptr)
        ZORVA_DELETE(m_WindowList, kMemEditorGui);
}

void GUIState::SetEvent(GUIEvent* event)
{
    if (event == m_CurrentEvent)
        return;
    if (m_OwnsEvent && m_CurrentEvent != nullptr)
        ZORVA_DELETE(m_CurrentEvent, kMemEditorGui);
    m_OwnsEvent = 0;
    m_CurrentEvent = event;
}

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf* rect)
{
    GUIControlIDList* list = m_CanvasGUIState;
    if (list == nullptr)
        return m_GlobalState->nextControlID++;
    const int32_t type = m_CurrentEvent->type;
    if (type == GUIEvent::kUsed)
        return -1;
    const bool focusable = IsFocusable(focusType);

    int32_t id = 0;
    int32_t matched = -1;
    for (int32_t i = list->position; i < int32_t(list->entries.size()); ++i)
        if (list->entries[i].hint == hint)
        {
            matched = i;
            break;
        }
    if (matched >= 0)
    {
        list->position = matched + 1;
        id = list->entries[matched].id;
    }
    if (matched < 0 || id == 0)
    {
        // A matched entry with ID 0 gets a fresh entry of its own.
        id = m_GlobalState->nextControlID++;
        list->entries.push_back(GUIControlIDEntry{hint, id, uint8_t(focusable), Rectf(-1, -1, -1, -1)});
        matched = int32_t(list->entries.size()) - 1;
        list->position = int32_t(list->entries.size());
        if (focusable)
        {
            if (list->firstKeyboardID == -1)
                list->firstKeyboardID = id;
            list->lastKeyboardID = id;
        }
    }

    if (type == GUIEvent::kKeyDown && m_Enabled == 1)
    {
        if (focusable)
        {
            if (list->tabState == GUIControlIDList::kKeyboardControlSeen)
            {
                list->nextFocusable = id;
                list->tabState = GUIControlIDList::kNextFound;
            }
            else if (list->tabState == GUIControlIDList::kSearching)
            {
                if (list->firstFocusable == -1)
                    list->firstFocusable = id;
                if (id == m_KeyboardControl)
                {
                    list->tabState = GUIControlIDList::kKeyboardControlSeen;
                    list->hasKeyboardControl = 1;
                }
                else
                    list->previousFocusable = id;
            }
            list->lastFocusable = id;
        }
        else if (id == m_KeyboardControl)
        {
            list->tabState = GUIControlIDList::kKeyboardControlSeen;
            list->hasKeyboardControl = 1;
        }
    }

    if (rect != nullptr && type != GUIEvent::kLayout && type != GUIEvent::kUsed && focusType != kGUIFocusPassive &&
        focusType != kGUIFocusNative)
        list->entries[matched].rect = *rect;

    if (m_PendingControlName != nullptr)
    {
        for (auto it = m_NamedControls.begin(); it != m_NamedControls.end();)
            it = it->second.controlID == id ? m_NamedControls.erase(it) : std::next(it);
        const GUIWindow* window = m_WindowList != nullptr ? m_WindowList->GetCurrentWindow() : nullptr;
        m_NamedControls[*m_PendingControlName] = GUINamedControl{id, window != nullptr ? window->id : -1};
        ZORVA_DELETE(m_PendingControlName, kMemEditorGui);
        m_PendingControlName = nullptr;
    }
    return id;
}

int32_t GUIState::GetEventType() const
{
    return FilterEventType(m_CurrentEvent->type);
}

int32_t GUIState::FilterEventType(int32_t type) const
{
    if (m_Enabled != 0)
    {
        const bool mouseOnly = type == GUIEvent::kMouseDown || type == GUIEvent::kMouseUp ||
                               type == GUIEvent::kDragUpdated || type == GUIEvent::kDragPerform || type == 16;
        if (mouseOnly && !m_GUIClipState.IsMouseInsideVisibleRect())
            return GUIEvent::kIgnore;
        return type;
    }
    if (type == GUIEvent::kRepaint || type == GUIEvent::kLayout || type == GUIEvent::kUsed)
        return type;
    return GUIEvent::kIgnore;
}

int32_t GUIState::GetTypeForControl(int32_t controlID) const
{
    return FilterTypeForControl(m_CurrentEvent->type, controlID);
}

int32_t GUIState::FilterTypeForControl(int32_t type, int32_t controlID) const
{
    const int32_t hot = m_GlobalState->hotControl;
    if (hot == 0)
        return FilterEventType(type);
    if (type > 21)
        return type;
    const bool inside = m_GUIClipState.IsMouseInsideVisibleRect();
    if ((type >= GUIEvent::kMouseDown && type <= GUIEvent::kMouseDrag) || type == 20 || type == 21)
    {
        if (m_Enabled == 0)
            return GUIEvent::kIgnore;
        return inside || controlID == hot ? type : GUIEvent::kIgnore;
    }
    if (type >= GUIEvent::kKeyDown && type <= GUIEvent::kScrollWheel)
    {
        if (m_Enabled == 0)
            return GUIEvent::kIgnore;
        if (controlID == hot || inside)
            return type;
        return controlID == m_KeyboardControl ? type : GUIEvent::kIgnore;
    }
    return type;
}

void GUIState::SetHotControl(int32_t controlID)
{
    // A script exception of the capture hooks lands in a slot of its own and is dropped: the ID is stored
    // all the same.
    ScriptingExceptionPtr dropped = nullptr;
    if (controlID != 0)
        Invoke_GUIUtility_TakeCapture(&dropped);
    else
        Invoke_GUIUtility_RemoveCapture(&dropped);
    m_GlobalState->hotControl = controlID;
}

void GUIState::SetChanged(int32_t changed)
{
    const int32_t old = m_Changed;
    m_Changed = changed;
    if (changed != old)
        Invoke_GUIUtility_MarkGUIChanged();
}

void GUIState::SetMouseTooltip(const uint16_t* text, int32_t length)
{
    ReplaceTooltip(m_MouseTooltip, text, length);
}

void GUIState::SetKeyboardTooltip(const uint16_t* text, int32_t length)
{
    ReplaceTooltip(m_KeyboardTooltip, text, length);
}

void GUIState::ClearTooltipsAndName()
{
    FreeTooltip(m_MouseTooltip);
    FreeTooltip(m_KeyboardTooltip);
    if (m_PendingControlName != nullptr)
        ZORVA_DELETE(m_PendingControlName, kMemEditorGui);
    m_PendingControlName = nullptr;
}

void GUIState::SetNextControlName(const core::string& name)
{
    if (m_PendingControlName == nullptr)
        m_PendingControlName = ZORVA_NEW(core::string, kMemEditorGui)(name);
    else
        *m_PendingControlName = name;
}

void GUIState::BeginOnGUI(GUIControlIDList& list)
{
    m_CanvasGUIState = &list;
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    list.BeginPass();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    ClearTooltipsAndName();
    m_CanvasGUIState = nullptr;
    --m_OnGUIDepth;
}

GUIState& GetGUIStateForDisplay(int32_t displayIndex)
{
    return *s_States[displayIndex];
}

GUIState& GetGUIState()
{
    return *s_States[s_DisplayStackTop < 0 ? 0 : s_DisplayStack[s_DisplayStackTop]];
}

bool HasGUIStates()
{
    return s_States[0] != nullptr;
}

bool PushCurrentDisplay(int32_t displayIndex)
{
    if (s_DisplayStackTop + 1 >= kDisplayStackSize)
    {
        ErrorString("GUI Error: too many nested GUI event dispatches; the event is not dispatched.");
        return false;
    }
    s_DisplayStack[++s_DisplayStackTop] = displayIndex;
    return true;
}

void PopCurrentDisplay()
{
    if (s_DisplayStackTop >= 0)
        --s_DisplayStackTop;
}

int32_t GetCurrentDisplayStackTop()
{
    return s_DisplayStackTop;
}

void CreateGUIStates()
{
    if (s_GlobalState == nullptr)
        s_GlobalState = ZORVA_NEW(GUIGlobalState, kMemEditorGui)();
    for (int i = 0; i < GUIState::kDisplayCount; ++i)
        if (s_States[i] == nullptr)
            s_States[i] = ZORVA_NEW(GUIState, kMemEditorGui)(i);
    s_DisplayStackTop = -1;
}

void DestroyGUIStates()
{
    for (GUIState*& state : s_States)
        if (state != nullptr)
        {
            ZORVA_DELETE(state, kMemEditorGui);
            state = nullptr;
        }
    if (s_GlobalState != nullptr)
        ZORVA_DELETE(s_GlobalState, kMemEditorGui);
    s_GlobalState = nullptr;
    s_DisplayStackTop = -1;
}

int32_t FindNextKeyboardControl(GUIControlIDList* const* lists, int count, bool forward)
{
    if (count <= 0)
        return 0;
    int found = -1;
    for (int i = 0; i < count; ++i)
        if (lists[i]->hasKeyboardControl)
        {
            found = i;
            break;
        }
    if (forward)
    {
        if (found >= 0 && lists[found]->nextFocusable != -1)
            return lists[found]->nextFocusable;
        const int start = found >= 0 ? (found + 1) % count : 0;
        for (int step = 0; step < count; ++step)
        {
            const GUIControlIDList* list = lists[(start + step) % count];
            if (list->firstFocusable != -1)
                return list->firstFocusable;
        }
        return 0;
    }
    if (found >= 0 && lists[found]->previousFocusable != -1)
        return lists[found]->previousFocusable;
    const int start = found >= 0 ? (found - 1 + count) % count : count - 1;
    for (int step = 0; step < count; ++step)
    {
        const GUIControlIDList* list = lists[(start - step + count) % count];
        if (list->lastFocusable != -1)
            return list->lastFocusable;
    }
    return 0;
}
