// A sample provider's queue and consume of 1,024-frame stereo blocks at speed 1, against a plain single-producer
// ring of floats of the same size doing the same two copies, in one run. Both are filled with one block ahead, so
// that every consume finds a full block and the provider never fades or leads in; each side counts the frames it
// queued and consumed in the timed loop and the sum of its last block, which match.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kFrames = 1024;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kRate = 48000;

const std::vector<float>& Block()
{
    static const std::vector<float> block = []
    {
        std::vector<float> made(kFrames * kChannels);
        for (uint32_t i = 0; i < made.size(); ++i)
            made[i] = 0.5f * std::sin(0.013f * float(i));
        return made;
    }();
    return block;
}

double Sum(const std::vector<float>& block)
{
    double sum = 0.0;
    for (float sample : block)
        sum += sample;
    return sum;
}

// One second of samples; each side writes its own index and reads the other's with acquire ordering.
class PlainRing
{
public:
    PlainRing() : m_Storage(size_t(kRate) * kChannels) {}
    size_t Write(const float* samples, size_t count)
    {
        size_t done = 0;
        const size_t size = m_Storage.size();
        while (done < count)
        {
            const uint64_t write = m_Write.load(std::memory_order_relaxed);
            const uint64_t read = m_Read.load(std::memory_order_acquire);
            const size_t n = std::min({size - size_t(write % size), size_t(size + read - write), count - done});
            if (n == 0)
                break;
            std::memcpy(m_Storage.data() + write % size, samples + done, n * sizeof(float));
            m_Write.fetch_add(n, std::memory_order_release);
            done += n;
        }
        return done;
    }
    size_t Read(float* out, size_t count)
    {
        size_t done = 0;
        const size_t size = m_Storage.size();
        while (done < count)
        {
            const uint64_t read = m_Read.load(std::memory_order_relaxed);
            const uint64_t write = m_Write.load(std::memory_order_acquire);
            const size_t n = std::min({size - size_t(read % size), size_t(write - read), count - done});
            if (n == 0)
                break;
            std::memcpy(out + done, m_Storage.data() + read % size, n * sizeof(float));
            m_Read.fetch_add(n, std::memory_order_release);
            done += n;
        }
        return done;
    }

private:
    std::vector<float> m_Storage;
    alignas(64) std::atomic<uint64_t> m_Read{0};
    alignas(64) std::atomic<uint64_t> m_Write{0};
};

void Report(benchmark::State& state, uint64_t queued, uint64_t consumed, const std::vector<float>& last)
{
    state.SetItemsProcessed(int64_t(consumed));
    state.counters["frames_queued"] = double(queued);
    state.counters["frames_consumed"] = double(consumed);
    state.counters["last_block_sum"] = Sum(last);
}

void PlainRingQueueConsume(benchmark::State& state)
{
    PlainRing ring;
    const std::vector<float>& block = Block();
    std::vector<float> out(block.size());
    ring.Write(block.data(), block.size());
    uint64_t queued = 0;
    uint64_t consumed = 0;
    for (auto _ : state)
    {
        queued += ring.Write(Opaque(block.data()), block.size()) / kChannels;
        consumed += ring.Read(Opaque(out.data()), out.size()) / kChannels;
        Keep(out[0]);
    }
    Report(state, queued, consumed, out);
}

void ProviderQueueConsume(benchmark::State& state)
{
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(kChannels, kRate);
    AudioSampleProvider::Ref provider;
    AudioSampleProvider::Acquire(id, provider);
    const std::vector<float>& block = Block();
    std::vector<float> out(block.size());
    provider->QueueSampleFrames(block.data(), kFrames);
    // Past the lead-in and the opening fade, so that every measured block is a plain copy.
    provider->QueueSampleFrames(block.data(), kFrames);
    provider->ConsumeSampleFrames(out.data(), uint32_t(out.size()));
    provider->QueueSampleFrames(block.data(), 64);
    provider->ConsumeSampleFrames(out.data(), 64 * kChannels);
    uint64_t queued = 0;
    uint64_t consumed = 0;
    for (auto _ : state)
    {
        queued += provider->QueueSampleFrames(Opaque(block.data()), kFrames);
        consumed += provider->ConsumeSampleFrames(Opaque(out.data()), uint32_t(out.size()));
        Keep(out[0]);
    }
    Report(state, queued, consumed, out);
    provider.Reset();
    AudioSampleProvider::Remove(id);
}
} // namespace

BENCHMARK(PlainRingQueueConsume);
BENCHMARK(ProviderQueueConsume);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainRingQueueConsume", "ProviderQueueConsume"}},
                     .same = {
                         "frames_queued/iteration", "frames_consumed/iteration", {"last_block_sum", 1e-6}, "items"});
