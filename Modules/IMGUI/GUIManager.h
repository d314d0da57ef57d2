#pragma once
// The registry of GUI receivers and the dispatch of one event to all of them: receivers that lay out get a
// layout pass first and are then ordered by the depth they set, windows get the event in between, and a
// Tab key moves keyboard focus across every receiver's controls. Once per frame the queued input events
// are sent; once per display and frame a repaint is.

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Interfaces/IIMGUI.h"

struct GUIReceiverNode
{
    GUIReceiverNode* prev;
    GUIReceiverNode* next;
    int32_t depth;
    void* owner;
    int32_t instanceID;
    const GUIReceiverCalls* calls;
};

struct GUIDisplayFocusState
{
    int32_t keyboardControl = 0;
    int32_t allowKeyboardFocus = 1;
    GUIWindowList* windowList = nullptr;
    GUINamedControls namedControls;
};

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    void AddReceiver(GUIReceiverListNode& node);
    // The queued-events hook: every queued event but mouse moves, used ones removed afterwards.
    static void SendQueuedEvents();
    // The repaint hook of one display.
    static void RepaintDisplay(int displayIndex);
    void DispatchEvent(GUIEvent& event, bool isInputEvent);

    bool GetMouseUsed() const { return m_MouseUsed != 0; }
    float GetLastInputTime(int display) const { return m_LastInputTime[display]; }
    GUIEvent& GetLastEvent(int display) { return m_LastEvents[display]; }
    GUIDisplayFocusState& GetFocusState(int display) { return m_FocusStates[display]; }
    int32_t GetSortedCount() const { return m_SortedCount; }
    bool HasReceivers() const { return m_Receivers.next != &m_Receivers; }

private:
    void ClearSortedList();
    void AppendSorted(void* owner, int32_t instanceID, const GUIReceiverCalls* calls, int32_t depth);
    void SortByDepth();
    bool CallNode(const GUIReceiverNode& node, int32_t display);

    GUIReceiverListNode m_Receivers;
    uint8_t m_MouseUsed = 0;
    GUIReceiverNode* m_SortedFirst = nullptr;
    GUIReceiverNode* m_SortedLast = nullptr;
    int32_t m_SortedCount = 0;
    float m_LastInputTime[GUIState::kDisplayCount] = {};
    GUIEvent m_LastEvents[GUIState::kDisplayCount];
    GUIDisplayFocusState m_FocusStates[GUIState::kDisplayCount];
};

// Null outside the module's life.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();
void CreateGUIManager();
void DestroyGUIManager();
