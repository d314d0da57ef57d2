// The render-thread command stream against memcpy, in one run: a million SetWorldMatrix records (an
// identifier and a 64-byte matrix) written by the client's writer into the 8 MiB ring while the worker's
// reader takes them on a second thread, releasing space every 64 records as the worker does; the baseline
// copies the same 68-byte records into an 8 MiB buffer on one thread. Real time: two threads work. The stream
// counts the records its reader took and their checksum (against the checksum of the matrices written); the copy
// counts the records it copied, the last of which must hold the record.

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

// What the reader folds the records into, in the order it takes them.
float Checksum(const Matrix4x4f& m, int i, float sum)
{
    return sum + m.m_Data[i & 15];
}

void ReportRecords(benchmark::State& state, int64_t records)
{
    state.counters["records"] = double(records);
    state.SetBytesProcessed(records * kRecordSize);
}

void StreamMatrixRecords(benchmark::State& state)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread);
    const Matrix4x4f matrix = TestMatrix();
    int64_t records = 0;
    float checksum = 0.0f;
    for (auto _ : state)
    {
        checksum = 0.0f;
        int64_t read = 0;
        std::thread reader(
            [&]
            {
                for (int i = 0; i < kRecords; ++i)
                {
                    read += GfxReadItem<int32_t>(ring) == kGfxCmdSetWorldMatrix ? 1 : 0;
                    const Matrix4x4f m = std::get<0>(GfxReadRecord<kGfxCmdSetWorldMatrix>(ring));
                    checksum = Checksum(m, i, checksum);
                    if ((i & 63) == 63)
                        ring.ReadReleaseData();
                }
                ring.ReadReleaseData();
            });
        for (int i = 0; i < kRecords; ++i)
            GfxWriteRecord<kGfxCmdSetWorldMatrix>(ring, matrix);
        GfxPublish(ring);
        reader.join();
        records += read;
    }
    float expected = 0.0f;
    for (int i = 0; i < kRecords; ++i)
        expected = Checksum(matrix, i, expected);
    state.counters["checksum"] = checksum;
    state.counters["checksum expected"] = expected;
    ReportRecords(state, records);
}

void MemcpyMatrixRecords(benchmark::State& state)
{
    std::vector<char> destination(kRingSize);
    const Matrix4x4f matrix = TestMatrix();
    const int32_t command = kGfxCmdSetWorldMatrix;
    int64_t records = 0;
    uint32_t last = 0;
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
            last = position;
            position += kRecordSize;
        }
        Keep(destination[position % kRingSize]);
        records += kRecords;
    }
    // The last record copied, as it was written.
    int32_t copiedCommand = 0;
    memcpy(&copiedCommand, destination.data() + last, 4);
    const bool whole = copiedCommand == command && memcmp(destination.data() + last + 4, &matrix, 64) == 0;
    state.counters["mismatched records"] = whole ? 0 : 1;
    ReportRecords(state, records);
}
} // namespace

BENCHMARK(StreamMatrixRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MemcpyMatrixRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"MemcpyMatrixRecords", "StreamMatrixRecords"}}, .same = {"records/iteration"},
                     .equal = {{"checksum", "checksum expected"}}, .zero = {"mismatched records"})
