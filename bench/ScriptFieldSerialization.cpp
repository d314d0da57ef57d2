// Fast write and read of a script object with 32 built-in fields (numbers, booleans and vectors) through its
// command lists, against a native class with the same fields (and the same
// alignment after single bytes) through its transfer function; both in one run, into and out of memory. The
// fields hold values (none 0); each side counts the bytes it wrote and their checksum, and a read, which starts
// from an object of zeros, the checksum of the object it read written again.

#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

namespace Bench
{
// Measures how fast 32 fields go to and from a memory stream, for a script object and for a native
// struct. WriteLoop and ReadLoop hold the stream handling for both sides, and the benchmarks pass
// in lambdas that transfer their own object. All of them share one World, whose two objects start
// with equal values and whose stream is emptied before each write. The checksums tie the sides
// together: both must produce the same bytes, and a read must restore what was written. This
// class, its registration and NativeThirtyTwo therefore have to change together.
class ThirtyTwo : public Tarvik::Object
{
    TARVIK_CLASS(ThirtyTwo, Tarvik::Object)

public:
    int32_t i0{};
    int32_t i1{};
    int32_t i2{};
    int32_t i3{};
    int32_t i4{};
    int32_t i5{};
    int32_t i6{};
    int32_t i7{};
    float f0{};
    float f1{};
    float f2{};
    float f3{};
    float f4{};
    float f5{};
    float f6{};
    float f7{};
    bool b0{};
    bool b1{};
    bool b2{};
    bool b3{};
    int64_t l0{};
    int64_t l1{};
    int64_t l2{};
    int64_t l3{};
    double d0{};
    double d1{};
    double d2{};
    double d3{};
    ZorvaEngine::Vector3 v0{};
    ZorvaEngine::Vector3 v1{};
    ZorvaEngine::Vector3 v2{};
    ZorvaEngine::Vector3 v3{};
};
} // namespace Bench

// Lists the same names in the same order as NativeThirtyTwo::Transfer. A field missing here or
// there would make the two sides do different work and their byte counts or checksums differ.
TARVIK_REGISTER(Bench::ThirtyTwo, "BenchFieldScripts.dll", "Bench", "ThirtyTwo")
{
    r.Field("i0", &Bench::ThirtyTwo::i0);
    r.Field("i1", &Bench::ThirtyTwo::i1);
    r.Field("i2", &Bench::ThirtyTwo::i2);
    r.Field("i3", &Bench::ThirtyTwo::i3);
    r.Field("i4", &Bench::ThirtyTwo::i4);
    r.Field("i5", &Bench::ThirtyTwo::i5);
    r.Field("i6", &Bench::ThirtyTwo::i6);
    r.Field("i7", &Bench::ThirtyTwo::i7);
    r.Field("f0", &Bench::ThirtyTwo::f0);
    r.Field("f1", &Bench::ThirtyTwo::f1);
    r.Field("f2", &Bench::ThirtyTwo::f2);
    r.Field("f3", &Bench::ThirtyTwo::f3);
    r.Field("f4", &Bench::ThirtyTwo::f4);
    r.Field("f5", &Bench::ThirtyTwo::f5);
    r.Field("f6", &Bench::ThirtyTwo::f6);
    r.Field("f7", &Bench::ThirtyTwo::f7);
    r.Field("b0", &Bench::ThirtyTwo::b0);
    r.Field("b1", &Bench::ThirtyTwo::b1);
    r.Field("b2", &Bench::ThirtyTwo::b2);
    r.Field("b3", &Bench::ThirtyTwo::b3);
    r.Field("l0", &Bench::ThirtyTwo::l0);
    r.Field("l1", &Bench::ThirtyTwo::l1);
    r.Field("l2", &Bench::ThirtyTwo::l2);
    r.Field("l3", &Bench::ThirtyTwo::l3);
    r.Field("d0", &Bench::ThirtyTwo::d0);
    r.Field("d1", &Bench::ThirtyTwo::d1);
    r.Field("d2", &Bench::ThirtyTwo::d2);
    r.Field("d3", &Bench::ThirtyTwo::d3);
    r.Field("v0", &Bench::ThirtyTwo::v0);
    r.Field("v1", &Bench::ThirtyTwo::v1);
    r.Field("v2", &Bench::ThirtyTwo::v2);
    r.Field("v3", &Bench::ThirtyTwo::v3);
}

