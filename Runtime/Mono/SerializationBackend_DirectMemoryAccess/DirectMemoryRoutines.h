#pragma once
// The routines of every pass, written once over the pass type: each per-pass table file instantiates them
// for its own pass only (FillTransferFunctionScriptingTraits<Pass>). Built-in types take the stored form of
// the matching native type, so script and native data share one file format and one type-tree vocabulary;
// the fast passes move value types as their bytes in memory order.
//
// Counts read from data are checked against the bytes that remain before an array is made: a count that
// cannot fit fails the reader with its corruption message. Elements whose stored form may be empty (nested
// objects without fields) are bounded at one element per remaining byte.

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DeferredScriptReferences.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingConverter.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/BitField.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>
#include <type_traits>

namespace DirectMemory
{
template <class Pass> constexpr bool kFastRead = std::is_same_v<Pass, FastBinaryRead>;
template <class Pass> constexpr bool kFastWrite = std::is_same_v<Pass, FastBinaryWrite>;
template <class Pass> constexpr bool kTypeTree = std::is_same_v<Pass, TypeTreeBuilder>;
template <class Pass> constexpr bool kSafeRead = std::is_same_v<Pass, SafeBinaryRead>;
template <class Pass> constexpr bool kRemap = std::is_same_v<Pass, ReferenceRemapTransfer>;

template <class Pass> Pass& PassOf(const TransferTarget& target)
{
    return *static_cast<Pass*>(target.transfer);
}

inline ScriptingObjectPtr LoadReference(const void* slot)
{
    return *static_cast<const ScriptingObjectPtr*>(slot);
}

inline void StoreReference(void* slot, ScriptingObjectPtr value)
{
    ScriptingObjectRef::Store(static_cast<ScriptingObjectPtr*>(slot), value);
}

inline ScriptingObjectPtr NewConstructed(ScriptingClassPtr klass)
{
    return NewObjectConstructedLogged(klass);
}

inline int32_t ElementSize(const SerializationCommandData& data)
{
    return data.managedReference ? static_cast<int32_t>(sizeof(ScriptingObjectPtr))
                                 : ScriptingClassGetArrayElementSize(data.elementClass);
}

inline ScriptingArrayPtr NewArray(const SerializationCommandData& data, int32_t count)
{
    return ScriptingArrayNew(data.elementClass, ElementSize(data), count);
}

// Runs [begin, end) over the target: each step advances the cursor before the callback, so a nested
// object's routine can move the cursor past its inlined commands.
inline void RunSerializationCommands(const SerializationCommand* begin, const SerializationCommand* end,
                                     const TransferTarget& given)
{
    SerializationCommandCursor cursor = {begin, end, static_cast<uint32_t>(end - begin)};
    TransferTarget target = given;
    target.cursor = &cursor;
    while (cursor.current < cursor.end)
    {
        const SerializationCommand* command = cursor.current++;
        cursor.remaining = static_cast<uint32_t>(cursor.end - cursor.current);
        command->callback(command->data, target);
    }
}

// The nested object's inlined commands, taken off the outer cursor.
struct NestedRun
{
    const SerializationCommand* begin;
    const SerializationCommand* end;
};

inline NestedRun TakeNestedCommands(const SerializationCommandData& data, TransferTarget& target)
{
    SerializationCommandCursor& cursor = *target.cursor;
    const SerializationCommand* begin = cursor.current;
    const int32_t available = static_cast<int32_t>(cursor.end - begin);
    const int32_t count = data.nestedCount < available ? data.nestedCount : available;
    cursor.current = begin + count;
    cursor.remaining = static_cast<uint32_t>(cursor.end - cursor.current);
    return NestedRun{begin, begin + count};
}

// The target of a nested object: a struct in place, or the object in a class field (made when null, and
// stored into the field unless the pass only writes).
inline TransferTarget NestedTarget(const SerializationCommandData& data, const TransferTarget& outer,
                                   bool storeNew = true)
{
    TransferTarget nested = {};
    nested.klass = data.fieldClass;
    nested.transfer = outer.transfer;
    nested.isObject = true;
    nested.structOffset = -1;
    if (outer.object == nullptr)
    {
        nested.object = data.valueType ? ScriptingObjectNew(data.fieldClass) : nullptr;
        return nested;
    }
    if (data.valueType)
    {
        nested.isObject = false;
        nested.object = outer.object;
        nested.structOffset = data.fieldOffset + (outer.isObject ? 0 : outer.structOffset - 16);
        return nested;
    }
    void* slot = FieldAddress(data, outer);
    ScriptingObjectPtr object = LoadReference(slot);
    if (object == nullptr)
    {
        object = NewConstructed(data.fieldClass);
        if (storeNew)
            StoreReference(slot, object);
    }
    nested.object = object;
    return nested;
}

// The type name of a nested object's node: its class's name.
inline const char* NestedTypeName(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "Generic Mono";
}

// Element i of an array of nested objects; a null class element gets a new constructed object.
inline TransferTarget ElementTarget(const SerializationCommandData& data, const TransferTarget& outer,
                                    ScriptingArrayPtr array, int32_t index)
{
    TransferTarget element = {};
    element.klass = data.elementClass;
    element.transfer = outer.transfer;
    if (ScriptingClassIsValueType(data.elementClass))
    {
        element.isObject = false;
        element.object = array;
        element.structOffset = static_cast<int32_t>(kScriptingArrayDataOffset) +
                               index * ScriptingClassGetArrayElementSize(data.elementClass);
        return element;
    }
    void* slot = ScriptingArrayElementPtr(array, sizeof(ScriptingObjectPtr), index);
    ScriptingObjectPtr object = LoadReference(slot);
    if (object == nullptr)
    {
        object = NewConstructed(data.elementClass);
        StoreReference(slot, object);
    }
    element.isObject = true;
    element.object = object;
    element.structOffset = -1;
    return element;
}

// Where an array or list field keeps its elements; lists are made when the field is null (reaching the
// field only through StoreBack).
struct ArrayFieldAccess
{
    void* fieldSlot = nullptr;
    void* arraySlot = nullptr;
    ScriptingObjectPtr list = nullptr;
};

inline ArrayFieldAccess AccessArrayField(const SerializationCommandData& data, const TransferTarget& target,
                                         ArrayElementsTarget& elements)
{
    ArrayFieldAccess access;
    elements.array = nullptr;
    elements.count = -1;
    if (target.object == nullptr)
        return access;
    access.fieldSlot = FieldAddress(data, target);
    if (data.fieldTypeCode == kScriptingTypeSzArray)
    {
        access.arraySlot = access.fieldSlot;
        elements.array = LoadReference(access.arraySlot);
        if (elements.array != nullptr)
            elements.count = ScriptingArrayLengthUnchecked(elements.array);
        return access;
    }
    access.list = LoadReference(access.fieldSlot);
    if (access.list == nullptr)
        access.list = NewConstructed(data.fieldClass);
    if (access.list == nullptr)
        return access;
    access.arraySlot = reinterpret_cast<char*>(access.list) + 16;
    elements.array = LoadReference(access.arraySlot);
    if (elements.array != nullptr)
        elements.count = *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(access.list) + 24);
    return access;
}

