// One frame of touch input, ten fingers moving (one platform callback through UpdateTouchesFromEvent, then
// ProcessTouchFrame settling and publishing), against copying the 128-slot touch table once. Every heap
// allocation of the process is counted while the frames run: the touch path must make none. The frames count the
// touches they published; the copy the slots that hold what was copied.

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tests/Support/TouchDriver.h"
#include "bench/AllocationCounter.h"
#include "bench/BenchmarkMain.h"
#include "iOS/View.h"

#include <atomic>
#include <cstring>

namespace
{
using allocationcounter::s_Allocations;
using allocationcounter::s_Counting;

constexpr int kFingers = 10;

void TouchFrameOfTenMovingFingers(benchmark::State& state)
{
    TestScreenManager screen;
    screen.SetResolutionImmediate(750, 1334, 0, 60);
    SetScreenManager(&screen);
    InitializeInput();
    {
        ios::View view(ios::Rect{0.0, 0.0, 375.0, 667.0});
        TouchDriver fingers(&view);
        fingers.Reserve(kFingers);
        double time = 1.0;
        for (int finger = 0; finger < kFingers; ++finger)
            fingers.Begin(finger, 20.0 * finger, 100.0, time);
        ProcessTouchFrameImpl();
        // The counter must see an allocation for its zero to mean anything.
        s_Counting = true;
        delete Opaque(new int(1));
        s_Counting = false;
        if (s_Allocations.load() == 0)
            state.SkipWithError("allocations are not counted");
        s_Allocations = 0;
        s_Counting = true;
        int64_t touches = 0;
        for (auto _ : state)
        {
            time += 1.0 / 60.0;
            fingers.MoveAll(0.5, -0.25, time);
            ProcessTouchFrameImpl();
            touches += GetTouchCount();
        }
        s_Counting = false;
        state.counters["allocations"] = static_cast<double>(s_Allocations.load());
        state.counters["touches"] = static_cast<double>(touches);
        if (GetTouchCount() != kFingers)
            state.SkipWithError("the fingers were not all published");
        if (s_Allocations.load() != 0)
            state.SkipWithError("the touch path allocated");
    }
    ShutdownInput();
    SetScreenManager(nullptr);
}
BENCHMARK(TouchFrameOfTenMovingFingers);

void CopyTheTouchTable(benchmark::State& state)
{
    static TouchSlot s_From[kMaxTouchSlots];
    static TouchSlot s_To[kMaxTouchSlots];
    for (int i = 0; i < kMaxTouchSlots; ++i)
        s_From[i].record.fingerId = i;
    for (int i = 0; i < kMaxTouchSlots; ++i)
        s_To[i].record.fingerId = -1;
    for (auto _ : state)
    {
        std::memcpy(Opaque(s_To), Opaque(s_From), sizeof(s_From));
        Keep(s_To[kMaxTouchSlots - 1].record.fingerId);
    }
    int64_t copied = 0;
    for (int i = 0; i < kMaxTouchSlots; ++i)
        copied += s_To[i].record.fingerId == i ? 1 : 0;
    state.counters["slots copied"] = static_cast<double>(copied);
}
BENCHMARK(CopyTheTouchTable);
} // namespace

ZORVA_BENCHMARK_MAIN(.work = {"touches", "slots copied"}, .zero = {"allocations"});
