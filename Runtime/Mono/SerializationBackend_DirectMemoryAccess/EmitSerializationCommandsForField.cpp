// The command or commands of one accepted field: a built-in type, an array or list, a fixed-size buffer, an
// engine-object reference, a managed reference or a nested object whose own commands follow inline.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingFieldAttributes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace
{
// Bit 27, which EmitFixedBuffer adds to the command's meta flags on top of the field's own flags
// and those of the element type.
constexpr uint32_t kFixedBufferMetaFlag = 0x8000000;

// Fills the part that the field commands share; the array, buffer, reference and nested cases then
// add their own members. Whatever is not set here stays zero from the initializer, so a case that
// leaves out nestedCount, elementCallback or managedReference passes on 0 or null.
SerializationCommandData FieldPart(const FieldCandidate& candidate)
{
    SerializationCommandData data = {};
    data.field = candidate.field;
    data.fieldName = candidate.name;
    data.fieldClass = candidate.typeClass;
    // A candidate without a class still gives a usable command part: the type name becomes an
    // empty text here, and valueType becomes 0 below.
    data.typeName = candidate.typeClass != nullptr ? ScriptingClassGetName(candidate.typeClass) : "";
    data.fieldTypeCode = candidate.typeCode;
    data.fieldOffset = ScriptingFieldGetOffset(candidate.field);
    data.valueType = candidate.typeClass != nullptr && ScriptingClassIsValueType(candidate.typeClass) ? 1 : 0;
    data.metaFlags = candidate.extraMetaFlags;
    return data;
}

void Append(SerializationCommandList& list, SerializationCommandCallback callback, const SerializationCommandData& data)
{
    SerializationCommand command;
    command.callback = callback;
    command.data = data;
    list.commands.push_back(command);
}

// A null class gives 0 and never reaches the runtime calls, so callers can pass the result of a
// lookup without testing it first.
int32_t ClassCode(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingTypeGetCode(ScriptingClassGetType(klass)) : 0;
}

// Finds the element class through the list's storage and not through its generic arguments: the
// field at offset 16 is taken as the backing array, and the element class of its type is the
// answer. For a List<int> with its int[] at that offset the result is the class of int. Without a
// field at that offset the result is null, and EmitArray then emits nothing.
ScriptingClassPtr ListElementClass(ScriptingClassPtr listClass)
{
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(listClass, fields);
    for (ScriptingFieldPtr field : fields)
        if (ScriptingFieldGetOffset(field) == 16)
            return ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(field));
    return nullptr;
}

// Builds the commands of a nested class into a list of their own.
void BuildNested(const CommandBuildContext& context, ScriptingClassPtr nestedClass, int32_t depth,
                 const FieldCandidate& parent, SerializationCommandList& receiving, SerializationCommandList& nested)
{
    // The copy keeps the key and the traits of the outer build, while klass and rootClass both
    // move to the nested class. RegisterFormerName files names under rootClass, so leaving it
    // unchanged would put the former names of nested fields under the outer class.
    CommandBuildContext nestedContext = context;
    nestedContext.klass = nestedClass;
    nestedContext.rootClass = nestedClass;
    nestedContext.depth = depth;
    // The limit flag travels both ways: the nested list starts with the receiver's value, and
    // AppendNested merges the result back with an OR.
    nested.depthLimitReached = receiving.depthLimitReached;
    EmitSerializationCommandsForClass(nestedContext, nested, false, &parent);
}

// Stores a nested object flat: a header command, then its commands directly behind it in their
// order. nestedCount counts commands, deeper ones included, because the nested list was flattened
// the same way. A class with an int and a struct of two ints yields the int, a header with count 2
// and two more commands, so its own header carries 4. Nothing may be inserted between a header and
// its commands, or the count would cover the wrong ones.
void AppendNested(SerializationCommandList& receiving, SerializationCommandCallback callback,
                  SerializationCommandData data, SerializationCommandList& nested)
{
    data.nestedCount = static_cast<int32_t>(nested.commands.size());
    // One growth for the header and the nested commands, not one per command copied.
    receiving.commands.reserve(receiving.commands.size() + 1 + nested.commands.size(), false);
    Append(receiving, callback, data);
    for (const SerializationCommand& command : nested.commands)
        receiving.commands.push_back(command);
    receiving.depthLimitReached = receiving.depthLimitReached || nested.depthLimitReached;
}

