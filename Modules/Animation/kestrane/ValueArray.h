#pragma once
// Every animated quantity the runtime evaluates lives in a ValueArray: six typed arrays of values. A
// ValueArrayConstant describes which value has which identifier, kind and slot; it belongs to the constant
// blocks and never changes at run time. A ValueArrayMask says per value whether an operation touches it (it
// has no bool part: masked operations never touch bools); a ValueArrayWeight carries a weight per value while
// values are blended.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/math/float4.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace kestrane
{
// Value type codes. Bools and triggers share the bool values; any other code is ignored everywhere.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_Type = kLastType;
    // The slot in the typed array of the value's kind.
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr size_t kStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ValueArray
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float3> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float3> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ValueArrayMask
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
};

// The int part comes before the float part here; the data block holds them the other way round.
struct ValueArrayWeight
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<float> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
};

// The index of the first entry with the identifier; -1 for none or a null constant.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// Positions (0,0,0), quaternions (0,0,0,1), scales (1,1,1), everything else 0, in one block.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
// The same with only the float entries counted.
ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArray(ValueArray* values, RuntimeBaseAllocator& allocator);
// All false.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator);
// All 0.
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator);
// count entries (0, type, i).
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator);
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, RuntimeBaseAllocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);

// Copies over the common prefix of each kind.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
void ValueArrayCopyFloats(const ValueArray* source, ValueArray* destination);
// The values the mask has set, bools never.
void ValueArrayMaskedCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
void ValueArrayMaskedCopyFloats(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
// For each destination entry i with map[i] != -1, the source entry map[i] when both have the same type.
void ValueArrayCopyByMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                         const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map);
// For each source entry i with map[i] != -1, into the destination entry map[i] when both have the same type.
void ValueArrayCopyBySourceMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                               const ValueArrayConstant* destinationConstant, ValueArray* destination,
                               const int32_t* map);
// One position, quaternion and scale at the given slots (-1 skips the kind): the root transform.
void ValueArrayCopyAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const ValueArray* source,
                      ValueArray* destination);

void ValueArrayMaskFill(ValueArrayMask* mask, bool value);
void ValueArrayMaskClear(ValueArrayMask* mask);
void ValueArrayMaskCopy(const ValueArrayMask* source, ValueArrayMask* destination);
void ValueArrayMaskOr(ValueArrayMask* destination, const ValueArrayMask* source);
void ValueArrayMaskAnd(ValueArrayMask* destination, const ValueArrayMask* source);
void ValueArrayMaskInvert(ValueArrayMask* mask);
void ValueArrayMaskFillFloats(ValueArrayMask* mask, bool value);
void ValueArrayMaskClearFloats(ValueArrayMask* mask);
void ValueArrayMaskCopyFloats(const ValueArrayMask* source, ValueArrayMask* destination);
void ValueArrayMaskOrFloats(ValueArrayMask* destination, const ValueArrayMask* source);
// Sets (or clears) the entries at the slots; -1 skips a kind.
void ValueArrayMaskSetAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, ValueArrayMask* mask,
                         bool value);
void ValueArrayMaskCopyAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex,
                          const ValueArrayMask* source, ValueArrayMask* destination);

void ValueArrayWeightClear(ValueArrayWeight* weight);
} // namespace kestrane
