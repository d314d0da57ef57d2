// Fuzzes the text readers that see outside data: base64, UTF-8 to UTF-16 and back, and engine version
// strings (read from asset files). An empty corpus is seeded with the sample content's texts of many-byte
// characters, a certificate's base64 (with and without its PEM lines) and the version serialized files carry.

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/TextUtil.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/ZorvaVersion.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
void WriteSeeds(const std::string& folder)
{
    for (const char* name : {"ZorvaTextLeadingCharacters.txt", "ZorvaTextFollowingCharacters.txt"})
        fuzzcorpus::WriteSeed(folder, name, fuzzcorpus::SourceFile(std::string("content/game/settings/") + name));
    const std::string pem = fuzzcorpus::SourceFile("Tests/Fuzz/TlsInputSeeds/certificate.pem");
    fuzzcorpus::WriteSeed(folder, "certificate.pem", pem);
    // The base64 between the PEM lines, its line breaks dropped.
    std::string base64;
    const size_t begin = pem.find('\n'), end = pem.find("-----END");
    for (size_t i = begin; begin != std::string::npos && end != std::string::npos && i < end; ++i)
        if (pem[i] != '\n' && pem[i] != '\r')
            base64 += pem[i];
    fuzzcorpus::WriteSeed(folder, "certificate.base64", base64);
    fuzzcorpus::WriteSeed(folder, "engine-version", SerializedFile::GetEngineVersionString());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);

    const size_t exact = Base64Decode(text, size, nullptr, 0);
    std::vector<uint8_t> decoded(exact + 1);
    const size_t written = Base64Decode(text, size, decoded.data(), decoded.size());
    if (written > exact)
        __builtin_trap();

    std::vector<uint16_t> units(size + 1);
    size_t unitCount = 0;
    ConvertUTF8ToUTF16(text, size, units.data(), unitCount);
    if (unitCount > size)
        __builtin_trap();
    std::vector<char> bytes(unitCount * 3 + 1);
    size_t byteCount = 0;
    ConvertUTF16ToUTF8(units.data(), unitCount, bytes.data(), byteCount);

    const std::string version(text, size);
    ZorvaVersion parsed(version.c_str());
    (void)(parsed < ZorvaVersion(5, 0, 0, 0, 1));
    return 0;
}
