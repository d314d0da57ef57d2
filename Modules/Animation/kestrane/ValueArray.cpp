/*
 * Creates, copies, masks and stores animation values that are split by kind into separate arrays.
 * A description lists entries with an id, a type and an index, the index being the slot in the
 * array of that type; counting its types gives the size of each array. A value array is one block
 * with its header, while a mask or weight record is a header plus one data block, and neither has
 * a part for bools. The copy and mask operations work on existing memory, allocate nothing and
 * stop at the smaller count, so records made from different descriptions can be combined. What is
 * created here must be destroyed with the same allocator.
 */
#include "Modules/Animation/kestrane/ValueArray.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/memory/InPlaceAllocator.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace kestrane
{
namespace
{
// Number of slots per kind. Bools and triggers are counted together because they share one array.
struct ValueKindCounts
{
    uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0, bools = 0;
};

// A null description or one without entries gives zero for each kind. Type codes that match no
// kind are passed over, so the sum of the counts can be smaller than m_Count. The types float,
// bool, trigger give one float and two bools.
ValueKindCounts CountValueKinds(const ValueArrayConstant* constant, bool floatsOnly)
{
    ValueKindCounts counts;
    const uint32_t count = constant != nullptr ? constant->m_Count : 0;
    const ValueConstant* entries = count > 0 ? constant->m_ValueArray.Get() : nullptr;
    for (uint32_t i = 0; entries != nullptr && i < count; ++i)
    {
        const uint32_t type = entries[i].m_Type;
        // Floats are tested first since they count in both modes; with floatsOnly set, everything
        // else is dropped right after this test.
        if (type == kFloatType)
            counts.floats++;
        else if (floatsOnly)
            continue;
        else if (type == kPositionType)
            counts.positions++;
        else if (type == kQuaternionType)
            counts.quaternions++;
        else if (type == kScaleType)
            counts.scales++;
        else if (type == kInt32Type)
            counts.ints++;
        else if (type == kBoolType || type == kTriggerType)
            counts.bools++;
    }
    return counts;
}

// Copies slots 0 up to the smaller count and leaves the remaining destination slots as they are.
// With one source slot and three destination slots, slots 1 and 2 keep their values. The two
// ranges must not overlap, as memcpy is used.
template <class T>
void CopyPrefix(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount,
                const OffsetPtr<T>& destination)
{
    const uint32_t count = std::min(sourceCount, destinationCount);
    // The pointer of an empty part can be null, so memcpy is called only when there is something
    // to copy.
    if (count > 0)
        std::memcpy(static_cast<void*>(destination.Get()), source.Get(), sizeof(T) * count);
}

// Like CopyPrefix, but each slot also needs its flag. The mask's count limits the range too: slots
// beyond the end of a shorter mask count as not selected.
template <class T>
void CopyMasked(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount,
                const OffsetPtr<T>& destination, uint32_t maskCount, const OffsetPtr<bool>& mask)
{
    const uint32_t count = std::min({sourceCount, destinationCount, maskCount});
    if (count == 0)
        return;
    // Plain pointers: a store through the offset pointer could alias the offset itself.
    const T* from = source.Get();
    T* to = destination.Get();
    const bool* flags = mask.Get();
    for (uint32_t i = 0; i < count; ++i)
        if (flags[i])
            to[i] = from[i];
}

// One value from a source slot to a destination slot of the same kind; a slot out of range copies nothing.
void CopyValueBetweenSlots(uint32_t type, uint32_t sourceSlot, const ValueArray& source, uint32_t destinationSlot,
                           ValueArray& destination)
{
    // A slot number has a meaning only within the array of its type, so the type picks the array
    // and the count to check against. An unknown type copies nothing.
    switch (type)
    {
    case kPositionType:
        if (sourceSlot < source.m_PositionCount && destinationSlot < destination.m_PositionCount)
            destination.m_PositionValues[destinationSlot] = source.m_PositionValues[sourceSlot];
        break;
    case kQuaternionType:
        if (sourceSlot < source.m_QuaternionCount && destinationSlot < destination.m_QuaternionCount)
            destination.m_QuaternionValues[destinationSlot] = source.m_QuaternionValues[sourceSlot];
        break;
    case kScaleType:
        if (sourceSlot < source.m_ScaleCount && destinationSlot < destination.m_ScaleCount)
            destination.m_ScaleValues[destinationSlot] = source.m_ScaleValues[sourceSlot];
        break;
    case kFloatType:
        if (sourceSlot < source.m_FloatCount && destinationSlot < destination.m_FloatCount)
            destination.m_FloatValues[destinationSlot] = source.m_FloatValues[sourceSlot];
        break;
    case kInt32Type:
        if (sourceSlot < source.m_IntCount && destinationSlot < destination.m_IntCount)
            destination.m_IntValues[destinationSlot] = source.m_IntValues[sourceSlot];
        break;
    // Both types are stored in the bool array, matching how CountValueKinds counts them.
    case kBoolType:
    case kTriggerType:
        if (sourceSlot < source.m_BoolCount && destinationSlot < destination.m_BoolCount)
            destination.m_BoolValues[destinationSlot] = source.m_BoolValues[sourceSlot];
        break;
    default:
        break;
    }
}

// Copies entry sourceEntry into entry destinationEntry when both exist and have one type.
void CopyEntry(const ValueArrayConstant& sourceConstant, const ValueArray& source,
               const ValueArrayConstant& destinationConstant, ValueArray& destination, int32_t sourceEntry,
               int32_t destinationEntry)
{
    // A map may hold entry numbers outside either description; such a pair is ignored without any
    // report.
    if (sourceEntry < 0 || (uint32_t)sourceEntry >= sourceConstant.m_Count || destinationEntry < 0 ||
        (uint32_t)destinationEntry >= destinationConstant.m_Count)
        return;
    const ValueConstant& from = sourceConstant.m_ValueArray[(uint32_t)sourceEntry];
    const ValueConstant& to = destinationConstant.m_ValueArray[(uint32_t)destinationEntry];
    // The type codes themselves must be equal, so a bool does not take a value from a trigger
    // although both live in the bool array. The slots may differ: the only float of the source can
    // go to the second float of the destination.
    if (from.m_Type == to.m_Type)
        CopyValueBetweenSlots(from.m_Type, from.m_Index, source, to.m_Index, destination);
}

// Calls the operation with the count and the pointer of each of the five parts. Whole-mask
// operations on a single mask go through here, so a new kind of part has to be added here, in the
// pair version below and in the create and destroy functions.
template <class Operation> void ForEachMaskPart(ValueArrayMask& mask, Operation operation)
{
    operation(mask.m_PositionCount, mask.m_PositionValues);
    operation(mask.m_QuaternionCount, mask.m_QuaternionValues);
    operation(mask.m_ScaleCount, mask.m_ScaleValues);
    operation(mask.m_FloatCount, mask.m_FloatValues);
    operation(mask.m_IntCount, mask.m_IntValues);
}

// The operation gets the destination's count and part first, then those of the source. The two
// counts can differ, so each operation has to limit itself to the smaller one.
template <class Operation>
void ForEachMaskPartPair(ValueArrayMask& destination, const ValueArrayMask& source, Operation operation)
{
    operation(destination.m_PositionCount, destination.m_PositionValues, source.m_PositionCount,
              source.m_PositionValues);
    operation(destination.m_QuaternionCount, destination.m_QuaternionValues, source.m_QuaternionCount,
              source.m_QuaternionValues);
    operation(destination.m_ScaleCount, destination.m_ScaleValues, source.m_ScaleCount, source.m_ScaleValues);
    operation(destination.m_FloatCount, destination.m_FloatValues, source.m_FloatCount, source.m_FloatValues);
    operation(destination.m_IntCount, destination.m_IntValues, source.m_IntCount, source.m_IntValues);
}

// An index below zero or past the end changes nothing. Callers rely on this to pass -1 for a kind
// they do not want to touch.
void SetMaskEntry(uint32_t count, const OffsetPtr<bool>& part, int32_t index, bool value)
{
    if (index >= 0 && (uint32_t)index < count)
        part[(uint32_t)index] = value;
}

// The index has to exist in both masks: with three flags in the destination and one in the source,
// index 1 is ignored.
void CopyMaskEntry(uint32_t count, const OffsetPtr<bool>& part, uint32_t sourceCount, const OffsetPtr<bool>& source,
                   int32_t index)
{
    if (index >= 0 && (uint32_t)index < count && (uint32_t)index < sourceCount)
        part[(uint32_t)index] = source[(uint32_t)index];
}
} // namespace

template <class TransferFunction> void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    // The count and the entries go through one call under a single field name, so the count is not
    // a field of its own.
    TransferArray(transfer, "m_ValueArray", m_Count, m_ValueArray);
}

