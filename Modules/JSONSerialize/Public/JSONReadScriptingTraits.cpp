// The read pass over script objects: each command looks its field's member up in the JSON object of the
// object being read and stores what it found; an absent member leaves the field as it was (a null field of
// a serializable class still gets a new object, a null list a new empty list).

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptingTable.h"
#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryRoutines.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"

#include <cstring>

using namespace DirectMemory;

namespace
{
// The target carries the running pass untyped; this is valid because these routines are registered
// for the read pass alone, through BuildJSONReadTraits.
JSONRead& ReaderOf(const TransferTarget& target)
{
    return PassOf<JSONRead>(target);
}

template <class T> void ScalarField(const SerializationCommandData& data, TransferTarget& target)
{
    // A target can come without an object to fill; the member is then not looked up at all.
    // Otherwise the pass writes straight into the object's memory, so no separate store is needed
    // and an absent member leaves the old value.
    if (target.object != nullptr)
        ReaderOf(target).Transfer(*reinterpret_cast<T*>(FieldAddress(data, target)), data.fieldName, data.metaFlags);
}

// Scalars and value types: the member into a native container, then one block copy into the array (a new
// array when the length differs).
template <class T>
void ScalarArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONRead& pass = ReaderOf(target);
    // The values go through a native container because the length is not known until the member
    // has been read.
    dynamic_array<T> values(kMemTempAlloc);
    pass.Transfer(values, data.fieldName, data.metaFlags);
    // DidReadLastProperty tells an absent member from an empty one: [] resizes the script array to
    // 0, while a missing member returns here with the array untouched. It must be asked before
    // another Transfer, since it speaks of the last property.
    if (!pass.DidReadLastProperty() || !ResizeArray(data, elements, static_cast<int32_t>(values.size())))
        return;
    // The copy needs T to have the same size and layout as a script element: [1, 2, 3] read as
    // 32-bit integers copies 12 bytes. An empty array has no element 0 to take the address of,
    // hence the guard.
    if (!values.empty())
        std::memcpy(ScriptingArrayElementPtr(elements.array, sizeof(T), 0), values.data(), sizeof(T) * values.size());
}

template <class T> void FixedBuffer(const SerializationCommandData& data, TransferTarget& target)
{
    if (target.object == nullptr)
        return;
    JSONRead& pass = ReaderOf(target);
    dynamic_array<T> values(kMemTempAlloc);
    pass.Transfer(values, data.fieldName, data.metaFlags);
    // A fixed buffer lies inside the object and cannot grow, so the copy is cut to its capacity.
    // For a 16-byte buffer of 32-bit integers that is 16 / 4 = 4: six JSON values store the first
    // four, and two values overwrite the first two and leave the rest as they were. An absent
    // member gives a fill of 0 and no copy.
    const size_t capacity = static_cast<size_t>(ScriptingClassGetValueSize(data.fieldClass)) / sizeof(T);
    const size_t fill = values.size() < capacity ? values.size() : capacity;
    if (fill > 0)
        std::memcpy(FieldAddress(data, target), values.data(), sizeof(T) * fill);
}

void StringField(const SerializationCommandData& data, TransferTarget& target)
{
    if (target.object == nullptr)
        return;
    JSONRead& pass = ReaderOf(target);
    core::string text(kMemTempAlloc);
    pass.Transfer(text, data.fieldName, data.metaFlags);
    // The test keeps an absent member from replacing the field with an empty string. The length is
    // passed along, so the script string does not end at an embedded null character.
    if (pass.DidReadLastProperty())
        StoreReference(FieldAddress(data, target), ScriptingStringNewLen(text.c_str(), text.size()));
}

void StringArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONRead& pass = ReaderOf(target);
    dynamic_array<core::string> values(kMemTempAlloc);
    pass.Transfer(values, data.fieldName, data.metaFlags);
    if (!pass.DidReadLastProperty() || !ResizeArray(data, elements, static_cast<int32_t>(values.size())))
        return;
    // Elements here are references, so there is no block copy as in ScalarArray: a new script
    // string is made per element and stored in its slot. The array is taken from elements after
    // ResizeArray, which may have put a new one there.
    for (size_t i = 0; i < values.size(); ++i)
        StoreReference(ScriptingArrayElementPtr(elements.array, sizeof(ScriptingObjectPtr), static_cast<int32_t>(i)),
                       ScriptingStringNewLen(values[i].c_str(), values[i].size()));
}

