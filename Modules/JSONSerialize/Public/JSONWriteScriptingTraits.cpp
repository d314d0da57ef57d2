// The write pass over script objects: each command writes its field as a member of the JSON object of the
// object being written. Script arrays are written from their own storage; null arrays and lists as empty
// JSON arrays, null nested objects and native-record objects as their defaults, without touching the field.

#include "Modules/JSONSerialize/Public/JSONScriptingTable.h"
#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryRoutines.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"

using namespace DirectMemory;

namespace
{
JSONWrite& WriterOf(const TransferTarget& target)
{
    return PassOf<JSONWrite>(target);
}

// Does no bounds check of its own; callers keep index below CountOf.
ScriptingObjectPtr* SlotAt(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(array, sizeof(ScriptingObjectPtr), index));
}

// Treats a null array and a count of zero or less alike as zero, so the loops that use it never
// address an element of a null array.
int32_t CountOf(const ArrayElementsTarget& elements)
{
    return elements.array != nullptr && elements.count > 0 ? elements.count : 0;
}

template <class T> void WriteScalarField(const SerializationCommandData& data, TransferTarget& target)
{
    // With no containing object, the value-initialized local is written instead, so a number
    // appears as 0 and a bool as false. Otherwise the field is read in place through the pointer.
    T local{};
    T* value = target.object != nullptr ? reinterpret_cast<T*>(FieldAddress(data, target)) : &local;
    WriterOf(target).Transfer(*value, data.fieldName, data.metaFlags);
}

template <class T>
void WriteScalarArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    const int32_t count = CountOf(elements);
    // The pointer may be null only because TransferArrayOf does not touch it when the count is 0.
    // For a non-empty array, the first element's address is enough, as the values lie next to each
    // other at sizeof(T) intervals.
    T* values = count > 0 ? static_cast<T*>(ScriptingArrayElementPtr(elements.array, sizeof(T), 0)) : nullptr;
    WriterOf(target).TransferArrayOf(values, static_cast<size_t>(count), data.fieldName, data.metaFlags);
}

template <class T> void WriteFixedBuffer(const SerializationCommandData& data, TransferTarget& target)
{
    // The buffer's length comes from the size of its class: 16 bytes of int32_t make 4 elements.
    const size_t capacity = static_cast<size_t>(ScriptingClassGetValueSize(data.fieldClass)) / sizeof(T);
    T* buffer = target.object != nullptr ? reinterpret_cast<T*>(FieldAddress(data, target)) : nullptr;
    // With no containing object the result is an empty array, not one of capacity zeros.
    WriterOf(target).TransferArrayOf(buffer, buffer != nullptr ? capacity : 0, data.fieldName, data.metaFlags);
}

void WriteStringField(const SerializationCommandData& data, TransferTarget& target)
{
    // Stays empty, and is written as an empty string, when there is no containing object.
    core::string text(kMemTempAlloc);
    if (target.object != nullptr)
        text = ScriptingStringToUtf8(LoadReference(FieldAddress(data, target)));
    WriterOf(target).Transfer(text, data.fieldName, data.metaFlags);
}

void WriteStringArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    // Strings need converting one by one, so this cannot hand the storage to TransferArrayOf as
    // WriteScalarArray does.
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           // Has to happen inside the callback: only there has TransferField made
                           // the field's new value the current one. Before that, the call would
                           // turn the enclosing object into an array.
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               core::string text = ScriptingStringToUtf8(*SlotAt(elements.array, i));
                               // The name "data" does not reach the output, because AppendToParent
                               // ignores names when the parent is an array.
                               pass.Transfer(text, "data");
                           }
                       });
}

// The record of the object, or the default record its class's constructor makes.
template <class Native> void NativeOf(ScriptingObjectPtr object, ScriptingClassPtr klass, Native& native)
{
    // When the object does not convert, a new one is constructed from klass and converted in its
    // place. That object is only read and is not stored in the field or array it substitutes for.
    if (!ScriptingConverter<Native>::ToNative(object, native))
        ScriptingConverter<Native>::ToNative(NewObjectConstructedLogged(klass), native);
}

template <class Native> void WriteConvertedField(const SerializationCommandData& data, TransferTarget& target)
{
    Native native;
    // No containing object and a null reference take the same path: NativeOf gets null and falls
    // back to the defaults of the field's class.
    NativeOf(target.object != nullptr ? LoadReference(FieldAddress(data, target)) : nullptr, data.fieldClass, native);
    WriterOf(target).Transfer(native, data.fieldName, data.metaFlags);
}

