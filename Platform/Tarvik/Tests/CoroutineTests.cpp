/*
 * Drives coroutines through their enumerator objects and checks what each step yields, how the
 * sequence ends and what its frame keeps alive. The small coroutines at the top each set up one
 * situation: a managed local held across a yield, an exception after a yield, a nested enumerator
 * and a local with a destructor. They report through two globals, a weak handle and a destructor
 * count, which the tests read between steps.
 */
#include "Samples.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tarvik;
using namespace Samples;

namespace
{
// Weak, so it does not keep the node alive: its target tells whether the frame did.
GCHandle g_weakLocal = kInvalidHandle;
int g_destroyed = 0;

struct Tracker
{
    ~Tracker() { ++g_destroyed; }
};

Enumerator HoldsALocal()
{
    Node* local = New<Node>(4242); // only the coroutine frame refers to it
    g_weakLocal = NewWeakHandle(local);
    co_yield nullptr;
    // Reads the local after the collection, so a frame that was not scanned would show up here.
    co_yield Box(local->value);
}

Enumerator Fails()
{
    co_yield nullptr;
    Throw<InvalidOperationException>("inside");
}

Enumerator Nested(Enumerator inner)
{
    co_yield inner; // Current is the nested enumerator
}

Enumerator WithTracker()
{
    Tracker t;
    co_yield nullptr;
    co_yield nullptr;
}

} // namespace

TEST(Coroutines, StepThroughYields)
{
    Dog* dog = New<Dog>();
    IEnumerator* walk = dog->Walk(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(walk->MoveNext());
        EXPECT_EQ(Unbox<int32_t>(walk->get_Current()), i);
    }
    // The body has run off its end: the step answers false and Current goes back to null.
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(walk->get_Current(), nullptr);
    EXPECT_FALSE(walk->MoveNext()); // stays finished
    EXPECT_THROW(walk->Reset(), ThrownException);

    Enumerator outer = Nested(dog->Walk(1));
    ASSERT_TRUE(outer->MoveNext());
    EXPECT_NE(As<CoroutineEnumerator>(outer->get_Current()), nullptr);
}

TEST(Coroutines, LocalsSurviveAYieldAndACollection)
{
    // This strong handle is the enumerator's only intended root. The pointer below is cleared
    // before the collection and fetched again afterwards, so that a stack slot does not hide a
    // missing reference.
    GCHandle e = NewStrongHandle(HoldsALocal().ToObject());
    auto* it = static_cast<CoroutineEnumerator*>(HandleTarget(e));
    ASSERT_TRUE(it->MoveNext());
    it = nullptr;
    Churn();
    WipeStack();
    GC::Collect();
    Churn();
    it = static_cast<CoroutineEnumerator*>(HandleTarget(e));
    EXPECT_NE(HandleTarget(g_weakLocal), nullptr);
    ASSERT_TRUE(it->MoveNext());
    EXPECT_EQ(Unbox<int32_t>(it->get_Current()), 4242);
    FreeHandle(e);
    FreeHandle(g_weakLocal);
}

TEST(Coroutines, ExceptionsEndTheCoroutine)
{
    Enumerator e = Fails();
    ASSERT_TRUE(e->MoveNext());
    try
    {
        e->MoveNext();
        ADD_FAILURE() << "no exception";
    }
    catch (const ThrownException& ex)
    {
        EXPECT_EQ(ex.Get()->GetMessage()->ToUtf8(), "inside");
    }
    // The exception left the body for good, so a further step answers false instead of raising
    // again.
    EXPECT_FALSE(e->MoveNext());

    // Through the method record, as the engine runs a coroutine step: the exception lands in the slot.
    Enumerator again = Fails();
    Method* moveNext = IEnumerator::StaticClass()->FindMethod("MoveNext", 0);
    // The record found on the interface must first be resolved to the method the object's class
    // implements.
    const Method* impl = GetVirtualMethod(again.ToObject(), moveNext);
    Exception* error = nullptr;
    EXPECT_TRUE(Unbox<bool>(Invoke(impl, again.ToObject(), nullptr, &error)));
    // With an error slot given, Invoke returns null and stores the exception there instead of
    // throwing.
    EXPECT_EQ(Invoke(impl, again.ToObject(), nullptr, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetClass(), InvalidOperationException::StaticClass());
}

TEST(Coroutines, DisposeRunsTheDestructorsOfLiveLocals)
{
    g_destroyed = 0;
    Enumerator e = WithTracker();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(g_destroyed, 0);
    // The coroutine is suspended at its first yield, so Tracker is still alive and only destroying
    // the frame can run its destructor.
    e->Dispose();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(e->MoveNext());

    Enumerator done = WithTracker();
    while (done->MoveNext())
    {
    }
    // Running to the end destroys the second Tracker without a call to Dispose, which brings the
    // count from 1 to 2.
    EXPECT_EQ(g_destroyed, 2);
}
