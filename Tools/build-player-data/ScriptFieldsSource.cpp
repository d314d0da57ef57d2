/*
 * Sets the fields of a live script object from "name=value" words and keeps open the script
 * runtime this needs. A SampleScriptWorld comes first: its constructor brings up the domain, the
 * internal calls and the assembly manager whose class tables the field lookups use, and its
 * destructor takes them down again, the domain last. ApplyScriptFieldValues then takes the words
 * in order, finds each field by name and picks a way of writing from the field's attribute or
 * type, with the helpers splitting lists, parsing scalars and building event listeners. It stops
 * at the first word that fails, and the words before it stay applied.
 */
#include "Tools/build-player-data/ScriptFieldsSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "Tools/build-player-data/ScriptManagersSource.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace
{
// Empty parts in the middle are kept but a trailing separator adds none: "1,,2" gives "1", "" and
// "2", while "1,2," gives just "1" and "2". Empty text gives no parts at all, which callers read
// as an empty list rather than one empty item.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// Goes through the class's own type, so a list's element class and a struct member's class can be
// tested in the same way as a field's.
int32_t ClassCode(ScriptingClassPtr klass)
{
    return ScriptingTypeGetCode(ScriptingClassGetType(klass));
}

// A number into a scalar of the class's code; false for any other class.
bool SetNumber(void* address, ScriptingClassPtr klass, const std::string& text)
{
    // Set by the two number parsers to the first character they did not use; the boolean case
    // returns on its own and leaves it null.
    char* end = nullptr;
    switch (ClassCode(klass))
    {
    case kScriptingTypeI4:
        *static_cast<int32_t*>(address) = static_cast<int32_t>(std::strtol(text.c_str(), &end, 10));
        break;
    case kScriptingTypeR4:
        *static_cast<float*>(address) = std::strtof(text.c_str(), &end);
        break;
    case kScriptingTypeBoolean:
        *static_cast<uint8_t*>(address) = text == "true" || text == "1" ? 1 : 0;
        return text == "true" || text == "false" || text == "1" || text == "0";
    default:
        return false;
    }
    // The whole text must be a number: "90" passes, while "90x" stops at the x and fails. Empty
    // text needs its own test, because there the parser stops at once on the terminator. The
    // parsed part has been written by then, so false does not mean the scalar is unchanged.
    return end != nullptr && *end == '\0' && !text.empty();
}

ScriptingFieldPtr FindOwnOrBaseField(ScriptingClassPtr klass, const std::string& name)
{
    return ScriptingClassGetField(klass, name.c_str());
}

// The first field of the class whose type is System.String.
ScriptingFieldPtr FirstTextField(ScriptingClassPtr klass)
{
    // With several text fields, the order in which the class lists them decides which one counts
    // as first.
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
        if (ScriptingTypeGetCode(ScriptingFieldGetType(field)) == kScriptingTypeString)
            return field;
    return nullptr;
}
// The persistent listeners "target/method/mode[/argument]", joined by "+", added to the event.
bool AddPersistentListeners(ZorvaEngine::Events::ZorvaEventBase& theEvent, const std::string& value,
                            const std::function<Object*(const std::string&)>& findObject)
{
    using namespace ZorvaEngine::Events;
    // The separators are cut out before anything else is read, so a method name or a stored
    // argument cannot contain "+" or "/". An empty value adds no listener and still succeeds,
    // leaving just the event object.
    for (const std::string& text : Split(value, '+'))
    {
        const std::vector<std::string> parts = Split(text, '/');
        // Method and mode are required. "Probe/OnRelayed" has two parts, so no object is looked up
        // and the word fails through the null target below. A name that finds an asset instead of
        // a game object fails in the same way.
        GameObject* gameObject = parts.size() >= 3 ? dynamic_cast<GameObject*>(findObject(parts[0])) : nullptr;
        MonoBehaviour* behaviour = gameObject != nullptr ? gameObject->QueryComponent<MonoBehaviour>() : nullptr;
        auto* target = behaviour != nullptr
                           ? reinterpret_cast<ZorvaEngine::Object*>(GetOrCreateScriptingWrapper(behaviour))
                           : nullptr;
        if (target == nullptr)
            return false;
        auto* listener = Tarvik::New<PersistentListener>();
        listener->m_Target = target;
        listener->m_MethodName = Tarvik::String::New(parts[1]);
        listener->m_Mode = static_cast<ListenerMode>(std::atoi(parts[2].c_str()));
        // The argument is optional; when it is left out, the modes that store one get 0, empty
        // text or false.
        const std::string argument = parts.size() > 3 ? parts[3] : std::string();
        ListenerArguments& arguments = *listener->m_Arguments;
        switch (listener->m_Mode)
        {
        case ListenerMode::Int:
            arguments.m_IntArgument = std::atoi(argument.c_str());
            break;
        case ListenerMode::Float:
            arguments.m_FloatArgument = std::strtof(argument.c_str(), nullptr);
            break;
        case ListenerMode::String:
            arguments.m_StringArgument = Tarvik::String::New(argument);
            break;
        case ListenerMode::Bool:
            arguments.m_BoolArgument = argument == "true";
            break;
        default:
            break;
        }
        // Listeners join the event one by one, so those ahead of a failing one have already been
        // added when false is returned.
        theEvent.m_PersistentCalls->m_Calls->Add(listener);
    }
    return true;
}
} // namespace