inline void StoreArrayBack(const ArrayFieldAccess& access, const ArrayElementsTarget& elements)
{
    if (elements.count == -1 || access.arraySlot == nullptr || elements.array == nullptr)
        return;
    StoreReference(access.arraySlot, elements.array);
    if (access.list != nullptr)
    {
        char* list = reinterpret_cast<char*>(access.list);
        *reinterpret_cast<int32_t*>(list + 24) = elements.count;
        ++*reinterpret_cast<int32_t*>(list + 28);
        StoreReference(access.fieldSlot, access.list);
    }
}

// Replaces the array by a new one when the stored count differs (elements are not carried over).
inline bool ResizeArray(const SerializationCommandData& data, ArrayElementsTarget& elements, int32_t count)
{
    if (count == elements.count && elements.array != nullptr)
        return true;
    ScriptingArrayPtr array = NewArray(data, count);
    if (array == nullptr)
        return false;
    elements.array = array;
    elements.count = count;
    return true;
}

// Fast read of a stored count: false (the reader failed) when the elements cannot fit in what remains.
inline bool ReadCount(FastBinaryRead& pass, size_t minimumElementSize, int32_t& count)
{
    CachedReader& reader = pass.GetCachedReader();
    count = 0;
    reader.Read(count);
    if (reader.HasReadOutOfBounds())
        return false;
    if (count < 0)
        return reader.CheckRemaining(SIZE_MAX);
    return reader.CheckRemaining(static_cast<size_t>(count) * (minimumElementSize > 0 ? minimumElementSize : 1));
}

