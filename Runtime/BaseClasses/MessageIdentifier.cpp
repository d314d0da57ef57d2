#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
typedef dynamic_array<MessageIdentifier*> MessageList;
MessageList* s_MessageList = nullptr;
uint32_t s_MaskMessageCount = 0;

void CreateMessageList(void*)
{
    if (s_MessageList == nullptr)
        s_MessageList = ZORVA_NEW(MessageList, kMemPermanent)(kMemPermanent);
}

void DestroyMessageList(void*)
{
    if (s_MessageList == nullptr)
        return;
    for (MessageIdentifier* message : *s_MessageList)
        message->messageID = -1;
    ZORVA_DELETE(s_MessageList, kMemPermanent);
    s_MessageList = nullptr;
    s_MaskMessageCount = 0;
}

RuntimeInitCallbackRegistration s_MessageListCallbacks(&CreateMessageList, &DestroyMessageList, -1);

void AppendToMessageList(void* userData)
{
    CreateMessageList(nullptr);
    s_MessageList->push_back(static_cast<MessageIdentifier*>(userData));
}

bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* messageName, uint32_t messageOptions, const RuntimeType* type,
                                     const char* typeName)
    : name(messageName), parameterTypeName(typeName), parameterType(type), parameterClassName(nullptr),
      options(messageOptions), messageID(-1), m_StartupNode(&AppendToMessageList, nullptr, 0, this)
{
}

MessageIdentifier::MessageIdentifier(const char* messageName, uint32_t messageOptions, ParameterClass parameterClass)
    : name(messageName), parameterTypeName(nullptr), parameterType(nullptr),
      parameterClassName(parameterClass.className), options(messageOptions), messageID(-1),
      m_StartupNode(&AppendToMessageList, nullptr, 0, this)
{
}

MessageIdentifier::~MessageIdentifier() = default;

uint32_t MessageIdentifier::SortAndNumber(dynamic_array<MessageIdentifier*>& messages)
{
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const MessageIdentifier& later = *messages[i];
        for (size_t j = 0; j < i; ++j)
        {
            const MessageIdentifier& first = *messages[j];
            if (std::strcmp(first.name, later.name) != 0)
                continue;
            const char* conflict = "There are conflicting definitions of the message: %s. The parameter of one "
                                   "message has to be the same across all definitions of that message.";
            if (first.parameterType != later.parameterType)
                ErrorStringMsg(conflict, later.name);
            if (!SameText(first.parameterTypeName, later.parameterTypeName))
                ErrorStringMsg(conflict, later.name);
            if (first.options != later.options)
                ErrorStringMsg("There are conflicting options of the message: %s", later.name);
            break;
        }
    }

    std::stable_sort(messages.begin(), messages.end(),
                     [](const MessageIdentifier* a, const MessageIdentifier* b)
                     {
                         const bool aMask = (a->options & kUseNotificationMask) != 0;
                         const bool bMask = (b->options & kUseNotificationMask) != 0;
                         if (aMask != bMask)
                             return aMask;
                         return std::strcmp(a->name, b->name) < 0;
                     });

    uint32_t maskCount = 0;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        messages[i]->messageID = static_cast<int32_t>(i);
        if ((messages[i]->options & kUseNotificationMask) != 0)
            ++maskCount;
    }
    return maskCount;
}

void MessageIdentifier::Initialize()
{
    CreateMessageList(nullptr);
    // Classes are registered by now; a named parameter class binds to its record before the definitions
    // are compared.
    for (MessageIdentifier* message : *s_MessageList)
        if (message->parameterClassName != nullptr)
            message->parameterType =
                TypeManager::HasInstance() ? TypeManager::Get().FindTypeByName(message->parameterClassName) : nullptr;
    s_MaskMessageCount = SortAndNumber(*s_MessageList);
}

const dynamic_array<MessageIdentifier*>& GetMessageList()
{
    CreateMessageList(nullptr);
    return *s_MessageList;
}

uint32_t GetMaskMessageCount()
{
    return s_MaskMessageCount;
}