namespace
{
// Repeats the members of ThirtyTwo under the same names, which lets Fill work on both types. Only
// the vector type differs.
struct NativeThirtyTwo
{
    int32_t i0{};
    int32_t i1{};
    int32_t i2{};
    int32_t i3{};
    int32_t i4{};
    int32_t i5{};
    int32_t i6{};
    int32_t i7{};
    float f0{};
    float f1{};
    float f2{};
    float f3{};
    float f4{};
    float f5{};
    float f6{};
    float f7{};
    bool b0{};
    bool b1{};
    bool b2{};
    bool b3{};
    int64_t l0{};
    int64_t l1{};
    int64_t l2{};
    int64_t l3{};
    double d0{};
    double d1{};
    double d2{};
    double d3{};
    Vector3f v0{};
    Vector3f v1{};
    Vector3f v2{};
    Vector3f v3{};

    static const char* GetTypeString() { return "NativeThirtyTwo"; }
    // One body serves writing and reading; the type of transfer decides the direction. The order
    // of the calls is the order of the bytes, so both directions agree by construction. If Align
    // pads to 4 bytes, the stream takes 64 bytes for the ints and floats, 16 for the bools, 64 for
    // the longs and doubles and 48 for the vectors, 192 in all.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i0, "i0");
        transfer.Transfer(i1, "i1");
        transfer.Transfer(i2, "i2");
        transfer.Transfer(i3, "i3");
        transfer.Transfer(i4, "i4");
        transfer.Transfer(i5, "i5");
        transfer.Transfer(i6, "i6");
        transfer.Transfer(i7, "i7");
        transfer.Transfer(f0, "f0");
        transfer.Transfer(f1, "f1");
        transfer.Transfer(f2, "f2");
        transfer.Transfer(f3, "f3");
        transfer.Transfer(f4, "f4");
        transfer.Transfer(f5, "f5");
        transfer.Transfer(f6, "f6");
        transfer.Transfer(f7, "f7");
        transfer.Transfer(b0, "b0");
        // Each bool is aligned on its own, not the four as a group, to match the script side's
        // layout. Leaving one out would shift the bytes that follow.
        transfer.Align();
        transfer.Transfer(b1, "b1");
        transfer.Align();
        transfer.Transfer(b2, "b2");
        transfer.Align();
        transfer.Transfer(b3, "b3");
        transfer.Align();
        transfer.Transfer(l0, "l0");
        transfer.Transfer(l1, "l1");
        transfer.Transfer(l2, "l2");
        transfer.Transfer(l3, "l3");
        transfer.Transfer(d0, "d0");
        transfer.Transfer(d1, "d1");
        transfer.Transfer(d2, "d2");
        transfer.Transfer(d3, "d3");
        transfer.Transfer(v0, "v0");
        transfer.Transfer(v1, "v1");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
    }
};