template <class TransferFunction> void ValueArray::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the arrays in the stream, and the names are those
    // looked up in a type tree. Changing either changes the stored form.
    TransferArray(transfer, "m_PositionValues", m_PositionCount, m_PositionValues);
    TransferArray(transfer, "m_QuaternionValues", m_QuaternionCount, m_QuaternionValues);
    TransferArray(transfer, "m_ScaleValues", m_ScaleCount, m_ScaleValues);
    TransferArray(transfer, "m_FloatValues", m_FloatCount, m_FloatValues);
    TransferArray(transfer, "m_IntValues", m_IntCount, m_IntValues);
    // Elements of the other kinds are stored in multiples of four bytes, so only the bools can end
    // off a 4-byte boundary. With 68 bytes written before a single bool, the data ends at 69 and
    // is padded to 72.
    TransferArray(transfer, "m_BoolValues", m_BoolCount, m_BoolValues, MetaAlignAfter);
    transfer.Align();
    transfer.Align();
}

// The bodies of these Transfer templates exist only in this source file, so they have to be
// instantiated here.
KESTRANE_INSTANTIATE_TRANSFER(ValueArrayConstant)
KESTRANE_INSTANTIATE_TRANSFER(ValueArray)

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    // The search is linear and returns the entry number, or -1 if no entry has the id. Among equal
    // ids the lowest entry wins. To reach the value itself, use the m_Type and m_Index of the
    // entry found.
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; entries != nullptr && i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return (int32_t)i;
    return -1;
}

