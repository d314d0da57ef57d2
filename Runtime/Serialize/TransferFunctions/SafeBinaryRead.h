#pragma once
// The tolerant read pass: reads an object whose stored layout differs from the running one, or whose
// bytes are in the other byte order, by walking the type tree stored with the data. Each member the
// transfer function presents is looked up by name (or an older name) among the stored children of the
// enclosing member; a missing member keeps its value, a member stored with another type goes through a
// registered converter, and stored members the code no longer has are skipped by their sizes.
//
// With a match plan, a compound member whose stored description equals the one the running code gives
// (same names, types, sizes, versions and alignment, in this byte order) is read by the fast pass at its
// stored position: the plan remembers the comparison, so later objects skip the member-by-member search
// inside it.
//
// Counts read from the data (arrays, strings, maps) are checked against the bytes that remain in the
// object before a container is resized or a stored array is walked; a count that cannot fit fails the
// reader with its corruption message.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

class SafeBinaryRead;

// What the member-name search found among the stored children of each stored member, in the order the
// transfer function asks for them. One plan belongs to one stored tree read into one class, and lives
// beside that tree, so that the objects of a file search each name once instead of once per object. A
// step is used only when the same name is asked for from the same search start under the same requested
// type, which gives the search's own answer; anything else searches as if there were no plan.
class SafeBinaryReadMatchPlan
{
public:
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;
    struct Step
    {
        bool valid = false;
        // The search went back to the first child (older names).
        bool fromStart = false;
        uint32_t start = kNoNode;
        uint32_t found = kNoNode;
        // Bytes from the search's start position to the member when every member passed has a fixed size;
        // -1 when the sizes must be walked.
        int64_t delta = -1;
        // The name asked for. Names handed to transfers are the classes' own static strings, so the same
        // pointer is the same name; another pointer is compared by text.
        const char* namePointer = nullptr;
        // Whether the found member's stored type is the requested type last asked for with it.
        const char* typePointer = nullptr;
        bool typeMatches = false;
        // The running type whose description was compared with the found member's, and whether they are
        // equal (the member is then read by the fast pass).
        const void* runningType = nullptr;
        bool storedAsRunning = false;
        core::string name;
    };
    struct Parent
    {
        // Compared as the step names are.
        const char* requestedTypePointer = nullptr;
        core::string requestedType;
        dynamic_array<Step> steps;
        explicit Parent(MemLabelId label) : requestedType(label), steps(label) {}
    };

    SafeBinaryReadMatchPlan(size_t nodeCount, MemLabelId label = kMemSerialization);
    ~SafeBinaryReadMatchPlan();
    SafeBinaryReadMatchPlan(const SafeBinaryReadMatchPlan&) = delete;
    SafeBinaryReadMatchPlan& operator=(const SafeBinaryReadMatchPlan&) = delete;

    // The plan of a stored member read under the requested type, or null when the member is read under
    // another requested type than the one its plan was made for.
    Parent* Find(size_t nodeIndex, const char* requestedType);

private:
    MemLabelId m_Label;
    dynamic_array<Parent*> m_Parents;
};

// Reads the stored value at the current entry's position and writes it in the requested type.
typedef bool (*ConversionFunction)(void* data, SafeBinaryRead& transfer);

enum SafeBinaryReadOptions
{
    kNoSafeBinaryReadOptions = 0,
    AcceptAnyType = 1,
};

class SafeBinaryRead : public TransferBase
{
public:
    enum : int
    {
        kNotFound = 0,
        kMatchesType = 1,
        kFastPathMatchesType = 2,
        kNeedConversion = -1,
    };

    struct ReadEntry
    {
        TypeTreeIterator type;
        const char* requestedType;
        int64_t bytePosition;
        int32_t version;
        int64_t cachedBytePosition;
        TypeTreeIterator cachedIterator;
        // Children asked for so far, and this member's match plan once the first child is asked for.
        uint32_t childCalls;
        SafeBinaryReadMatchPlan::Parent* plan;
        bool planResolved;
        bool isArray;
        // Where the child at knownEndNode, read whole by the fast pass from knownEndFrom, ended: the search
        // passes it without a size walk.
        uint32_t knownEndNode;
        int64_t knownEndFrom;
        int64_t knownEnd;
    };
    struct ArrayReadRecord
    {
        int32_t index;
        int64_t cachedBytePosition;
        int32_t cachedIndex;
    };

    explicit SafeBinaryRead(TransferInstructionFlags flags = kNoTransferInstructionFlags,
                            MemLabelId label = kMemSerialization);

