/*
 * Exercises callback order, changes made during a pass, user data and the 128-slot limit. The
 * callbacks append a letter and usually their argument to one shared string, so a single
 * comparison shows who ran, in what order and with what value. Callbacks that alter the array
 * reach it through s_Array, which must point at the array under test before Invoke.
 */
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string s_Calls;
CallbackArray<int>* s_Array = nullptr;

void A(int v)
{
    s_Calls += "A" + std::to_string(v);
}
void B(int v)
{
    s_Calls += "B" + std::to_string(v);
}
void C(int v)
{
    s_Calls += "C" + std::to_string(v);
}
void WithData(const void* data, int v)
{
    // The pointer is never dereferenced; its numeric value serves as a tag, so data 1 with
    // argument 5 gives D1:5.
    s_Calls += "D" + std::to_string((intptr_t)data) + ":" + std::to_string(v);
}
void RemovesItself(int)
{
    s_Calls += "R";
    s_Array->Unregister(RemovesItself);
    // During a pass the slot is only emptied, so the count stays 3 until Invoke compacts the
    // array.
    EXPECT_EQ(3u, s_Array->GetNumRegistered());
}
void RemovesC(int)
{
    s_Calls += "X";
    s_Array->Unregister(C);
}
void AddsB(int)
{
    s_Calls += "+";
    s_Array->Register(B);
}

class CallbackArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_Array = &array;
    }
    CallbackArray<int> array;
};

TEST_F(CallbackArrayTest, RunsInRegistrationOrderAndRemovalKeepsOrder)
{
    array.Register(A);
    array.Register(B);
    array.Register(C);
    array.Invoke(1);
    EXPECT_EQ("A1B1C1", s_Calls);
    array.Unregister(B);
    EXPECT_EQ(2u, array.GetNumRegistered());
    s_Calls.clear();
    array.Invoke(2);
    EXPECT_EQ("A2C2", s_Calls);
    // B is already gone; a second removal finds no slot and must not disturb the other two.
    array.Unregister(B);
    EXPECT_EQ(2u, array.GetNumRegistered());
}

TEST_F(CallbackArrayTest, ChangesDuringAnInvocation)
{
    struct Case
    {
        void (*first)(int);
        const char* expected;
        const char* afterwards;
        uint32_t countAfter;
    };
    // Each row registers first, A, C. RemovesC runs before C, so C is skipped in that same pass.
    // AddsB appends a slot the running loop still reaches, and adds another on the second pass,
    // hence two Bs afterwards.
    const Case cases[] = {
        {RemovesItself, "RA1C1", "A1C1", 2},
        {RemovesC, "XA1", "XA1", 2},
        {AddsB, "+A1C1B1", "+A1C1B1B1", 4},
    };
    for (const Case& c : cases)
    {
        CallbackArray<int> local;
        s_Array = &local;
        local.Register(c.first);
        local.Register(A);
        local.Register(C);
        s_Calls.clear();
        local.Invoke(1);
        EXPECT_EQ(c.expected, s_Calls);
        EXPECT_EQ(c.countAfter, local.GetNumRegistered());
        s_Calls.clear();
        local.Invoke(1);
        EXPECT_EQ(c.afterwards, s_Calls);
    }
}

TEST_F(CallbackArrayTest, UserDataIsPassedFirstAndMatchedOnRemoval)
{
    array.Register(WithData, (const void*)1);
    array.Register(WithData, (const void*)2);
    array.Register(A);
    array.Invoke(5);
    EXPECT_EQ("D1:5D2:5A5", s_Calls);
    // Both slots hold the same function, so the user data alone decides which one goes.
    array.Unregister(WithData, (const void*)2);
    s_Calls.clear();
    array.Invoke(6);
    EXPECT_EQ("D1:6A6", s_Calls);
    EXPECT_TRUE(array.IsRegistered(WithData, (const void*)1));
    EXPECT_FALSE(array.IsRegistered(WithData, (const void*)2));
}

TEST_F(CallbackArrayTest, The129thRegistrationIsRefusedWithAnError)
{
    LogCapture capture;
    for (uint32_t i = 0; i < CallbackArray<int>::kMaxCallback; ++i)
        EXPECT_TRUE(array.Register(A));
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_FALSE(array.Register(B));
    EXPECT_EQ(128u, array.GetNumRegistered());
    auto entries = capture.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Callback registration failed. Increase kMaxCallback.", entries[0].message);
    EXPECT_EQ("Runtime/Core/Callbacks/CallbackArray", entries[0].file);
    EXPECT_EQ(191, entries[0].line);
    EXPECT_EQ(0x11u, entries[0].mode);
    s_Calls.clear();
    array.Invoke(0);
    // The text holds only A entries unless the refused function was stored after all.
    EXPECT_EQ(std::string::npos, s_Calls.find('B'));
}
} // namespace
