/*
 * Turns raw device queries into the numbers and texts the engine reports. The parsing and rounding
 * rules are plain functions of their arguments, and the getters feed them with device values.
 * Several getters keep their result in a function-local static, using a value outside the expected
 * results as the mark for not yet known.
 */
#include "PlatformDependent/iPhonePlayer/SystemFacts.h"

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "iOS/Device.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct LanguageCode
{
    const char* code;
    int language;
};

// Longer names first: the Chinese scripts and regions that the two letters alone do not tell apart.
const LanguageCode kLanguagePrefixes[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"cs", 7},  {"da", 8},
    {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17},
    {"iw", 17}, {"in", 20}, // the older codes of Hebrew and Indonesian
    {"hu", 18}, {"is", 19}, {"id", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"nb", 26},
    {"nn", 26}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"hr", 31}, {"sr", 31}, {"sh", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}};
// An entry added to or removed from the table must be matched here, or the build stops.
static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 46);
} // namespace

// Parts missing from the text stay 0: "17.4.1" gives 170401 and "17.4" gives 170400. Null or
// unreadable text gives 0. Numbers order like versions as long as minor and patch stay below 100.
int ZorvaOSVersionNumberFromText(const char* version)
{
    int major = 0, minor = 0, patch = 0;
    if (version != nullptr)
        std::sscanf(version, "%d.%d.%d\n", &major, &minor, &patch);
    return major * 10000 + minor * 100 + patch;
}

int ZorvaSystemLanguageFromCode(const char* language)
{
    if (language == nullptr)
        return kSystemLanguageUnknown;
    // Checked before the two-letter table, where "zh" would catch every Chinese code. "zh-Hant-HK"
    // gives 41, while "zh-CN" matches no prefix and falls through to 6.
    for (const LanguageCode& prefix : kLanguagePrefixes)
        if (std::strncmp(language, prefix.code, std::strlen(prefix.code)) == 0)
            return prefix.language;
    for (const LanguageCode& code : kLanguageCodes)
        if (std::strncmp(language, code.code, 2) == 0)
            return code.language;
    return kSystemLanguageUnknown;
}

int ZorvaGraphicsMemoryFromPhysicalMB(int physicalMB)
{
    int rounded = 1;
    // 5900 rounds up to 8192 and yields 2048; an exact 4096 stays and yields 1024. The bound at
    // 2^30 keeps the shift from overflowing int.
    while (rounded < physicalMB && rounded < (1 << 30))
        rounded <<= 1;
    return physicalMB <= 0 ? 0 : rounded / 4;
}

core::string ZorvaGetOperatingSystemText()
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s %s", ZorvaGetSystemName(), ZorvaGetSystemVersion());
    return core::string(text);
}

bool ZorvaIsARFrameworkPresent()
{
    for (const core::string& image : ZorvaGetLoadedImageNames())
        if (std::strstr(image.c_str(), "ARKit") != nullptr)
            return true;
    return false;
}

int ZorvaGetOSVersionNumber()
{
    static int s_Version = 0;
    // A result of 0 is not kept, so a version that could not be read is asked for again on the
    // next call.
    if (s_Version == 0)
        s_Version = ZorvaOSVersionNumberFromText(ZorvaGetSystemVersion());
    return s_Version;
}

const char* ZorvaGetProcessorArchitectureName()
{
    // The static string keeps the returned characters alive after the call. Each call assigns it
    // anew, so a caller that holds on to the name should copy it.
    static std::string s_Name;
    s_Name = ios::GetDeviceFacts().architectureName;
    return s_Name.empty() ? "UNKNOWN" : s_Name.c_str();
}

int ZorvaGetPhysicalMemoryMB()
{
    static int s_Megabytes = 0;
    if (s_Megabytes == 0)
        s_Megabytes = static_cast<int>(ios::GetDeviceFacts().physicalMemory / 1048576);
    return s_Megabytes;
}

int ZorvaGetGraphicsMemoryEstimateMB()
{
    return ZorvaGraphicsMemoryFromPhysicalMB(ZorvaGetPhysicalMemoryMB());
}

int ZorvaGetSystemLanguage()
{
    static int s_Language = -1;
    // Only -1 means not yet asked; the unknown language, 42, is kept like any other answer.
    if (s_Language < 0)
        s_Language = ZorvaSystemLanguageFromCode(ZorvaGetPreferredLanguage());
    return s_Language;
}

bool ZorvaIsDevicePhone()
{
    // Three states: -1 not asked, 0 no, 1 yes. A null model counts as no and is kept.
    static int s_Phone = -1;
    if (s_Phone < 0)
    {
        const char* model = ZorvaGetDeviceModel();
        s_Phone = model != nullptr && std::strncmp(model, "iPhone", 6) == 0 ? 1 : 0;
    }
    return s_Phone == 1;
}
