// Fuzzes the files a player shares: the bytes become one file whose path goes to the share sheet after a
// text, which reads it as a PNG or JPEG image when it is one and offers it as a file otherwise. An empty corpus
// is seeded with images and a text of the sample content.

#include "Classes/ShareSheet.h"
#include "iOS/ActivityViewController.h"
#include "iOS/Image.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
const std::string& SharedFilePath()
{
    static std::string s_Path;
    if (s_Path.empty())
    {
        s_Path = fuzzsandbox::Make("zorva-fuzz-share") + "/shared";
    }
    return s_Path;
}

void WriteSeeds(const std::string& folder)
{
    for (const char* file : {"content/player/ui/Gem.png", "content/player/ui/Panel.png",
                             "content/player/ZorvaSplash-cube.png", "content/player/localization.txt"})
    {
        const std::string path = file;
        fuzzcorpus::WriteSeed(folder, path.substr(path.rfind('/') + 1), fuzzcorpus::SourceFile(path));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = SharedFilePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    const char* paths[] = {path.c_str()};
    _ShowShareSheet(paths, 1, "subject", "text");
    // An image decoded from the file has every pixel it claims.
    if (const ios::ActivityViewController* sheet = ZorvaGetShareSheetController())
        for (const ios::ActivityItem& item : sheet->activityItems())
            if (item.kind == ios::ActivityItem::kImage &&
                item.image->rgba().size() != size_t(item.image->pixelWidth()) * item.image->pixelHeight() * 4)
                std::abort();
    return 0;
}
