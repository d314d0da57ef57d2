// The allocation paths: objects taken inline from the thread's block lists, the ones that need the collector's
// finalization, arrays with and without references, and the storage of dictionaries.
#include "Samples.h"

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <gc/gc.h>
#include <gc/gc_mark.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using namespace Tarvik;
using namespace Samples;

namespace AllocationSamples
{
// Objects of N payload words: the sizes at the ends of the thread's lists and just past them. The constructor
// leaves the payload as the allocator gave it.
#define ALLOCATION_WORDS(Name, N)                                                                                      \
    class Name final : public Object                                                                                   \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Object)                                                                                     \
                                                                                                                       \
    public:                                                                                                            \
        Name() {}                                                                                                      \
        int64_t words[N];                                                                                              \
    };
ALLOCATION_WORDS(Words1, 1)
ALLOCATION_WORDS(Words2, 2)
ALLOCATION_WORDS(Words125, 125) // 1,016 bytes: the largest listed size
ALLOCATION_WORDS(Words126, 126) // 1,024 bytes: past the lists
#undef ALLOCATION_WORDS

// A finalized class and one that inherits its finalizer without a record of the override.
class Finalized : public Object
{
    TARVIK_CLASS(Finalized, Object)

public:
    void Finalize() override { ++s_finalized; }
    static inline std::atomic<int32_t> s_finalized{0};
};
class FinalizedHeir final : public Finalized
{
    TARVIK_CLASS(FinalizedHeir, Finalized)

public:
    int64_t extra = 0;
};
} // namespace AllocationSamples

TARVIK_REGISTER(AllocationSamples::Words1, kImage, "Allocation", "Words1") {}
TARVIK_REGISTER(AllocationSamples::Words2, kImage, "Allocation", "Words2") {}
TARVIK_REGISTER(AllocationSamples::Words125, kImage, "Allocation", "Words125") {}
TARVIK_REGISTER(AllocationSamples::Words126, kImage, "Allocation", "Words126") {}
TARVIK_REGISTER(AllocationSamples::Finalized, kImage, "Allocation", "Finalized") {}
TARVIK_REGISTER(AllocationSamples::FinalizedHeir, kImage, "Allocation", "FinalizedHeir") {}

using namespace AllocationSamples;

namespace
{
constexpr int kAllocated = 300; // several heap blocks of each size

// Makes objects of T over rounds with collections between them (the later rounds take blocks the collector
// swept): each comes with its class, a cleared payload and a block of its own that holds it and the byte past its
// end (which, with interior pointers, must not be the next object's first), and no object's payload overlaps
// another's.
template <class T> std::string CheckObjectsOf()
{
    constexpr int kPayload = static_cast<int>(sizeof(T::words) / sizeof(int64_t));
    for (int round = 0; round < 3; ++round)
    {
        auto* kept = Array<Object*>::New(kAllocated);
        for (int i = 0; i < kAllocated; ++i)
        {
            T* object = New<T>();
            if (object->GetClass() != T::StaticClass())
                return "class record";
            if (GC_base(object) != object || GC_size(object) <= sizeof(T))
                return "block of " + std::to_string(GC_size(object)) + " bytes for " + std::to_string(sizeof(T));
            for (int w = 0; w < kPayload; ++w)
                if (object->words[w] != 0)
                    return "payload word " + std::to_string(w) + " not cleared in round " + std::to_string(round);
            for (int w = 0; w < kPayload; ++w)
                object->words[w] = (static_cast<int64_t>(i) << 16) | w;
            (*kept)[i] = object;
        }
        for (int i = 0; i < kAllocated; ++i)
        {
            auto* object = static_cast<T*>((*kept)[i]);
            for (int w = 0; w < kPayload; ++w)
                if (object->words[w] != ((static_cast<int64_t>(i) << 16) | w))
                    return "object " + std::to_string(i) + " overwritten by another";
        }
        kept = nullptr;
        WipeStack();
        GC::Collect();
    }
    return "";
}

template <class T> [[gnu::noinline]] void MakeFinalized(int count)
{
    for (int i = 0; i < count; ++i)
        New<T>();
}
} // namespace

