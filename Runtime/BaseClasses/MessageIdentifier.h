#pragma once
// A named engine message ("OnTriggerEnter", "OnDidAddComponent"). Each message is one static
// MessageIdentifier; start-up numbers them all: messages counted in the game objects' supported-messages
// mask (option kUseNotificationMask) get the IDs 0 to N-1, the others follow, each group by name.

#include <cstdint>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

class MessageIdentifier
{
public:
    enum Options : uint32_t
    {
        kNoOptions = 0,
        kSendToScripts = 1,
        kDontSendToDisabled = 4,
        kUseNotificationMask = 8,
    };

    // A parameter class that a module built later defines (the physics collider): named here and bound
    // to its class record when the messages are numbered, so that handlers registered with that class
    // pass the parameter check. Without such a class the parameter type stays null.
    struct ParameterClass
    {
        const char* className;
    };

    // Declares a message (static initialisation); it joins the message list when the start-up
    // callbacks run.
    MessageIdentifier(const char* name, uint32_t options, const RuntimeType* parameterType = nullptr,
                      const char* parameterTypeName = nullptr);
    MessageIdentifier(const char* name, uint32_t options, ParameterClass parameterClass);
    ~MessageIdentifier();
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    // Numbers the global message list; called by MessageHandler::Initialize.
    static void Initialize();
    // Checks, sorts and numbers the given list in place; returns the count N of mask messages.
    static uint32_t SortAndNumber(dynamic_array<MessageIdentifier*>& messages);

    const char* name;
    const char* parameterTypeName;
    const RuntimeType* parameterType;
    const char* parameterClassName;
    uint32_t options;
    int32_t messageID;

private:
    RuntimeInitCallbackRegistration m_StartupNode;
};

// The message list, ordered by ID once numbered.
const dynamic_array<MessageIdentifier*>& GetMessageList();
uint32_t GetMaskMessageCount();