template <class Native>
void WriteConvertedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               // A fresh record per element keeps values of the previous one from
                               // showing through. A slot that does not convert still yields an
                               // element, so the JSON array is as long as the script array.
                               Native native;
                               // The fallback needs the class of one element, hence elementClass
                               // where the single field uses fieldClass.
                               NativeOf(*SlotAt(elements.array, i), data.elementClass, native);
                               pass.Transfer(native, "data");
                           }
                       });
}

void WriteEngineObjectField(const SerializationCommandData& data, TransferTarget& target)
{
    // With no containing object the reference is written with the instanceID it was constructed
    // with.
    JSONObjectReference reference;
    if (target.object != nullptr)
        reference.instanceID = GetInstanceIDFromScriptingWrapper(LoadReference(FieldAddress(data, target)));
    WriterOf(target).Transfer(reference, data.fieldName, data.metaFlags);
}

void WriteEngineObjectArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               JSONObjectReference reference;
                               reference.instanceID = GetInstanceIDFromScriptingWrapper(*SlotAt(elements.array, i));
                               pass.Transfer(reference, "data");
                           }
                       });
}

void WriteNestedField(const SerializationCommandData& data, TransferTarget& target)
{
    // The run holds the commands for the nested object's own fields. It is taken before
    // TransferField, so this happens even when the field is skipped and the callback never runs.
    const NestedRun run = TakeNestedCommands(data, target);
    // A null class field is written with its class's defaults and stays null.
    const TransferTarget nested = NestedTarget(data, target, false);
    // While the callback runs, the new object is the current value, so the nested commands' fields
    // become its members and not members of the enclosing object.
    WriterOf(target).TransferField(data.fieldName, data.metaFlags,
                                   [&] { RunSerializationCommands(run.begin, run.end, nested); });
}

void WriteNestedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    // Taken once, whatever the element count, and then replayed for each element; an empty array
    // takes it too.
    const NestedRun run = TakeNestedCommands(data, target);
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               const TransferTarget element = ElementTarget(data, target, elements.array, i);
                               // Each element gets its own object through TransferField, since
                               // there is no C++ type for Transfer to work on, only commands to
                               // run against the element's target.
                               pass.TransferField("data", kNoTransferFlags,
                                                  [&] { RunSerializationCommands(run.begin, run.end, element); });
                           }
                       });
}

// Writes a reference as a small object: ID 3 under the name "a" becomes "a": {"id": 3}.
void WriteLabel(JSONWrite& pass, const char* name, TransferMetaFlags metaFlags, int32_t id)
{
    pass.TransferField(name, metaFlags, [&] { pass.Transfer(id, "id"); });
}

void WriteManagedReferenceField(const SerializationCommandData& data, TransferTarget& target)
{
    JSONWrite& pass = WriterOf(target);
    ManagedReferencesRegistry* registry = pass.GetManagedReferencesRegistry();
    // Without a registry there is nowhere to keep the object, so the field is left out of the
    // output entirely.
    if (registry == nullptr)
        return;
    // The field carries only an ID. The object's own fields are written later by WriteReferences,
    // so objects that refer to each other do not recurse here.
    const int32_t id =
        registry->Register(target.object != nullptr ? LoadReference(FieldAddress(data, target)) : nullptr);
    WriteLabel(pass, data.fieldName, data.metaFlags, id);
}

void WriteManagedReferenceArray(const SerializationCommandData& data, TransferTarget& target,
                                ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    ManagedReferencesRegistry* registry = pass.GetManagedReferencesRegistry();
    if (registry == nullptr)
        return;
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               // IDs are requested in element order, inside the callback, so a
                               // skipped array registers none of its objects.
                               const int32_t id = registry->Register(*SlotAt(elements.array, i));
                               // Elements have one more level than a single field: ID 3 is written
                               // as {"reference": {"id": 3}}.
                               pass.TransferField("data", kNoTransferFlags,
                                                  [&] { WriteLabel(pass, "reference", kNoTransferFlags, id); });
                           }
                       });
}

void WriteCallbackCommand(const SerializationCommandData& data, TransferTarget& target)
{
    // Only the callbacks that precede the fields run in this pass; a command marked after does
    // nothing. TransferNoSerializationCallbacks suppresses the rest.
    if (!data.after && (WriterOf(target).GetFlags() & TransferNoSerializationCallbacks) == 0)
        InvokeCallbackMethod(data, target);
}

// A null array or list is written as an empty JSON array and stays null.
void WriteArrayField(const SerializationCommandData& data, TransferTarget& target)
{
    // AccessArrayField fills in the array and count, and the command's element callback then
    // writes them. That callback is one of the routines here that take an ArrayElementsTarget.
    ArrayElementsTarget elements;
    AccessArrayField(data, target, elements);
    data.elementCallback(data, target, elements);
}

