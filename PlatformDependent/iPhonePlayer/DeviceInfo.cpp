/*
 * Answers the engine's questions about the device and the application out of ios::GetDeviceFacts,
 * with most getters holding their first usable answer in a function-local static. The machine text
 * leads to a generation code through kGenerations, and that code then decides density, orientation
 * mask and stylus support. The install mode takes another path: bundle path, embedded provisioning
 * profile, then the rules of ZorvaInstallModeFromProfile. The rule functions take their inputs as
 * arguments and keep no state, so they can be run for devices other than the current one. The
 * clipboard pair is registered with the engine by a static initializer, without a call from
 * elsewhere.
 */
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <link.h>
#include <mutex>
#include <sys/xattr.h>

#include "Runtime/Misc/SystemClipboard.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "iOS/Device.h"
#include "iOS/PropertyList.h"

namespace
{
// The numbers matter: an unlisted device gets the code 10000 plus its type, and
// ZorvaDeviceGenerationFromMachine tests the range kIPhone to kIPod. A type placed outside that
// range, as kAppleTV is, has no such fallback code.
enum DeviceType
{
    kUnknownType = 0,
    kIPhone = 1,
    kIPad = 2,
    kIPod = 3,
    kAppleTV = 4,
};

// One row covers a major number and an inclusive range of minor numbers: {kIPad, 2, 5, 7, 15}
// gives code 15 to iPad2,5, iPad2,6 and iPad2,7.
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
    {kIPhone, 2, 1, 1, 3},     {kIPhone, 3, 1, 3, 8},     {kIPhone, 4, 1, 1, 11},  {kIPhone, 5, 3, 4, 17},
    {kIPhone, 5, 1, 2, 13},    {kIPhone, 6, 1, 2, 18},    {kIPhone, 7, 2, 2, 21},  {kIPhone, 7, 1, 1, 22},
    {kIPhone, 8, 1, 1, 25},    {kIPhone, 8, 2, 2, 26},    {kIPhone, 8, 4, 4, 29},  {kIPhone, 9, 1, 1, 31},
    {kIPhone, 9, 3, 3, 31},    {kIPhone, 9, 2, 2, 32},    {kIPhone, 9, 4, 4, 32},  {kIPhone, 10, 1, 1, 37},
    {kIPhone, 10, 4, 4, 37},   {kIPhone, 10, 2, 2, 38},   {kIPhone, 10, 5, 5, 38}, {kIPhone, 10, 3, 3, 39},
    {kIPhone, 10, 6, 6, 39},   {kIPhone, 11, 8, 8, 42},   {kIPhone, 11, 2, 2, 40}, {kIPhone, 11, 4, 4, 41},
    {kIPhone, 11, 6, 6, 41},   {kIPod, 4, 1, 1, 9},       {kIPod, 5, 1, 1, 14},    {kIPod, 7, 1, 1, 33},
    {kIPad, 2, 5, 7, 15},      {kIPad, 4, 4, 6, 20},      {kIPad, 4, 7, 9, 23},    {kIPad, 5, 1, 2, 28},
    {kIPad, 2, 1, 4, 10},      {kIPad, 3, 1, 3, 12},      {kIPad, 3, 4, 6, 16},    {kIPad, 6, 11, 12, 34},
    {kIPad, 4, 1, 3, 19},      {kIPad, 5, 3, 4, 24},      {kIPad, 6, 7, 8, 27},    {kIPad, 7, 1, 2, 35},
    {kIPad, 6, 3, 4, 30},      {kIPad, 7, 3, 4, 36},      {kIPad, 8, 1, 4, 43},    {kIPad, 8, 5, 8, 44},
    {kAppleTV, 5, 3, 3, 1001}, {kAppleTV, 6, 2, 2, 1002},
};

