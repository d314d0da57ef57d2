#pragma once
// The command model of script-field serialization. For every script class and transfer pass a flat list of
// commands is built once: one per serialized field (a nested object's commands follow its own command
// inline), each carrying the pass's routine for the field and everything the routine needs (offset,
// classes, meta flags). A pass then runs the list over an object's memory without touching metadata.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

struct CoreScriptingClasses;

// The index of a transfer pass.
enum TransferKind : uint8_t
{
    kTransferFastBinaryRead = 1,
    kTransferFastBinaryWrite = 3,
    kTransferSafeBinaryRead = 5,
    kTransferTypeTreeBuilder = 6,
    kTransferReferenceRemap = 7,
    kTransferJSONWrite = 8,
    kTransferJSONRead = 9,
};

// Low byte the pass, high byte set when the list keeps only what can reach engine-object references.
typedef uint16_t CommandListKey;
constexpr CommandListKey MakeCommandListKey(TransferKind kind, bool referencesOnly)
{
    return static_cast<CommandListKey>(kind | (referencesOnly ? 0x100 : 0));
}
constexpr TransferKind CommandListKind(CommandListKey key)
{
    return static_cast<TransferKind>(key & 0xff);
}
constexpr bool CommandListReferencesOnly(CommandListKey key)
{
    return (key >> 8) != 0;
}

struct SerializationCommand;
struct TransferTarget;
struct ArrayElementsTarget;
struct SerializationCommandData;

typedef void (*SerializationCommandCallback)(const SerializationCommandData& data, TransferTarget& target);
// The routine that moves all elements of an array or list; called by the pass's array-field routine.
typedef void (*ArrayElementsCallback)(const SerializationCommandData& data, TransferTarget& target,
                                      ArrayElementsTarget& elements);

struct SerializationCommandData
{
    ScriptingFieldPtr field;
    const char* fieldName;
    const char* typeName;
    // For a fixed-size buffer the compiler-generated buffer type.
    ScriptingClassPtr fieldClass;
    int32_t fieldTypeCode;
    // From the start of an object of the declaring class, header included.
    int32_t fieldOffset;
    uint8_t managedReference;
    uint32_t metaFlags;
    // Arrays and lists: the element class; single fields: the field's class.
    ScriptingClassPtr elementClass;
    int32_t elementTypeCode;
    const char* elementTypeName;
    ArrayElementsCallback elementCallback;
    // The commands that follow and belong to a nested object (or to each element of an array of them).
    int32_t nestedCount;
    uint8_t valueType;
    ScriptingMethodPtr callbackMethod;
    uint8_t before;
    uint8_t after;
};

struct SerializationCommand
{
    SerializationCommandCallback callback;
    SerializationCommandData data;
};

struct SerializationCommandCursor
{
    const SerializationCommand* current;
    const SerializationCommand* end;
    uint32_t remaining;
};

// The object or embedded value a command works on.
struct TransferTarget
{
    bool isObject;
    // The script object, or the object or array that holds the embedded value.
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
    // Bytes from the start of object to the embedded value; -1 for an object.
    int32_t structOffset;
    SerializationCommandCursor* cursor;
    // The pass object (FastBinaryRead, TypeTreeBuilder, ...).
    void* transfer;
};

// Where a field lies: offsets count the 16-byte object header, which an embedded value lacks.
inline char* FieldAddress(const SerializationCommandData& data, const TransferTarget& target)
{
    char* base = reinterpret_cast<char*>(target.object);
    return target.isObject ? base + data.fieldOffset : base + target.structOffset + data.fieldOffset - 16;
}

struct ArrayElementsTarget
{
    ScriptingArrayPtr array;
    // -1 when there is no array.
    int32_t count;
};

struct ScriptingTypeTraits
{
    ScriptingClassPtr klass;
    SerializationCommandCallback transferField;
    ArrayElementsCallback transferArray;
    SerializationCommandCallback transferFixedBuffer;
    uint32_t metaFlags;
    uint8_t holdsObjectReferences;
};

// One pass's routines.
struct TransferFunctionScriptingTraits
{
    dynamic_array<ScriptingTypeTraits> types;
    SerializationCommandCallback invokeCallbackMethod;
    SerializationCommandCallback transferArrayField;
    ScriptingTypeTraits nestedObjectTraits;
    ScriptingTypeTraits managedReferenceTraits;
    ScriptingTypeTraits engineObjectTraits;

