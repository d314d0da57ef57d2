#pragma once
// Per-class message handlers. Classes register, per message, the native function that handles it;
// ResolveCallbacks then lets every class inherit the handlers it does not define and builds a bit matrix
// (message x class) so that dispatch decides with one bit test whether a component takes a message.

#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/RuntimeType.h"

class Object;

typedef void (*MessageCallback)(Object* receiver, int messageID, MessageData& data);
// Whether the receiver would really handle the message through its class's generic callback.
typedef bool (*MessageCanHandleCallback)(Object* receiver, int messageID);

class MessageHandler
{
public:
    static MessageHandler& Get();

    // Stores the root type (Object) and numbers the messages; once at start-up after class numbering.
    void Initialize(const RuntimeType* rootType);
    // From class initialise callbacks, before ResolveCallbacks.
    void SetClassMessageCallback(const RuntimeType* type, const MessageIdentifier& message, MessageCallback callback,
                                 const RuntimeType* parameterType);
    void SetClassGenericCallback(const RuntimeType* type, MessageCallback callback, MessageCanHandleCallback canHandle);
    void ResolveCallbacks();
    void Cleanup();

    bool HasMessageCallback(RuntimeTypeIndex classIndex, const MessageIdentifier& message) const
    {
        const uint32_t bit = static_cast<uint32_t>(message.messageID) * m_ClassCount + classIndex;
        return classIndex < m_ClassCount && (m_Matrix[bit / 32] >> (bit % 32)) & 1u;
    }
    void HandleMessage(RuntimeTypeIndex classIndex, Object* receiver, const MessageIdentifier& message,
                       MessageData& data) const;
    bool WillHandleMessage(Object* receiver, RuntimeTypeIndex classIndex, const MessageIdentifier& message) const;
    const MessageIdentifier& GetMessageByID(int messageID) const;

    uint32_t GetClassCount() const { return m_ClassCount; }
    uint32_t GetMessageCount() const { return m_MessageCount; }

    MessageHandler();
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

private:
    struct ClassEntry;

    void EnsureClassEntries(RuntimeTypeIndex classIndex);
    ClassEntry& Entry(RuntimeTypeIndex classIndex);

    const RuntimeType* m_RootType = nullptr;
    ClassEntry* m_Classes = nullptr;
    uint32_t m_ClassEntryCount = 0;
    uint32_t m_ClassCount = 0;
    uint32_t m_MessageCount = 0;
    uint32_t* m_Matrix = nullptr;
};

// Registering member functions as message handlers:
//   RegisterMessageCallback<&GameObject::OnLayersChanged>(kLayersChanged);        // void ()
//   RegisterMessageCallback<&MyComponent::OnAdded>(kDidAddComponent);              // void (Component*)
// The parameter type is taken from the method's signature (pointer parameters name their class).
namespace messagehandler
{
template <auto Method> struct MethodTraits;

template <class T, void (T::*Method)()> struct MethodTraits<Method>
{
    typedef T Class;
    static const RuntimeType* ParameterType() { return nullptr; }
    static void Call(Object* receiver, int, MessageData&) { (static_cast<T*>(receiver)->*Method)(); }
};

template <class T, class P, void (T::*Method)(P)> struct MethodTraits<Method>
{
    typedef T Class;
    static const RuntimeType* ParameterType() { return TypeOf<std::remove_cv_t<std::remove_pointer_t<P>>>(); }
    static void Call(Object* receiver, int, MessageData& data)
    {
        (static_cast<T*>(receiver)->*Method)(data.GetData<P>());
    }
};
} // namespace messagehandler

template <auto Method> void RegisterMessageCallback(const MessageIdentifier& message)
{
    typedef messagehandler::MethodTraits<Method> Traits;
    MessageHandler::Get().SetClassMessageCallback(TypeOf<typename Traits::Class>(), message, &Traits::Call,
                                                  Traits::ParameterType());
}