// Puts the header and the six arrays into one block, so that freeing the header frees everything.
// Returns null if the block can't be allocated.
static ValueArray* CreateValueArrayForCounts(const ValueKindCounts& counts, RuntimeBaseAllocator& allocator)
{
    // The header is a multiple of 16 and the arrays follow in falling alignment: the total has no padding.
    static_assert(sizeof(ValueArray) % 16 == 0, "the value arrays must start on a 16-byte boundary");
    // Positions, quaternions and scales take 16 bytes a slot, floats and ints 4, bools 1. Three
    // wide slots, two floats, one int and two bools need 48 + 12 + 2 = 62 bytes after the header.
    const uint64_t total = sizeof(ValueArray) + 16ull * (counts.positions + counts.quaternions + counts.scales) +
                           4ull * (counts.floats + counts.ints) + counts.bools;
    void* block = allocator.Allocate(total, 64);
    if (block == nullptr)
        return nullptr;
    memory::InPlaceAllocator carver(block, total);
    // The header has to be carved first: it then sits at the start of the block, and its address
    // is the one to hand back to the allocator.
    ValueArray* values = new (carver.Allocate(sizeof(ValueArray), 8)) ValueArray();
    // From here the arrays must be carved in the order 16, 4 and 1 byte alignment. Another order
    // could need padding, which the total does not include.
    values->m_PositionValues = CarveArray(carver, counts.positions, 16, float3(0.0f, 0.0f, 0.0f, 0.0f));
    values->m_PositionCount = counts.positions;
    // The default is the identity rotation, with 1 in the last component.
    values->m_QuaternionValues = CarveArray(carver, counts.quaternions, 16, float4(0.0f, 0.0f, 0.0f, 1.0f));
    values->m_QuaternionCount = counts.quaternions;
    // Scales start at one, as a zero scale would collapse whatever it is applied to.
    values->m_ScaleValues = CarveArray(carver, counts.scales, 16, float3(1.0f, 1.0f, 1.0f, 1.0f));
    values->m_ScaleCount = counts.scales;
    values->m_FloatValues = CarveArray(carver, counts.floats, 4, 0.0f);
    values->m_FloatCount = counts.floats;
    values->m_IntValues = CarveArray(carver, counts.ints, 4, int32_t(0));
    values->m_IntCount = counts.ints;
    values->m_BoolValues = CarveArray(carver, counts.bools, 1, false);
    values->m_BoolCount = counts.bools;
    return values;
}