// Script objects with a native record: read into a fresh default record, so members absent from the JSON
// take the defaults, then copied over the object's record.
template <class Native> void ConvertedField(const SerializationCommandData& data, TransferTarget& target)
{
    if (target.object == nullptr)
        return;
    JSONRead& pass = ReaderOf(target);
    Native native;
    pass.Transfer(native, data.fieldName, data.metaFlags);
    // An absent member must stop here, or the default record would overwrite what the object
    // holds.
    if (!pass.DidReadLastProperty())
        return;
    void* slot = FieldAddress(data, target);
    // The field's current object is handed to the converter, and whatever object comes back is
    // stored in the slot, so the slot is right whether the converter returns the same object or
    // another one.
    StoreReference(slot, ScriptingConverter<Native>::ToScript(data.fieldClass, LoadReference(slot), native));
}

template <class Native>
void ConvertedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONRead& pass = ReaderOf(target);
    dynamic_array<Native> values(kMemTempAlloc);
    pass.Transfer(values, data.fieldName, data.metaFlags);
    if (!pass.DidReadLastProperty() || !ResizeArray(data, elements, static_cast<int32_t>(values.size())))
        return;
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The slot is computed from the array as it stands after the resize. Its present content
        // goes to the converter just as a single field's does, but with the element class in place
        // of the field class.
        void* slot = ScriptingArrayElementPtr(elements.array, sizeof(ScriptingObjectPtr), static_cast<int32_t>(i));
        StoreReference(slot, ScriptingConverter<Native>::ToScript(data.elementClass, LoadReference(slot), values[i]));
    }
}

void EngineObjectField(const SerializationCommandData& data, TransferTarget& target)
{
    if (target.object == nullptr)
        return;
    JSONRead& pass = ReaderOf(target);
    // The reference starts with instance ID 0. The ID is turned into a script object only after
    // the read, with the pass's flags and the field's class, and an absent member never reaches
    // that lookup.
    JSONObjectReference reference;
    pass.Transfer(reference, data.fieldName, data.metaFlags);
    if (pass.DidReadLastProperty())
        StoreReference(FieldAddress(data, target),
                       InstanceIDToScriptingObject(reference.instanceID, pass.GetFlags(), data.fieldClass));
}

void EngineObjectArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONRead& pass = ReaderOf(target);
    dynamic_array<JSONObjectReference> references(kMemTempAlloc);
    pass.Transfer(references, data.fieldName, data.metaFlags);
    if (!pass.DidReadLastProperty() || !ResizeArray(data, elements, static_cast<int32_t>(references.size())))
        return;
    // The IDs are all read before the first one is resolved, so resolving does not interleave with
    // the JSON walk. The class passed is that of the elements, not that of the array field.
    for (size_t i = 0; i < references.size(); ++i)
        StoreReference(ScriptingArrayElementPtr(elements.array, sizeof(ScriptingObjectPtr), static_cast<int32_t>(i)),
                       InstanceIDToScriptingObject(references[i].instanceID, pass.GetFlags(), data.elementClass));
}

void NestedField(const SerializationCommandData& data, TransferTarget& target)
{
    JSONRead& pass = ReaderOf(target);
    // The commands for the nested class's fields are a run within the same command list. They
    // execute inside TransferField's callback, while the current node is this field's JSON object,
    // so their names are looked up there and not in the parent.
    const NestedRun run = TakeNestedCommands(data, target);
    // A null class field gets its new object before the lookup: it is filled even without a member.
    const TransferTarget nested = NestedTarget(data, target);
    pass.TransferField(data.fieldName, NestedTypeName(data.fieldClass), data.metaFlags,
                       [&] { RunSerializationCommands(run.begin, run.end, nested); });
}