TEST(Allocation, ObjectsOfListedAndLargerSizesComeClearedInTheirOwnBlocks)
{
    struct Case
    {
        const char* name;
        std::string (*check)();
    };
    const Case cases[] = {
        {"1 word", &CheckObjectsOf<Words1>},
        {"2 words", &CheckObjectsOf<Words2>},
        {"125 words, the largest listed", &CheckObjectsOf<Words125>},
        {"126 words, past the lists", &CheckObjectsOf<Words126>},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.check(), "") << c.name;
}

// An object whose class or a base of it overrides Finalize is finalized once unreachable, whichever class of the
// chain declared the override.
TEST(Allocation, ObjectsOfFinalizedClassesAndTheirHeirsAreFinalized)
{
    struct Case
    {
        const char* name;
        void (*make)(int);
    };
    const Case cases[] = {
        {"class with the override", &MakeFinalized<Finalized>},
        {"heir without one", &MakeFinalized<FinalizedHeir>},
    };
    for (const Case& c : cases)
    {
        GC::RunPendingFinalizers();
        Finalized::s_finalized = 0;
        c.make(kAllocated);
        WipeStack();
        GC::Collect();
        GC::RunPendingFinalizers();
        EXPECT_GE(Finalized::s_finalized, kAllocated * 9 / 10) << c.name;
        EXPECT_LE(Finalized::s_finalized, kAllocated) << c.name;
    }
}

