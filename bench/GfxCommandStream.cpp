// The render-thread command stream against memcpy, in one run: a million SetWorldMatrix records (an
// identifier and a 64-byte matrix) written by the client's writer into the 8 MiB ring while the worker's
// reader takes them on a second thread, releasing space every 64 records as the worker does; the baseline
// copies the same 68-byte records into an 8 MiB buffer on one thread. Real time: two threads work.

#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr int kRecords = 1000000;
constexpr uint32_t kRingSize = 0x800000;
constexpr uint32_t kRecordSize = 4 + 64;

Matrix4x4f TestMatrix()
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i) * 0.5f;
    return matrix;
}

void StreamMatrixRecords(benchmark::State& state)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread);
    const Matrix4x4f matrix = TestMatrix();
    for (auto _ : state)
    {
        float checksum = 0.0f;
        std::thread reader(
            [&]
            {
                for (int i = 0; i < kRecords; ++i)
                {
                    GfxReadItem<int32_t>(ring);
                    const Matrix4x4f m = std::get<0>(GfxReadRecord<kGfxCmdSetWorldMatrix>(ring));
                    checksum += m.m_Data[i & 15];
                    if ((i & 63) == 63)
                        ring.ReadReleaseData();
                }
                ring.ReadReleaseData();
            });
        for (int i = 0; i < kRecords; ++i)
            GfxWriteRecord<kGfxCmdSetWorldMatrix>(ring, matrix);
        GfxPublish(ring);
        reader.join();
        Keep(checksum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecords * kRecordSize);
}

void MemcpyMatrixRecords(benchmark::State& state)
{
    std::vector<char> destination(kRingSize);
    const Matrix4x4f matrix = TestMatrix();
    const int32_t command = kGfxCmdSetWorldMatrix;
    for (auto _ : state)
    {
        uint32_t position = 0;
        for (int i = 0; i < kRecords; ++i)
        {
            if (position + kRecordSize > kRingSize)
                position = 0;
            char* target = Opaque(destination.data()) + position;
            memcpy(target, &command, 4);
            memcpy(target + 4, &matrix, 64);
            position += kRecordSize;
        }
        Keep(destination[position % kRingSize]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecords * kRecordSize);
}
} // namespace

BENCHMARK(StreamMatrixRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MemcpyMatrixRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN()