// An engine object's script wrapper by instance ID, as a reference field of that class may hold it; an object of
// another class reads as null. During a threaded load nothing is loaded here: an object of the files being read
// that is not in memory yet is produced for the load to read, as the native references' objects are. A script
// asset of the load that is not read yet (produced here, or earlier by another reference to it) has no script
// instance until its own read: its field (`slot`, when given) is stored when the load integrates.
inline ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID instanceID, TransferInstructionFlags flags,
                                                      ScriptingClassPtr expectedClass, void* slot = nullptr)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    ScriptingObjectPtr result;
    if ((flags & TransferThreadedLoad) != 0)
    {
        PersistentManager* manager = GetPersistentManagerPtr();
        Object* object = Object::IDToPointerLocked(instanceID);
        if (object == nullptr && manager != nullptr)
        {
            object = manager->FindReadObject(instanceID);
            if (object == nullptr)
                object = manager->ProduceForReference(instanceID, kLockFlagNone);
        }
        result = object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
        if (result == nullptr && slot != nullptr && object != nullptr && manager != nullptr &&
            object->HasOwnScriptInstance() && manager->FindReadObject(instanceID) == nullptr &&
            manager->FindEntryObject(instanceID, kLockFlagNone) == object)
            DeferScriptReference(slot, instanceID, expectedClass);
    }
    else
        result = GetScriptingWrapperForInstanceID(instanceID);
    if (result != nullptr && expectedClass != nullptr &&
        !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(result), expectedClass))
        return nullptr;
    return result;
}

// Opens the field's node by name only; false when absent.
inline bool BeginNameOnly(SafeBinaryRead& pass, const char* name, const char* typeName)
{
    ConversionFunction converter = nullptr;
    return pass.BeginTransfer(name, typeName, &converter, AcceptAnyType) != SafeBinaryRead::kNotFound;
}

inline void InvokeCallbackMethod(const SerializationCommandData& data, const TransferTarget& target)
{
    if (target.object == nullptr || data.callbackMethod == nullptr)
        return;
    ScriptingInvocation invocation(data.callbackMethod);
    if (!target.isObject)
        invocation.targetAddress = reinterpret_cast<char*>(target.object) + target.structOffset;
    else if (ScriptingClassIsValueType(ScriptingObjectGetClass(target.object)))
        invocation.targetAddress = reinterpret_cast<char*>(target.object) + kScriptingObjectHeaderSize;
    else
        invocation.SetObject(target.object);
    invocation.Invoke();
}

// Converted types whose native record refers to engine objects: their remap runs the record's own transfer.
template <class Native> constexpr bool kConvertedHoldsReferences = false;
template <> inline constexpr bool kConvertedHoldsReferences<GUIStyle> = true;

