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

ScriptingObjectPtr* SlotAt(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(array, sizeof(ScriptingObjectPtr), index));
}

int32_t CountOf(const ArrayElementsTarget& elements)
{
    return elements.array != nullptr && elements.count > 0 ? elements.count : 0;
}

template <class T> void ScalarField(const SerializationCommandData& data, TransferTarget& target)
{
    T local{};
    T* value = target.object != nullptr ? reinterpret_cast<T*>(FieldAddress(data, target)) : &local;
    WriterOf(target).Transfer(*value, data.fieldName, data.metaFlags);
}

template <class T>
void ScalarArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    const int32_t count = CountOf(elements);
    T* values = count > 0 ? static_cast<T*>(ScriptingArrayElementPtr(elements.array, sizeof(T), 0)) : nullptr;
    WriterOf(target).TransferArrayOf(values, static_cast<size_t>(count), data.fieldName, data.metaFlags);
}

template <class T> void FixedBuffer(const SerializationCommandData& data, TransferTarget& target)
{
    const size_t capacity = static_cast<size_t>(ScriptingClassGetValueSize(data.fieldClass)) / sizeof(T);
    T* buffer = target.object != nullptr ? reinterpret_cast<T*>(FieldAddress(data, target)) : nullptr;
    WriterOf(target).TransferArrayOf(buffer, buffer != nullptr ? capacity : 0, data.fieldName, data.metaFlags);
}

void StringField(const SerializationCommandData& data, TransferTarget& target)
{
    core::string text(kMemTempAlloc);
    if (target.object != nullptr)
        text = ScriptingStringToUtf8(LoadReference(FieldAddress(data, target)));
    WriterOf(target).Transfer(text, data.fieldName, data.metaFlags);
}

void StringArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               core::string text = ScriptingStringToUtf8(*SlotAt(elements.array, i));
                               pass.Transfer(text, "data");
                           }
                       });
}

// The record of the object, or the default record its class's constructor makes.
template <class Native> void NativeOf(ScriptingObjectPtr object, ScriptingClassPtr klass, Native& native)
{
    if (!ScriptingConverter<Native>::ToNative(object, native))
        ScriptingConverter<Native>::ToNative(NewObjectConstructedLogged(klass), native);
}

template <class Native> void ConvertedField(const SerializationCommandData& data, TransferTarget& target)
{
    Native native;
    NativeOf(target.object != nullptr ? LoadReference(FieldAddress(data, target)) : nullptr, data.fieldClass, native);
    WriterOf(target).Transfer(native, data.fieldName, data.metaFlags);
}

template <class Native>
void ConvertedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               Native native;
                               NativeOf(*SlotAt(elements.array, i), data.elementClass, native);
                               pass.Transfer(native, "data");
                           }
                       });
}

void EngineObjectField(const SerializationCommandData& data, TransferTarget& target)
{
    JSONObjectReference reference;
    if (target.object != nullptr)
        reference.instanceID = GetInstanceIDFromScriptingWrapper(LoadReference(FieldAddress(data, target)));
    WriterOf(target).Transfer(reference, data.fieldName, data.metaFlags);
}

void EngineObjectArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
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

void NestedField(const SerializationCommandData& data, TransferTarget& target)
{
    const NestedRun run = TakeNestedCommands(data, target);
    // A null class field is written with its class's defaults and stays null.
    const TransferTarget nested = NestedTarget(data, target, false);
    WriterOf(target).TransferField(data.fieldName, data.metaFlags,
                                   [&] { RunSerializationCommands(run.begin, run.end, nested); });
}

void NestedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONWrite& pass = WriterOf(target);
    const NestedRun run = TakeNestedCommands(data, target);
    pass.TransferField(data.fieldName, data.metaFlags,
                       [&]
                       {
                           pass.GetCurrentValue()->SetArray();
                           for (int32_t i = 0; i < CountOf(elements); ++i)
                           {
                               const TransferTarget element = ElementTarget(data, target, elements.array, i);
                               pass.TransferField("data", kNoTransferFlags,
                                                  [&] { RunSerializationCommands(run.begin, run.end, element); });
                           }
                       });
}

