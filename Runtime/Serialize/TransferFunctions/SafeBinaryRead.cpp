/*
 * Reads an object by matching the names its transfer function asks for against the type tree
 * stored with the data, so that positions come from the tree and not from how much the previous
 * member consumed. BeginTransfer locates a member under the open entry and pushes it as the new
 * open entry; EndTransfer pops it. Scalars and members taken by the fast pass are read without an
 * entry of their own. Each entry keeps a search cursor, and each open array a record of its next
 * element. A match plan, when given, replays searches recorded by earlier objects. Malformed
 * counts put the shared reader in its failed state, which the size walks check.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Stored trees may carry any size: every negative one counts as variable.
bool HasFixedSize(const TypeTreeEntry& node)
{
    // The padding of an aligned node depends on where the node lies, so its size can be neither
    // multiplied nor summed ahead of time. Without these flags three elements of size 4 take 12
    // bytes at any position.
    return node.m_ByteSize >= 0 && (node.m_MetaFlag & (MetaAlignAfter | MetaChildAligned)) == 0;
}
} // namespace

SafeBinaryReadMatchPlan::SafeBinaryReadMatchPlan(size_t nodeCount, MemLabelId label) : m_Label(label), m_Parents(label)
{
    // One slot per stored node, addressed by the node's index and null until the first child of
    // that node is asked for.
    m_Parents.resize_initialized(nodeCount, nullptr);
}

SafeBinaryReadMatchPlan::~SafeBinaryReadMatchPlan()
{
    for (Parent* parent : m_Parents)
        if (parent != nullptr)
            ZORVA_DELETE(parent, m_Label);
}

// The first requested type to reach a node claims its slot for the life of the plan. A null answer
// is no error: the caller then searches by name and records nothing.
SafeBinaryReadMatchPlan::Parent* SafeBinaryReadMatchPlan::Find(size_t nodeIndex, const char* requestedType)
{
    if (requestedType == nullptr || nodeIndex >= m_Parents.size())
        return nullptr;
    Parent*& parent = m_Parents[nodeIndex];
    if (parent == nullptr)
    {
        parent = ZORVA_NEW(Parent, m_Label)(m_Label);
        parent->requestedTypePointer = requestedType;
        parent->requestedType = requestedType;
        return parent;
    }
    // Older names depend on the requested type: a member read under another one searches without the plan.
    if (parent->requestedTypePointer == requestedType || strcmp(parent->requestedType.c_str(), requestedType) == 0)
        return parent;
    return nullptr;
}

SafeBinaryRead::SafeBinaryRead(TransferInstructionFlags flags, MemLabelId label)
    : TransferBase(flags), m_Label(label), m_BaseBytePosition(0), m_BaseByteSize(0), m_CurrentStackInfo(nullptr),
      m_CurrentArrayPosition(nullptr), m_Plan(nullptr), m_LastStep(nullptr), m_PositionStack(kMemSerialization),
      m_PositionArrayStack(kMemSerialization), m_DidReadLastProperty(false)
{
    // Reserving only saves early growth. Both stacks may still move when they grow, which is why
    // the pointers to their top elements are set again after each push and pop.
    m_PositionStack.reserve(64);
    m_PositionArrayStack.reserve(64);
}

void SafeBinaryRead::InitSafeRead(CacheReaderBase& cache, size_t position, size_t size, TypeTreeIterator storedRoot,
                                  SafeBinaryReadMatchPlan* plan)
{
    m_Plan = plan;
    Cache().InitRead(cache, position, size);
    m_BaseBytePosition = (int64_t)position;
    m_BaseByteSize = (int64_t)size;
    m_OldBaseType = storedRoot;
    m_PositionStack.clear();
    m_PositionArrayStack.clear();
    // A null open entry is what makes the next BeginTransfer treat its member as the root.
    m_CurrentStackInfo = nullptr;
    m_CurrentArrayPosition = nullptr;
}

void SafeBinaryRead::PushEntry(TypeTreeIterator type, const char* requestedType, int64_t position)
{
    // Filled in place: a copy of an entry built on the stack stalled every push on its store forwarding.
    m_PositionStack.resize_uninitialized(m_PositionStack.size() + 1);
    ReadEntry& entry = m_PositionStack.back();
    entry.type = type;
    entry.requestedType = requestedType;
    entry.bytePosition = position;
    entry.version = 1;
    entry.cachedBytePosition = position;
    // The cursor starts at the first child, which lies at the member's own position.
    entry.cachedIterator = type.Children();
    entry.childCalls = 0;
    entry.plan = nullptr;
    entry.planResolved = false;
    entry.isArray = type.IsArray();
    // No position is negative, so -1 keeps PassChild from looking at knownEndNode and knownEnd,
    // which stay unset until the fast pass fills all three.
    entry.knownEndFrom = -1;
    m_CurrentStackInfo = &entry;
}

void SafeBinaryRead::FailCount(int64_t position)
{
    // Reported as any read outside the object: the reader's corruption message, and the reader stays failed.
    Cache().SetPosition((size_t)position);
    // No object can hold SIZE_MAX more bytes, so this request is certain to fail the reader.
    Cache().CheckRemaining(SIZE_MAX);
}

// Returns the position just after the node, or one beyond the object's end on failure. That value
// ends the loops of all enclosing walks, since each of them runs only while the position is within
// the object. A position equal to the end is still valid, because an empty member may lie there.
int64_t SafeBinaryRead::WalkTypeTree(TypeTreeIterator node, int64_t position)
{
    const TypeTreeEntry& entry = node.GetNode();
    const int64_t objectEnd = m_BaseBytePosition + m_BaseByteSize;
    if (Cache().HasReadOutOfBounds() || position > objectEnd)
        return objectEnd + 1;
    // A child-aligned node is walked even when it has a size, because the padding inside it
    // depends on the start position.
    if (entry.m_ByteSize < 0 || (entry.m_MetaFlag & MetaChildAligned) != 0)
    {
        if (node.IsArray())
        {
            int32_t count = 0;
            Cache().ReadAt(count, (size_t)position);
            if (ConvertEndianess())
                count = SwapBytes(count);
            position += 4;
            const TypeTreeIterator sizeNode = node.Children();
            const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
            // Checked before any element is walked, with one byte per element as the lower bound.
            // When the size field itself crosses the end, the right side is negative and even a
            // count of 0 fails.
            if (count < 0 || count > objectEnd - position)
            {
                FailCount(position);
                return objectEnd + 1;
            }
            if (!element.IsNull())
            {
                const TypeTreeEntry& elementNode = element.GetNode();
                // The product is formed in 64 bits, so a large count cannot wrap around. An array
                // at 100 holding 3 elements of 4 bytes ends at 100 + 4 + 12 = 116.
                if (HasFixedSize(elementNode))
                    position += (int64_t)count * elementNode.m_ByteSize;
                else
                    for (int32_t i = 0; i < count && position <= objectEnd; ++i)
                        position = WalkTypeTree(element, position);
            }
        }
        else
        {
            for (TypeTreeIterator child = node.Children(); !child.IsNull() && position <= objectEnd;
                 child = child.Next())
                position = WalkTypeTree(child, position);
        }
    }
    else
        position += entry.m_ByteSize;
    // Rounds up to a multiple of 4 in the cache's positions, not relative to the object: 113
    // becomes 116, and 116 stays. The failure value can only grow here, so it stays beyond the
    // end.
    if (entry.m_MetaFlag & MetaAlignAfter)
        position = (position + 3) & ~(int64_t)3;
    return position;
}

// On kNotFound nothing is pushed, so EndTransfer must be called only after another result,
// kNeedConversion included.
int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter, int options)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_CurrentStackInfo == nullptr)
    {
        // A stored tree without nodes describes nothing to read.
        if (m_OldBaseType.IsNull())
            return kNotFound;
        // A different root name is only reported; the stored root is opened all the same.
        if (strcmp(name, m_OldBaseType.Name()) != 0)
            ErrorString("name != m_OldBaseType.Name()");
        PushEntry(m_OldBaseType, typeName, m_BaseBytePosition);
        return kMatchesType;
    }

    int64_t position = 0;
    TypeTreeIterator found;
    const int result = LocateMemberInline(name, typeName, converter, options, found, position);
    if (result != kNotFound)
        PushEntry(found, typeName, position);
    return result;
}

int SafeBinaryRead::LocateMember(const char* name, const char* typeName, ConversionFunction* converter, int options,
                                 TypeTreeIterator& found, int64_t& position)
{
    return LocateMemberInline(name, typeName, converter, options, found, position);
}

// Every member goes through here: kept in its callers, as are the search and the match below.
int SafeBinaryRead::LocateMemberInline(const char* name, const char* typeName,
                                                                      ConversionFunction* converter, int options,
                                                                      TypeTreeIterator& found, int64_t& position)
{
    ReadEntry& entry = *m_CurrentStackInfo;
    SafeBinaryReadMatchPlan::Step* step = nullptr;
    found = FindStoredChild(entry, name, position, step);
    // The step lies in an array that a later search may grow, so m_LastStep must be used before
    // another member is located.
    m_LastStep = step;
    // A missing member leaves the cursor where it was, so the members after it are still found
    // from there.
    if (found.IsNull())
        return kNotFound;
    // The cursor rests on the found child, not after it. Asking for the same name again therefore
    // finds the same child, which is how "data" serves every element of an array.
    entry.cachedIterator = found;
    // Saved before the element offset is added below: for an array the cursor has to stay at
    // element 0, since later offsets are counted from there.
    entry.cachedBytePosition = position;

    // An array's first child is its size; the others are its elements.
    if (entry.isArray && found.GetIndex() != entry.type.GetIndex() + 1 && m_CurrentArrayPosition != nullptr)
    {
        ArrayReadRecord& record = *m_CurrentArrayPosition;
        const int32_t index = record.index;
        const TypeTreeEntry& element = found.GetNode();
        if (HasFixedSize(element))
            position += (int64_t)index * element.m_ByteSize;
        else
        {
            int64_t at = position;
            int32_t k = 0;
            // Elements of varying size are walked from the last one located when the index has not
            // gone back, so reading them in order walks one element per lookup: going from index 2
            // to 3 passes only element 2. Otherwise the walk starts again at element 0.
            if (record.cachedIndex <= index)
            {
                at = record.cachedBytePosition;
                k = record.cachedIndex;
            }
            for (; k < index && !Cache().HasReadOutOfBounds(); ++k)
                at = WalkTypeTree(found, at);
            record.cachedIndex = index;
            record.cachedBytePosition = at;
            position = at;
        }
        // Each successful lookup moves on by one element, including the one ReadElements makes to
        // learn the element type; that is why it sets the index back to 0 afterwards.
        record.index++;
    }
    return MatchMember(found, step, typeName, converter, options);
}

int SafeBinaryRead::MatchMember(TypeTreeIterator found, SafeBinaryReadMatchPlan::Step* step, const char* typeName,
                                ConversionFunction* converter, int options)
{
    const TypeTreeEntry& node = found.GetNode();
    bool typeMatches;
    if ((options & AcceptAnyType) != 0)
        typeMatches = true;
    else if (step != nullptr && step->typePointer == typeName)
        typeMatches = step->typeMatches;
    else
    {
        typeMatches = strcmp(found.Type(), typeName) == 0;
        if (step != nullptr)
        {
            step->typePointer = typeName;
            step->typeMatches = typeMatches;
        }
    }
    if (typeMatches)
    {
        if (node.m_ByteSize < 0)
            return kMatchesType;
        return HasFixedSize(node) ? kFastPathMatchesType : kMatchesType;
    }
    if (converter != nullptr)
        *converter = FindConverter(found.Type(), typeName);
    // The result is negative so that callers can test for a match with "result > 0". When the
    // converter stays null, the transfer templates leave the data as it was.
    return kNeedConversion;
}

// Searches from the cursor for the exact name, then from the first child for the exact or an older
// name. An exact match ahead of the cursor thus wins over an older name. The position is carried
// along by adding the size of each child passed.
TypeTreeIterator SafeBinaryRead::SearchStoredChild(ReadEntry& entry, const char* name, int64_t& position,
                                                   SafeBinaryReadMatchPlan::Step* record)
{
    bool onlyFixed = true;
    TypeTreeIterator found = entry.cachedIterator;
    position = entry.cachedBytePosition;
    for (; !found.IsNull(); found = found.Next())
    {
        if (strcmp(found.Name(), name) == 0)
            break;
        onlyFixed = onlyFixed && HasFixedSize(found.GetNode());
        position = PassChild(entry, found, position);
    }
    bool fromStart = false;
    // Reached when the class asks for members in another order than they are stored, under a new
    // name, or for one that is not stored.
    if (found.IsNull())
    {
        fromStart = true;
        const TransferNameConversions::OldNames* olderNames =
            entry.requestedType != nullptr
                ? GetAllowNameConversions(TransferNameConversions::Get(), entry.requestedType, name)
                : nullptr;
        position = entry.bytePosition;
        for (found = entry.type.Children(); !found.IsNull(); found = found.Next())
        {
            const char* storedName = found.Name();
            if (strcmp(storedName, name) == 0 || (olderNames != nullptr && olderNames->count(storedName) != 0))
                break;
            onlyFixed = onlyFixed && HasFixedSize(found.GetNode());
            position = WalkTypeTree(found, position);
        }
    }
    if (record != nullptr)
    {
        record->valid = true;
        record->fromStart = fromStart;
        record->found = found.IsNull() ? SafeBinaryReadMatchPlan::kNoNode : (uint32_t)found.GetIndex();
        // With the cursor on a 4-byte member, followed by another 4-byte member and then the one
        // asked for, delta is 8. One member of varying size passed in either round makes it -1,
        // because the sum would not hold for the next object.
        record->delta = !onlyFixed ? -1 : found.IsNull() ? 0 : position - (fromStart ? entry.bytePosition : entry.cachedBytePosition);
        record->namePointer = name;
        record->name = name;
        // The step may now name another member, so its type comparison is cleared; MatchMember
        // fills it in.
        record->typePointer = nullptr;
    }
    return found;
}

// The nth child asked for under a member uses the nth step of its plan, so a transfer function
// that asks in the same order for every object meets its own recorded answers.
TypeTreeIterator SafeBinaryRead::FindStoredChild(ReadEntry& entry, const char* name, int64_t& position,
                                                 SafeBinaryReadMatchPlan::Step*& usedStep)
{
    usedStep = nullptr;
    if (m_Plan == nullptr)
        return SearchStoredChild(entry, name, position, nullptr);
    // Looked up at the first child and not at the push, so that a type name set by
    // SetCurrentRequestedTypeName in between selects the plan.
    if (!entry.planResolved)
    {
        entry.plan = m_Plan->Find(entry.type.GetIndex(), entry.requestedType);
        entry.planResolved = true;
    }
    // An array is asked for its size, then for its elements one by one, each search starting at the
    // element member: from the third call on, one step serves them all.
    const uint32_t call = entry.isArray && entry.childCalls >= 2 ? 2 : entry.childCalls;
    entry.childCalls++;
    SafeBinaryReadMatchPlan::Parent* plan = entry.plan;
    if (plan == nullptr)
        return SearchStoredChild(entry, name, position, nullptr);
    const uint32_t start =
        entry.cachedIterator.IsNull() ? SafeBinaryReadMatchPlan::kNoNode : (uint32_t)entry.cachedIterator.GetIndex();
    if (call >= plan->steps.size())
        plan->steps.resize_initialized(call + 1);
    SafeBinaryReadMatchPlan::Step& step = plan->steps[call];
    // First use of this step: the full search runs once and records its answer.
    if (!step.valid)
    {
        step.start = start;
        usedStep = &step;
        return SearchStoredChild(entry, name, position, &step);
    }
    // Another name or another start than recorded (a transfer function that varies): the search decides.
    if (step.start != start || (step.namePointer != name && strcmp(step.name.c_str(), name) != 0))
        return SearchStoredChild(entry, name, position, nullptr);
    usedStep = &step;

    const int64_t base = step.fromStart ? entry.bytePosition : entry.cachedBytePosition;
    const int64_t objectEnd = m_BaseBytePosition + m_BaseByteSize;
    // Only members of fixed size were passed, and none can run past the object: their sizes add up. Else
    // the members passed are walked as the search would walk them, reads and failures included.
    const bool added = step.delta >= 0 && !Cache().HasReadOutOfBounds() && base + step.delta <= objectEnd;
    // The member is known but its distance is not. Walking up to the recorded node compares
    // indices instead of names, and still gives the position for this object's own sizes.
    if (!added && !step.fromStart && step.found != SafeBinaryReadMatchPlan::kNoNode)
    {
        position = entry.cachedBytePosition;
        for (TypeTreeIterator passed = entry.cachedIterator; !passed.IsNull() && passed.GetIndex() != step.found;
             passed = passed.Next())
            position = PassChild(entry, passed, position);
        return entry.type.AtIndex(step.found);
    }
    // A search that went back to the first child, or found nothing, is repeated in full. It
    // reaches the same node, so the step's type comparison still holds.
    if (!added)
        return SearchStoredChild(entry, name, position, nullptr);
    // Absence is recorded too, which spares later objects both rounds of the search.
    if (step.found == SafeBinaryReadMatchPlan::kNoNode)
        return TypeTreeIterator();
    position = base + step.delta;
    return entry.type.AtIndex(step.found);
}

void SafeBinaryRead::EndTransfer()
{
    m_PositionStack.pop_back();
    // The parent's cursor needs no update here: the next search passes this child by its stored
    // size, however much of it was read.
    m_CurrentStackInfo = m_PositionStack.empty() ? nullptr : &m_PositionStack.back();
    m_DidReadLastProperty = true;
}

// When the array is not stored, this returns false, opens nothing and leaves count alone;
// EndArrayTransfer must then not be called. The size is read before the new record is pushed.
bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    if (BeginTransfer(name, typeName, nullptr, kNoSafeBinaryReadOptions) == kNotFound)
        return false;
    TransferBasicMember(count, "size", "int");
    // The cached index starts at the largest int32_t, above any real index, so the first lookup
    // walks from element 0 instead of using the unset position -1.
    ArrayReadRecord record = {0, -1, 0x7FFFFFFF};
    m_PositionArrayStack.push_back(record);
    m_CurrentArrayPosition = &m_PositionArrayStack.back();
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    // Undoes BeginArrayTransfer in reverse: the enclosing array's record becomes current again
    // before the array's entry is popped.
    m_PositionArrayStack.pop_back();
    m_CurrentArrayPosition = m_PositionArrayStack.empty() ? nullptr : &m_PositionArrayStack.back();
    EndTransfer();
}

// Must be called while the array is the open entry, since the start of the elements is taken from
// its position.
bool SafeBinaryRead::CheckElementCount(int32_t count)
{
    // Every stored element takes at least one byte, save for empty compounds, which real data never
    // repeats beyond the object's size.
    const int64_t after = m_CurrentStackInfo->bytePosition + 4;
    // For an object of 100 bytes at 200 and an array at 240, the elements start at 244 and 56
    // bytes remain: a count of 56 passes and 57 fails.
    const int64_t remaining = m_BaseBytePosition + m_BaseByteSize - after;
    if (count >= 0 && count <= remaining && !Cache().HasReadOutOfBounds())
        return true;
    // A reader that has already failed is not failed a second time. When the size field crosses
    // the object's end, the object's start is used as the position instead.
    if (!Cache().HasReadOutOfBounds())
        FailCount(after > m_BaseBytePosition + m_BaseByteSize ? m_BaseBytePosition : after);
    return false;
}

void SafeBinaryRead::TransferPPtr(InstanceID& instanceID)
{
    LocalSerializedObjectIdentifier identifier;
    Transfer(identifier.localSerializedFileIndex, "m_FileID");
    Transfer(identifier.localIdentifierInFile, "m_PathID");
    // Without remapping the stored file index itself becomes the instance ID, and the path ID just
    // read goes unused.
    if (NeedsInstanceIDRemapping())
        instanceID = LocalSerializedObjectIdentifierToInstanceID(identifier, m_Flags);
    else
        instanceID = identifier.localSerializedFileIndex;
}

// Gives a size of 0 when the member is missing or its count is negative, zero or too large.
// Closing the array does not move the reader, so TransferTypelessData must follow before another
// member is read.
void SafeBinaryRead::TransferTypeless(uint32_t& byteSize, const char* name, TransferMetaFlags)
{
    int32_t count = 0;
    byteSize = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
        return;
    // The count was just read: the reader's cursor lies on the first byte.
    if (count > 0 && Cache().CheckRemaining((size_t)count))
        byteSize = (uint32_t)count;
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(uint32_t byteSize, void* data)
{
    if (byteSize == 0)
        return;
    // A null destination still moves the reader past the bytes.
    if (data != nullptr)
        Cache().Read(data, byteSize);
    else
        Cache().Skip(byteSize);
}

// Reads a single object with a reader of its own and no plan, so every member is searched by name.
size_t ReadObjectWithTypeTree(Object& object, CacheReaderBase& cache, size_t position, size_t size,
                              TypeTreeIterator storedRoot, TransferInstructionFlags flags)
{
    SafeBinaryRead read(flags, object.GetMemoryLabel());
    return ReadObjectWithTypeTree(read, object, cache, position, size, storedRoot, flags, nullptr);
}

size_t ReadObjectWithTypeTree(SafeBinaryRead& read, Object& object, CacheReaderBase& cache, size_t position,
                              size_t size, TypeTreeIterator storedRoot, TransferInstructionFlags flags,
                              SafeBinaryReadMatchPlan* plan)
{
    read.SetObjectFlagsAndLabel(flags, object.GetMemoryLabel());
    read.InitSafeRead(cache, position, size, storedRoot, plan);
    // The class name serves as the root's requested type, under which older member names and the
    // root's plan are looked up. An empty stored tree leaves the object's fields untouched.
    if (read.BeginTransfer("Base", object.GetClassName(), nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
    {
        object.TransferSafeBinaryRead(read);
        read.EndTransfer();
    }
    return read.GetCachedReader().End();
}