// The slots match the m_Index values of the same description as long as those number the entries
// of each type from 0 upward.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return CreateValueArrayForCounts(CountValueKinds(constant, false), allocator);
}

// Only the float array has slots. The other counts are 0, so the copy functions treat those kinds
// as empty, and the float slots are numbered as in the full array.
ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return CreateValueArrayForCounts(CountValueKinds(constant, true), allocator);
}

void DestroyValueArray(ValueArray* values, RuntimeBaseAllocator& allocator)
{
    // The arrays lie inside the same block as the header, so one release frees them all; they must
    // not be freed one by one.
    Release(allocator, values);
}

// A mask or weight record: a header, and one data block holding the five parts one after another in the
// order position, quaternion, scale, float, int.
template <class Record, class Element>
static Record* CreatePartsRecord(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator, Element fill)
{
    // The counting is the same as for value arrays, so flag or weight i of a part belongs to slot
    // i of the value array from the same description. The bool count is not used.
    const ValueKindCounts counts = CountValueKinds(constant, false);
    // The first operand is widened, so the whole sum is done in 64 bits. One position, quaternion,
    // scale and int with two floats make six elements: 6 bytes for a mask of one-byte flags, 24
    // for weights.
    const uint64_t total =
        ((uint64_t)counts.positions + counts.quaternions + counts.scales + counts.floats + counts.ints) *
        sizeof(Element);
    Record* record = CreateRecord<Record>(allocator, 8);
    // Without any element the header is returned alone, its parts left null. Null is returned only
    // when an allocation fails.
    if (record == nullptr || total == 0)
        return record;
    void* data = allocator.Allocate(total, alignof(Element));
    if (data == nullptr)
    {
        // The header is given back before returning null, so a failure halfway leaves no block
        // behind.
        Release(allocator, record);
        return nullptr;
    }
    memory::InPlaceAllocator carver(data, total);
    // Parts are carved from the start of the data without gaps, so the first one that has elements
    // begins exactly at the block's address. DestroyPartsRecord depends on this and on the order
    // used here.
    record->m_PositionValues = CarveArray(carver, counts.positions, alignof(Element), fill);
    record->m_PositionCount = counts.positions;
    record->m_QuaternionValues = CarveArray(carver, counts.quaternions, alignof(Element), fill);
    record->m_QuaternionCount = counts.quaternions;
    record->m_ScaleValues = CarveArray(carver, counts.scales, alignof(Element), fill);
    record->m_ScaleCount = counts.scales;
    record->m_FloatValues = CarveArray(carver, counts.floats, alignof(Element), fill);
    record->m_FloatCount = counts.floats;
    record->m_IntValues = CarveArray(carver, counts.ints, alignof(Element), fill);
    record->m_IntCount = counts.ints;
    return record;
}

// The data, then the header: the data's start is its first present part.
template <class Record> static void DestroyPartsRecord(Record* record, RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    // The parts must be tried in the order they were carved. If there are only scales and floats,
    // the scale pointer is the address of the data block, while the float pointer lies inside it
    // and can't be given to the allocator.
    for (const auto* part : {&record->m_PositionValues, &record->m_QuaternionValues, &record->m_ScaleValues,
                             &record->m_FloatValues, &record->m_IntValues})
        if (!part->IsNull())
        {
            allocator.Deallocate(part->Get());
            break;
        }
    // The header goes last because the pointers read above are stored in it.
    Release(allocator, record);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    // All flags start false, so a masked copy with a fresh mask copies nothing.
    return CreatePartsRecord<ValueArrayMask>(constant, allocator, false);
}

