// Fuzzes the text readers that see outside data: base64, UTF-8 to UTF-16 and back, and engine version
// strings (read from asset files).

#include "Runtime/Utilities/TextUtil.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/ZorvaVersion.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