// A kept copy of the first answer; never freed.
const char* Keep(const char*& slot, const std::string& text)
{
    // Only the first text is copied; a later, different text is ignored. The copy keeps the
    // returned pointer valid after the source string changes or goes. An empty text is kept too,
    // since its copy is not null.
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

// Splits the machine text into a device prefix, a major and a minor number and looks the three up.
// "iPhone10,6" becomes kIPhone, 10 and 6, which matches the row {kIPhone, 10, 6, 6, 39} and
// returns 39. Null is treated as an empty text and returns 0.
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
            // Steps past the prefix so that the number parsing below starts at the major number.
            text += std::strlen(prefix.prefix);
            break;
        }
    char* end = nullptr;
    const long major = std::strtol(text, &end, 10);
    // Digits must have been read and something must follow them. The latter also makes end + 1
    // below a valid position, as end then does not stand on the terminator.
    bool exact = end != text && *end != 0;
    long minor = -1;
    if (exact)
    {
        const char* minorText = end + 1;
        minor = std::strtol(minorText, &end, 10);
        // Nothing may follow the minor number: "iPhone10,6x" does not count as exact and gets the
        // fallback code.
        exact = end != minorText && *end == 0;
    }
    if (exact)
        for (const GenerationRow& row : kGenerations)
            if (row.type == type && row.major == major && minor >= row.minorFirst && minor <= row.minorLast)
                return row.code;
    // A recognised family without a matching row still gets a usable code: "iPad99,1" returns
    // 10002, which the density lists know. An Apple TV without a row and an unknown prefix both
    // return 0.
    return type >= kIPhone && type <= kIPod ? 10000 + type : 0;
}

// The lists share no code, so the order of the tests does not affect the result. A code in none of
// them, such as 0 or the Apple TV codes 1001 and 1002, gives 0. A new code in kGenerations
// therefore needs an entry here as well to get a density.
float ZorvaDPIForGeneration(int generation)
{
    static const int k163[] = {3, 15};
    static const int k264[] = {12, 16, 19, 24, 27, 30, 34, 35, 36, 43, 44, 10002};
    static const int k401[] = {22, 26, 32, 38};
    static const int k458[] = {39, 40, 41};
    // The fallback codes for unlisted phones (10001) and iPods (10003) are answered here, the one
    // for unlisted iPads (10002) with 264.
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

// Fills in the default order first, its closing null included, then rewrites only the first four
// places for Korean or Chinese. Just the first two letters are compared, so "zh-Hans" and
// "zh-Hant" get the same order.
void ZorvaFallbackFontNamesForLanguage(const char* language, const char* (&names)[19])
{
    static const char* const kFonts[19] = {"Hiragino Kaku Gothic ProN",
                                           "Heiti TC",
                                           "Heiti SC",
                                           "Apple SD Gothic Neo",
                                           ".Sukhumvit Set UI",
                                           "AppleGothic",
                                           "Noto Sans Yi",
                                           "Helvetica",
                                           "Helvetica Neue",
                                           "Arial Hebrew",
                                           "Kohinoor Devanagari",
                                           "Kohinoor Bangla",
                                           "Kohinoor Telugu",
                                           "Lao Sangam MN",
                                           "Geeza Pro",
                                           "Kailasa",
                                           ".PhoneFallback",
                                           ".LastResort",
                                           nullptr};
    // Both lists must hold the same four fonts as the start of kFonts. They replace those places,
    // so a different font here would drop one from the result or list one twice.
    static const char* const kKorean[4] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"};
    static const char* const kChinese[4] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"};
    for (int i = 0; i < 19; ++i)
        names[i] = kFonts[i];
    const char* const* first = nullptr;
    if (language != nullptr && std::strncmp(language, "ko", 2) == 0)
        first = kKorean;
    else if (language != nullptr && std::strncmp(language, "zh", 2) == 0)
        first = kChinese;
    if (first != nullptr)
        for (int i = 0; i < 4; ++i)
            names[i] = first[i];
}

bool ReadProvisioningProfile(const core::string& bundlePath, ios::PropertyValue& profile)
{
    std::ifstream in((std::string(bundlePath.c_str()) + "/embedded.mobileprovision").c_str(), std::ios::binary);
    if (!in)
        return false;
    // The property list sits as plain text inside the signed container.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching for the tag without its closing bracket lets the element carry attributes such as
    // a version.
    const size_t start = bytes.find("<plist");
    if (start == std::string::npos)
        return false;
    // The search begins at the opening tag, so a closing tag in the bytes before it cannot match.
    const size_t end = bytes.find("</plist>", start);
    if (end == std::string::npos)
        return false;
    // The cut ends just before the closing tag, which is then added back; the container's bytes on
    // either side never reach the parser. A parse failure also returns false.
    return ios::ParsePropertyList(bytes.substr(start, end - start) + "</plist>", profile);
}

// The tests run from the widest permission down, so a profile for all devices gives 4 even if it
// lists devices too. The kind is checked before each value is used, which makes an entry of an
// unexpected kind count as absent. An empty device list gives 1.
int ZorvaInstallModeFromProfile(const ios::PropertyValue* profile)
{
    if (profile == nullptr)
        return 1;
    const ios::PropertyValue* all = profile->Find("ProvisionsAllDevices");
    if (all != nullptr && all->kind == ios::PropertyValue::kBoolean && all->boolean)
        return 4;
    const ios::PropertyValue* devices = profile->Find("ProvisionedDevices");
    if (devices != nullptr && devices->kind == ios::PropertyValue::kArray && !devices->array.empty())
    {
        // With a device list, get-task-allow separates development (2) from ad hoc (3). Missing
        // entitlements or a missing flag give 3.
        const ios::PropertyValue* entitlements = profile->Find("Entitlements");
        const ios::PropertyValue* debuggable = entitlements != nullptr ? entitlements->Find("get-task-allow") : nullptr;
        return debuggable != nullptr && debuggable->kind == ios::PropertyValue::kBoolean && debuggable->boolean ? 2 : 3;
    }
    return 1;
}

// Orientation n is bit n here, so 30 (binary 11110) allows all four and 26 (11010) lacks bit 2.
// ZorvaIsOrientationEnabled tests a different layout, with orientation n at bit n - 1, so the two
// masks must not be mixed.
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

core::string ZorvaGetExecutablePath()
{
    return core::string(ios::GetDeviceFacts().executablePath.c_str());
}

std::vector<core::string> ZorvaGetLoadedImageNames()
{
    // The loader's callback is a plain function pointer and the lambda can capture nothing, so the
    // executable's path and the growing list travel through the data argument.
    struct Walk
    {
        std::string executable;
        std::vector<core::string> names;
    } walk{ios::GetDeviceFacts().executablePath, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            Walk& w = *static_cast<Walk*>(data);
            // The loader names the executable with an empty text.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0 && w.executable != info->dlpi_name)
                w.names.push_back(core::string(info->dlpi_name));
            // Zero continues the walk; any other value would end it at this image.
            return 0;
        },
        &walk);
    return walk.names;
}

