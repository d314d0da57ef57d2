#include "Samples.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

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
    void Throw(int32_t) { Tarvik::Throw<InvalidOperationException>("stop"); }
    int32_t total = 0;
};
} // namespace Samples

TARVIK_REGISTER(Samples::Counter, Samples::kImage, "Samples", "Counter") {}

namespace
{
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
    auto* add = Action<int32_t>::Create(c, &Counter::Add);
    (*add)(5);
    (*add)(6);
    EXPECT_EQ(c->total, 11);
    EXPECT_EQ(add->GetTarget(), c);
    int32_t base = 100;
    auto* lambda = Func<int32_t, int32_t>::FromLambda([base](int32_t v) { return base + v; });
    EXPECT_EQ(lambda->Invoke(1), 101);
    EXPECT_THROW(Action<int32_t>::Create(static_cast<Counter*>(nullptr), &Counter::Add), ThrownException);

    // Class records: System.Action`1 / Func`2 instances.
    EXPECT_STREQ(add->GetClass()->Name(), "Action`1");
    EXPECT_STREQ((Func<int32_t, int32_t>::StaticClass()->Name()), "Func`2");
    EXPECT_STREQ(Action<>::StaticClass()->Name(), "Action");
    EXPECT_TRUE(add->GetClass()->DerivesFrom(MulticastDelegate::StaticClass()));

    auto* twice = Func<int32_t, int32_t>::Create(&Twice);
    EXPECT_EQ(reinterpret_cast<int32_t (*)(int32_t)>(twice->ToFunctionPointer())(4), 8);
    EXPECT_THROW(add->ToFunctionPointer(), ThrownException);
}

TEST(Delegates, CombineAndRemove)
{
    auto* a = Action<int32_t>::Create(&LogA);
    auto* b = Action<int32_t>::Create(&LogB);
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
        const char* expected; // null: the result is null
    };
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
    EXPECT_EQ(DelegateBase::Combine(nullptr, a), a);
    auto* other = Func<int32_t, int32_t>::Create(&Twice);
    EXPECT_THROW(DelegateBase::Combine(a, other), ThrownException);
}

TEST(Delegates, AnExceptionStopsTheInvocationList)
{
    Counter* c = New<Counter>();
    Action<int32_t>* handlers = nullptr;
    AddHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    AddHandler(handlers, Action<int32_t>::Create(c, &Counter::Throw));
    AddHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    EXPECT_THROW(handlers->Invoke(1), ThrownException);
    EXPECT_EQ(c->total, 1); // the third entry did not run
    RemoveHandler(handlers, Action<int32_t>::Create(c, &Counter::Throw));
    handlers->Invoke(1);
    EXPECT_EQ(c->total, 3);
    RemoveHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    RemoveHandler(handlers, Action<int32_t>::Create(c, &Counter::Add));
    EXPECT_EQ(handlers, nullptr);
}

namespace
{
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
    for (int i = 0; i < 20000; ++i)
        New<Node>(i);
    WipeStack();
    GC::Collect();
    EXPECT_NE(HandleTarget(weakNode), nullptr);
    EXPECT_EQ(static_cast<Func<int32_t>*>(HandleTarget(closure))->Invoke(), 77);
    FreeHandle(closure);
    FreeHandle(weakNode);
}