// "references": one object per ID in ID order, "type" first; objects met while writing join the end.
void WriteReferences(JSONWrite& pass, ManagedReferencesRegistry& registry)
{
    pass.TransferField("references", MetaHideInEditor,
                       [&]
                       {
                           // The count is read again on each round because writing one object may
                           // register more. If object 0 holds a reference that adds ID 1, the
                           // count goes from 1 to 2 and the loop goes on to write it; it ends once
                           // no new IDs appear.
                           for (int32_t id = 0; id < registry.GetCount(); ++id)
                           {
                               ScriptingObjectPtr object = registry.GetObject(id);
                               // An ID may stand for null. Its class is then null too, and its
                               // entry has a "type" but no fields.
                               ScriptingClassPtr klass = object != nullptr ? ScriptingObjectGetClass(object) : nullptr;
                               ReferencedManagedType identity = GetManagedReferenceTypeIdentity(klass);
                               const core::string node = ManagedReferenceNodeName(id);
                               pass.TransferField(
                                   node.c_str(), kNoTransferFlags,
                                   [&]
                                   {
                                       pass.TransferField("type", MetaInlineStyle,
                                                          [&]
                                                          {
                                                              pass.Transfer(identity.className, "class");
                                                              pass.Transfer(identity.nameSpace, "ns");
                                                              pass.Transfer(identity.assemblyName, "asm");
                                                          });
                                       // The commands run directly and not through
                                       // TransferManagedObject, which would install a new
                                       // registry: IDs met in this object have to come from the
                                       // registry being looped over. The fields land beside "type"
                                       // in the same object.
                                       if (object != nullptr)
                                           RunClassSerializationCommands(MakeCommandListKey(kTransferJSONWrite, false),
                                                                         &pass, SerializationCache::Get(klass), object,
                                                                         klass);
                                   });
                           }
                       });
}
// Binds the routines above to the names FillJSONTraits uses, at compile time through a template
// argument. The array entries take an ArrayElementsTarget and are reached through WriteArrayField,
// the others are called with just the command and the target; a routine with the wrong signature
// does not compile.
struct JSONWriteRoutines
{
    template <class T> static constexpr SerializationCommandCallback kScalarField = &WriteScalarField<T>;
    template <class T> static constexpr ArrayElementsCallback kScalarArray = &WriteScalarArray<T>;
    template <class T> static constexpr SerializationCommandCallback kFixedBuffer = &WriteFixedBuffer<T>;
    template <class N> static constexpr SerializationCommandCallback kConvertedField = &WriteConvertedField<N>;
    template <class N> static constexpr ArrayElementsCallback kConvertedArray = &WriteConvertedArray<N>;
    static constexpr SerializationCommandCallback kStringField = &WriteStringField;
    static constexpr ArrayElementsCallback kStringArray = &WriteStringArray;
    static constexpr SerializationCommandCallback kNestedField = &WriteNestedField;
    static constexpr ArrayElementsCallback kNestedArray = &WriteNestedArray;
    static constexpr SerializationCommandCallback kManagedReferenceField = &WriteManagedReferenceField;
    static constexpr ArrayElementsCallback kManagedReferenceArray = &WriteManagedReferenceArray;
    static constexpr SerializationCommandCallback kEngineObjectField = &WriteEngineObjectField;
    static constexpr ArrayElementsCallback kEngineObjectArray = &WriteEngineObjectArray;
    static constexpr SerializationCommandCallback kCallbackCommand = &WriteCallbackCommand;
    static constexpr SerializationCommandCallback kArrayField = &WriteArrayField;
};
} // namespace

void BuildJSONWriteTraits(TransferFunctionScriptingTraits& traits)
{
    FillJSONTraits<JSONWriteRoutines>(traits);
}

void JSONWrite::TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    // Writes nothing, not even "references"; the current value stays as it was.
    if (instance == nullptr || klass == nullptr)
        return;
    // Each call has its own registry, so IDs start afresh and "references" lands in the same value
    // as the fields that use them. The pass keeps only a pointer to this local, which is why the
    // previous registry must be put back before returning.
    ManagedReferencesRegistry registry;
    ManagedReferencesRegistry* previous = GetManagedReferencesRegistry();
    SetManagedReferencesRegistry(&registry);
    RunClassSerializationCommands(MakeCommandListKey(kTransferJSONWrite, false), this,
                                  GetClassSerializationCommands(klass, cache), instance, klass);
    // Has to follow the fields, because running their commands is what fills the registry. With no
    // references met, the member is left out.
    if (registry.GetCount() > 0)
        WriteReferences(*this, registry);
    SetManagedReferencesRegistry(previous);
}