void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator)
{
    DestroyPartsRecord(mask, allocator);
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    // All weights start at zero, the same state that ValueArrayWeightClear restores.
    return CreatePartsRecord<ValueArrayWeight>(constant, allocator, 0.0f);
}

void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator)
{
    DestroyPartsRecord(weight, allocator);
}

// Makes a description whose entries all have one type. Returns null if the header or the entries
// can't be allocated.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator)
{
    ValueArrayConstant* constant = CreateRecord<ValueArrayConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    ValueConstant* entries = AllocateArray<ValueConstant>(allocator, count);
    // A null result is a failure only if entries were asked for; a count of 0 gives a valid, empty
    // description.
    if (entries == nullptr && count > 0)
    {
        Release(allocator, constant);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // The ids are all 0 until the caller sets them, so a lookup of 0 finds entry 0 and any
        // other id finds nothing.
        entries[i].m_ID = 0;
        entries[i].m_Type = type;
        // With a single type, the slot in the typed array equals the entry number: three entries
        // get the indices 0, 1 and 2.
        entries[i].m_Index = i;
    }
    constant->m_ValueArray = entries;
    constant->m_Count = count;
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, RuntimeBaseAllocator& allocator)
{
    // A null source, or one without an entry array, gives an empty description rather than null.
    const uint32_t count = source != nullptr && !source->m_ValueArray.IsNull() ? source->m_Count : 0;
    // The type passed here is only a filler, since the memcpy below overwrites id, type and index
    // of each entry.
    ValueArrayConstant* constant = CreateValueArrayConstant(kLastType, count, allocator);
    if (constant != nullptr && count > 0)
        std::memcpy(constant->m_ValueArray.Get(), source->m_ValueArray.Get(), sizeof(ValueConstant) * count);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries are a block of their own and their pointer is in the header, so they are
    // released before it.
    Release(allocator, constant->m_ValueArray);
    Release(allocator, constant);
}

// Copies all six kinds, bools included, which the masked copy does not do. Both pointers must be
// valid, as neither is checked.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    CopyPrefix(source->m_PositionCount, source->m_PositionValues, destination->m_PositionCount,
               destination->m_PositionValues);
    CopyPrefix(source->m_QuaternionCount, source->m_QuaternionValues, destination->m_QuaternionCount,
               destination->m_QuaternionValues);
    CopyPrefix(source->m_ScaleCount, source->m_ScaleValues, destination->m_ScaleCount, destination->m_ScaleValues);
    CopyPrefix(source->m_FloatCount, source->m_FloatValues, destination->m_FloatCount, destination->m_FloatValues);
    CopyPrefix(source->m_IntCount, source->m_IntValues, destination->m_IntCount, destination->m_IntValues);
    CopyPrefix(source->m_BoolCount, source->m_BoolValues, destination->m_BoolCount, destination->m_BoolValues);
}

// Touches nothing but the float slots that both arrays have.
void ValueArrayCopyFloats(const ValueArray* source, ValueArray* destination)
{
    CopyPrefix(source->m_FloatCount, source->m_FloatValues, destination->m_FloatCount, destination->m_FloatValues);
}

// A slot is written only if it exists in both arrays and in the mask and its flag is true. Bools
// are left as they are, because a mask has no flags for them.
void ValueArrayMaskedCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyMasked(source->m_PositionCount, source->m_PositionValues, destination->m_PositionCount,
               destination->m_PositionValues, mask->m_PositionCount, mask->m_PositionValues);
    CopyMasked(source->m_QuaternionCount, source->m_QuaternionValues, destination->m_QuaternionCount,
               destination->m_QuaternionValues, mask->m_QuaternionCount, mask->m_QuaternionValues);
    CopyMasked(source->m_ScaleCount, source->m_ScaleValues, destination->m_ScaleCount, destination->m_ScaleValues,
               mask->m_ScaleCount, mask->m_ScaleValues);
    ValueArrayMaskedCopyFloats(source, destination, mask);
    CopyMasked(source->m_IntCount, source->m_IntValues, destination->m_IntCount, destination->m_IntValues,
               mask->m_IntCount, mask->m_IntValues);
}