// Serves arrays and lists alike once the element class is known. The element is tried as a known
// type, then as a managed reference, then as a nested script class, and the first case that fits
// decides. Returning without an append leaves the field out of the list.
void EmitArray(const CommandBuildContext& context, FieldCandidate& candidate, SerializationCommandList& list,
               bool referencesOnly)
{
    const TransferFunctionScriptingTraits& traits = *context.traits;
    const CoreScriptingClasses& core = *context.coreClasses;
    ScriptingClassPtr elementClass = candidate.typeCode == kScriptingTypeSzArray
                                         ? ScriptingTypeGetClassOrElementClass(candidate.type)
                                         : ListElementClass(candidate.typeClass);
    if (elementClass == nullptr)
        return;
    const int32_t elementCode = ClassCode(elementClass);
    SerializationCommandData data = FieldPart(candidate);
    data.elementClass = elementClass;
    data.elementTypeCode = elementCode;

    const ScriptingTypeTraits* element = FindScriptingTypeTraits(traits, elementClass, candidate.field, core);
    if (element != nullptr && element->transferArray != nullptr)
    {
        // A references-only build drops arrays whose elements cannot hold object references; an
        // int[] is left out when the entry of int has holdsObjectReferences at 0.
        if (referencesOnly && element->holdsObjectReferences == 0)
            return;
        data.metaFlags |= element->metaFlags;
        // The command's callback is transferArrayField for all three element kinds. What differs
        // is elementCallback, which carries the array routine that suits the element.
        data.elementCallback = element->transferArray;
        Append(list, traits.transferArrayField, data);
        return;
    }
    // Only value types and classes can go on as managed references or nested objects. An element
    // with another code, such as a generic instance without a traits entry, gets no command.
    if (elementCode != kScriptingTypeValueType && elementCode != kScriptingTypeClass)
        return;
    data.elementTypeName = ScriptingClassGetName(elementClass);
    if (core.serializeReference != nullptr && ScriptingFieldHasAttribute(candidate.field, core.serializeReference))
    {
        if (referencesOnly || !IsSerializableScriptClass(elementClass, true))
            return;
        data.managedReference = 1;
        data.elementCallback = traits.managedReferenceTraits.transferArray;
        Append(list, traits.transferArrayField, data);
        list.depthLimitReached = false;
        return;
    }
    if (!IsSerializableScriptClass(elementClass, false))
        return;
    // The parent handed down is a copy one level deeper, so the caller's candidate keeps its own
    // depth.
    FieldCandidate parent = candidate;
    parent.depth = candidate.depth + 1;
    SerializationCommandList nested;
    BuildNested(context, elementClass, candidate.depth + 1, parent, list, nested);
    // In a references-only build an empty nested list means there is nothing to visit in the
    // elements, so the field is dropped. A full build still appends the header with nestedCount 0.
    if (referencesOnly && nested.commands.empty())
        return;
    data.elementCallback = traits.nestedObjectTraits.transferArray;
    AppendNested(list, traits.transferArrayField, data, nested);
}

// The result says whether the field is a fixed-size buffer, not whether a command was emitted.
// True with nothing appended is intended for buffers that have no routine: it keeps the caller
// from going on and treating the wrapping struct as a nested object.
bool EmitFixedBuffer(const CommandBuildContext& context, FieldCandidate& candidate, SerializationCommandList& list)
{
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr fixedBuffer =
        manager != nullptr ? const_cast<ScriptingManager*>(manager)->GetCommonClasses().fixedBufferAttribute : nullptr;
    if (candidate.typeCode != kScriptingTypeValueType || candidate.parent == nullptr || fixedBuffer == nullptr ||
        !ScriptingFieldHasAttribute(candidate.field, fixedBuffer))
        return false;
    // C# wraps a buffer such as "fixed int data[4]" in a struct whose field FixedElementField has
    // the element type, so the class found here is int and not the struct.
    ScriptingFieldPtr elementField = ScriptingClassGetField(candidate.typeClass, "FixedElementField");
    if (elementField == nullptr)
        return true;
    ScriptingClassPtr elementClass = ScriptingTypeGetClass(ScriptingFieldGetType(elementField));
    for (const ScriptingTypeTraits& entry : context.traits->types)
    {
        // Only an exact class match counts, without the enum and engine-object steps of
        // FindScriptingTypeTraits. The null test keeps a table entry without a class from matching
        // an element without one.
        if (entry.klass != elementClass || entry.klass == nullptr)
            continue;
        if (entry.transferFixedBuffer == nullptr)
            return true;
        SerializationCommandData data = FieldPart(candidate);
        data.metaFlags = candidate.extraMetaFlags | entry.metaFlags | kFixedBufferMetaFlag;
        data.elementClass = elementClass;
        data.elementTypeCode = ClassCode(elementClass);
        Append(list, entry.transferFixedBuffer, data);
        return true;
    }
    return true;
}

