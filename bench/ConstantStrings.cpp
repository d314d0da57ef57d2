// Object names held as ConstantString against the same names held as engine strings: building a
// name from text (a common name is a table lookup, an uncommon one a shared heap copy) and copying
// it (a common name costs nothing, an uncommon one an atomic increment). Also text collected with
// the chunked string builder against appends to one growing engine string.

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringBuilder.h"
#include "bench/BenchmarkMain.h"

#include <vector>

namespace
{
// Names longer than the engine string's inline buffer, so that both sides pay for storage.
const char* const kCommonName = "m_EditorClassIdentifier";
const char* const kUncommonName = "Board/Cell Highlight Overlay";
constexpr int kCopies = 64;

const char* NameOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? kCommonName : kUncommonName;
}

void CoreStringFromText(benchmark::State& state)
{
    const char* text = NameOf(state);
    for (auto _ : state)
    {
        core::string name(text, kMemString);
        Keep(name);
    }
}
BENCHMARK(CoreStringFromText)->Arg(0)->Arg(1);

void ConstantStringFromText(benchmark::State& state)
{
    const char* text = NameOf(state);
    for (auto _ : state)
    {
        ConstantString name(text, kMemString);
        Keep(name);
    }
}
BENCHMARK(ConstantStringFromText)->Arg(0)->Arg(1);

void CoreStringCopies(benchmark::State& state)
{
    const core::string source(NameOf(state), kMemString);
    std::vector<core::string> copies(kCopies);
    for (auto _ : state)
    {
        for (core::string& copy : copies)
            copy = source;
        Keep(copies);
        for (core::string& copy : copies)
            copy = core::string();
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(CoreStringCopies)->Arg(0)->Arg(1);

void ConstantStringCopies(benchmark::State& state)
{
    const ConstantString source(NameOf(state), kMemString);
    std::vector<ConstantString> copies(kCopies);
    for (auto _ : state)
    {
        for (ConstantString& copy : copies)
            copy = source;
        Keep(copies);
        for (ConstantString& copy : copies)
            copy.Reset();
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(ConstantStringCopies)->Arg(0)->Arg(1);

constexpr int kPieces = 4096;
const char kPiece[] = "key=value;";

void CoreStringAppends(benchmark::State& state)
{
    for (auto _ : state)
    {
        core::string text(kMemString);
        for (int i = 0; i < kPieces; ++i)
            text.append(kPiece, sizeof(kPiece) - 1);
        Keep(text);
    }
    state.SetBytesProcessed(state.iterations() * kPieces * (sizeof(kPiece) - 1));
}
BENCHMARK(CoreStringAppends);

void ChunkedStringBuilderAppends(benchmark::State& state)
{
    for (auto _ : state)
    {
        ChunkedStringBuilder builder(static_cast<size_t>(state.range(0)), kMemString);
        for (int i = 0; i < kPieces; ++i)
            builder.Append(kPiece, sizeof(kPiece) - 1);
        const core::string text = builder.ToString();
        Keep(text);
    }
    state.SetBytesProcessed(state.iterations() * kPieces * (sizeof(kPiece) - 1));
}
BENCHMARK(ChunkedStringBuilderAppends)->Arg(512)->Arg(65536);
} // namespace

ZORVA_BENCHMARK_MAIN()
