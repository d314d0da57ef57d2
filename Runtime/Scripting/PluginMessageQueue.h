#pragma once
// Messages that native plug-ins (the shell's SDK bridges) post to scripts by game object, method and text:
// queued from any thread, delivered once per frame on the main thread by ProcessPluginMessages (player-loop
// system "PostLateUpdate/ProcessWebSendMessages"). Delivery problems are printed on the console; the poster
// never learns of them.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The argument of one message: none, an integer, a float, a text or an array of values. Owns its text and
// its array; copies are deep.
struct PluginMessageValue
{
    enum Type : int32_t
    {
        kNone = 0,
        kNull = 1,
        kInt = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };

    PluginMessageValue() = default;
    PluginMessageValue(const PluginMessageValue& other);
    PluginMessageValue& operator=(const PluginMessageValue& other);
    ~PluginMessageValue();

    void SetText(const char* value);
    // A new array of `count` values of type 1.
    void SetArray(int32_t count);

    int32_t type = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    uint32_t textLength = 0;
    char* text = nullptr;
    int32_t arrayCount = 0;
    PluginMessageValue* array = nullptr;

private:
    void Clear();
    void CopyFrom(const PluginMessageValue& other);
};

struct PluginMessage
{
    PluginMessage() = default;
    PluginMessage(const PluginMessage& other);
    PluginMessage& operator=(const PluginMessage& other);
    ~PluginMessage();

    void SetNames(const char* objectName, const char* methodName);

    uint32_t objectNameLength = 0;
    char* objectName = nullptr;
    uint32_t methodNameLength = 0;
    char* methodName = nullptr;
    PluginMessageValue argument;

private:
    void Clear();
    void CopyFrom(const PluginMessage& other);
};

class PluginMessageQueue
{
public:
    // Created on first use, never destroyed.
    static PluginMessageQueue& Get();

    Mutex lock;
    dynamic_array<PluginMessage> messages;

private:
    PluginMessageQueue();
};

// Any thread. Null names and a null message count as empty.
void PostPluginMessage(const char* objectName, const char* methodName, const char* message);
// Main thread, once per frame.
void ProcessPluginMessages();
// Values nested deeper than ten levels convert to null.
ScriptingObjectPtr PluginMessageValueToScript(const PluginMessageValue& value);
