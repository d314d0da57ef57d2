#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "iOS/Device.h"

namespace
{
enum DeviceType
{
    kUnknownType = 0,
    kIPhone = 1,
    kIPad = 2,
    kIPod = 3,
    kAppleTV = 4,
};

struct GenerationRow
{
    DeviceType type;
    int major;
    int minorFirst;
    int minorLast;
    int code;
};

// In lookup order: the first row that matches wins.
const GenerationRow kGenerations[] = {
    {kIPhone, 2, 1, 1, 3},    {kIPhone, 3, 1, 3, 8},    {kIPhone, 4, 1, 1, 11},   {kIPhone, 5, 3, 4, 17},
    {kIPhone, 5, 1, 2, 13},   {kIPhone, 6, 1, 2, 18},   {kIPhone, 7, 2, 2, 21},   {kIPhone, 7, 1, 1, 22},
    {kIPhone, 8, 1, 1, 25},   {kIPhone, 8, 2, 2, 26},   {kIPhone, 8, 4, 4, 29},   {kIPhone, 9, 1, 1, 31},
    {kIPhone, 9, 3, 3, 31},   {kIPhone, 9, 2, 2, 32},   {kIPhone, 9, 4, 4, 32},   {kIPhone, 10, 1, 1, 37},
    {kIPhone, 10, 4, 4, 37},  {kIPhone, 10, 2, 2, 38},  {kIPhone, 10, 5, 5, 38},  {kIPhone, 10, 3, 3, 39},
    {kIPhone, 10, 6, 6, 39},  {kIPhone, 11, 8, 8, 42},  {kIPhone, 11, 2, 2, 40},  {kIPhone, 11, 4, 4, 41},
    {kIPhone, 11, 6, 6, 41},  {kIPod, 4, 1, 1, 9},      {kIPod, 5, 1, 1, 14},     {kIPod, 7, 1, 1, 33},
    {kIPad, 2, 5, 7, 15},     {kIPad, 4, 4, 6, 20},     {kIPad, 4, 7, 9, 23},     {kIPad, 5, 1, 2, 28},
    {kIPad, 2, 1, 4, 10},     {kIPad, 3, 1, 3, 12},     {kIPad, 3, 4, 6, 16},     {kIPad, 6, 11, 12, 34},
    {kIPad, 4, 1, 3, 19},     {kIPad, 5, 3, 4, 24},     {kIPad, 6, 7, 8, 27},     {kIPad, 7, 1, 2, 35},
    {kIPad, 6, 3, 4, 30},     {kIPad, 7, 3, 4, 36},     {kIPad, 8, 1, 4, 43},     {kIPad, 8, 5, 8, 44},
    {kAppleTV, 5, 3, 3, 1001}, {kAppleTV, 6, 2, 2, 1002},
};

// A kept copy of the first answer; never freed.
const char* Keep(const char*& slot, const std::string& text)
{
    if (slot == nullptr)
        slot = strdup(text.c_str());
    return slot;
}

bool Contains(const int* codes, size_t count, int code)
{
    for (size_t i = 0; i < count; ++i)
        if (codes[i] == code)
            return true;
    return false;
}
} // namespace

int ZorvaDeviceGenerationFromMachine(const char* machine)
{
    static const struct
    {
        const char* prefix;
        DeviceType type;
    } kPrefixes[] = {{"iPhone", kIPhone}, {"iPad", kIPad}, {"iPod", kIPod}, {"AppleTV", kAppleTV}};
    DeviceType type = kUnknownType;
    const char* text = machine != nullptr ? machine : "";
    for (const auto& prefix : kPrefixes)
        if (std::strncmp(text, prefix.prefix, std::strlen(prefix.prefix)) == 0)
        {
            type = prefix.type;
            text += std::strlen(prefix.prefix);
            break;
        }
    char* end = nullptr;
    const long major = std::strtol(text, &end, 10);
    bool exact = end != text && *end != 0;
    long minor = -1;
    if (exact)
    {
        const char* minorText = end + 1;
        minor = std::strtol(minorText, &end, 10);
        exact = end != minorText && *end == 0;
    }
    if (exact)
        for (const GenerationRow& row : kGenerations)
            if (row.type == type && row.major == major && minor >= row.minorFirst && minor <= row.minorLast)
                return row.code;
    return type >= kIPhone && type <= kIPod ? 10000 + type : 0;
}