    TransferFunctionScriptingTraits();
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands;
    // Set when a field was refused for the nesting depth; no further depth warning goes into this list.
    bool depthLimitReached = false;

    SerializationCommandList();
};

// Everything the cache keeps for one script class: at most nine lists, in the order their keys were entered.
// A list is built on its first find (most passes never run for most classes); until then its slot holds only
// the key. The class and the depth flag that its builds share stay with the entry for those builds.
struct ClassSerializationCommands
{
    static constexpr int kMaxLists = 9;
    struct Slot
    {
        CommandListKey key = 0;
        // Stored with release once the list is in place; a list never changes afterwards.
        std::atomic<bool> built{false};
        SerializationCommandList list;
    };
    int32_t count = 0;
    Slot slots[kMaxLists];
    ScriptingClassPtr klass = nullptr;
    std::atomic<bool> depthLimitReached{false};
    // The cache's list of every live entry, walked when a pass's routine table is about to be replaced.
    ClassSerializationCommands* previous = nullptr;
    ClassSerializationCommands* next = nullptr;
    // Set by a clear: the entry waits for the end of its frame, and a table change builds none of its lists.
    bool retired = false;

    ClassSerializationCommands();
    ~ClassSerializationCommands();
    ClassSerializationCommands(const ClassSerializationCommands&) = delete;
    ClassSerializationCommands& operator=(const ClassSerializationCommands&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* memory);
};

// One field under judgement, with the chain of fields whose nested objects lead to it.
struct FieldCandidate
{
    ScriptingFieldPtr field;
    ScriptingClassPtr typeClass;
    ScriptingTypePtr type;
    int32_t typeCode;
    uint32_t attributes;
    const char* name;
    CommandListKey key;
    uint32_t extraMetaFlags;
    int32_t depth;
    const CoreScriptingClasses* coreClasses;
    const FieldCandidate* parent;
};

struct CommandBuildContext
{
    ScriptingClassPtr klass;
    ScriptingClassPtr rootClass;
    const CoreScriptingClasses* coreClasses;
    int32_t depth;
    CommandListKey key;
    const TransferFunctionScriptingTraits* traits;
};

// Field selection and emission.
void EmitSerializationCommandsForClass(const CommandBuildContext& context, SerializationCommandList& list,
                                       bool baseLevel, const FieldCandidate* parent);
void EmitSerializationCommandsForField(const CommandBuildContext& context, FieldCandidate& candidate,
                                       SerializationCommandList& list);
bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth,
                         FieldCandidate& candidate, const CoreScriptingClasses& coreClasses);
bool IsSerializableScriptClass(ScriptingClassPtr klass, bool forManagedReference);
core::string GetFieldQualifiedName(const FieldCandidate& candidate);
const ScriptingTypeTraits* FindScriptingTypeTraits(const TransferFunctionScriptingTraits& traits,
                                                   ScriptingClassPtr klass, ScriptingFieldPtr field,
                                                   const CoreScriptingClasses& coreClasses);
// "OnBeforeSerialize" first (before set) or "OnAfterDeserialize" last (after set), when the class
// implements the callback interface.
void EmitSerializationCallbackCommand(const char* methodName, ScriptingClassPtr klass, SerializationCommandList& list,
                                      const TransferFunctionScriptingTraits& traits, bool before, bool after);
// The core library's generic list class (List`1 of mscorlib) and dictionary class.
bool IsCoreListClass(ScriptingClassPtr klass);
bool IsCoreDictionaryClass(ScriptingClassPtr klass);

// The pass tables, indexed by TransferKind.
const TransferFunctionScriptingTraits* GetTransferFunctionScriptingTraits(TransferKind kind);
void RegisterTransferFunctionScriptingTraits(TransferKind kind, TransferFunctionScriptingTraits* traits);
// Builds the five tables of this backend (kinds 1, 3, 6, 7, 5); run once the core class table exists.
void CreateTransferFunctionScriptingTraits();
// Frees every table (scripting shutdown and engine clean-up).
void DestroyTransferFunctionScriptingTraits();

void BuildFastBinaryReadTraits(TransferFunctionScriptingTraits& traits);
void BuildFastBinaryWriteTraits(TransferFunctionScriptingTraits& traits);
void BuildTypeTreeTraits(TransferFunctionScriptingTraits& traits);
void BuildSafeBinaryReadTraits(TransferFunctionScriptingTraits& traits);
void BuildRemapTraits(TransferFunctionScriptingTraits& traits);