// A field saved under another name before (FormerlySerializedAsAttribute) is read from that name when its own
// is missing: the name is registered as an older name of the field in the class that is read.
void RegisterFormerName(const CommandBuildContext& context, const FieldCandidate& candidate,
                        const CoreScriptingClasses& core)
{
    ScriptingClassPtr attributeClass = core.formerlySerializedAsAttribute;
    if (attributeClass == nullptr || context.rootClass == nullptr ||
        !ScriptingFieldHasAttribute(candidate.field, attributeClass))
        return;
    ScriptingObjectPtr attribute =
        ScriptingCustomAttrsGet(ScriptingCustomAttrsFromField(candidate.field), attributeClass);
    ScriptingFieldPtr nameField = ScriptingClassGetField(attributeClass, "m_oldName");
    if (attribute == nullptr || nameField == nullptr)
        return;
    // The text is read straight from the attribute object: the offset of m_oldName is added to the
    // object's address, and the string reference stored there is converted.
    const ScriptingStringPtr* slot = reinterpret_cast<const ScriptingStringPtr*>(
        reinterpret_cast<const char*>(attribute) + ScriptingFieldGetOffset(nameField));
    const core::string oldName = ScriptingStringToUtf8(*slot);
    if (oldName.empty() || std::strcmp(oldName.c_str(), candidate.name) == 0)
        return;
    // The registry keeps the texts it is given: former names live as long as the process.
    static std::mutex s_Lock;
    // A set does not move its elements when it grows, so the pointer from c_str stays valid while
    // later names are added. A name seen before returns the text already kept. The lock is held to
    // the end of the function and so covers the registration as well.
    static std::set<std::string> s_Names;
    const std::lock_guard<std::mutex> guard(s_Lock);
    const char* kept = s_Names.insert(oldName.c_str()).first->c_str();
    RegisterAllowNameConversion(ScriptingClassGetName(context.rootClass), kept, candidate.name);
}

// The name is that of the generic type with one parameter, so the test does not depend on the type
// argument.
bool IsExposedReferenceLike(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), "ExposedReference`1") == 0 &&
           std::strcmp(ScriptingClassGetNamespace(klass), "ZorvaEngine") == 0;
}
} // namespace

// Looks up the routines for a class in three steps: an enum is replaced by its underlying type,
// then an exact table entry is sought, then classes derived from the engine object class share
// engineObjectTraits. Null means the type is not known here, and callers go on to their reference
// and nested cases. The field is used only for the error text and may be null.
const ScriptingTypeTraits* FindScriptingTypeTraits(const TransferFunctionScriptingTraits& traits,
                                                   ScriptingClassPtr klass, ScriptingFieldPtr field,
                                                   const CoreScriptingClasses& coreClasses)
{
    if (klass == nullptr)
        return nullptr;
    if (ScriptingClassIsEnum(klass))
    {
        ScriptingClassPtr underlying = ScriptingClassGetEnumUnderlyingClass(klass);
        const int32_t code = ClassCode(underlying);
        // Enums over 64-bit integers are refused with an error, even if the table has an entry for
        // the integer itself.
        if (code == kScriptingTypeI8 || code == kScriptingTypeU8)
        {
            DebugStringToFilePrintf("Runtime/Mono/SerializationBackend_DirectMemoryAccess/EmitSerializationCommandsForField",
                                    152, kLogModeError, "Unsupported enum type '%s' used for field '%s' in class '%s'",
                                    ScriptingClassGetName(klass), field != nullptr ? ScriptingFieldGetName(field) : "",
                                    field != nullptr ? ScriptingClassGetName(ScriptingFieldGetParent(field)) : "");
            return nullptr;
        }
        // From here on the enum counts as its integer type: an enum over byte gets the entry of
        // byte.
        klass = underlying;
    }
    for (const ScriptingTypeTraits& entry : traits.types)
        if (entry.klass == klass && klass != nullptr)
            return &entry;
    // Tested after the table, so an engine class with an entry of its own keeps that entry.
    if (ClassCode(klass) == kScriptingTypeClass && coreClasses.object != nullptr &&
        ScriptingClassIsSubclassOf(klass, coreClasses.object))
        return &traits.engineObjectTraits;
    return nullptr;
}

