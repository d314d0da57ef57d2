/*
 * Checks delegates over free functions, instance methods and lambdas: calling them, joining them
 * into invocation lists and taking entries out again. The log functions append to one shared
 * string, so the text after a call shows which entries ran and in what order. The later tests turn
 * to memory: they hold a closure only through a handle, force a collection and call it again. The
 * last one also measures the bytes allocated per delegate, to tell closures stored inside the
 * delegate from those with a block of their own.
 */
#include "Samples.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Tarvik;
using namespace Samples;

namespace Samples
{
class Counter : public Object
{
    TARVIK_CLASS(Counter, Object)

public:
    void Add(int32_t v) { total += v; }
    // The call is qualified because this member hides the runtime's function of the same name.
    void Throw(int32_t) { Tarvik::Throw<InvalidOperationException>("stop"); }
    int32_t total = 0;
};
} // namespace Samples

TARVIK_REGISTER(Samples::Counter, Samples::kImage, "Samples", "Counter") {}

namespace
{
// Shared by the log functions and never reset by them, so each check clears it before invoking.
std::string g_log;
void LogA(int32_t v)
{
    g_log += "A" + std::to_string(v);
}
void LogB(int32_t v)
{
    g_log += "B" + std::to_string(v);
}
int32_t Twice(int32_t v)
{
    return 2 * v;
}
} // namespace

TEST(Delegates, KindsOfTargets)
{
    EXPECT_EQ((Func<int32_t, int32_t>::Create(&Twice)->Invoke(21)), 42);
    Counter* c = New<Counter>();
    // Binds the object together with the method; both calls below add to the same counter, 5 + 6 =
    // 11.
    auto* add = Action<int32_t>::Create(c, &Counter::Add);
    (*add)(5);
    (*add)(6);
    EXPECT_EQ(c->total, 11);
    EXPECT_EQ(add->GetTarget(), c);
    int32_t base = 100;
    auto* lambda = Func<int32_t, int32_t>::FromLambda([base](int32_t v) { return base + v; });
    EXPECT_EQ(lambda->Invoke(1), 101);
    // An instance method needs a target, and the null is refused on creation rather than at the
    // first call.
    EXPECT_THROW(Action<int32_t>::Create(static_cast<Counter*>(nullptr), &Counter::Add), ThrownException);

    // Class records: System.Action`1 / Func`2 instances.
    EXPECT_STREQ(add->GetClass()->Name(), "Action`1");
    EXPECT_STREQ((Func<int32_t, int32_t>::StaticClass()->Name()), "Func`2");
    EXPECT_STREQ(Action<>::StaticClass()->Name(), "Action");
    EXPECT_TRUE(add->GetClass()->DerivesFrom(MulticastDelegate::StaticClass()));

    auto* twice = Func<int32_t, int32_t>::Create(&Twice);
    // A delegate over a plain function can be handed out as a bare pointer. One bound to an object
    // cannot, since the pointer has no place for the target, so the next line raises.
    EXPECT_EQ(reinterpret_cast<int32_t (*)(int32_t)>(twice->ToFunctionPointer())(4), 8);
    EXPECT_THROW(add->ToFunctionPointer(), ThrownException);
}

