// The program every benchmark file is linked into in the test configuration (ZORVA_BENCH_LINKED): it runs the
// file its own name names (bench/<file> is a link to it), or, started by its own name, the file its first argument
// names. The arguments after the name are the file's own.

#include "bench/BenchmarkMain.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct BenchProgram
{
    std::string name;
    BenchProgramMain main;
    std::vector<benchmark::internal::Benchmark*>* kept;
};

std::vector<BenchProgram>& Programs()
{
    static std::vector<BenchProgram> programs;
    return programs;
}

// The file name without its folders and extension.
std::string BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    std::string name = slash != nullptr ? slash + 1 : path;
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

const BenchProgram* Find(const std::string& name)
{
    for (const BenchProgram& program : Programs())
        if (program.name == name)
            return &program;
    return nullptr;
}
} // namespace

bool AddBenchProgram(const char* file, BenchProgramMain main, std::vector<benchmark::internal::Benchmark*>* kept)
{
    Programs().push_back({BaseName(file), main, kept});
    return true;
}

int main(int argc, char** argv)
{
    const BenchProgram* program = argc > 0 ? Find(BaseName(argv[0])) : nullptr;
    std::vector<char*> arguments(argv, argv + argc);
    if (program == nullptr && argc > 1)
    {
        program = Find(argv[1]);
        if (program != nullptr)
            arguments.erase(arguments.begin() + 1);
    }
    if (program == nullptr)
    {
        std::fprintf(stderr, "usage: %s <benchmark file> [arguments]; the files:", argc > 0 ? argv[0] : "benchmarks");
        for (const BenchProgram& known : Programs())
            std::fprintf(stderr, " %s", known.name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    RegisterKeptBenchmarks(*program->kept);
    arguments.push_back(nullptr);
    return program->main(int(arguments.size()) - 1, arguments.data());
}
