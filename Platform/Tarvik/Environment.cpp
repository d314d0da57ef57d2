/*
 * Reads the process's command line from Linux's /proc and hands it to script code as a string
 * array.
 */
#include "Tarvik/Environment.h"

#include "Tarvik/Registration.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tarvik
{
Array<String*>* Environment::GetCommandLineArgs()
{
    // The kernel keeps the arguments as they were given, each ended by a zero byte.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    // For "game", zero, "-x", zero, the words start at 0 and 5, and start then reaches the size,
    // 8, so the final zero adds no empty word. An empty argument between two zeros is kept.
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    auto* args = Array<String*>::New(static_cast<int32_t>(words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        (*args)[static_cast<int32_t>(i)] = String::New(words[i].c_str());
    return args;
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::Environment, "mscorlib.dll", "System", "Environment")
{
    r.Method("GetCommandLineArgs", &Tarvik::Environment::GetCommandLineArgs);
}
