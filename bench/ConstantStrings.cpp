// Object names held as ConstantString against the same names held as engine strings: building a
// name from text (a common name is a table lookup, an uncommon one a shared heap copy) and copying
// it (a common name costs nothing, an uncommon one an atomic increment). Also text collected with
// the chunked string builder against appends to one growing engine string. Each side counts the names it
// made or copied that end as the text does (their first and last characters checked, so that the check costs
// both sides next to nothing), or the bytes of the text it collected.

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringBuilder.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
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

// Whether a name holds the text: its first and last characters.
class NameCheck
{
public:
    explicit NameCheck(const char* text) : m_First(text[0]), m_Length(std::strlen(text)), m_Last(text[m_Length - 1]) {}
    bool Holds(const char* name) const { return name[0] == m_First && name[m_Length - 1] == m_Last; }

private:
    char m_First;
    size_t m_Length;
    char m_Last;
};

void ReportNames(benchmark::State& state, int64_t names)
{
    state.counters["names"] = double(names);
    state.SetItemsProcessed(names);
}

void CoreStringFromText(benchmark::State& state)
{
    const char* text = NameOf(state);
    const NameCheck check(text);
    int64_t names = 0;
    for (auto _ : state)
    {
        core::string name(text, kMemString);
        Keep(name);
        names += check.Holds(name.c_str()) ? 1 : 0;
    }
    ReportNames(state, names);
}
BENCHMARK(CoreStringFromText)->Arg(0)->Arg(1);

void ConstantStringFromText(benchmark::State& state)
{
    const char* text = NameOf(state);
    const NameCheck check(text);
    int64_t names = 0;
    for (auto _ : state)
    {
        ConstantString name(text, kMemString);
        Keep(name);
        names += check.Holds(name.c_str()) ? 1 : 0;
    }
    ReportNames(state, names);
}
BENCHMARK(ConstantStringFromText)->Arg(0)->Arg(1);

void CoreStringCopies(benchmark::State& state)
{
    const core::string source(NameOf(state), kMemString);
    const NameCheck check(NameOf(state));
    std::vector<core::string> copies(kCopies);
    int64_t names = 0;
    for (auto _ : state)
    {
        for (core::string& copy : copies)
            copy = source;
        Keep(copies);
        for (core::string& copy : copies)
        {
            names += check.Holds(copy.c_str()) ? 1 : 0;
            copy = core::string();
        }
    }
    ReportNames(state, names);
}
BENCHMARK(CoreStringCopies)->Arg(0)->Arg(1);

void ConstantStringCopies(benchmark::State& state)
{
    const ConstantString source(NameOf(state), kMemString);
    const NameCheck check(NameOf(state));
    std::vector<ConstantString> copies(kCopies);
    int64_t names = 0;
    for (auto _ : state)
    {
        for (ConstantString& copy : copies)
            copy = source;
        Keep(copies);
        for (ConstantString& copy : copies)
        {
            names += check.Holds(copy.c_str()) ? 1 : 0;
            copy.Reset();
        }
    }
    ReportNames(state, names);
}
BENCHMARK(ConstantStringCopies)->Arg(0)->Arg(1);

constexpr int kPieces = 4096;
const char kPiece[] = "key=value;";

void ReportText(benchmark::State& state, int64_t bytes)
{
    state.counters["text bytes"] = double(bytes);
    state.SetBytesProcessed(bytes);
}

void CoreStringAppends(benchmark::State& state)
{
    int64_t bytes = 0;
    for (auto _ : state)
    {
        core::string text(kMemString);
        for (int i = 0; i < kPieces; ++i)
            text.append(kPiece, sizeof(kPiece) - 1);
        Keep(text);
        bytes += int64_t(text.size());
    }
    ReportText(state, bytes);
}
BENCHMARK(CoreStringAppends);

void ChunkedStringBuilderAppends(benchmark::State& state)
{
    int64_t bytes = 0;
    for (auto _ : state)
    {
        ChunkedStringBuilder builder(static_cast<size_t>(state.range(0)), kMemString);
        for (int i = 0; i < kPieces; ++i)
            builder.Append(kPiece, sizeof(kPiece) - 1);
        const core::string text = builder.ToString();
        Keep(text);
        bytes += int64_t(text.size());
    }
    ReportText(state, bytes);
}
BENCHMARK(ChunkedStringBuilderAppends)->ArgName("chunk")->Arg(512)->Arg(65536);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"CoreStringFromText", "ConstantStringFromText", {"names/iteration"}},
                               {"CoreStringCopies", "ConstantStringCopies", {"names/iteration"}},
                               {"CoreStringAppends", "ChunkedStringBuilderAppends", {"text bytes/iteration"}}})