bool ZorvaSetExcludedFromBackup(const char* path, bool exclude)
{
    // Extended attributes of ordinary users live in the "user." namespace here.
    static const char kAttribute[] = "user.com.apple.MobileBackup";
    if (exclude)
    {
        const unsigned char one = 1;
        // Flags of 0 create the attribute or replace it, so marking a path twice succeeds both
        // times.
        return setxattr(path, kAttribute, &one, 1, 0) == 0;
    }
    // Removing an attribute that is not there is an error to the system, so clearing an unmarked
    // path returns false.
    return removexattr(path, kAttribute) == 0;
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
    // A count of zero or less is not held as an answer, and the facts are asked again on the next
    // call.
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
    // Zero means both "not looked up yet" and "unknown device", so an unknown machine is looked up
    // again on each call. The result stays the same because ZorvaGetDeviceModel keeps its text.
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
    // In kGenerations these codes belong to iPad6,7 and 6,8 (27), iPad6,3 and 6,4 (30), iPad7,1
    // and 7,2 (35) and iPad7,3 and 7,4 (36). The fallback code 10002 answers false.
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

float ZorvaGetDeviceDPI()
{
    // The start value is negative because 0 is a real answer for a generation without a known
    // density and has to be kept like the others.
    static float s_DPI = -1.0f;
    if (s_DPI < 0.0f)
        s_DPI = ZorvaDPIForGeneration(ZorvaGetDeviceGeneration());
    return s_DPI;
}

bool ZorvaIsWideColorDisplay()
{
    return ios::GetDeviceFacts().displayGamut == 1;
}

const void* ZorvaGetAdvertisingManager()
{
    const ios::DeviceFacts& facts = ios::GetDeviceFacts();
    // The facts record stands in as the manager's handle; the callers here only compare it with
    // null.
    return facts.hasAdvertisingManager ? &facts : nullptr;
}

// The returned text lasts only until a call finds a changed identifier, as the old copy is freed
// then; callers that need it longer must copy it. Without a manager the last copy is returned, or
// null if none was made.
const char* ZorvaGetAdvertisingIdentifier()
{
    static std::string s_Kept;
    static char* s_Copy = nullptr;
    if (ZorvaGetAdvertisingManager() == nullptr)
        return s_Copy;
    const std::string identifier = ios::GetDeviceFacts().advertisingIdentifier;
    // An unchanged identifier returns the same pointer as before. The null test is needed because
    // s_Kept starts out empty: an empty first identifier would otherwise look unchanged and no
    // copy would be made.
    if (s_Copy == nullptr || identifier != s_Kept)
    {
        std::free(s_Copy);
        s_Kept = identifier;
        s_Copy = strdup(identifier.c_str());
    }
    return s_Copy;
}

bool ZorvaIsAdvertisingTrackingEnabled()
{
    return ZorvaGetAdvertisingManager() != nullptr && ios::GetDeviceFacts().advertisingTrackingEnabled;
}

const char* ZorvaGetVendorIdentifier()
{
    static const char* s_Vendor = nullptr;
    const std::string& vendor = ios::GetDeviceFacts().vendorIdentifier;
    // An empty identifier is not kept, so null is returned until the facts hold one, and the first
    // one found stays.
    return vendor.empty() ? s_Vendor : Keep(s_Vendor, vendor);
}

const char* ZorvaGetDeviceUniqueIdentifier()
{
    static const char* s_Unique = nullptr;
    // Null is asked for again on later calls, so an identifier that becomes available late is
    // still picked up.
    if (s_Unique == nullptr)
        s_Unique = ZorvaGetVendorIdentifier();
    return s_Unique;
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
    // The bundle version stands in when the short version is empty.
    return core::string((facts.shortVersion.empty() ? facts.bundleVersion : facts.shortVersion).c_str());
}

int ZorvaGetInstallMode()
{
    static std::once_flag s_Once;
    static int s_Mode = 1;
    // The profile is read from disk once per process, and threads that arrive meanwhile wait for
    // the result. A missing or unparsable profile is passed on as null and gives mode 1.
    std::call_once(s_Once,
                   []
                   {
                       ios::PropertyValue profile;
                       const bool found = ReadProvisioningProfile(core::string(ZorvaGetBundlePath()), profile);
                       s_Mode = ZorvaInstallModeFromProfile(found ? &profile : nullptr);
                   });
    return s_Mode;
}

core::string ZorvaGetInstallModeName()
{
    // The other modes have no name and give an empty text.
    return ZorvaGetInstallMode() == 1 ? core::string("Apple Store") : core::string();
}

const char** ZorvaGetFallbackFontNames()
{
    static const char* s_Names[19] = {};
    static bool s_Ready = false;
    if (!s_Ready)
    {
        ZorvaFallbackFontNamesForLanguage(ZorvaGetPreferredLanguage(), s_Names);
        // The order is settled by the first call. If no language was known then, the default order
        // stays, even though ZorvaGetPreferredLanguage may answer later.
        s_Ready = true;
    }
    return s_Names;
}

core::string ZorvaGetClipboardText()
{
    return core::string(ios::GetPasteboardString().c_str());
}

void ZorvaSetClipboardText(const char* text)
{
    // Null becomes an empty text, so it empties the pasteboard's string.
    ios::SetPasteboardString(text != nullptr ? text : "");
}

namespace
{
// The engine's clipboard is the general pasteboard from start-up on.
const bool s_ClipboardInstalled = (SetSystemClipboard(&ZorvaGetClipboardText, &ZorvaSetClipboardText), true);
} // namespace
