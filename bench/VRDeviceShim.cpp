// One VR device operation called through the active XR device shim, which forwards it to the previous device,
// against the same virtual call made directly on that device, in one run. Both sides make the same calls with
// the same arguments and must sum the same answers.

#include "Modules/XR/IVRDeviceShim.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "bench/BenchmarkMain.h"

#include <cstdint>

namespace
{
// The previous device: answers its hook with a value the caller must keep.
class AnsweringVRDevice : public IVRDevice
{
public:
    bool ShouldApplyPauseState(int32_t, int32_t) override { return true; }
    void OnPlayerPauseChanged(bool) override {}
    int32_t DeviceHookB(int32_t value) override { return value * 3 + 1; }
};

int64_t CallCount()
{
    return BenchBriefRun() ? 100000 : 10000000;
}

int64_t CallHook(IVRDevice* device, int64_t calls)
{
    int64_t sum = 0;
    for (int64_t i = 0; i < calls; ++i)
        sum += Opaque(device)->DeviceHookB(int32_t(i & 1023));
    return sum;
}

void Report(benchmark::State& state, int64_t calls, int64_t sum)
{
    state.SetItemsProcessed(state.iterations() * calls);
    state.counters["calls"] = double(calls);
    state.counters["sum"] = double(sum);
}

void VRDeviceDirectCall(benchmark::State& state)
{
    AnsweringVRDevice device;
    const int64_t calls = CallCount();
    int64_t sum = 0;
    for (auto _ : state)
    {
        sum = CallHook(&device, calls);
        Keep(sum);
    }
    Report(state, calls, sum);
}

bool ShimActiveOverride(void*)
{
    return true;
}

void VRDeviceShimForwardedCall(benchmark::State& state)
{
    AnsweringVRDevice device;
    SetIVRDevice(&device);
    // An override of another operation puts the shim in front of the device; the hook is forwarded.
    IVRDeviceShim& shim = GetIVRDeviceShim();
    shim.SetEntry(VRDeviceShimEntryOfOperation(3), MakeVRDeviceShimEntry<3>(&ShimActiveOverride, nullptr));
    shim.Update();
    IVRDevice* installed = GetIVRDevice();
    if (!shim.IsActive() || installed == &device || GetPreviousVRDevice() != &device)
    {
        state.SkipWithError("the shim did not wrap the device");
        return;
    }
    const int64_t calls = CallCount();
    int64_t sum = 0;
    for (auto _ : state)
    {
        sum = CallHook(installed, calls);
        Keep(sum);
    }
    shim.ResetEntry(VRDeviceShimEntryOfOperation(3));
    shim.Update();
    SetIVRDevice(nullptr);
    Report(state, calls, sum);
}

BENCHMARK(VRDeviceDirectCall)->Unit(benchmark::kMillisecond);
BENCHMARK(VRDeviceShimForwardedCall)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"VRDeviceDirectCall", "VRDeviceShimForwardedCall"}}, .same = {"calls", "sum", "items"})
