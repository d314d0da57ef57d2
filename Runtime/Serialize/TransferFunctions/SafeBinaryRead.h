#pragma once
// The tolerant read pass: reads an object whose stored layout differs from the running one, or whose
// bytes are in the other byte order, by walking the type tree stored with the data. Each member the
// transfer function presents is looked up by name (or an older name) among the stored children of the
// enclosing member; a missing member keeps its value, a member stored with another type goes through a
// registered converter, and stored members the code no longer has are skipped by their sizes.
//
// Counts read from the data (arrays, strings, maps) are checked against the bytes that remain in the
// object before a container is resized or a stored array is walked; a count that cannot fit fails the
// reader with its corruption message.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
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
    CachedReader& GetCachedReader() { return m_Cache; }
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
    template <class T> void ReadStoredValue(T& value)
    {
        m_Cache.ReadAt(value, (size_t)m_CurrentStackInfo->bytePosition);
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
    int StoredVersion() const { return (int16_t)m_CurrentStackInfo->type.GetNode().m_Version; }
    void PushEntry(TypeTreeIterator type, const char* requestedType, int64_t position);
    // The stored child of the open member for the name, and its position; null when it is not stored.
    // step receives the plan step that answered or recorded the search, if any.
    TypeTreeIterator FindStoredChild(ReadEntry& entry, const char* name, int64_t& position,
                                     SafeBinaryReadMatchPlan::Step*& step);
    TypeTreeIterator SearchStoredChild(ReadEntry& entry, const char* name, int64_t& position,
                                       SafeBinaryReadMatchPlan::Step* record);
    void FailCount(int64_t position);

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
                    m_Cache.SetPosition((size_t)first);
                    m_Cache.ReadValues(elements, count);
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
        for (size_t k = 0; k < count && !m_Cache.HasReadOutOfBounds(); ++k)
            Transfer(elements[k], "data");
    }

    MemLabelId m_Label;
    CachedReader m_Cache;
    int64_t m_BaseBytePosition;
    int64_t m_BaseByteSize;
    TypeTreeIterator m_OldBaseType;
    ReadEntry* m_CurrentStackInfo;
    ArrayReadRecord* m_CurrentArrayPosition;
    SafeBinaryReadMatchPlan* m_Plan;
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