// Runs per JSON element i of the current node once the script array has the JSON array's length.
template <class ReadElement>
void ReadElements(JSONRead& pass, const SerializationCommandData& data, ArrayElementsTarget& elements,
                  const char* elementTypeName, ReadElement&& readElement)
{
    // The script array is sized from the JSON before any element is read. A null node empties it,
    // and a node of another type is logged and leaves it alone: for a two-element array, null
    // gives length 0 while 5 keeps both elements.
    const JSONValue* node = pass.GetCurrentNode();
    if (node->IsNull())
    {
        ResizeArray(data, elements, 0);
        return;
    }
    if (!node->IsArray())
    {
        JSONRead::LogUnexpectedNodeType();
        return;
    }
    const int32_t count = static_cast<int32_t>(node->Size());
    // Returning here needs no restoring, because the current node and type name have not been
    // changed yet.
    if (!ResizeArray(data, elements, count))
        return;
    const char* savedType = pass.GetCurrentTypeName();
    for (int32_t i = 0; i < count; ++i)
    {
        // Node and type name are set again for each element, so that no element depends on the
        // state the previous one left behind. The type name is the one member lookups inside the
        // element go by.
        pass.SetCurrentNode(&(*node)[static_cast<rapidjson::SizeType>(i)]);
        pass.SetCurrentTypeName(elementTypeName);
        readElement(i);
    }
    // The pass must be back on the array node under the old type name before control returns to
    // the TransferField that called this.
    pass.SetCurrentNode(node);
    pass.SetCurrentTypeName(savedType);
}

void NestedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONRead& pass = ReaderOf(target);
    // The run is taken before the null check, so the nested commands are claimed even when there
    // is no object to fill.
    const NestedRun run = TakeNestedCommands(data, target);
    if (target.object == nullptr)
        return;
    pass.TransferField(data.fieldName, "Array", data.metaFlags,
                       [&]
                       {
                           // One run of commands serves all elements: with three of them it
                           // executes three times, each time against another element's target. The
                           // callback reads elements.array when it is called, which is after
                           // ReadElements has resized it; a copy taken earlier could be the old
                           // array.
                           ReadElements(pass, data, elements, NestedTypeName(data.elementClass),
                                        [&](int32_t i) {
                                            RunSerializationCommands(run.begin, run.end,
                                                                     ElementTarget(data, target, elements.array, i));
                                        });
                       });
}

// {"id": n}; false without an id.
bool ReadLabel(JSONRead& pass, const char* name, TransferMetaFlags metaFlags, int32_t& id)
{
    // Stays false unless the callback runs and finds "id", so a missing label and a label without
    // an ID both count as no reference.
    bool found = false;
    pass.TransferField(name, "managedReferenceLabel", metaFlags,
                       [&]
                       {
                           pass.Transfer(id, "id");
                           found = pass.DidReadLastProperty();
                       });
    // Negative IDs are refused too: {"id": 3} returns true with id 3, {"id": -1} returns false.
    // The caller must therefore look at the result and not at id alone.
    return found && id >= 0;
}

// Nothing is stored in the field here. The objects are read later from "references", so only the
// ID and the place to fill are recorded, and ReadReferences has the registry fill it in. Without a
// registry or a valid ID the field keeps its value.
void ManagedReferenceField(const SerializationCommandData& data, TransferTarget& target)
{
    JSONRead& pass = ReaderOf(target);
    ManagedReferencesRegistry* registry = pass.GetManagedReferencesRegistry();
    int32_t id = -1;
    if (registry != nullptr && target.object != nullptr && ReadLabel(pass, data.fieldName, data.metaFlags, id))
        registry->AddFieldFixup(id, target, data.fieldOffset, data.fieldClass);
}

void ManagedReferenceArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    JSONRead& pass = ReaderOf(target);
    ManagedReferencesRegistry* registry = pass.GetManagedReferencesRegistry();
    // Checked before the lookup, so the array is not resized when there is nowhere to record its
    // references.
    if (registry == nullptr || target.object == nullptr)
        return;
    pass.TransferField(data.fieldName, "Array", data.metaFlags,
                       [&]
                       {
                           ReadElements(pass, data, elements, "managedRefArrayItem",
                                        [&](int32_t i)
                                        {
                                            int32_t id = -1;
                                            // The label lies one level further down than for a
                                            // field: [{"reference": {"id": 2}}] records ID 2 for
                                            // element 0. The fixup names the array itself and an
                                            // index, so it has to be taken after the resize, as it
                                            // is here. An element without a valid ID gets no
                                            // fixup.
                                            if (ReadLabel(pass, "reference", kNoTransferFlags, id))
                                                registry->AddArrayElementFixup(id, elements.array, i,
                                                                               data.elementClass);
                                        });
                       });
}

