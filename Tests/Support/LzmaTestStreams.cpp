/*
 * Makes input for LZMA tests: one function compresses bytes by running xz on a scratch file and
 * reading its output through a pipe, the other generates repeatable data worth compressing.
 */
#include "Tests/Support/LzmaTestStreams.h"

#include <cstdio>
#include <random>

std::vector<uint8_t> MakeLzmaStream(const std::vector<uint8_t>& data, const std::string& scratchFolder)
{
    const std::string input = scratchFolder + "/lzma-input.bin";
    FILE* file = fopen(input.c_str(), "wb");
    if (file == nullptr)
        return {};
    fwrite(data.data(), 1, data.size(), file);
    fclose(file);
    const std::string command = "xz --format=lzma -6 -c '" + input + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::vector<uint8_t> stream;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        stream.insert(stream.end(), buffer, buffer + n);
    // A missing tool makes the shell exit with a nonzero status. The size check keeps the erase
    // below within the 13-byte header.
    if (pclose(pipe) != 0 || stream.size() < 13)
        return {};
    // Bytes 5 to 12 hold the size; 100 bytes of output become 92.
    stream.erase(stream.begin() + 5, stream.begin() + 13);
    remove(input.c_str());
    return stream;
}

std::vector<uint8_t> MakeMixedData(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> data;
    data.reserve(size);
    static const char kText[] = "the quick brown fox jumps over the lazy dog; ";
    while (data.size() < size)
    {
        if (random() % 3 == 0)
        {
            const size_t run = 16 + random() % 200;
            for (size_t i = 0; i < run; ++i)
                data.push_back((uint8_t)random());
        }
        else
        {
            const size_t run = 32 + random() % 400;
            // The seed also shifts where the text begins: with 4, each text run starts at "quick".
            // The subtraction leaves out the terminating zero.
            for (size_t i = 0; i < run; ++i)
                data.push_back((uint8_t)kText[(i + seed) % (sizeof(kText) - 1)]);
        }
    }
    // The last run may overshoot the size asked for.
    data.resize(size);
    return data;
}
