// Fuzzes the "boot.config" reader with the file text and command-line arguments made from the input:
// the text before the first 0xFF byte is the file, the rest splits at 0xFE bytes into arguments. An empty corpus
// is seeded with the sample player's "boot.config", alone and with the arguments a sample run is started with.

#include "Runtime/Bootstrap/BootConfigData.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
void WriteSeeds(const std::string& folder)
{
    const std::string file = fuzzcorpus::SourceFile("content/player/boot.config");
    fuzzcorpus::WriteSeed(folder, "boot.config", file);
    std::string run = file + '\xFF';
    for (const char* word : {"-batchmode", "-frames", "100", "-scene", "Terrain", "-gfx-jobs-sync", "1",
                             "-max-num-loops-no-job-before-going-idle", "20"})
        run += std::string(word) + '\xFE';
    run.pop_back();
    fuzzcorpus::WriteSeed(folder, "boot.config-and-arguments", run);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\xFF');
    const std::string text = input.substr(0, split);

    std::vector<std::string> words;
    if (split != std::string::npos)
    {
        size_t start = split + 1;
        for (size_t end; (end = input.find('\xFE', start)) != std::string::npos; start = end + 1)
            words.push_back(input.substr(start, end - start));
        words.push_back(input.substr(start));
    }
    std::vector<const char*> args;
    for (const std::string& word : words)
        args.push_back(word.c_str());

    BootConfigData config;
    config.Parse(text.data(), text.size(), args.data(), args.size());
    for (const char* key : {"", "a", "gfx-jobs-sync", "max-num-loops-no-job-before-going-idle"})
    {
        for (size_t i = 0; config.GetValue(key, i) != nullptr; ++i)
        {
        }
        (void)BootConfigParameter<int>(config, key, 10).Get();
        (void)BootConfigParameter<bool>(config, key, false).Get();
    }
    return 0;
}