void CallbackCommand(const SerializationCommandData& data, TransferTarget& target)
{
    // Commands marked as running before the transfer are passed over in this pass; the others run
    // unless the pass's flags switch callbacks off.
    if (!data.before && (ReaderOf(target).GetFlags() & TransferNoSerializationCallbacks) == 0)
        InvokeCallbackMethod(data, target);
}

// An array field is replaced only when its member was read; a list keeps its object, and a null list gets a
// new one (empty without a member).
void ArrayField(const SerializationCommandData& data, TransferTarget& target)
{
    // Works in three steps: the access step finds the current array of the array or list field,
    // the element callback fills or replaces it in elements, and StoreArrayBack puts the result
    // into the field. Element callbacks change elements and leave the field itself alone.
    ArrayElementsTarget elements;
    const ArrayFieldAccess access = AccessArrayField(data, target, elements);
    data.elementCallback(data, target, elements);
    // A list needs an array behind it even if nothing was read. A plain array field that is null
    // stays null.
    if (access.list != nullptr && elements.array == nullptr)
    {
        elements.array = NewArray(data, 0);
        elements.count = 0;
    }
    StoreArrayBack(access, elements);
}

// "references": object i under its ID's name, "type" first; a class that is not found leaves it null.
void ReadReferences(JSONRead& pass, ManagedReferencesRegistry& registry)
{
    // Without recorded references there is nothing to look up under "references", though
    // ApplyFixups still runs.
    if (registry.HasFixups() && registry.GetCount() > 0)
    {
        pass.TransferField(
            "references", "ManagedReferencesRegistry", kNoTransferFlags,
            [&]
            {
                // The count is asked for again at each step, because reading one object can meet
                // further managed references and raise it.
                for (int32_t id = 0; id < registry.GetCount(); ++id)
                {
                    const core::string node = ManagedReferenceNodeName(id);
                    pass.TransferField(
                        node.c_str(), "ReferencedObject", kNoTransferFlags,
                        [&]
                        {
                            ReferencedManagedType identity;
                            pass.TransferField("type", "ReferencedManagedType", kNoTransferFlags,
                                               [&]
                                               {
                                                   pass.Transfer(identity.className, "class");
                                                   pass.Transfer(identity.nameSpace, "ns");
                                                   pass.Transfer(identity.assemblyName, "asm");
                                               });
                            // Without a class name there is no type to create, so the ID is passed
                            // over and its "data" is not read.
                            if (identity.className.empty())
                                return;
                            ScriptingClassPtr klass = ResolveManagedReferenceType(identity);
                            ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
                            // Reading the object's fields only records further fixups, so
                            // references may point forward or in a circle: object 0 may name 1
                            // while object 1 names 0.
                            registry.SetObject(id, object);
                            if (object != nullptr)
                                RunClassSerializationCommands(MakeCommandListKey(kTransferJSONRead, false), &pass,
                                                              SerializationCache::Get(klass), object, klass);
                        });
                }
            });
    }
    // Comes last because a fixup can name any ID, and the objects exist only once the loop has
    // ended.
    registry.ApplyFixups();
}
// Gives the routines above the names JSONRows and FillJSONTraits expect. The two callback types
// differ in that element callbacks also receive the array, which ArrayField supplies when it calls
// them.
struct JSONReadRoutines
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

void BuildJSONReadTraits(TransferFunctionScriptingTraits& traits)
{
    FillJSONTraits<JSONReadRoutines>(traits);
}

void JSONRead::TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr)
        return;
    // The registry lives in this call's stack frame, so the pass must get its previous one back
    // before returning. A transfer started within another thus keeps its IDs apart from the outer
    // one's.
    ManagedReferencesRegistry registry;
    ManagedReferencesRegistry* previous = GetManagedReferencesRegistry();
    SetManagedReferencesRegistry(&registry);
    // The object's own members are looked up under its class's name, as a nested object's are: older
    // names of its fields apply.
    const char* savedType = GetCurrentTypeName();
    SetCurrentTypeName(ScriptingClassGetName(klass));
    RunClassSerializationCommands(MakeCommandListKey(kTransferJSONRead, false), this,
                                  GetClassSerializationCommands(klass, cache), instance, klass);
    SetCurrentTypeName(savedType);
    // Must follow the commands above, which record the IDs that are wanted, and needs the registry
    // still set, since the referenced objects' own fields use it too.
    if (registry.IsUsed())
        ReadReferences(*this, registry);
    SetManagedReferencesRegistry(previous);
}