void ValueArrayMaskedCopyFloats(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyMasked(source->m_FloatCount, source->m_FloatValues, destination->m_FloatCount, destination->m_FloatValues,
               mask->m_FloatCount, mask->m_FloatValues);
}

void ValueArrayCopyByMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                         const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map)
{
    // The map needs one element for each destination entry, holding the source entry to read or -1
    // for none. One source entry may serve several destination entries: the map {0, 0} sends it to
    // both.
    for (uint32_t i = 0; i < destinationConstant->m_Count; ++i)
        if (map[i] != -1)
            CopyEntry(*sourceConstant, *source, *destinationConstant, *destination, map[i], (int32_t)i);
}

void ValueArrayCopyBySourceMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                               const ValueArrayConstant* destinationConstant, ValueArray* destination,
                               const int32_t* map)
{
    // Here the map needs one element for each source entry, holding the destination entry to
    // write. If two source entries of the right type name the same destination, the later one
    // wins, as the entries are taken in rising order.
    for (uint32_t i = 0; i < sourceConstant->m_Count; ++i)
        if (map[i] != -1)
            CopyEntry(*sourceConstant, *source, *destinationConstant, *destination, (int32_t)i, map[i]);
}

void ValueArrayCopyAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const ValueArray* source,
                      ValueArray* destination)
{
    // These are slots in the typed arrays, not entry numbers, and the same slot is used on both
    // sides. A negative value other than -1 becomes a very large unsigned number, which fails the
    // range check and copies nothing.
    if (positionIndex != -1)
        CopyValueBetweenSlots(kPositionType, (uint32_t)positionIndex, *source, (uint32_t)positionIndex, *destination);
    if (quaternionIndex != -1)
        CopyValueBetweenSlots(kQuaternionType, (uint32_t)quaternionIndex, *source, (uint32_t)quaternionIndex,
                              *destination);
    if (scaleIndex != -1)
        CopyValueBetweenSlots(kScaleType, (uint32_t)scaleIndex, *source, (uint32_t)scaleIndex, *destination);
}

// Sets the flags of all five parts to one value. The memset relies on a bool taking one byte,
// since count is used as the number of bytes.
void ValueArrayMaskFill(ValueArrayMask* mask, bool value)
{
    ForEachMaskPart(*mask,
                    [value](uint32_t count, OffsetPtr<bool>& part)
                    {
                        if (count > 0)
                            std::memset(part.Get(), value ? 1 : 0, count);
                    });
}

void ValueArrayMaskClear(ValueArrayMask* mask)
{
    ValueArrayMaskFill(mask, false);
}

// The source comes first here, but second in the OR and AND below. Flags beyond the shorter part
// keep their value.
void ValueArrayMaskCopy(const ValueArrayMask* source, ValueArrayMask* destination)
{
    ForEachMaskPartPair(*destination, *source,
                        [](uint32_t count, OffsetPtr<bool>& part, uint32_t sourceCount, const OffsetPtr<bool>& from)
                        {
                            if (const uint32_t n = std::min(count, sourceCount); n > 0)
                                std::memmove(part.Get(), from.Get(), n);
                        });
}

// Adds the source's flags to the destination. Flags past the end of a shorter source part stay as
// they were, the same result as if the source were false there.
void ValueArrayMaskOr(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskPartPair(*destination, *source,
                        [](uint32_t count, OffsetPtr<bool>& part, uint32_t sourceCount, const OffsetPtr<bool>& from)
                        {
                            bool* to = part.Get();
                            const bool* other = from.Get();
                            for (uint32_t i = 0, n = std::min(count, sourceCount); i < n; ++i)
                                to[i] = to[i] || other[i];
                        });
}