namespace
{
struct ArrayCase
{
    const char* name;
    Class* (*element)();
    ArrayBase* (*typed)(int64_t length); // Array<T>::New
    std::size_t elementBytes;
    bool scanned;
};

template <class T> ArrayBase* NewTyped(int64_t length)
{
    return Array<T>::New(length);
}
template <class T> Class* ElementOf()
{
    return ClassOf<T>();
}
template <class T> ArrayCase CaseOf(const char* name, bool scanned)
{
    return {name, &ElementOf<T>, &NewTyped<T>, sizeof(T), scanned};
}

bool Cleared(ArrayBase* array, std::size_t elementBytes)
{
    const auto* bytes = static_cast<const unsigned char*>(array->Data());
    for (std::size_t i = 0; i < elementBytes * static_cast<std::size_t>(array->Length()); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

[[gnu::noinline]] std::vector<GCHandle> NodesHeldBy(ArrayBase* array, int count)
{
    std::vector<GCHandle> handles;
    for (int i = 0; i < count; ++i)
    {
        Node* node = New<Node>(i);
        handles.push_back(NewWeakHandle(node));
        auto address = reinterpret_cast<uintptr_t>(node);
        std::memcpy(static_cast<char*>(array->Data()) + static_cast<std::size_t>(i) * sizeof(void*), &address,
                    sizeof(address));
    }
    return handles;
}
} // namespace

// Arrays from their element class and from their C++ type: the same class and dynamic type, cleared, long enough,
// and scanned by the collector exactly when their elements may hold references.
TEST(Allocation, ArraysAreScannedOnlyWhenTheirElementsMayHoldReferences)
{
    const ArrayCase cases[] = {
        CaseOf<int32_t>("Int32", false), CaseOf<Color>("enum", false),         CaseOf<char16_t>("Char", false),
        CaseOf<Point>("struct", true), // value types may hold references unless registered otherwise
        CaseOf<Node*>("class", true),    CaseOf<IGreeter*>("interface", true),
    };
    for (const ArrayCase& c : cases)
        for (int64_t length : {0, 1, 7, 300})
        {
            ArrayBase* byClass = ArrayBase::New(c.element(), length);
            ArrayBase* typed = c.typed(length);
            for (ArrayBase* array : {byClass, typed})
            {
                EXPECT_EQ(array->GetClass(), ArrayClassOf(c.element())) << c.name << " " << length;
                EXPECT_EQ(array->Length(), length) << c.name;
                EXPECT_TRUE(Cleared(array, c.elementBytes)) << c.name << " " << length;
                std::size_t bytes = 0;
                const int kind = GC_get_kind_and_size(array, &bytes);
                EXPECT_GE(bytes, ArrayBase::kDataOffset + c.elementBytes * static_cast<std::size_t>(length)) << c.name;
                EXPECT_EQ(kind, c.scanned ? 1 : 0) << c.name << " " << length; // the collector's NORMAL, PTRFREE
            }
            EXPECT_EQ(typeid(*byClass), typeid(*typed)) << c.name;
        }

    // What the collector does with them: addresses in a scanned array keep their objects, in an unscanned one
    // they do not.
    constexpr int kHeld = 200;
    for (bool scanned : {true, false})
    {
        ArrayBase* array = scanned ? static_cast<ArrayBase*>(Array<Node*>::New(kHeld))
                                   : static_cast<ArrayBase*>(Array<int64_t>::New(kHeld));
        const GCHandle hold = NewStrongHandle(array);
        std::vector<GCHandle> handles = NodesHeldBy(array, kHeld);
        WipeStack();
        GC::Collect();
        int alive = 0;
        for (GCHandle h : handles)
            alive += HandleTarget(h) != nullptr ? 1 : 0;
        if (scanned)
            EXPECT_EQ(alive, kHeld);
        else
            EXPECT_LE(alive, kHeld / 10);
        for (GCHandle h : handles)
            FreeHandle(h);
        FreeHandle(hold);
    }
}

TEST(Allocation, ArrayLengthsOutOfRangeOverflowByEitherWay)
{
    for (int64_t length : {int64_t{-1}, int64_t{0x80000000}})
    {
        EXPECT_THROW(ArrayBase::New(ClassOf<int32_t>(), length), ThrownException) << length;
        EXPECT_THROW(Array<int32_t>::New(length), ThrownException) << length;
        EXPECT_THROW(Array<Node*>::New(length), ThrownException) << length;
    }
}

namespace
{
using SmallDictionary = Dictionary<int32_t, int32_t>;

// What a dictionary of `entries` may take when its entries grow only at its rehashes: the object, then for each
// bucket count it goes through (8, doubled whenever the count reaches it) one bucket block and one entry block.
std::size_t DictionaryBound(int32_t entries)
{
    std::size_t bytes = BlockBytes(sizeof(SmallDictionary));
    for (std::size_t buckets = 8;; buckets *= 2)
    {
        bytes += BlockBytes(buckets * sizeof(int32_t)) + BlockBytes(buckets * sizeof(SmallDictionary::Entry));
        if (static_cast<std::size_t>(entries) <= buckets)
            return bytes;
    }
}

// The keys in insertion order with their values, and every key found.
std::string CheckDictionaryContents(SmallDictionary* d, int32_t entries)
{
    if (d->Count() != entries)
        return "count " + std::to_string(d->Count());
    int32_t expected = 0;
    for (auto& e : *d)
    {
        if (e.key != expected * 7 || e.value != expected)
            return "entry " + std::to_string(expected) + " out of order";
        ++expected;
    }
    for (int32_t i = 0; i < entries; ++i)
    {
        int32_t value = -1;
        if (!d->TryGetValue(i * 7, value) || value != i)
            return "key " + std::to_string(i * 7) + " lost";
    }
    return "";
}
} // namespace

// A dictionary's entries are taken a run of as many as its buckets at each rehash, not doubled up from a single
// entry between rehashes. The sizes stay under the large blocks, whose rounding is the collector's own.
TEST(Allocation, DictionaryEntriesGrowOnlyWithTheirBuckets)
{
    constexpr int kDictionaries = 2000;
    constexpr std::size_t kSlack = 16; // per dictionary: the lists' blocks counted when they are refilled
    for (int32_t entries : {1, 5, 8, 9, 17, 32})
    {
        const std::size_t before = GC::TotalAllocatedBytes();
        SmallDictionary* last = nullptr;
        for (int i = 0; i < kDictionaries; ++i)
        {
            last = New<SmallDictionary>();
            for (int32_t k = 0; k < entries; ++k)
                last->Add(k * 7, k);
        }
        const std::size_t perDictionary = (GC::TotalAllocatedBytes() - before) / kDictionaries;
        EXPECT_LE(perDictionary, DictionaryBound(entries) + kSlack) << entries << " entries";
        EXPECT_EQ(CheckDictionaryContents(last, entries), "") << entries << " entries";
    }

    // Entries freed and taken again, then grown past the run they sit in: nothing of them is lost.
    auto* d = New<SmallDictionary>();
    for (int32_t k = 0; k < 8; ++k)
        d->Add(k * 7, k);
    for (int32_t k = 0; k < 8; k += 2)
        EXPECT_TRUE(d->Remove(k * 7));
    for (int32_t k = 0; k < 8; k += 2)
        d->Add(k * 7, k);
    for (int32_t k = 8; k < 40; ++k)
        d->Add(k * 7, k);
    EXPECT_EQ(d->Count(), 40);
    for (int32_t k = 0; k < 40; ++k)
    {
        int32_t value = -1;
        EXPECT_TRUE(d->TryGetValue(k * 7, value) && value == k) << k;
    }
}

// A block handed back is the next block of its size on the thread, cleared; blocks past the lists and blocks handed
// back on a thread without lists stay as they are, for the collector.
TEST(Allocation, HandedBackBlocksAreTheNextOfTheirSizeCleared)
{
    const std::size_t sizes[] = {8, 16, 40, 200, 1000, detail::kLargestListedBytes};
    for (std::size_t bytes : sizes)
    {
        auto* block = static_cast<unsigned char*>(GC::Alloc(bytes));
        std::memset(block, 0xA5, bytes);
        detail::ReturnSmallBlock(block, bytes);
        // Any request of the same granules takes it: the smallest such request, and the largest.
        const std::size_t smallest = BlockBytes(bytes) - detail::kGranuleBytes;
        auto* again = static_cast<unsigned char*>(GC::Alloc(smallest));
        EXPECT_EQ(again, block) << bytes << " bytes";
        std::size_t dirty = 0;
        for (std::size_t i = 0; i < BlockBytes(bytes); ++i)
            dirty += again[i] != 0 ? 1 : 0;
        EXPECT_EQ(dirty, 0u) << bytes << " bytes";
        EXPECT_NE(GC::Alloc(bytes), block) << bytes << " bytes: handed out twice";
    }

    // Past the lists: left alone.
    const std::size_t large = detail::kLargestListedBytes + 1;
    auto* big = static_cast<unsigned char*>(GC::Alloc(large));
    std::memset(big, 0x5A, large);
    detail::ReturnSmallBlock(big, large);
    EXPECT_EQ(big[0], 0x5A);
    EXPECT_EQ(big[large - 1], 0x5A);

    // A thread that never attached has no lists: the block is not touched, and the main thread's lists do not get
    // it either.
    auto* foreign = static_cast<unsigned char*>(GC::Alloc(64));
    std::memset(foreign, 0x3C, 64);
    std::thread([foreign] { detail::ReturnSmallBlock(foreign, 64); }).join();
    EXPECT_EQ(foreign[0], 0x3C);
    EXPECT_NE(GC::Alloc(64), foreign);
}

// Objects made in handed-back blocks live like any other: referenced, they survive collections with their contents.
TEST(Allocation, ObjectsInHandedBackBlocksSurviveCollections)
{
    auto* kept = Array<Object*>::New(kAllocated);
    for (int i = 0; i < kAllocated; ++i)
    {
        void* block = GC::Alloc(sizeof(Words2));
        detail::ReturnSmallBlock(block, sizeof(Words2));
        Words2* object = New<Words2>();
        ASSERT_EQ(static_cast<void*>(object), block);
        object->words[0] = i;
        object->words[1] = -i;
        (*kept)[i] = object;
    }
    WipeStack();
    GC::Collect();
    Churn();
    for (int i = 0; i < kAllocated; ++i)
    {
        auto* object = static_cast<Words2*>((*kept)[i]);
        ASSERT_EQ(object->GetClass(), Words2::StaticClass());
        ASSERT_EQ(object->words[0], i);
        ASSERT_EQ(object->words[1], -i);
    }
}