TEST(Delegates, CombineAndRemove)
{
    auto* a = Action<int32_t>::Create(&LogA);
    auto* b = Action<int32_t>::Create(&LogB);
    // Combining two lists gives one flat list of four entries, not a list of two lists. The second
    // LogA delegate is a separate object, which lets the cases below show that entries match by
    // what they call and not by identity.
    auto* abab = static_cast<Action<int32_t>*>(
        DelegateBase::Combine(DelegateBase::Combine(a, b), DelegateBase::Combine(Action<int32_t>::Create(&LogA), b)));
    g_log.clear();
    abab->Invoke(1);
    EXPECT_EQ(g_log, "A1B1A1B1");
    EXPECT_EQ(abab->EntryCount(), 4);

    struct Case
    {
        const char* what;
        DelegateBase* source;
        DelegateBase* remove;
        // What the remaining list logs when invoked with 1.
        const char* expected; // null: the result is null
    };
    // Removal searches from the end. Taking A from A B A B leaves A B B, and the sequence A B is
    // matched as a run, which leaves the first A B. Removing the only entry gives null, not an
    // empty delegate.
    const Case cases[] = {
        {"the last occurrence goes", abab, a, "A1B1B1"},
        {"a sequence", abab, DelegateBase::Combine(a, b), "A1B1"},
        {"absent leaves it", DelegateBase::Combine(a, a), b, "A1A1"},
        {"the last entry gives null", a, Action<int32_t>::Create(&LogA), nullptr},
        {"null removes nothing", a, nullptr, "A1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Remove leaves its source as it was: the first two cases both start from the same four
        // entries.
        auto* left = static_cast<Action<int32_t>*>(DelegateBase::Remove(c.source, c.remove));
        if (c.expected == nullptr)
        {
            EXPECT_EQ(left, nullptr);
            continue;
        }
        ASSERT_NE(left, nullptr);
        g_log.clear();
        left->Invoke(1);
        EXPECT_EQ(g_log, c.expected);
    }
    EXPECT_TRUE(a->Equals(Action<int32_t>::Create(&LogA)));
    EXPECT_FALSE(a->Equals(b));
    // With one side null the other delegate itself comes back, with no new object.
    EXPECT_EQ(DelegateBase::Combine(nullptr, a), a);
    auto* other = Func<int32_t, int32_t>::Create(&Twice);
    // Delegates of different types cannot share a list, as their entries take and return different
    // things.
    EXPECT_THROW(DelegateBase::Combine(a, other), ThrownException);
}

TEST(Delegates, AnExceptionStopsTheInvocationList)
{
    Counter* c = New<Counter>();
    // An event without handlers is a null pointer. AddHandler and RemoveHandler update this
    // variable in place, so it is null again once the last handler is gone.
    Action<int32_t>* handlers = nullptr;
    AddHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    AddHandler(handlers, Action<int32_t>::Create(c, &Counter::Throw));
    AddHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    EXPECT_THROW(handlers->Invoke(1), ThrownException);
    EXPECT_EQ(c->total, 1); // the third entry did not run
    // A newly made delegate with the same target and method is enough to remove the registered
    // one.
    RemoveHandler(handlers, Action<int32_t>::Create(c, &Counter::Throw));
    handlers->Invoke(1);
    // The count was 1; the two remaining Add entries bring it to 3.
    EXPECT_EQ(c->total, 3);
    RemoveHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    RemoveHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    EXPECT_EQ(handlers, nullptr);
}

namespace
{
// Must not be inlined: the pointer to the node then stays in a frame that is gone before the
// collection, and only the closure can keep the node alive.
[[gnu::noinline]] GCHandle MakeClosure(GCHandle& weakNode)
{
    Node* captured = New<Node>(77);
    weakNode = NewWeakHandle(captured);
    return NewStrongHandle(Func<int32_t>::FromLambda([captured] { return captured->value; }));
}

} // namespace

TEST(Delegates, ClosuresKeepWhatTheyCaptureAlive)
{
    GCHandle weakNode = kInvalidHandle;
    GCHandle closure = MakeClosure(weakNode);
    // Allocates plenty of garbage, so that memory freed by mistake would likely be reused and the
    // value 77 lost.
    for (int i = 0; i < 20000; ++i)
        New<Node>(i);
    WipeStack();
    GC::Collect();
    EXPECT_NE(HandleTarget(weakNode), nullptr);
    EXPECT_EQ(static_cast<Func<int32_t>*>(HandleTarget(closure))->Invoke(), 77);
    FreeHandle(closure);
    FreeHandle(weakNode);
}

namespace
{
// A delegate whose lambda captures `words` 64-bit values and sums them with its argument.
template <std::size_t N> Func<int64_t, int64_t>* SumOf(const std::array<int64_t, N>& words)
{
    // The array is captured by value and is the only capture, so its size is the size of the
    // closure.
    return Func<int64_t, int64_t>::FromLambda(
        [words](int64_t v)
        {
            for (int64_t w : words)
                v += w;
            return v;
        });
}
template <std::size_t N> std::size_t ClosureBytes()
{
    return sizeof(std::array<int64_t, N>);
}

struct ClosureCase
{
    std::size_t words;
    // A lambda without captures converts to this plain pointer, which lets closures of different
    // sizes share one table type.
    Func<int64_t, int64_t>* (*make)(int64_t seed);
    std::size_t closureBytes;
};
template <std::size_t N> ClosureCase ClosureCaseOf()
{
    // Turns the compile-time size N into an ordinary table row that a loop can visit.
    return {N,
            [](int64_t seed)
            {
                std::array<int64_t, N> words{};
                for (std::size_t i = 0; i < N; ++i)
                    words[i] = seed + static_cast<int64_t>(i);
                return SumOf<N>(words);
            },
            ClosureBytes<N>()};
}

// Keeps the two delegates and their list off the caller's frame, so that the handle is the only
// root.
[[gnu::noinline]] GCHandle CombinedClosures(const ClosureCase& c)
{
    return NewStrongHandle(DelegateBase::Combine(c.make(1000), c.make(2000)));
}
} // namespace

// A closure of up to 16 bytes lives in its delegate, a larger one in a block of its own; either way the delegate
// calls it with what it captured, alone or combined, before and after a collection.
TEST(Delegates, SmallClosuresLiveInTheirDelegate)
{
    constexpr int kDelegates = 4000;
    constexpr std::size_t kSlack = 8; // per delegate: the lists' blocks counted when they are refilled
    const ClosureCase cases[] = {ClosureCaseOf<0>(), ClosureCaseOf<1>(), ClosureCaseOf<2>(), ClosureCaseOf<3>(),
                                 ClosureCaseOf<5>()};
    for (const ClosureCase& c : cases)
    {
        // Two words are exactly 16 bytes and still fit; three words make 24 and need a block.
        const bool inDelegate = c.closureBytes <= 16;
        // The most one delegate may cost, with sizes rounded up to whole blocks.
        const std::size_t bound =
            BlockBytes(sizeof(Func<int64_t, int64_t>)) + (inDelegate ? 0 : BlockBytes(c.closureBytes));
        // Only the loop below may allocate between the two readings, or the average would be
        // wrong.
        const std::size_t before = GC::TotalAllocatedBytes();
        Func<int64_t, int64_t>* last = nullptr;
        for (int i = 0; i < kDelegates; ++i)
            last = c.make(i);
        const std::size_t perDelegate = (GC::TotalAllocatedBytes() - before) / kDelegates;
        EXPECT_LE(perDelegate, bound + kSlack) << c.words << " words";
        if (!inDelegate)
        {
            // The lower bound shows that the separate block is really there and counted.
            EXPECT_GE(perDelegate, bound - kSlack) << c.words << " words";
        }
        // Words seed, seed + 1, ...: the sum of N of them from kDelegates - 1, plus the argument.
        const auto n = static_cast<int64_t>(c.words);
        // For three words the seed 3999 gives 3999 + 4000 + 4001 = 12000, and with the argument
        // 12005.
        EXPECT_EQ(last->Invoke(5), 5 + n * (kDelegates - 1) + n * (n - 1) / 2) << c.words << " words";

        // Combined, the entries keep their own closures; they survive a collection with nothing else holding them.
        GCHandle combined = CombinedClosures(c);
        for (int i = 0; i < 20000; ++i)
            New<Node>(i);
        WipeStack();
        GC::Collect();
        auto* d = static_cast<DelegateBase*>(HandleTarget(combined));
        ASSERT_EQ(d->EntryCount(), 2) << c.words << " words";
        for (int32_t e = 0; e < 2; ++e)
        {
            auto* entry = static_cast<Func<int64_t, int64_t>*>(d->EntryAt(e));
            // Entry 0 was made from seed 1000 and entry 1 from 2000. For two words the second
            // gives 2000 + 2001 = 4001.
            EXPECT_EQ(entry->Invoke(0), n * (1000 + 1000 * e) + n * (n - 1) / 2) << c.words << " words, entry " << e;
        }
        FreeHandle(combined);
    }
}
