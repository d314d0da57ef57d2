// Which fields of a script class are serialized, and the walk over a class and its bases that emits the
// commands of the accepted ones.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/ManagedReference/ManagedRefScripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kDepthLimit = 7;
constexpr uint32_t kFieldStatic = 0x10;
constexpr uint32_t kFieldInitOnly = 0x20;
constexpr uint32_t kFieldNotSerialized = 0x80;
// Access is one value in the low three bits, not a set of flags, so it has to be masked out and
// compared whole.
constexpr uint32_t kFieldAccessMask = 7;
constexpr uint32_t kFieldPublic = 6;
constexpr uint32_t kTypeSerializable = 0x2000;

// The image is compared as well as the names, so a script class with the same name and namespace
// is not taken for the core one. A null class is no match, which lets callers pass a field's class
// untested.
bool IsCoreGeneric(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && ScriptingClassGetImage(klass) == ScriptingCorlibImage() &&
           std::strcmp(ScriptingClassGetName(klass), name) == 0 &&
           std::strcmp(ScriptingClassGetNamespace(klass), "System.Collections.Generic") == 0;
}

bool HasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return attribute != nullptr && ScriptingFieldHasAttribute(field, attribute);
}

bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && ScriptingClassIsSubclassOf(klass, base);
}

bool Implements(ScriptingClassPtr klass, ScriptingClassPtr iface)
{
    return klass != nullptr && iface != nullptr && ScriptingClassIsSubclassOf(klass, iface);
}

// Follows the parent links from the refused field outwards, numbering down from 8, so a chain of
// nine fields is listed from 8 to 0 with the innermost first.
void PostDepthWarning(const FieldCandidate& refused)
{
    core::string hierarchy;
    char line[32];
    int number = kDepthLimit + 1;
    for (const FieldCandidate* candidate = &refused; candidate != nullptr; candidate = candidate->parent, --number)
    {
        std::snprintf(line, sizeof(line), "%i: ", number);
        hierarchy += line;
        hierarchy += GetFieldQualifiedName(*candidate);
        hierarchy += "\n";
    }
    const core::string name = GetFieldQualifiedName(refused);
    // The 256 spare characters hold the fixed text, the limit and the terminator, so the message
    // is not cut short however long the field names are.
    const size_t size = hierarchy.size() + name.size() + 256;
    core::string message;
    message.resize(size);
    const int written = std::snprintf(message.data_mutable(), size,
                                      "Serialization depth limit %i exceeded at '%s'. There may be an object "
                                      "composition cycle in one or more of your serialized classes.\n\n"
                                      "Serialization hierarchy:\n%s",
                                      kDepthLimit, name.c_str(), hierarchy.c_str());
    message.resize(written > 0 ? static_cast<size_t>(written) : 0);

    int instanceID = 0;
    // Lists can be built on other threads, where no script is looked up and the warning goes out
    // with instance ID 0.
    if (Thread::CurrentThreadIsMainThread())
    {
        const ManagedRefScriptingServices* services = GetManagedRefScriptingServices();
        if (services != nullptr && services->findScriptForClass != nullptr)
            if (Object* script = services->findScriptForClass(ScriptingFieldGetParent(refused.field)))
                instanceID = script->GetInstanceID();
    }
    DebugStringToFile(message.c_str(), "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ShouldTransferField", 128,
                      kLogModeScriptingWarning, instanceID);
}

void FillCandidate(FieldCandidate& candidate, ScriptingFieldPtr field, const CommandBuildContext& context,
                   const FieldCandidate* parent)
{
    candidate.field = field;
    candidate.type = ScriptingFieldGetType(field);
    candidate.typeClass = ScriptingTypeGetClass(candidate.type);
    candidate.typeCode = ScriptingTypeGetCode(candidate.type);
    candidate.attributes = ScriptingFieldGetFlags(field);
    candidate.name = ScriptingFieldGetName(field);
    candidate.key = context.key;
    candidate.extraMetaFlags = 0;
    candidate.depth = context.depth;
    candidate.coreClasses = context.coreClasses;
    candidate.parent = parent;
}
} // namespace

bool IsCoreListClass(ScriptingClassPtr klass)
{
    return IsCoreGeneric(klass, "List`1");
}

bool IsCoreDictionaryClass(ScriptingClassPtr klass)
{
    return IsCoreGeneric(klass, "Dictionary`2");
}

// Names the class that declares the field, which for an inherited field is the base: field b of
// class A gives N::A.b in namespace N and A.b without one.
core::string GetFieldQualifiedName(const FieldCandidate& candidate)
{
    ScriptingClassPtr declaring = ScriptingFieldGetParent(candidate.field);
    const char* nameSpace = ScriptingClassGetNamespace(declaring);
    core::string name;
    if (nameSpace != nullptr && nameSpace[0] != '\0')
    {
        name += nameSpace;
        name += "::";
    }
    name += ScriptingClassGetName(declaring);
    name += ".";
    name += candidate.name;
    return name;
}