// The GUI style's script class, when the immediate-mode GUI's assembly is loaded (null otherwise).
inline ScriptingClassPtr GUIStyleScriptClass()
{
    ScriptingImagePtr image = ScriptingImageFromFileName("ZorvaEngine.IMGUIModule.dll");
    return image != nullptr ? ScriptingClassFromName(image, "ZorvaEngine", "GUIStyle") : nullptr;
}

// ---- Stored forms of the value types without a native transfer of their own ----

struct StoredPropertyName
{
    int32_t id;
    static const char* GetTypeString() { return "string"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }
};
struct StoredSphericalHarmonics
{
    float sh[27];
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template <class T> void Transfer(T& transfer)
    {
        static const char* const kNames[27] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]",
                                               "sh[ 7]", "sh[ 8]", "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]",
                                               "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]",
                                               "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < 27; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};

// The built-in rows of every pass's table, in the command builder's order. Rows gives each kind of row its
// routines: Scalar<T> (with a fixed-buffer routine), Value<Stored>, Converted<Native> and String.
template <class Rows> void FillScriptingTypeRows(dynamic_array<ScriptingTypeTraits>& types)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    ScriptingImagePtr corlib = ScriptingCorlibImage();
    auto system = [&](const char* name) { return ScriptingClassFromName(corlib, "System", name); };

    types.clear_dealloc();
    types.push_back(Rows::template Scalar<int32_t>(system("Int32")));
    types.push_back(Rows::template Scalar<uint8_t>(system("Boolean"), MetaBooleanByte));
    types.push_back(Rows::template Scalar<float>(system("Single")));
    types.push_back(Rows::String(system("String")));
    types.push_back(Rows::template Value<Vector3f>(core.vector3));
    types.push_back(Rows::template Value<Vector3Int>(core.vector3Int));
    types.push_back(Rows::template Value<Vector2f>(core.vector2));
    types.push_back(Rows::template Value<Vector2Int>(core.vector2Int));
    types.push_back(Rows::template Value<Quaternionf>(core.quaternion));
    types.push_back(Rows::template Value<ColorRGBAf>(core.color));
    types.push_back(Rows::template Value<AABB>(core.bounds));
    types.push_back(Rows::template Value<BoundsInt>(core.boundsInt));
    types.push_back(Rows::template Scalar<uint8_t>(system("Byte")));
    types.push_back(Rows::template Scalar<int16_t>(system("Int16")));
    types.push_back(Rows::template Scalar<int64_t>(system("Int64")));
    types.push_back(Rows::template Scalar<uint16_t>(system("Char"), 0x2000000));
    types.push_back(Rows::template Value<Vector4f>(core.vector4));
    types.push_back(Rows::template Value<Rectf>(core.rect));
    types.push_back(Rows::template Value<RectInt>(core.rectInt));
    types.push_back(Rows::template Value<Matrix4x4f>(core.matrix4x4));
    types.push_back(Rows::template Value<ColorRGBA32>(core.color32));
    types.push_back(Rows::template Value<BitField>(core.layerMask));
    types.push_back(Rows::template Value<StoredPropertyName>(core.propertyName));
    types.push_back(Rows::template Value<StoredSphericalHarmonics>(core.sphericalHarmonicsL2));
    types.push_back(Rows::template Converted<AnimationCurve>(core.animationCurve));
    types.push_back(Rows::template Converted<Gradient>(core.gradient));
    types.push_back(Rows::template Converted<RectOffset>(core.rectOffset));
    types.push_back(Rows::template Scalar<int8_t>(system("SByte")));
    types.push_back(Rows::template Scalar<uint16_t>(system("UInt16")));
    types.push_back(Rows::template Scalar<uint32_t>(system("UInt32")));
    types.push_back(Rows::template Scalar<uint64_t>(system("UInt64")));
    types.push_back(Rows::template Scalar<double>(system("Double")));
    types.push_back(Rows::template Converted<GUIStyle>(GUIStyleScriptClass()));
}
} // namespace DirectMemory
