#include "Modules/IMGUI/GUIManager.h"

#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"

#include <utility>

namespace
{
GUIManager* s_Manager = nullptr;

MemoryPool& NodePool()
{
    return GetStaticMemoryPool<sizeof(GUIReceiverNode)>();
}

struct LayoutEntry
{
    void* owner;
    int32_t instanceID;
    const GUIReceiverCalls* calls;
};

// A receiver whose object went counts as not having used the event.
bool CallReceiver(void* owner, int32_t instanceID, const GUIReceiverCalls* calls, int32_t layoutType, int32_t display)
{
    if (owner == nullptr || calls == nullptr || calls->call == nullptr)
        return false;
    if (instanceID != 0 && Object::IDToPointer(instanceID) == nullptr)
        return false;
    return calls->call(owner, layoutType, 0, display);
}

GUIReceiverNode* MergeByDepth(GUIReceiverNode* a, GUIReceiverNode* b)
{
    GUIReceiverNode head{};
    GUIReceiverNode* tail = &head;
    while (a != nullptr && b != nullptr)
    {
        // Ties keep the first run's node first: the sort is stable.
        if (b->depth < a->depth)
        {
            tail->next = b;
            b = b->next;
        }
        else
        {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

GUIReceiverNode* SortChain(GUIReceiverNode* first)
{
    if (first == nullptr || first->next == nullptr)
        return first;
    GUIReceiverNode* slow = first;
    GUIReceiverNode* fast = first->next;
    while (fast != nullptr && fast->next != nullptr)
    {
        slow = slow->next;
        fast = fast->next->next;
    }
    GUIReceiverNode* second = slow->next;
    slow->next = nullptr;
    return MergeByDepth(SortChain(first), SortChain(second));
}
} // namespace

GUIManager::GUIManager()
{
    m_Receivers.prev = m_Receivers.next = &m_Receivers;
    for (int i = 0; i < GUIState::kDisplayCount; ++i)
        m_LastEvents[i].displayIndex = i;
}

GUIManager::~GUIManager()
{
    ClearSortedList();
    while (m_Receivers.next != &m_Receivers)
        m_Receivers.next->Unlink();
    m_Receivers.prev = m_Receivers.next = nullptr;
    for (GUIDisplayFocusState& focus : m_FocusStates)
        if (focus.windowList != nullptr)
            ZORVA_DELETE(focus.windowList, kMemEditorGui);
}

void GUIManager::AddReceiver(GUIReceiverListNode& node)
{
    if (&node == &m_Receivers)
        return;
    node.Unlink();
    node.prev = m_Receivers.prev;
    node.next = &m_Receivers;
    m_Receivers.prev->next = &node;
    m_Receivers.prev = &node;
}

void GUIManager::ClearSortedList()
{
    for (GUIReceiverNode* node = m_SortedFirst; node != nullptr;)
    {
        GUIReceiverNode* next = node->next;
        NodePool().Deallocate(node);
        node = next;
    }
    m_SortedFirst = m_SortedLast = nullptr;
    m_SortedCount = 0;
}

void GUIManager::AppendSorted(void* owner, int32_t instanceID, const GUIReceiverCalls* calls, int32_t depth)
{
    GUIReceiverNode* node = static_cast<GUIReceiverNode*>(NodePool().Allocate());
    if (node == nullptr)
        return;
    *node = GUIReceiverNode{m_SortedLast, nullptr, depth, owner, instanceID, calls};
    if (m_SortedLast != nullptr)
        m_SortedLast->next = node;
    else
        m_SortedFirst = node;
    m_SortedLast = node;
    ++m_SortedCount;
}

void GUIManager::SortByDepth()
{
    m_SortedFirst = SortChain(m_SortedFirst);
    GUIReceiverNode* prev = nullptr;
    for (GUIReceiverNode* node = m_SortedFirst; node != nullptr; node = node->next)
    {
        node->prev = prev;
        prev = node;
    }
    m_SortedLast = prev;
}

bool GUIManager::CallNode(const GUIReceiverNode& node, int32_t display)
{
    return CallReceiver(node.owner, node.instanceID, node.calls, 1, display);
}

void GUIManager::DispatchEvent(GUIEvent& source, bool isInputEvent)
{
    const int32_t d = source.displayIndex;
    if (d < 0 || d >= GUIState::kDisplayCount)
        return;
    // A script that dispatches from inside OnGUI again and again ends here instead of past the stack.
    if (!PushCurrentDisplay(d))
        return;
    GUIState& state = GetGUIStateForDisplay(d);
    state.m_PixelsPerPoint = 1.0f;
    // Without receivers no script can look at the event: the script side is left alone.
    if (HasReceivers())
        Invoke_Event_Internal_MakeMasterEventCurrent(d);
    GUIEvent& event = state.GetEvent();
    event = source;

    GUIDisplayFocusState& focus = m_FocusStates[d];
    state.m_KeyboardControl = focus.keyboardControl == -1 ? 0 : focus.keyboardControl;
    state.m_AllowKeyboardFocus = focus.allowKeyboardFocus;
    state.m_WindowList = focus.windowList;
    focus.windowList = nullptr;
    GUINamedControls setAside;
    std::swap(setAside, state.m_NamedControls);
    std::swap(state.m_NamedControls, focus.namedControls);

    if (!HasReceivers())
        m_MouseUsed = 0;
    else
    {
        if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->GetCursorLockMode() == 1)
            event.mousePosition = Vector2f(-10000.0f, -10000.0f);
        const int32_t originalType = event.type;
        int tabDirection = 0;
        if (event.type == GUIEvent::kKeyDown && (event.character == 9 || event.character == 25))
            tabDirection = (event.modifiers & GUIEvent::kShift) != 0 ? -1 : 1;

        dynamic_array<LayoutEntry> layoutList(kMemTempAlloc);
        bool used = false;
        {
            GUIReceiverWalk walk(m_Receivers.next);
            while (GUIReceiverListNode* node = walk.Next(&m_Receivers))
            {
                const GUIReceiverCalls* calls = node->calls;
                if (calls == nullptr)
                    continue;
                if (calls->displayMask != nullptr && (calls->displayMask(node->owner) & (1u << d)) == 0)
                    continue;
                if (calls->usesLayout != nullptr && calls->usesLayout(node->owner))
                    layoutList.push_back(LayoutEntry{node->owner, node->instanceID, calls});
                else if (!used)
                    used = CallReceiver(node->owner, node->instanceID, calls, 0, d);
            }
        }

        GUIWindowList* windows = state.m_WindowList;
        const bool hasModal = windows != nullptr && windows->GetModalWindow() != nullptr;
        ClearSortedList();

        if (!layoutList.empty())
        {
            const int32_t typeBefore = event.type;
            event.type = GUIEvent::kLayout;
            GUIWindowList::BeginWindows(state, true, !hasModal);
            for (const LayoutEntry& entry : layoutList)
            {
                if (entry.owner == nullptr)
                    continue;
                CallReceiver(entry.owner, entry.instanceID, entry.calls, 1, d);
                AppendSorted(entry.owner, entry.instanceID, entry.calls, state.m_Depth);
            }
            state.m_GUIClipState.BeginFrame(event);
            GUIWindowList::EndWindows(state, !hasModal);
            state.m_GUIClipState.EndFrame(event);
            SortByDepth();
            event.type = typeBefore;
        }

        if (isInputEvent)
        {
            state.m_IsMouseUsed = m_MouseUsed;
            if (!used && m_SortedCount > 0)
            {
                bool windowsHadEvent = false;
                int i = 1;
                for (GUIReceiverNode* node = m_SortedFirst; node != nullptr; node = node->next, ++i)
                {
                    bool windowsNow = false;
                    if (!windowsHadEvent && (hasModal || i == m_SortedCount || node->depth >= 1))
                    {
                        GUIWindowList::BeginWindows(state, true, !hasModal);
                        windowsHadEvent = windowsNow = true;
                    }
                    used = CallNode(*node, d);
                    if (windowsNow)
                        GUIWindowList::EndWindows(state, !hasModal);
                    if (used)
                        break;
                }
            }
            if (originalType == GUIEvent::kMouseDown && !used)
                state.m_KeyboardControl = 0;
            if (originalType == GUIEvent::kMouseDown || originalType == GUIEvent::kMouseUp)
                state.m_IsMouseUsed = state.m_IsMouseUsed || used;
        }
        else
        {
            m_MouseUsed = 0;
            state.m_IsMouseUsed = 0;
            GUIWindowList::BeginWindows(state, true, !hasModal);
            bool windowsDrawn = false;
            for (GUIReceiverNode* node = m_SortedLast; node != nullptr; node = node->prev)
            {
                CallNode(*node, d);
                if (!windowsDrawn && (node->prev == nullptr || node->prev->depth < 1))
                {
                    state.m_GUIClipState.BeginFrame(event);
                    GUIWindowList::EndWindows(state, !hasModal);
                    state.m_GUIClipState.EndFrame(event);
                    windowsDrawn = true;
                }
            }
            if (state.m_WindowList != nullptr && state.m_WindowList->GetModalWindow() != nullptr)
            {
                state.m_GUIClipState.BeginFrame(event);
                GUIWindowList::RepaintModalWindow(state);
                state.m_GUIClipState.EndFrame(event);
            }
        }

        if (tabDirection != 0 && !used && m_SortedCount > 0)
        {
            dynamic_array<GUIControlIDList*> lists(kMemTempAlloc);
            if (GUIWindow* focused = GUIWindowList::GetFocusedWindow(state))
                lists.push_back(&focused->controlIDs);
            else
                for (GUIReceiverNode* node = m_SortedFirst; node != nullptr; node = node->next)
                    if (node->calls->getControlIDList != nullptr)
                        if (GUIControlIDList* list = node->calls->getControlIDList(node->owner))
                            lists.push_back(list);
            int32_t next = FindNextKeyboardControl(lists.data(), int(lists.size()), tabDirection > 0);
            if (next == -1)
                next = 0;
            if (next != state.m_KeyboardControl)
                state.m_KeyboardControl = next;
        }

        m_MouseUsed = state.m_IsMouseUsed != 0;
        if (m_MouseUsed)
            Invoke_SendMouseEvents_SetMouseMoved();
    }
    source.type = event.type;

    focus.keyboardControl = state.m_KeyboardControl;
    focus.allowKeyboardFocus = state.m_AllowKeyboardFocus;
    focus.windowList = state.m_WindowList;
    state.m_WindowList = nullptr;
    GUIWindowList::ReleaseAllHandles(focus.windowList);
    std::swap(focus.namedControls, state.m_NamedControls);
    std::swap(state.m_NamedControls, setAside);
    PopCurrentDisplay();
}

void GUIManager::SendQueuedEvents()
{
    if (s_Manager == nullptr || !HasGUIStates())
        return;
    GUIEventManager& queue = GetEventQueue();
    for (int d = 0; d < GUIState::kDisplayCount; ++d)
        if (const GUIEvent* current = queue.GetCurrentEventForDisplay(d))
            s_Manager->m_LastEvents[d] = *current;
    dynamic_array<int> usedIndices(kMemTempAlloc);
    for (int i = 0; i < queue.GetEventCount(); ++i)
    {
        GUIEvent copy = queue.GetEventAtIndex(i);
        if (copy.type == GUIEvent::kMouseMove)
            continue;
        if ((copy.type == GUIEvent::kMouseDown || copy.type == GUIEvent::kMouseUp || copy.type == GUIEvent::kKeyDown) &&
            copy.displayIndex >= 0 && copy.displayIndex < GUIState::kDisplayCount)
            s_Manager->m_LastInputTime[copy.displayIndex] =
                GetTimeManagerPtr() != nullptr ? float(GetTimeManager().GetRealtimeSinceStartup()) : 0.0f;
        s_Manager->DispatchEvent(copy, true);
        if (copy.type == GUIEvent::kUsed)
            usedIndices.push_back(i);
    }
    for (size_t k = usedIndices.size(); k-- > 0;)
        if (usedIndices[k] < queue.GetEventCount())
            queue.RemoveEvent(usedIndices[k]);
}

void GUIManager::RepaintDisplay(int displayIndex)
{
    if (s_Manager == nullptr || !HasGUIStates() || displayIndex < 0 || displayIndex >= GUIState::kDisplayCount)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    GUIEvent repaint = s_Manager->m_LastEvents[displayIndex];
    repaint.type = GUIEvent::kRepaint;
    repaint.displayIndex = displayIndex;
    s_Manager->DispatchEvent(repaint, false);
}

GUIManager* GetGUIManagerPtr()
{
    return s_Manager;
}

GUIManager& GetGUIManager()
{
    return *s_Manager;
}

void CreateGUIManager()
{
    if (s_Manager == nullptr)
        s_Manager = ZORVA_NEW(GUIManager, kMemEditorGui)();
}

void DestroyGUIManager()
{
    if (s_Manager != nullptr)
        ZORVA_DELETE(s_Manager, kMemEditorGui);
    s_Manager = nullptr;
}
