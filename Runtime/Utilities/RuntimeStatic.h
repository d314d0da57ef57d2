#pragma once
// Start-up and shutdown without work in static constructors. A unit that needs global set-up registers a
// node with RuntimeInitCallbacks during static initialisation; the player runs every initialise function in
// order at start-up and every clean-up function in reverse order at shutdown. Globals that need memory are
// RuntimeStatic objects: created on first access or by their start-up callback, whichever comes first, and
// destroyed by their clean-up callback.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

struct RuntimeInitCallbackNode
{
    typedef void (*Function)(void* userData);

    int order;
    Function initialize;
    Function cleanup;
    void* userData;
    bool done;
    RuntimeInitCallbackNode* next;
    RuntimeInitCallbackNode* previous;
};

class RuntimeInitCallbacks
{
public:
    // Smaller orders initialise earlier and clean up later; equal orders go by node address.
    static void Register(RuntimeInitCallbackNode& node, RuntimeInitCallbackNode::Function initialize,
                         RuntimeInitCallbackNode::Function cleanup, int order, void* userData);
    static void Unregister(RuntimeInitCallbackNode& node);
    // Runs the initialise function of every node not yet done; calling again runs only newer nodes.
    static void ExecuteInitializations();
    // Runs the clean-up function of every done node, last first.
    static void ExecuteCleanups();
};

// Registers a node for the whole life of the process; declare one as a static in the unit that needs it.
class RuntimeInitCallbackRegistration
{
public:
    RuntimeInitCallbackRegistration(RuntimeInitCallbackNode::Function initialize,
                                    RuntimeInitCallbackNode::Function cleanup, int order, void* userData = nullptr)
    {
        RuntimeInitCallbacks::Register(m_Node, initialize, cleanup, order, userData);
    }
    ~RuntimeInitCallbackRegistration() { RuntimeInitCallbacks::Unregister(m_Node); }
    RuntimeInitCallbackRegistration(const RuntimeInitCallbackRegistration&) = delete;
    RuntimeInitCallbackRegistration& operator=(const RuntimeInitCallbackRegistration&) = delete;

private:
    RuntimeInitCallbackNode m_Node;
};

// The untyped record of a lazily created global.
class RuntimeStaticBase
{
public:
    static constexpr size_t kNameCapacity = 32;
    typedef void* (*Construct)(void* memory, MemLabelId label);
    typedef void (*Destruct)(void* object);

    RuntimeStaticBase(MemLabelId label, size_t alignment, const char* areaName, const char* objectName, size_t size,
                      Construct construct, Destruct destruct);
    ~RuntimeStaticBase();
    RuntimeStaticBase(const RuntimeStaticBase&) = delete;
    RuntimeStaticBase& operator=(const RuntimeStaticBase&) = delete;

    // Creates the object once, whichever threads ask at the same time.
    void Initialize();
    // Runs the destructor, frees the object under the label and forgets it.
    void Destroy();
    // Copies both names, null counting as empty, cut to 31 characters.
    void SetNames(const char* areaName, const char* objectName);

    void* GetRaw() const { return m_Object.load(std::memory_order_acquire); }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

private:
    static void InitializeCallback(void* self) { static_cast<RuntimeStaticBase*>(self)->Initialize(); }
    static void CleanupCallback(void* self) { static_cast<RuntimeStaticBase*>(self)->Destroy(); }

    std::atomic<void*> m_Object{nullptr};
    MemLabelId m_Label;
    size_t m_Alignment;
    char m_AreaName[kNameCapacity];
    char m_ObjectName[kNameCapacity];
    RuntimeInitCallbackNode m_Node;
    ReadWriteSpinLock m_Lock;
    size_t m_Size;
    Construct m_Construct;
    Destruct m_Destruct;
};

// A global object of type T, made with T(label) when T takes its label, else T().
template <class T> class RuntimeStatic : public RuntimeStaticBase
{
public:
    explicit RuntimeStatic(MemLabelId label, size_t alignment = alignof(T), const char* areaName = nullptr,
                           const char* objectName = nullptr)
        : RuntimeStaticBase(label, alignment, areaName, objectName, sizeof(T), &ConstructT, &DestructT)
    {
    }

    T* Get()
    {
        void* object = GetRaw();
        if (!object)
        {
            Initialize();
            object = GetRaw();
        }
        return static_cast<T*>(object);
    }
    // The object when it exists; never creates it.
    T* GetIfExists() const { return static_cast<T*>(GetRaw()); }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

private:
    static void* ConstructT(void* memory, MemLabelId label)
    {
        if constexpr (std::is_constructible<T, MemLabelId>::value)
            return new (memory) T(label);
        else
            return new (memory) T();
    }
    static void DestructT(void* object) { static_cast<T*>(object)->~T(); }
};