// The steps build on each other: domain, internal calls, then the manager. An already running
// domain is used as it is and not marked as owned, so the destructor leaves it running.
SampleScriptWorld::SampleScriptWorld()
{
    if (GetScriptingDomain() == nullptr)
    {
        ScriptingDomainSettings settings;
        settings.name = "Player Data Builder Domain";
        m_OwnsDomain = ScriptingCreateRootDomain(settings) != nullptr;
    }
    // Script constructors reach the engine through internal calls: they exist before any script object does.
    RegisterAllInternalCalls();
    // The manager holds its assembly list and sits in its slot (where lookups find it) before its after-load
    // step opens the assemblies and builds the class tables, once.
    m_Manager = ProduceScriptManagerWithAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Teardown runs from the users of the script runtime to the runtime itself. The serialization
// cache, the pending callbacks and the transfer traits go while the manager and the domain still
// exist, and the slot is emptied before the manager is destroyed so that lookups cannot find a
// dead one.
SampleScriptWorld::~SampleScriptWorld()
{
    SerializationCache::Clear();
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
    DestroyTransferFunctionScriptingTraits();
    // The manager's destruction releases the class tables its after-load step built.
    SetManagerInSlot(ManagerContext::kMonoManager, nullptr);
    DestroyObjectHighLevel(m_Manager);
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    // Last, since all the steps above may still touch script classes or objects.
    if (m_OwnsDomain)
        ScriptingShutdownRootDomain(0);
}

// The order of the branches matters: the by-reference attribute is tested before the field's type,
// then events, text, lists, structs and engine objects, and whatever remains is tried as a single
// number or boolean.
bool ApplyScriptFieldValues(ScriptingObjectPtr instance, const std::vector<std::string>& words,
                            const std::function<Object*(const std::string&)>& findObject, std::string& error)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    // Objects set by reference so far, keyed by field name. An entry is written together with its
    // field, so the two name the same object.
    std::map<std::string, ScriptingObjectPtr> byReference;
    for (const std::string& word : words)
    {
        // Only the first "=" separates, so "label=a=b" sets label to "a=b". "label=" is a valid
        // empty value, but a word without "=" is an error.
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        ScriptingFieldPtr field = equals == std::string::npos ? nullptr : FindOwnOrBaseField(klass, name);
        if (field == nullptr)
        {
            error = "no field for \"" + word + "\"";
            return false;
        }
        // The field's offset counts from the start of the object, header included, so it is added
        // to the instance pointer as it is.
        char* address = reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field);
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        ScriptingClassPtr fieldClass = ScriptingTypeGetClass(type);
        const int32_t code = ScriptingTypeGetCode(type);
        bool ok = true;
        if (core.serializeReference != nullptr && ScriptingFieldHasAttribute(field, core.serializeReference))
        {
            ScriptingObjectPtr object = nullptr;
            if (!value.empty() && value[0] == '&')
            {
                // Only earlier words can be shared: "second=&first" fails if it comes before
                // "first=Note:hello".
                auto found = byReference.find(value.substr(1));
                ok = found != byReference.end();
                object = ok ? found->second : nullptr;
            }
            else
            {
                // For "Note:hello" the colon is at 4, so the class is "Note" and the text "hello".
                // Without a colon the whole value is the class name and the text field keeps what
                // the constructor gave it.
                const size_t colon = value.find(':');
                ScriptingClassPtr objectClass = ScriptingClassFromName(
                    ScriptingClassGetImage(klass), ScriptingClassGetNamespace(klass), value.substr(0, colon).c_str());
                object = objectClass != nullptr ? NewObjectConstructedLogged(objectClass) : nullptr;
                ScriptingFieldPtr text = object != nullptr ? FirstTextField(objectClass) : nullptr;
                // The new object must fit the field's declared class; this is settled before its
                // text is set or the field is touched.
                ok = object != nullptr && ScriptingClassIsSubclassOf(objectClass, fieldClass);
                if (ok && text != nullptr && colon != std::string::npos)
                    ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) +
                                                                                    ScriptingFieldGetOffset(text)),
                                              ScriptingStringNew(value.substr(colon + 1).c_str()));
            }
            if (ok)
            {
                // A shared object is recorded under its new name too, so a later "&second" works
                // as well as "&first".
                byReference[name] = object;
                ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(address), object);
            }
        }
        else if (ScriptingClassIsSubclassOf(fieldClass, reinterpret_cast<ScriptingClassPtr>(
                                                            ZorvaEngine::Events::ZorvaEventBase::StaticClass())))
        {
            auto** slot = reinterpret_cast<ZorvaEngine::Events::ZorvaEventBase**>(address);
            // An event the constructor already made is kept and added to; one is created only for
            // an empty field.
            if (*slot == nullptr)
                ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(address),
                                          NewObjectConstructedLogged(fieldClass));
            ok = *slot != nullptr && AddPersistentListeners(**slot, value, findObject);
        }
        else if (code == kScriptingTypeString)
            ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(address),
                                      ScriptingStringNew(value.c_str()));
        else if (code == kScriptingTypeGenericInst && IsCoreListClass(fieldClass))
        {
            const std::vector<std::string> items = Split(value, ',');
            ScriptingObjectPtr list = NewObjectConstructedLogged(fieldClass);
            // The element class comes from the list's own backing array, so one branch serves
            // lists of integers, floats and booleans.
            ScriptingFieldPtr itemsField = ScriptingClassGetField(fieldClass, "_items");
            ScriptingClassPtr elementClass =
                itemsField != nullptr ? ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(itemsField))
                                      : nullptr;
            ok = list != nullptr && elementClass != nullptr;
            if (ok)
            {
                const int size = ScriptingClassGetArrayElementSize(elementClass);
                ScriptingArrayPtr array = ScriptingArrayNew(elementClass, size, static_cast<int64_t>(items.size()));
                for (size_t i = 0; ok && i < items.size(); ++i)
                    ok = SetNumber(ScriptingArrayElementPtr(array, size, static_cast<int64_t>(i)), elementClass,
                                   items[i]);
                // The list is filled directly instead of through its Add: the backing array goes
                // at offset 16 and the count at 24, which ties this to the list class's layout.
                // For "1,2,3" the array has length 3 and the count is 3, with no spare capacity.
                ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(list) + 16),
                                          array);
                *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + 24) = static_cast<int32_t>(items.size());
                ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(address), list);
            }
        }
        else if (code == kScriptingTypeValueType && !ScriptingClassIsEnum(fieldClass))
        {
            const std::vector<std::string> parts = Split(value, ',');
            dynamic_array<ScriptingFieldPtr> members(kMemTempAlloc);
            ScriptingClassGetFields(fieldClass, members);
            // Fewer values than members is fine and leaves the remaining members as they were;
            // more values fail before any is written.
            ok = parts.size() <= members.size();
            // Member offsets include a 16-byte object header that a struct stored inside a field
            // does not have. For "4,0.5" with an integer at 16 and a float at 20, the writes land
            // at address + 0 and address + 4.
            for (size_t i = 0; ok && i < parts.size(); ++i)
                ok = SetNumber(address + ScriptingFieldGetOffset(members[i]) - 16,
                               ScriptingTypeGetClass(ScriptingFieldGetType(members[i])), parts[i]);
        }
        else if (code == kScriptingTypeClass && core.object != nullptr &&
                 ScriptingClassIsSubclassOf(fieldClass, core.object))
        {
            Object* found = findObject(value);
            GameObject* gameObject = dynamic_cast<GameObject*>(found);
            // A game object is first represented by its transform; an asset is used as found.
            Object* target =
                gameObject != nullptr ? static_cast<Object*>(gameObject->QueryComponent<Transform>()) : found;
            ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(target);
            // A field that cannot hold the transform is given the game object itself.
            if (gameObject != nullptr && wrapper != nullptr &&
                !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), fieldClass))
                wrapper = GetOrCreateScriptingWrapper(gameObject);
            // Checked again after the fallback, so a name of the wrong kind is reported and the
            // field keeps its value.
            ok = wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), fieldClass);
            if (ok)
                ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(address), wrapper);
        }
        else
            ok = SetNumber(address, fieldClass, value);
        if (!ok)
        {
            error = "cannot set \"" + word + "\"";
            return false;
        }
    }
    return true;
}