// Keeps a flag only if both masks have it, but just in the range they share. With three flags in
// the destination and one in the source, flags 1 and 2 are not cleared.
void ValueArrayMaskAnd(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskPartPair(*destination, *source,
                        [](uint32_t count, OffsetPtr<bool>& part, uint32_t sourceCount, const OffsetPtr<bool>& from)
                        {
                            bool* to = part.Get();
                            const bool* other = from.Get();
                            // Without the short circuit the loop runs over whole vectors.
                            for (uint32_t i = 0, n = std::min(count, sourceCount); i < n; ++i)
                                to[i] = (to[i] & other[i]) != 0;
                        });
}

// Flips the flags of all five parts, so an empty mask becomes a full one and a second call
// restores the first state.
void ValueArrayMaskInvert(ValueArrayMask* mask)
{
    ForEachMaskPart(*mask,
                    [](uint32_t count, OffsetPtr<bool>& part)
                    {
                        for (uint32_t i = 0; i < count; ++i)
                            part[i] = !part[i];
                    });
}

void ValueArrayMaskFillFloats(ValueArrayMask* mask, bool value)
{
    // An empty float part may have a null pointer, which must not reach memset.
    if (mask->m_FloatCount > 0)
        std::memset(mask->m_FloatValues.Get(), value ? 1 : 0, mask->m_FloatCount);
}

void ValueArrayMaskClearFloats(ValueArrayMask* mask)
{
    ValueArrayMaskFillFloats(mask, false);
}

void ValueArrayMaskCopyFloats(const ValueArrayMask* source, ValueArrayMask* destination)
{
    // This goes through memcpy, so the two float parts must not overlap, unlike in
    // ValueArrayMaskCopy.
    CopyPrefix(source->m_FloatCount, source->m_FloatValues, destination->m_FloatCount, destination->m_FloatValues);
}

void ValueArrayMaskOrFloats(ValueArrayMask* destination, const ValueArrayMask* source)
{
    // Only floats present in both masks are combined; a destination with more floats keeps the
    // rest.
    const uint32_t count = std::min(destination->m_FloatCount, source->m_FloatCount);
    for (uint32_t i = 0; i < count; ++i)
        destination->m_FloatValues[i] = destination->m_FloatValues[i] || source->m_FloatValues[i];
}

void ValueArrayMaskSetAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, ValueArrayMask* mask,
                         bool value)
{
    // Each index is a slot in its own part, and -1 leaves that part alone. The indices 0, -1, 0
    // set the first position and the first scale flag and no quaternion flag.
    SetMaskEntry(mask->m_PositionCount, mask->m_PositionValues, positionIndex, value);
    SetMaskEntry(mask->m_QuaternionCount, mask->m_QuaternionValues, quaternionIndex, value);
    SetMaskEntry(mask->m_ScaleCount, mask->m_ScaleValues, scaleIndex, value);
}

void ValueArrayMaskCopyAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex,
                          const ValueArrayMask* source, ValueArrayMask* destination)
{
    // The same index is used in both masks. A false flag is copied as well, so this can clear
    // flags in the destination, unlike an OR.
    CopyMaskEntry(destination->m_PositionCount, destination->m_PositionValues, source->m_PositionCount,
                  source->m_PositionValues, positionIndex);
    CopyMaskEntry(destination->m_QuaternionCount, destination->m_QuaternionValues, source->m_QuaternionCount,
                  source->m_QuaternionValues, quaternionIndex);
    CopyMaskEntry(destination->m_ScaleCount, destination->m_ScaleValues, source->m_ScaleCount, source->m_ScaleValues,
                  scaleIndex);
}

void ValueArrayWeightClear(ValueArrayWeight* weight)
{
    // The list holds each count with the address of its part, so one loop can clear all five. The
    // order doesn't matter, because each part is cleared up to its own count.
    const std::pair<uint32_t, const OffsetPtr<float>*> parts[] = {
        {weight->m_PositionCount, &weight->m_PositionValues},
        {weight->m_QuaternionCount, &weight->m_QuaternionValues},
        {weight->m_ScaleCount, &weight->m_ScaleValues},
        {weight->m_IntCount, &weight->m_IntValues},
        {weight->m_FloatCount, &weight->m_FloatValues}};
    for (const auto& part : parts)
        for (uint32_t i = 0; i < part.first; ++i)
            (*part.second)[i] = 0.0f;
}
} // namespace kestrane
