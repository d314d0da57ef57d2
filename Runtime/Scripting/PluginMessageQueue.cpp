/*
 * Carries messages from any thread to script objects on the main thread. PostPluginMessage copies
 * names and text into a message and appends it to the single queue under its lock.
 * ProcessPluginMessages takes the same lock, finds each target object, converts the argument to a
 * script object, sends it and finally empties the list. Values and messages own their heap memory
 * and copy it deeply, so a poster may free its strings as soon as the post returns.
 */
#include "Runtime/Scripting/PluginMessageQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
// A NUL-terminated heap copy of `length` bytes; null for an empty text.
char* CopyText(const char* text, uint32_t length)
{
    // Empty text is stored as null without an allocation, so code that reads a stored text must
    // take null as empty.
    if (text == nullptr || length == 0)
        return nullptr;
    // One byte more than the length for the terminator: "abc" takes 4 bytes.
    char* copy = static_cast<char*>(ZORVA_MALLOC(kMemScriptManager, length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Takes the pointer by reference and resets it, so freeing the same field twice does no harm.
void FreeText(char*& text)
{
    if (text != nullptr)
        ZORVA_FREE(kMemScriptManager, text);
    text = nullptr;
}

uint32_t LengthOf(const char* text)
{
    return text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
}

// Nesting of the value being converted; main thread only.
int s_ConversionDepth = 0;
constexpr int kMaxConversionDepth = 10;
} // namespace

// ---- PluginMessageValue ----

PluginMessageValue::PluginMessageValue(const PluginMessageValue& other)
{
    CopyFrom(other);
}

PluginMessageValue& PluginMessageValue::operator=(const PluginMessageValue& other)
{
    // Without this test, assigning a value to itself would free the text and array before they are
    // copied.
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

PluginMessageValue::~PluginMessageValue()
{
    Clear();
}

// Leaves type and the two numbers as they are; CopyFrom overwrites them, and the destructor has no
// need to reset them.
void PluginMessageValue::Clear()
{
    FreeText(text);
    textLength = 0;
    if (array != nullptr)
    {
        // The elements were built by placement new in raw memory, so their destructors are called
        // by hand before the block is freed; each one frees its own nested array in turn.
        for (int32_t i = arrayCount - 1; i >= 0; --i)
            array[i].~PluginMessageValue();
        ZORVA_FREE(kMemScriptManager, array);
    }
    array = nullptr;
    arrayCount = 0;
}

void PluginMessageValue::CopyFrom(const PluginMessageValue& other)
{
    type = other.type;
    intValue = other.intValue;
    floatValue = other.floatValue;
    textLength = other.textLength;
    text = CopyText(other.text, other.textLength);
    arrayCount = 0;
    array = nullptr;
    if (other.array != nullptr && other.arrayCount > 0)
    {
        // SetArray constructs the elements first, so the assignments below work on live objects.
        // Each assignment comes back to CopyFrom, which copies nested arrays level by level.
        SetArray(other.arrayCount);
        for (int32_t i = 0; i < arrayCount; ++i)
            array[i] = other.array[i];
    }
}

// Does not touch type: the caller sets it, as PostPluginMessage does with kString.
void PluginMessageValue::SetText(const char* value)
{
    FreeText(text);
    textLength = LengthOf(value);
    text = CopyText(value, textLength);
}

void PluginMessageValue::SetArray(int32_t count)
{
    if (array != nullptr)
    {
        for (int32_t i = arrayCount - 1; i >= 0; --i)
            array[i].~PluginMessageValue();
        ZORVA_FREE(kMemScriptManager, array);
        array = nullptr;
    }
    // A zero or negative count leaves an empty array: -3 gives arrayCount 0 and a null pointer.
    arrayCount = count > 0 ? count : 0;
    if (arrayCount == 0)
        return;
    array = static_cast<PluginMessageValue*>(
        ZORVA_MALLOC(kMemScriptManager, sizeof(PluginMessageValue) * static_cast<size_t>(arrayCount)));
    for (int32_t i = 0; i < arrayCount; ++i)
    {
        new (&array[i]) PluginMessageValue();
        array[i].type = kNull;
    }
}

// ---- PluginMessage ----

PluginMessage::PluginMessage(const PluginMessage& other)
{
    CopyFrom(other);
}

PluginMessage& PluginMessage::operator=(const PluginMessage& other)
{
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

PluginMessage::~PluginMessage()
{
    Clear();
}

// Frees the names only. SetNames thereby keeps the argument already set, and assignment replaces
// it in CopyFrom.
void PluginMessage::Clear()
{
    FreeText(objectName);
    FreeText(methodName);
    objectNameLength = 0;
    methodNameLength = 0;
}

void PluginMessage::CopyFrom(const PluginMessage& other)
{
    objectNameLength = other.objectNameLength;
    objectName = CopyText(other.objectName, other.objectNameLength);
    methodNameLength = other.methodNameLength;
    methodName = CopyText(other.methodName, other.methodNameLength);
    argument = other.argument;
}

void PluginMessage::SetNames(const char* object, const char* method)
{
    Clear();
    objectNameLength = LengthOf(object);
    objectName = CopyText(object, objectNameLength);
    methodNameLength = LengthOf(method);
    methodName = CopyText(method, methodNameLength);
}

// ---- Queue ----

PluginMessageQueue::PluginMessageQueue() : messages(kMemScriptManager) {}

PluginMessageQueue& PluginMessageQueue::Get()
{
    // Posts may come from any thread before the first frame; the queue lives until the process ends.
    static PluginMessageQueue* s_Queue =
        new (ZORVA_MALLOC(kMemScriptManager, sizeof(PluginMessageQueue))) PluginMessageQueue();
    return *s_Queue;
}

void PostPluginMessage(const char* objectName, const char* methodName, const char* message)
{
    // Built before the lock is taken, so measuring and first copying the caller's strings does not
    // hold up other threads.
    PluginMessage posted;
    posted.SetNames(objectName, methodName);
    posted.argument.type = PluginMessageValue::kString;
    // The conversion of a kString value reads neither of these two numbers.
    posted.argument.intValue = -1;
    posted.argument.floatValue = -1.0f;
    posted.argument.SetText(message);

    PluginMessageQueue& queue = PluginMessageQueue::Get();
    Mutex::AutoLock lock(queue.lock);
    queue.messages.push_back(posted);
}

void ProcessPluginMessages()
{
    PluginMessageQueue& queue = PluginMessageQueue::Get();
    // Held until the function returns, so a post from another thread waits and cannot slip in
    // between the last size check and the emptying of the list, where it would be lost
    // undelivered.
    Mutex::AutoLock lock(queue.lock);
    // The count is read again after each message: receivers on this thread may post more for this step.
    for (size_t i = 0; i < queue.messages.size(); ++i)
    {
        // A copy: a post from a receiver may move the list.
        const PluginMessage message = queue.messages[i];
        // Empty names are stored as null, while the lookup and the console format need a real
        // string.
        const char* objectName = message.objectName != nullptr ? message.objectName : "";
        const char* methodName = message.methodName != nullptr ? message.methodName : "";
        GameObject* gameObject = FindGameObjectByPath(objectName);
        if (gameObject == nullptr)
        {
            PrintConsole("SendMessage: object %s not found!\n", objectName);
            // An undeliverable message is dropped with the rest of the list; the ones after it are
            // still sent.
            continue;
        }
        ScriptingObjectPtr argument = PluginMessageValueToScript(message.argument);
        if (!SendScriptingMessage(*gameObject, methodName, argument))
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
    }
    // Emptied only after the loop, so the indexes stay valid while receivers append. With three
    // messages and one more posted during the third, the loop goes on to index 3 before anything
    // is removed.
    while (!queue.messages.empty())
        queue.messages.pop_back();
}

ScriptingObjectPtr PluginMessageValueToScript(const PluginMessageValue& value)
{
    // The destructor lowers the depth on every way out, including the early return for values
    // nested too deeply.
    struct DepthScope
    {
        DepthScope() { ++s_ConversionDepth; }
        ~DepthScope() { --s_ConversionDepth; }
    } depth;
    // The outermost value is converted at depth 1, so depth 10 still converts and depth 11 gives
    // null.
    if (s_ConversionDepth > kMaxConversionDepth)
        return nullptr;
    switch (value.type)
    {
    case PluginMessageValue::kInt:
    {
        ScriptingClassPtr int32 = ScriptingClassFromName(ScriptingCorlibImage(), "System", "Int32");
        return int32 != nullptr ? ScriptingObjectBox(int32, &value.intValue) : nullptr;
    }
    case PluginMessageValue::kFloat:
    {
        ScriptingClassPtr single = ScriptingClassFromName(ScriptingCorlibImage(), "System", "Single");
        return single != nullptr ? ScriptingObjectBox(single, &value.floatValue) : nullptr;
    }
    // SetText stores empty text as null, so a null text becomes an empty script string here and
    // not a null argument.
    case PluginMessageValue::kString:
        return reinterpret_cast<ScriptingObjectPtr>(
            value.text != nullptr ? ScriptingStringNewLen(value.text, value.textLength) : ScriptingStringNew(""));
    case PluginMessageValue::kArray:
    {
        ScriptingClassPtr objectClass = ScriptingClassFromName(ScriptingCorlibImage(), "System", "Object");
        ScriptingArrayPtr array = ScriptingArrayNew(objectClass, sizeof(ScriptingObjectPtr), value.arrayCount);
        // If no array could be made, the loop is skipped and null is returned. An element nested
        // too deeply becomes a null entry, while its neighbours keep their places and values.
        for (int32_t i = 0; array != nullptr && i < value.arrayCount; ++i)
            ScriptingArraySetRef(array, i, PluginMessageValueToScript(value.array[i]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    // kNone, kNull and unknown type numbers end here; the message is still sent, with a null
    // argument.
    default:
        return nullptr;
    }
}
