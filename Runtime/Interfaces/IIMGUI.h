#pragma once
// The immediate-mode GUI module's services, reached through GetIIMGUI (null without the module), and the two
// records a GUI receiver (a script component with OnGUI) owns: its node in the receiver list and the list of
// control IDs its OnGUI allocates.

#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct GUIControlIDEntry
{
    int32_t hint;
    int32_t id;
    uint8_t focusable;
    Rectf rect;
};

// The control IDs of one receiver (or one window), matched by hint in call order pass after pass.
struct GUIControlIDList
{
    enum TabState : int32_t
    {
        kSearching = 1,
        kKeyboardControlSeen = 2,
        kNextFound = 3,
    };

    int32_t tabState = 0;
    int32_t firstFocusable = 0;
    int32_t lastFocusable = 0;
    int32_t previousFocusable = 0;
    int32_t nextFocusable = 0;
    int32_t firstKeyboardID = -1;
    int32_t lastKeyboardID = -1;
    uint8_t hasKeyboardControl = 0;
    dynamic_array<GUIControlIDEntry> entries{kMemDynamicArray};
    int32_t position = 0;

    // The start of a pass.
    void BeginPass()
    {
        tabState = kSearching;
        firstFocusable = lastFocusable = previousFocusable = nextFocusable = -1;
        hasKeyboardControl = 0;
        position = 0;
    }
};

// What the GUI asks of a receiver; the owner is the receiver's component.
struct GUIReceiverCalls
{
    // One OnGUI call; answers whether the event was used.
    bool (*call)(void* owner, int32_t layoutType, int32_t skinMode, int32_t displayIndex);
    GUIControlIDList* (*getControlIDList)(void* owner);
    bool (*usesLayout)(void* owner);
    uint32_t (*displayMask)(void* owner);
};

// A member of the receiver; the list is circular and the manager's sentinel is one node too.
struct GUIReceiverListNode
{
    GUIReceiverListNode* prev = nullptr;
    GUIReceiverListNode* next = nullptr;
    void* owner = nullptr;
    int32_t instanceID = 0;
    const GUIReceiverCalls* calls = nullptr;

    GUIReceiverListNode() = default;
    GUIReceiverListNode(const GUIReceiverListNode&) = delete;
    GUIReceiverListNode& operator=(const GUIReceiverListNode&) = delete;
    ~GUIReceiverListNode() { Unlink(); }

    bool IsLinked() const { return next != nullptr; }
    // A walk of the list in progress steps over a node that leaves it.
    void Unlink();
};

class IIMGUI
{
public:
    IIMGUI() = default;
    IIMGUI(const IIMGUI&) = delete;
    IIMGUI& operator=(const IIMGUI&) = delete;
    virtual ~IIMGUI() = default;

    // One OnGUI call of one component; answers whether the event was used.
    virtual bool RunOnGUI(int32_t displayIndex, GUIControlIDList& list, int32_t layoutType, int32_t skinMode,
                          ScriptingMethodPtr method, int32_t instanceID) = 0;
    virtual void AddGUIReceiver(GUIReceiverListNode& node) = 0;
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
    virtual void NotifyFirst() {}
    virtual void NotifySecond() {}
    virtual int32_t QueryZero() { return 0; }
    // The displays a class's OnGUI draws on, one bit each.
    virtual uint32_t GetGUITargetDisplayMask(ScriptingClassPtr klass) = 0;
};

// A walk over a receiver list: while it lives, a node that leaves moves its cursor past itself. Walks nest
// (a script may dispatch from inside OnGUI); each keeps its own cursor.
class GUIReceiverWalk
{
public:
    explicit GUIReceiverWalk(GUIReceiverListNode* first);
    ~GUIReceiverWalk();
    GUIReceiverWalk(const GUIReceiverWalk&) = delete;
    GUIReceiverWalk& operator=(const GUIReceiverWalk&) = delete;

    // The next node before `end`, or null.
    GUIReceiverListNode* Next(const GUIReceiverListNode* end);
    static void StepOver(const GUIReceiverListNode* leaving);

private:
    GUIReceiverListNode* m_Cursor;
    GUIReceiverWalk* m_Outer;
};