void WriteLabel(JSONWrite& pass, const char* name, TransferMetaFlags metaFlags, int32_t id)
{
    pass.TransferField(name, metaFlags, [&] { pass.Transfer(id, "id"); });
}

void ManagedReferenceField(const SerializationCommandData& data, TransferTarget& target)
{
    JSONWrite& pass = WriterOf(target);
    ManagedReferencesRegistry* registry = pass.GetManagedReferencesRegistry();
    if (registry == nullptr)
        return;
    const int32_t id =
        registry->Register(target.object != nullptr ? LoadReference(FieldAddress(data, target)) : nullptr);
    WriteLabel(pass, data.fieldName, data.metaFlags, id);
}

void ManagedReferenceArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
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
                               const int32_t id = registry->Register(*SlotAt(elements.array, i));
                               pass.TransferField("data", kNoTransferFlags,
                                                  [&] { WriteLabel(pass, "reference", kNoTransferFlags, id); });
                           }
                       });
}

void CallbackCommand(const SerializationCommandData& data, TransferTarget& target)
{
    if (!data.after && (WriterOf(target).GetFlags() & TransferNoSerializationCallbacks) == 0)
        InvokeCallbackMethod(data, target);
}

// A null array or list is written as an empty JSON array and stays null.
void ArrayField(const SerializationCommandData& data, TransferTarget& target)
{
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
                           for (int32_t id = 0; id < registry.GetCount(); ++id)
                           {
                               ScriptingObjectPtr object = registry.GetObject(id);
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
                                       if (object != nullptr)
                                           RunClassSerializationCommands(MakeCommandListKey(kTransferJSONWrite, false),
                                                                         &pass, SerializationCache::Get(klass), object,
                                                                         klass);
                                   });
                           }
                       });
}
struct JSONWriteRoutines
{
    template <class T> static constexpr SerializationCommandCallback kScalarField = &ScalarField<T>;
    template <class T> static constexpr ArrayElementsCallback kScalarArray = &ScalarArray<T>;
    template <class T> static constexpr SerializationCommandCallback kFixedBuffer = &FixedBuffer<T>;
    template <class N> static constexpr SerializationCommandCallback kConvertedField = &ConvertedField<N>;
    template <class N> static constexpr ArrayElementsCallback kConvertedArray = &ConvertedArray<N>;
    static constexpr SerializationCommandCallback kStringField = &StringField;
    static constexpr ArrayElementsCallback kStringArray = &StringArray;
    static constexpr SerializationCommandCallback kNestedField = &NestedField;
    static constexpr ArrayElementsCallback kNestedArray = &NestedArray;
    static constexpr SerializationCommandCallback kManagedReferenceField = &ManagedReferenceField;
    static constexpr ArrayElementsCallback kManagedReferenceArray = &ManagedReferenceArray;
    static constexpr SerializationCommandCallback kEngineObjectField = &EngineObjectField;
    static constexpr ArrayElementsCallback kEngineObjectArray = &EngineObjectArray;
    static constexpr SerializationCommandCallback kCallbackCommand = &CallbackCommand;
    static constexpr SerializationCommandCallback kArrayField = &ArrayField;
};
} // namespace

void BuildJSONWriteTraits(TransferFunctionScriptingTraits& traits)
{
    FillJSONTraits<JSONWriteRoutines>(traits);
}

void JSONWrite::TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr)
        return;
    ManagedReferencesRegistry registry;
    ManagedReferencesRegistry* previous = GetManagedReferencesRegistry();
    SetManagedReferencesRegistry(&registry);
    RunClassSerializationCommands(MakeCommandListKey(kTransferJSONWrite, false), this,
                                  GetClassSerializationCommands(klass, cache), instance, klass);
    if (registry.GetCount() > 0)
        WriteReferences(*this, registry);
    SetManagedReferencesRegistry(previous);
}