float ZorvaDPIForGeneration(int generation)
{
    static const int k163[] = {3, 15};
    static const int k264[] = {12, 16, 19, 24, 27, 30, 34, 35, 36, 43, 44, 10002};
    static const int k401[] = {22, 26, 32, 38};
    static const int k458[] = {39, 40, 41};
    static const int k326[] = {8, 9, 11, 13, 14, 17, 18, 20, 21, 23, 25, 28, 29, 31, 33, 37, 42, 10001, 10003};
    if (Contains(k163, sizeof(k163) / sizeof(int), generation))
        return 163.0f;
    if (generation == 10)
        return 132.0f;
    if (Contains(k264, sizeof(k264) / sizeof(int), generation))
        return 264.0f;
    if (Contains(k401, sizeof(k401) / sizeof(int), generation))
        return 401.0f;
    if (Contains(k458, sizeof(k458) / sizeof(int), generation))
        return 458.0f;
    if (Contains(k326, sizeof(k326) / sizeof(int), generation))
        return 326.0f;
    return 0.0f;
}

int ZorvaOrientationMaskForGeneration(int generation)
{
    // These phones offer no portrait upside-down.
    return generation >= 39 && generation <= 42 ? 26 : 30;
}

const char* ZorvaGetBundlePath()
{
    return GetApplicationBundlePath();
}

const char* ZorvaGetDocumentsPath()
{
    return GetDocumentsDirectory();
}

const char* ZorvaGetLibraryPath()
{
    return GetLibraryDirectory();
}

const char* ZorvaGetCachesPath()
{
    return GetCachesDirectory();
}

const char* ZorvaGetDeviceName()
{
    static const char* s_Name = nullptr;
    return Keep(s_Name, ios::GetDeviceFacts().name);
}

const char* ZorvaGetSystemName()
{
    static const char* s_Name = nullptr;
    return Keep(s_Name, ios::GetDeviceFacts().systemName);
}

const char* ZorvaGetSystemVersion()
{
    static const char* s_Version = nullptr;
    return Keep(s_Version, ios::GetDeviceFacts().systemVersion);
}

const char* ZorvaGetDeviceModel()
{
    static const char* s_Model = nullptr;
    return Keep(s_Model, ios::GetDeviceFacts().machine);
}

int ZorvaGetProcessorCount()
{
    static int s_Count = -1;
    if (s_Count <= 0)
        s_Count = ios::GetDeviceFacts().processorCount;
    return s_Count;
}

const char* ZorvaGetPreferredLanguage()
{
    static const char* s_Language = nullptr;
    if (s_Language != nullptr)
        return s_Language;
    const std::vector<std::string>& languages = ios::GetDeviceFacts().preferredLanguages;
    return languages.empty() ? nullptr : Keep(s_Language, languages.front());
}

int ZorvaGetDeviceGeneration()
{
    static int s_Generation = 0;
    if (s_Generation == 0)
        s_Generation = ZorvaDeviceGenerationFromMachine(ZorvaGetDeviceModel());
    return s_Generation;
}

int ZorvaGetDeviceOrientationMask()
{
    return ZorvaOrientationMaskForGeneration(ZorvaGetDeviceGeneration());
}

bool ZorvaDeviceSupportsStylus()
{
    const int generation = ZorvaGetDeviceGeneration();
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

float ZorvaGetDeviceDPI()
{
    static float s_DPI = -1.0f;
    if (s_DPI < 0.0f)
        s_DPI = ZorvaDPIForGeneration(ZorvaGetDeviceGeneration());
    return s_DPI;
}

core::string ZorvaGetApplicationIdentifier()
{
    return core::string(ios::GetDeviceFacts().bundleIdentifier.c_str());
}

core::string ZorvaGetBundleVersion()
{
    return core::string(ios::GetDeviceFacts().bundleVersion.c_str());
}

core::string ZorvaGetApplicationVersion()
{
    const ios::DeviceFacts& facts = ios::GetDeviceFacts();
    return core::string((facts.shortVersion.empty() ? facts.bundleVersion : facts.shortVersion).c_str());
}

int ZorvaGetInstallMode()
{
    // No provisioning profile is embedded in a player built here: a store build.
    return 1;
}

core::string ZorvaGetInstallModeName()
{
    return ZorvaGetInstallMode() == 1 ? core::string("Apple Store") : core::string();
}