// The same values into the script object and the native one (k = 1), or zeros (k = 0).
template <class Fields> void Fill(Fields& o, int k)
{
    // Pointer tables let one loop set fields that are separate members. With k = 1, n = 2 puts 3
    // into i2 and 1.5 into f2.
    int32_t* ints[] = {&o.i0, &o.i1, &o.i2, &o.i3, &o.i4, &o.i5, &o.i6, &o.i7};
    float* floats[] = {&o.f0, &o.f1, &o.f2, &o.f3, &o.f4, &o.f5, &o.f6, &o.f7};
    for (int n = 0; n < 8; ++n)
    {
        *ints[n] = k * (n + 1);
        *floats[n] = float(k) * 0.5f * float(n + 1);
    }
    bool* bools[] = {&o.b0, &o.b1, &o.b2, &o.b3};
    int64_t* longs[] = {&o.l0, &o.l1, &o.l2, &o.l3};
    double* doubles[] = {&o.d0, &o.d1, &o.d2, &o.d3};
    // decltype picks the vector type of the object at hand, ZorvaEngine::Vector3 or Vector3f.
    decltype(&o.v0) vectors[] = {&o.v0, &o.v1, &o.v2, &o.v3};
    // With k = 1, n = 2 gives true, 1002, 0.75 and the vector (2, 3, 4). The bools alternate, so
    // b1 and b3 are false, and v0 is (0, 1, 2).
    for (int n = 0; n < 4; ++n)
    {
        *bools[n] = k != 0 && n % 2 == 0;
        *longs[n] = int64_t(k) * (1000 + n);
        *doubles[n] = double(k) * 0.25 * (n + 1);
        vectors[n]->x = float(k * n);
        vectors[n]->y = float(k * (n + 1));
        vectors[n]->z = float(k * (n + 2));
    }
}

// A polynomial hash with factor 31, in unsigned arithmetic that wraps on overflow. It depends on
// the order of the bytes: 1, 2 gives 1 * 31 + 2 = 33, while 2, 1 gives 63. An empty array gives 0.
uint64_t Checksum(const dynamic_array<uint8_t>& bytes)
{
    uint64_t checksum = 0;
    for (uint8_t byte : bytes)
        checksum = checksum * 31 + byte;
    // Below 2^53, so that the count prints whole.
    return checksum & ((uint64_t(1) << 52) - 1);
}

struct World
{
    World()
    {
        BringUpScriptFields("Bench Domain", "BenchFieldScripts.dll");
        object = Tarvik::New<Bench::ThirtyTwo>();
        // The strong handle keeps the script object alive for the collector, as World holds it
        // only by a plain pointer.
        handle = Tarvik::NewStrongHandle(object);
        klass = reinterpret_cast<ScriptingClassPtr>(Bench::ThirtyTwo::StaticClass());
        // Both objects get the same values, without which the checksums of the two sides could not
        // match.
        Fill(*object, 1);
        Fill(native, 1);
    }

    Bench::ThirtyTwo* object = nullptr;
    Tarvik::GCHandle handle = Tarvik::kInvalidHandle;
    ScriptingClassPtr klass = nullptr;
    NativeThirtyTwo native;
    dynamic_array<uint8_t> stream{kMemTempAlloc};
};

// The objects outlive each benchmark. A read benchmark zeroes its object but fills it again from
// the stream, so a benchmark that runs later finds the values in place.
World& Shared()
{
    static World world;
    return world;
}

// Casts to the Tarvik::Object base first, so that the reinterpret_cast starts from the address of
// the base part and not of the derived class.
ScriptingObjectPtr ScriptObject(World& world)
{
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<Tarvik::Object*>(world.object));
}

// What write stores of the side's object.
template <class Write> void WriteOnce(World& world, Write& write, dynamic_array<uint8_t>& stream)
{
    stream.resize_uninitialized(0);
    MemoryCacheWriter cache(stream);
    FastBinaryWrite transfer;
    transfer.GetCachedWriter().InitWrite(cache);
    write(world, transfer);
    // Has to come before the stream is used: the writer is cached, and its last bytes count as
    // stored only once it has finished.
    transfer.GetCachedWriter().FinishWriting();
}