// Tries the cases from the most specific to the most general and stops at the first that fits.
// Lists and fixed buffers must come before the nested case, since their types are classes or
// structs too and would otherwise be taken apart field by field.
void EmitSerializationCommandsForField(const CommandBuildContext& context, FieldCandidate& candidate,
                                       SerializationCommandList& list)
{
    const TransferFunctionScriptingTraits& traits = *context.traits;
    const CoreScriptingClasses& core = *context.coreClasses;
    const bool referencesOnly = CommandListReferencesOnly(context.key);
    // Done before any case can return, so the former name is registered even when the field ends
    // up without a command.
    RegisterFormerName(context, candidate, core);

    if (candidate.typeCode == kScriptingTypeSzArray || IsCoreListClass(candidate.typeClass))
    {
        EmitArray(context, candidate, list, referencesOnly);
        return;
    }
    if (EmitFixedBuffer(context, candidate, list))
        return;

    const ScriptingTypeTraits* known = FindScriptingTypeTraits(traits, candidate.typeClass, candidate.field, core);
    // Known types are settled before the attribute test below, so SerializeReference does not
    // change how a field of a known type is emitted.
    if (known != nullptr && known->transferField != nullptr)
    {
        if (referencesOnly && known->holdsObjectReferences == 0)
            return;
        SerializationCommandData data = FieldPart(candidate);
        data.metaFlags |= known->metaFlags;
        data.elementClass = candidate.typeClass;
        data.elementTypeCode = candidate.typeCode;
        Append(list, known->transferField, data);
        return;
    }

    // Generic instances are turned away at this point, with ExposedReference as the one exception;
    // lists have already left through EmitArray.
    const bool exposedReference =
        candidate.typeCode == kScriptingTypeGenericInst && IsExposedReferenceLike(candidate.typeClass);
    if (candidate.typeCode != kScriptingTypeValueType && candidate.typeCode != kScriptingTypeClass && !exposedReference)
        return;

    if (core.serializeReference != nullptr && ScriptingFieldHasAttribute(candidate.field, core.serializeReference))
    {
        SerializationCommandData data = FieldPart(candidate);
        data.managedReference = 1;
        data.elementClass = candidate.typeClass;
        data.elementTypeCode = candidate.typeCode;
        Append(list, traits.managedReferenceTraits.transferField, data);
        return;
    }

    if (!IsSerializableScriptClass(candidate.typeClass, false))
        return;
    SerializationCommandList nested;
    BuildNested(context, candidate.typeClass, candidate.depth + 1, candidate, list, nested);
    // The same rule as for arrays: no references inside means no command in a references-only
    // build, while a full build keeps a header with nestedCount 0.
    if (referencesOnly && nested.commands.empty())
        return;
    SerializationCommandData data = FieldPart(candidate);
    data.elementClass = candidate.typeClass;
    data.elementTypeCode = candidate.typeCode;
    AppendNested(list, traits.nestedObjectTraits.transferField, data, nested);
}

// Appends a command that calls a method of the serialization callback interface, if the class
// implements it. The interface method is resolved to the class's own implementation now, so the
// command stores the final method and needs no lookup later. The probe object serves only this
// lookup and is not stored in the command.
void EmitSerializationCallbackCommand(const char* methodName, ScriptingClassPtr klass, SerializationCommandList& list,
                                      const TransferFunctionScriptingTraits& traits, bool before, bool after)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    ScriptingClassPtr iface = core.iSerializationCallbackReceiver;
    if (iface == nullptr || !ScriptingClassIsSubclassOf(klass, iface))
        return;
    ScriptingMethodPtr interfaceMethod = ScriptingClassFindMethod(iface, methodName, 0);
    if (interfaceMethod == nullptr)
        return;
    // Asked the way a call would dispatch: on an instance of the class.
    ScriptingObjectPtr probe = ScriptingObjectNew(klass);
    ScriptingMethodPtr method = probe != nullptr ? ScriptingObjectGetVirtualMethod(probe, interfaceMethod) : nullptr;
    // Getting the interface method itself back means that no implementation was found, so there is
    // nothing to call.
    if (method == nullptr || method == interfaceMethod)
        return;
    SerializationCommandData data = {};
    data.callbackMethod = method;
    data.before = before ? 1 : 0;
    data.after = after ? 1 : 0;
    Append(list, traits.invokeCallbackMethod, data);
}
