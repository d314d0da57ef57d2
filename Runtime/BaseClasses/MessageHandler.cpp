/*
 * Keeps a table of message callbacks indexed by runtime type index and then by message ID, and
 * delivers messages through it. Initialize comes first, because the message count it reads sets
 * the width of every entry's arrays. Registrations then grow and fill the table, and
 * ResolveCallbacks copies handlers down from base classes and condenses the result into the bit
 * matrix. From then on a sender tests the matrix bit and calls HandleMessage only when it is set.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

struct MessageHandler::ClassEntry
{
    // Indexed by message ID; sized to the message count.
    MessageCallback* callbacks;
    const RuntimeType** parameterTypes;
    // Fallback for messages that have no entry in callbacks.
    MessageCallback generic;
    MessageCanHandleCallback canHandle;
    // The first entry of each growth owns the two blocks that hold the arrays of every entry it added.
    bool ownsArrays;
};

namespace
{
RuntimeStatic<MessageHandler> s_MessageHandler(kMemPermanent);

// The zero fill matters: a null callback is how the rest of the code recognises that nothing is
// registered. A count of 0 gives null.
template <class T> T* AllocateArray(size_t count)
{
    if (count == 0)
        return nullptr;
    void* memory = AllocateWithLabel(count * sizeof(T), alignof(T), kMemPermanent, 0, __FILE__, __LINE__);
    std::memset(memory, 0, count * sizeof(T));
    return static_cast<T*>(memory);
}
} // namespace

MessageHandler::ClassEntry& MessageHandler::Entry(RuntimeTypeIndex classIndex)
{
    return m_Classes[classIndex];
}

MessageHandler& MessageHandler::Get()
{
    return *s_MessageHandler;
}

MessageHandler::MessageHandler() = default;

MessageHandler::~MessageHandler()
{
    Cleanup();
}

// The count has to be read after the messages are numbered, since IDs are checked against it and
// the callback arrays are sized by it.
void MessageHandler::Initialize(const RuntimeType* rootType)
{
    m_RootType = rootType;
    MessageIdentifier::Initialize();
    m_MessageCount = static_cast<uint32_t>(GetMessageList().size());
}

// Grows the table to cover the index and, once the root type is known, the root's whole range.
// With a root at index 0 and a descendantCount of 300, asking for index 0 makes 300 entries, so
// later registrations inside that range allocate nothing.
void MessageHandler::EnsureClassEntries(RuntimeTypeIndex classIndex)
{
    uint32_t needed = classIndex + 1;
    if (m_RootType != nullptr)
        needed = std::max(needed, m_RootType->runtimeTypeIndex + m_RootType->descendantCount);
    if (needed <= m_ClassEntryCount)
        return;

    ClassEntry* entries = AllocateArray<ClassEntry>(needed);
    if (m_Classes != nullptr)
    {
        // The copied entries keep pointing at their old callback blocks, so only the table itself
        // is freed here.
        std::memcpy(entries, m_Classes, m_ClassEntryCount * sizeof(ClassEntry));
        FreeWithLabel(m_Classes, kMemPermanent);
    }
    // Two blocks for all the new entries instead of two arrays each: the first registration of start-up makes
    // the entries of every class at once.
    const size_t added = needed - m_ClassEntryCount;
    MessageCallback* callbacks = AllocateArray<MessageCallback>(added * m_MessageCount);
    const RuntimeType** parameterTypes = AllocateArray<const RuntimeType*>(added * m_MessageCount);
    for (uint32_t i = m_ClassEntryCount; i < needed; ++i)
    {
        // Each new entry gets its own slice of the shared blocks: growing from 10 entries with 50
        // messages, entry 12 starts at (12 - 10) * 50 = 100.
        const size_t offset = static_cast<size_t>(i - m_ClassEntryCount) * m_MessageCount;
        entries[i].callbacks = callbacks != nullptr ? callbacks + offset : nullptr;
        entries[i].parameterTypes = parameterTypes != nullptr ? parameterTypes + offset : nullptr;
        // Only this entry's pointers are the start of the blocks, which is what freeing them
        // requires.
        entries[i].ownsArrays = i == m_ClassEntryCount;
    }
    m_Classes = entries;
    m_ClassEntryCount = needed;
}

// A second registration for the same class and message replaces the first. A null parameter type
// means that the handler takes no parameter.
void MessageHandler::SetClassMessageCallback(const RuntimeType* type, const MessageIdentifier& message,
                                             MessageCallback callback, const RuntimeType* parameterType)
{
    if (message.messageID < 0 || static_cast<uint32_t>(message.messageID) >= m_MessageCount)
    {
        ErrorStringMsg("The message %s is not numbered; it cannot be registered for %s.", message.name,
                       type->className);
        return;
    }
    EnsureClassEntries(type->runtimeTypeIndex);
    ClassEntry& entry = Entry(type->runtimeTypeIndex);
    entry.callbacks[message.messageID] = callback;
    entry.parameterTypes[message.messageID] = parameterType;
}

void MessageHandler::SetClassGenericCallback(const RuntimeType* type, MessageCallback callback,
                                             MessageCanHandleCallback canHandle)
{
    EnsureClassEntries(type->runtimeTypeIndex);
    ClassEntry& entry = Entry(type->runtimeTypeIndex);
    entry.generic = callback;
    entry.canHandle = canHandle;
}

// Run this after the last registration: once copied, an inherited handler can't be told from the
// class's own, so a later change in a base class would not replace it.
void MessageHandler::ResolveCallbacks()
{
    // Makes the table exist even if no class has registered anything.
    EnsureClassEntries(0);
    const dynamic_array<MessageIdentifier*>& messages = GetMessageList();

    // Inherit from the nearest ancestor that defines a handler.
    for (uint32_t classIndex = 0; classIndex < m_ClassEntryCount; ++classIndex)
    {
        const RuntimeType* type = GetTypeByIndex(classIndex);
        if (type == nullptr)
            continue;
        ClassEntry& entry = m_Classes[classIndex];
        // Walks from the nearest base upwards and fills only empty places, so the nearest
        // definition wins. The order of classes does not matter, because a base resolved earlier
        // already holds its own nearest handlers.
        for (const RuntimeType* ancestor = type->base; ancestor != nullptr; ancestor = ancestor->base)
        {
            if (ancestor->runtimeTypeIndex >= m_ClassEntryCount)
                continue;
            const ClassEntry& inherited = m_Classes[ancestor->runtimeTypeIndex];
            for (uint32_t id = 0; id < m_MessageCount; ++id)
            {
                if (entry.callbacks[id] == nullptr)
                {
                    entry.callbacks[id] = inherited.callbacks[id];
                    entry.parameterTypes[id] = inherited.parameterTypes[id];
                }
            }
            // The two generic callbacks are inherited as a pair, so canHandle always comes from
            // the class that supplied generic.
            if (entry.generic == nullptr)
            {
                entry.generic = inherited.generic;
                entry.canHandle = inherited.canHandle;
            }
        }
    }

    m_ClassCount = m_ClassEntryCount;
    if (m_Matrix != nullptr)
        FreeWithLabel(m_Matrix, kMemPermanent);
    // One bit for each message and class, rounded up to whole words: 300 classes and 50 messages
    // need 15000 bits, which is 469 words.
    m_Matrix = AllocateArray<uint32_t>((static_cast<size_t>(m_ClassCount) * m_MessageCount + 31) / 32);

    for (uint32_t classIndex = 0; classIndex < m_ClassCount; ++classIndex)
    {
        const ClassEntry& entry = m_Classes[classIndex];
        for (uint32_t id = 0; id < m_MessageCount; ++id)
        {
            const MessageIdentifier& message = *messages[id];
            bool handles = false;
            if (entry.callbacks[id] != nullptr)
            {
                handles = true;
                const RuntimeType* registered = entry.parameterTypes[id];
                // A handler without a parameter fits any message. For a real mismatch the bit
                // stays clear, since the callback would read the payload as the wrong type.
                if (registered != nullptr && registered != message.parameterType)
                {
                    ErrorStringMsg("The message: %s in the class with type index: %d uses a parameter type "
                                   "that is different from the message's parameter type: %s != %s.",
                                   message.name, static_cast<int>(classIndex), registered->className,
                                   message.parameterType != nullptr ? message.parameterType->className : "null");
                    handles = false;
                }
            }
            else if (entry.generic != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0)
                handles = true;

            if (handles)
            {
                // Must match the formula in HasMessageCallback: with 300 classes, message 2 and
                // class 7 give bit 607, which is bit 31 of word 18.
                const uint32_t bit = id * m_ClassCount + classIndex;
                m_Matrix[bit / 32] |= 1u << (bit % 32);
            }
        }
    }
}

// Expects HasMessageCallback to have answered true; neither index is checked here. A specific
// callback takes precedence over the generic one.
void MessageHandler::HandleMessage(RuntimeTypeIndex classIndex, Object* receiver, const MessageIdentifier& message,
                                   MessageData& data) const
{
    const ClassEntry& entry = m_Classes[classIndex];
    MessageCallback callback = entry.callbacks[message.messageID];
    if (callback != nullptr)
        callback(receiver, message.messageID, data);
    else if (entry.generic != nullptr)
        entry.generic(receiver, message.messageID, data);
}

// Asks more than the matrix does: for a class that has only a generic callback, the receiver
// itself decides through canHandle, and without canHandle the answer is no.
bool MessageHandler::WillHandleMessage(Object* receiver, RuntimeTypeIndex classIndex,
                                       const MessageIdentifier& message) const
{
    if (classIndex >= m_ClassEntryCount)
        return false;
    const ClassEntry& entry = m_Classes[classIndex];
    if (entry.callbacks[message.messageID] != nullptr)
        return true;
    if (entry.generic == nullptr || (message.options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    return entry.canHandle != nullptr && entry.canHandle(receiver, message.messageID);
}

const MessageIdentifier& MessageHandler::GetMessageByID(int messageID) const
{
    return *GetMessageList()[messageID];
}

// The callback blocks go before the table, because their addresses are stored in its entries.
// Zeroing the counts makes HasMessageCallback answer false for every class and leaves the
// destructor's call no entries to walk.
void MessageHandler::Cleanup()
{
    for (uint32_t i = 0; i < m_ClassEntryCount; ++i)
    {
        if (!m_Classes[i].ownsArrays)
            continue;
        FreeWithLabel(m_Classes[i].callbacks, kMemPermanent);
        FreeWithLabel(m_Classes[i].parameterTypes, kMemPermanent);
    }
    FreeWithLabel(m_Classes, kMemPermanent);
    FreeWithLabel(m_Matrix, kMemPermanent);
    m_Classes = nullptr;
    m_Matrix = nullptr;
    m_ClassEntryCount = 0;
    m_ClassCount = 0;
    m_MessageCount = 0;
    m_RootType = nullptr;
}

// A message that the object's class does not handle is dropped silently.
void Object::SendMessageToSelf(Object* object, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler& handler = MessageHandler::Get();
    const RuntimeTypeIndex classIndex = object->GetRuntimeTypeIndex();
    if (handler.HasMessageCallback(classIndex, message))
        handler.HandleMessage(classIndex, object, message, data);
}