// Each iteration sets up a new cache and writer, so their cost is part of the time on both sides
// alike.
template <class Write> void WriteLoop(benchmark::State& state, Write&& write)
{
    World& world = Shared();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        world.stream.resize_uninitialized(0);
        MemoryCacheWriter cache(world.stream);
        FastBinaryWrite transfer;
        transfer.GetCachedWriter().InitWrite(cache);
        write(world, transfer);
        transfer.GetCachedWriter().FinishWriting();
        Keep(world.stream.size());
        // Summed over all iterations, which is why the pair compares it per iteration.
        bytes += int64_t(world.stream.size());
    }
    state.counters["bytes written"] = double(bytes);
    // Covers only the stream of the last iteration; each iteration empties the stream and writes
    // the same unchanged object again. Hashing here keeps it out of the timed loop.
    state.counters["checksum"] = double(Checksum(world.stream));
    state.SetItemsProcessed(state.iterations() * 32);
}

// Reads what write stored into the side's object, emptied first (clear): each side reads its own form.
template <class Write, class Read, class Clear>
void ReadLoop(benchmark::State& state, Write&& write, Read&& read, Clear&& clear)
{
    World& world = Shared();
    // The write has to come before clear, or the stream would hold the zeros and the read would
    // have nothing to prove.
    WriteOnce(world, write, world.stream);
    // From here on the values exist only in the stream. A read that skipped a nonzero field would
    // leave it at zero and show in the read-back checksum.
    clear(world);
    for (auto _ : state)
    {
        MemoryCacheReader cache(world.stream);
        FastBinaryRead transfer;
        transfer.GetCachedReader().InitRead(cache, 0, world.stream.size());
        read(world, transfer);
        Keep(transfer.GetCachedReader().End());
    }
    // A second array, because world.stream is still needed for the first checksum.
    dynamic_array<uint8_t> readBack(kMemTempAlloc);
    WriteOnce(world, write, readBack);
    state.counters["checksum"] = double(Checksum(world.stream));
    state.counters["read-back checksum"] = double(Checksum(readBack));
    state.SetItemsProcessed(state.iterations() * 32);
}

void BM_ScriptFieldsFastWrite(benchmark::State& state)
{
    WriteLoop(state, [](World& world, FastBinaryWrite& transfer)
              { TransferScriptingObject(transfer, ScriptObject(world), world.klass); });
}
BENCHMARK(BM_ScriptFieldsFastWrite);

void BM_NativeFieldsFastWrite(benchmark::State& state)
{
    WriteLoop(state, [](World& world, FastBinaryWrite& transfer) { Opaque(&world.native)->Transfer(transfer); });
}
BENCHMARK(BM_NativeFieldsFastWrite);

void BM_ScriptFieldsFastRead(benchmark::State& state)
{
    // The three lambdas write, read and clear the same script object. Writing and reading call the
    // same function and differ only in the transfer type.
    ReadLoop(
        state,
        [](World& world, FastBinaryWrite& transfer)
        { TransferScriptingObject(transfer, ScriptObject(world), world.klass); },
        [](World& world, FastBinaryRead& transfer)
        { TransferScriptingObject(transfer, ScriptObject(world), world.klass); },
        [](World& world) { Fill(*world.object, 0); });
}
BENCHMARK(BM_ScriptFieldsFastRead);

void BM_NativeFieldsFastRead(benchmark::State& state)
{
    ReadLoop(
        state, [](World& world, FastBinaryWrite& transfer) { Opaque(&world.native)->Transfer(transfer); },
        [](World& world, FastBinaryRead& transfer) { Opaque(&world.native)->Transfer(transfer); },
        [](World& world) { Fill(world.native, 0); });
    Keep(Shared().native.i7);
}
BENCHMARK(BM_NativeFieldsFastRead);
} // namespace

// The pairs compare the two sides with each other, while equal compares two counters of one
// benchmark, which is the round trip: what was read, written again, must hash like the stream it
// came from.
ZORVA_BENCHMARK_MAIN(
        .pairs = {{"BM_NativeFieldsFastWrite", "BM_ScriptFieldsFastWrite", {"bytes written/iteration", "checksum"}},
                  {"BM_NativeFieldsFastRead", "BM_ScriptFieldsFastRead", {"checksum", "read-back checksum"}}},
        .equal = {{"read-back checksum", "checksum"}})