// Refusals come first and access is judged last, so no attribute can bring back a static,
// read-only, Dictionary or delegate field. The depth test also precedes the access tests, so a
// private class field without an attribute can set off the warning too.
bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth,
                         FieldCandidate& candidate, const CoreScriptingClasses& coreClasses)
{
    candidate.extraMetaFlags = 0;
    if ((candidate.attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (IsCoreDictionaryClass(candidate.typeClass))
        return false;
    if (candidate.typeCode == kScriptingTypeClass)
    {
        const ScriptingManager* manager = GetScriptingManager();
        ScriptingClassPtr multicastDelegate =
            manager != nullptr ? const_cast<ScriptingManager*>(manager)->GetCommonClasses().multicastDelegate : nullptr;
        if (DerivesFrom(candidate.typeClass, multicastDelegate))
            return false;
        // A plain class with a field of its own class would nest without end, so the field is
        // refused here without a warning; classes derived from the engine object are exempt. Only
        // the direct case is caught: a cycle through a second class runs on until the depth limit
        // stops it.
        if (candidate.typeClass == ScriptingFieldGetParent(candidate.field) &&
            !DerivesFrom(candidate.typeClass, coreClasses.object))
            return false;
    }
    // A class, array or list field passes at depth 7 and is refused at 8. Numbers and structs at
    // depth 8 go on to the tests below.
    if (depth > kDepthLimit && (candidate.typeCode == kScriptingTypeClass || candidate.typeCode == kScriptingTypeSzArray ||
                                IsCoreListClass(candidate.typeClass)))
    {
        // The flag is set after the first refusal, so a list with many fields beyond the limit
        // posts one warning.
        if (!list.depthLimitReached)
            PostDepthWarning(candidate);
        list.depthLimitReached = true;
        return false;
    }
    if (std::strchr(candidate.name, '.') != nullptr)
        return false;
    if ((candidate.attributes & kFieldAccessMask) == kFieldPublic)
        return true;
    // klass is the class being walked, so for inherited fields the base itself is asked for the
    // attribute, not the class derived from it.
    if (coreClasses.serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(klass, coreClasses.serializePrivateVariables))
        return true;
    if (HasAttribute(candidate.field, coreClasses.serializeField))
        return true;
    return HasAttribute(candidate.field, coreClasses.serializeReference);
}

// With the serializable flag a concrete class passes in both cases and an abstract one only for
// managed references; without it only an interface passes, and only for managed references. The
// class must then come from an assembly the manager knows, so with no manager the answer is false.
bool IsSerializableScriptClass(ScriptingClassPtr klass, bool forManagedReference)
{
    if (klass == nullptr)
        return false;
    const uint32_t flags = ScriptingClassGetFlags(klass);
    const bool abstractOrInterface = ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass);
    bool acceptable;
    if ((flags & kTypeSerializable) != 0)
        acceptable = forManagedReference || !abstractOrInterface;
    else
        acceptable = forManagedReference && ScriptingClassIsInterface(klass);
    if (!acceptable)
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    if (image == ScriptingCorlibImage())
        return false;
    const MonoManager* manager = GetMonoManager();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) >= 0;
}

// Emits the inherited fields before the class's own. The two callback commands enclose them, so
// OnBeforeSerialize comes before the first field is written and OnAfterDeserialize after inherited
// and own fields are filled.
void EmitSerializationCommandsForClass(const CommandBuildContext& context, SerializationCommandList& list,
                                       bool baseLevel, const FieldCandidate* parent)
{
    const CoreScriptingClasses& core = *context.coreClasses;
    const bool callbacks = Implements(context.klass, core.iSerializationCallbackReceiver);
    if (!baseLevel && callbacks)
        EmitSerializationCallbackCommand("OnBeforeSerialize", context.klass, list, *context.traits, true, false);

    ScriptingClassPtr base = ScriptingClassGetParent(context.klass);
    // The walk up ends at the engine's base classes and at a Dictionary, so a class derived from a
    // Dictionary gives only its own fields.
    if (base != nullptr && base != core.monoBehaviour && base != core.scriptableObject && base != core.object &&
        !IsCoreDictionaryClass(base))
    {
        // Only the class changes in the copy: inherited fields belong to the same object, so they
        // keep its depth. Passing true for baseLevel stops the base from emitting the callbacks a
        // second time.
        CommandBuildContext baseContext = context;
        baseContext.klass = base;
        EmitSerializationCommandsForClass(baseContext, list, true, nullptr);
    }

    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(context.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        FieldCandidate candidate;
        FillCandidate(candidate, field, context, parent);
        if (ShouldTransferField(list, context.klass, context.depth, candidate, core))
            EmitSerializationCommandsForField(context, candidate, list);
    }

    if (!baseLevel && callbacks)
        EmitSerializationCallbackCommand("OnAfterDeserialize", context.klass, list, *context.traits, false, true);
}