    // Binds the reader to [position, position + size) of the cache and the stored root.
    // The plan, when given, must belong to the stored root's tree and the class read.
    void InitSafeRead(CacheReaderBase& cache, size_t position, size_t size, TypeTreeIterator storedRoot,
                      SafeBinaryReadMatchPlan* plan = nullptr);
    // A reader kept across objects takes the next object's flags and label.
    void SetObjectFlagsAndLabel(TransferInstructionFlags flags, MemLabelId label)
    {
        m_Flags = flags;
        m_Label = label;
    }
    CachedReader& GetCachedReader() { return Cache(); }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    bool IsReading() const { return true; }
    bool ConvertEndianess() const { return (m_Flags & TransferSwapBytes) != 0; }

    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter, int options);
    void EndTransfer();
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    // Whether count elements, stored after the open array's size, can fit in the object: false (the
    // corruption message logged, the reader failed) when not.
    bool CheckElementCount(int32_t count);

    void SetVersion(int version) { m_CurrentStackInfo->version = version; }
    bool IsCurrentVersion() const { return m_CurrentStackInfo->version == StoredVersion(); }
    bool IsVersion(int version) const { return version == StoredVersion(); }
    bool IsVersionAtMost(int version) const { return StoredVersion() <= version; }

    // The open member: its stored node and position.
    ReadEntry& GetActiveEntry() { return *m_CurrentStackInfo; }
    // The innermost open array: its element index picks the element the next "data" lookup finds.
    ArrayReadRecord* GetActiveArrayRecord() { return m_CurrentArrayPosition; }
    int64_t GetCurrentPosition() const { return m_CurrentStackInfo->bytePosition; }
    TypeTreeIterator GetActiveTypeTree() const { return m_CurrentStackInfo->type; }
    // Older field names registered for this type then apply to the open member's children.
    void SetCurrentRequestedTypeName(const char* typeName) { m_CurrentStackInfo->requestedType = typeName; }

    // Reads one scalar of the stored width at the open member's position, byte-reversed when swapping.
    template <class T> void ReadStoredValue(T& value) { ReadStoredValueAt(value, m_CurrentStackInfo->bytePosition); }
    template <class T> void ReadStoredValueAt(T& value, int64_t position)
    {
        Cache().ReadAt(value, (size_t)position);
        if (ConvertEndianess())
            value = SwapBytes(value);
    }
    template <class T> static T SwapBytes(T value)
    {
        if constexpr (sizeof(T) == 1)
            return value;
        else
        {
            uint8_t bytes[sizeof(T)];
            memcpy(bytes, &value, sizeof(T));
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
            {
                const uint8_t b = bytes[i];
                bytes[i] = bytes[sizeof(T) - 1 - i];
                bytes[sizeof(T) - 1 - i] = b;
            }
            memcpy(&value, bytes, sizeof(T));
            return value;
        }
    }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString());
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::kIsBasicType)
        {
            if (m_CurrentStackInfo != nullptr)
            {
                TransferBasicMember(data, name, typeName);
                return;
            }
        }
        else
        {
            if (m_Plan != nullptr && m_CurrentStackInfo != nullptr)
            {
                TransferPlannedMember(data, name, typeName);
                return;
            }
        }
        ConversionFunction converter = nullptr;
        const int result = BeginTransfer(name, typeName, &converter, kNoSafeBinaryReadOptions);
        if (result == kNotFound)
            return;
        if (result > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
    }
    // A scalar member needs no entry of its own unless it is converted: it is read where it lies.
    template <class T> void TransferBasicMember(T& data, const char* name, const char* typeName)
    {
        m_DidReadLastProperty = false;
        int64_t position = 0;
        TypeTreeIterator found;
        ConversionFunction converter = nullptr;
        const int result = LocateMember(name, typeName, &converter, kNoSafeBinaryReadOptions, found, position);
        if (result == kNotFound)
            return;
        if (result > 0)
            ReadStoredValueAt(data, position);
        else if (converter != nullptr)
        {
            PushEntry(found, typeName, position);
            converter(&data, *this);
            EndTransfer();
            return;
        }
        m_DidReadLastProperty = true;
    }
    // A compound member under a plan: read by the fast pass when it is stored as the running code describes
    // it, else member by member.
    template <class T> void TransferPlannedMember(T& data, const char* name, const char* typeName)
    {
        m_DidReadLastProperty = false;
        int64_t position = 0;
        TypeTreeIterator found;
        ConversionFunction converter = nullptr;
        const int result = LocateMember(name, typeName, &converter, kNoSafeBinaryReadOptions, found, position);
        if (result == kNotFound)
            return;
        SafeBinaryReadMatchPlan::Step* step = m_LastStep;
        if (result > 0 && step != nullptr && !ConvertEndianess())
        {
            if (step->runningType != &RunningTypeKey<T>::key)
            {
                step->runningType = &RunningTypeKey<T>::key;
                step->storedAsRunning = IsStoredAsRunning(data, found, name, typeName);
            }
            if (step->storedAsRunning)
            {
                m_Fast.SetFlags(m_Flags);
                m_Fast.SetMemoryLabel(m_Label);
                m_Fast.SetTransferAllocator(m_TransferAllocator);
                Cache().SetPosition((size_t)position);
                SerializeTraits<T>::Transfer(data, m_Fast);
                ReadEntry& parent = *m_CurrentStackInfo;
                if (!parent.isArray && !Cache().HasReadOutOfBounds())
                {
                    parent.knownEndNode = (uint32_t)found.GetIndex();
                    parent.knownEndFrom = position;
                    parent.knownEnd = (int64_t)Cache().GetPosition();
                }
                m_DidReadLastProperty = true;
                return;
            }
        }
        PushEntry(found, typeName, position);
        if (result > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
    }
    // A streaming-info member is read by its children's names whatever type it was stored as.
    void Transfer(StreamingInfo& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        if (BeginTransfer(name, StreamingInfo::GetTypeString(), nullptr, AcceptAnyType) == kNotFound)
            return;
        data.Transfer(*this);
        EndTransfer();
    }
    template <class T> void TransferBasicData(T& data) { ReadStoredValue(data); }
    // Positions come from the stored tree; padding is part of the sizes walked.
    void Align() {}

    template <class C> void TransferSTLStyleArray(C& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef SerializeContainer<C> Access;
        typedef typename Access::Element Element;
        int32_t count = (int32_t)Access::Size(data);
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        if (!CheckElementCount(count))
            count = 0;
        Access::Resize(data, (size_t)count);
        if (count > 0)
        {
            Element* elements = Access::Data(data);
            ReadElements(elements, (size_t)count);
        }
        EndArrayTransfer();
    }
    template <class M> void TransferSTLStyleMap(M& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef std::pair<typename M::key_type, typename M::mapped_type> Pair;
        int32_t count = (int32_t)data.size();
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        if (!CheckElementCount(count))
            count = 0;
        data.clear();
        dynamic_array<Pair> pairs(kMemTempAlloc);
        pairs.resize((size_t)count);
        if (count > 0)
            ReadElements(pairs.data(), (size_t)count);
        for (Pair& pair : pairs)
            data.insert(std::move(pair));
        EndArrayTransfer();
    }

    void TransferPPtr(InstanceID& instanceID);
    void TransferTypeless(uint32_t& byteSize, const char* name, TransferMetaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteSize, void* data);

    // Bytes a stored member takes from position, its padding included (the size walk).
    int64_t WalkTypeTree(TypeTreeIterator node, int64_t position);

private:
    // One address per running type, to tell which type a plan step's comparison was made for.
    template <class T> struct RunningTypeKey
    {
        static constexpr char key = 0;
    };
    // Whether the stored member equals the description the running code gives of the member.
    template <class T> bool IsStoredAsRunning(T& data, TypeTreeIterator stored, const char* name, const char* typeName)
    {
        TypeTree running(kMemTempAlloc);
        TypeTreeBuilder builder(running, m_Flags);
        builder.TransferWithTypeString(data, name, typeName);
        return TypeTreesEqual(stored, running.Root());
    }
    CachedReader& Cache() { return m_Fast.GetCachedReader(); }
    const CachedReader& Cache() const { return const_cast<FastBinaryRead&>(m_Fast).GetCachedReader(); }
    int StoredVersion() const { return (int16_t)m_CurrentStackInfo->type.GetNode().m_Version; }
    // The stored member for the name under the open member, found as BeginTransfer finds it, with the open
    // member's search cursor and array record moved past it, and BeginTransfer's answer for it read under the
    // requested type (kNotFound when it is not stored).
    int LocateMember(const char* name, const char* typeName, ConversionFunction* converter, int options,
                     TypeTreeIterator& found, int64_t& position);
    // The same, inlined into BeginTransfer: defined beside it, and used nowhere else.
    [[gnu::always_inline]] inline int LocateMemberInline(const char* name, const char* typeName,
                                                         ConversionFunction* converter, int options,
                                                         TypeTreeIterator& found, int64_t& position);
    [[gnu::always_inline]] inline int MatchMember(TypeTreeIterator found, SafeBinaryReadMatchPlan::Step* step, const char* typeName,
                    ConversionFunction* converter, int options);
    void PushEntry(TypeTreeIterator type, const char* requestedType, int64_t position);
    // The stored child of the open member for the name, and its position; null when it is not stored.
    // step receives the plan step that answered or recorded the search, if any.
    [[gnu::always_inline]] inline TypeTreeIterator FindStoredChild(ReadEntry& entry, const char* name,
                                                                   int64_t& position,
                                                                   SafeBinaryReadMatchPlan::Step*& step);
    TypeTreeIterator SearchStoredChild(ReadEntry& entry, const char* name, int64_t& position,
                                       SafeBinaryReadMatchPlan::Step* record);
    void FailCount(int64_t position);
    // The end of a child the search passes: known when the fast pass read it there, else walked.
    int64_t PassChild(const ReadEntry& entry, TypeTreeIterator child, int64_t position)
    {
        if (position == entry.knownEndFrom && child.GetIndex() == entry.knownEndNode)
            return entry.knownEnd;
        return WalkTypeTree(child, position);
    }

    template <class T> void ReadElements(T* elements, size_t count)
    {
        ConversionFunction converter = nullptr;
        const int result =
            BeginTransfer("data", SerializeTraits<T>::GetTypeString(), &converter, kNoSafeBinaryReadOptions);
        if (result == kNotFound)
            return;
        m_CurrentArrayPosition->index = 0;
        if (result == kFastPathMatchesType)
        {
            // Fixed-size elements: the one open entry is moved from element to element. It is found by
            // index each time, since nested members may grow the stack.
            const size_t open = m_PositionStack.size() - 1;
            const int64_t first = m_PositionStack[open].bytePosition;
            const int64_t size = m_PositionStack[open].type.GetNode().m_ByteSize;
            const TypeTreeIterator firstChild = m_PositionStack[open].type.Children();
            if constexpr (SerializeTraits<T>::kIsBasicType)
            {
                // Scalars stored at their own width in this byte order move in one piece.
                if (size == (int64_t)sizeof(T) && !ConvertEndianess())
                {
                    Cache().SetPosition((size_t)first);
                    Cache().ReadValues(elements, count);
                    m_CurrentArrayPosition->index += (int32_t)count;
                    EndTransfer();
                    return;
                }
            }
            for (size_t k = 0; k < count; ++k)
            {
                ReadEntry& entry = m_PositionStack[open];
                entry.bytePosition = first + (int64_t)k * size;
                entry.cachedBytePosition = entry.bytePosition;
                entry.cachedIterator = firstChild;
                entry.childCalls = 0;
                m_CurrentArrayPosition->index++;
                SerializeTraits<T>::Transfer(elements[k], *this);
            }
            EndTransfer();
            return;
        }
        EndTransfer();
        for (size_t k = 0; k < count && !Cache().HasReadOutOfBounds(); ++k)
            Transfer(elements[k], "data");
    }

    MemLabelId m_Label;
    // Its reader is this reader's: members stored as the running code describes them are read through it.
    FastBinaryRead m_Fast;
    int64_t m_BaseBytePosition;
    int64_t m_BaseByteSize;
    TypeTreeIterator m_OldBaseType;
    ReadEntry* m_CurrentStackInfo;
    ArrayReadRecord* m_CurrentArrayPosition;
    SafeBinaryReadMatchPlan* m_Plan;
    // The plan step of the last member located, or null when no step answered.
    SafeBinaryReadMatchPlan::Step* m_LastStep;
    dynamic_array<ReadEntry> m_PositionStack;
    dynamic_array<ArrayReadRecord> m_PositionArrayStack;
    bool m_DidReadLastProperty;
};

// Reads an object's fields through the stored tree: the root member "Base" with AcceptAnyType, then the
// class's tolerant-read entry. Answers the final reader position (SIZE_MAX after an out-of-range read).
size_t ReadObjectWithTypeTree(Object& object, CacheReaderBase& cache, size_t position, size_t size,
                              TypeTreeIterator storedRoot, TransferInstructionFlags flags);
// The same through a reader kept across the objects of a file, with the plan of the stored tree and class.
size_t ReadObjectWithTypeTree(SafeBinaryRead& read, Object& object, CacheReaderBase& cache, size_t position,
                              size_t size, TypeTreeIterator storedRoot, TransferInstructionFlags flags,
                              SafeBinaryReadMatchPlan* plan);
