/*
 * Checks what the device functions answer for made-up and real device facts. The tests hand a
 * DeviceFacts value to ios::SetDeviceFacts and then ask the Zorva getters; the tables instead call
 * functions that take their input directly. Some getters keep their first answer for the rest of
 * the process while others read the current facts on each call, so the order of setting facts and
 * asking matters, even between tests that share a process. Profile and backup checks work on real
 * files in temporary folders.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/xattr.h>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/Device.h"
#include "iOS/PropertyList.h"

namespace
{
TEST(DeviceInfoTest, MachineTextsGiveGenerationDensityAndOrientations)
{
    // One machine text with the three answers derived from it.
    struct Case
    {
        const char* machine;
        int generation;
        float dpi;
        int orientationMask;
    };
    // Unlisted models share a number per family: iPhone12,1, iPhone9,1x and the bare iPhone all
    // give 10001 with 326 dpi, and iPad8,9 gives 10002 with 264. The trailing x shows that extra
    // characters after a model number are not ignored in favour of a closer match. Mask 26 is 30
    // without the bit of value 4.
    const Case cases[] = {
        {"iPhone10,3", 39, 458.0f, 26},
        {"iPhone12,1", 10001, 326.0f, 30},
        {"iPad8,9", 10002, 264.0f, 30},
        {"AppleTV5,3", 1001, 0.0f, 30},
        {"x86_64", 0, 0.0f, 30},
        {"iPhone9,1x", 10001, 326.0f, 30},
        {"iPad6,12", 34, 264.0f, 30},
        {"iPhone11,8", 42, 326.0f, 26},
        {"iPod7,1", 33, 326.0f, 30},
        {"iPhone", 10001, 326.0f, 30},
        {"", 0, 0.0f, 30},
    };
    for (const Case& c : cases)
    {
        // Density and mask are looked up from the computed generation, not from the expected one,
        // so one wrong generation can fail all three checks of a row.
        const int generation = ZorvaDeviceGenerationFromMachine(c.machine);
        EXPECT_EQ(c.generation, generation) << c.machine;
        EXPECT_EQ(c.dpi, ZorvaDPIForGeneration(generation)) << c.machine;
        EXPECT_EQ(c.orientationMask, ZorvaOrientationMaskForGeneration(generation)) << c.machine;
    }
}

TEST(DeviceInfoTest, InjectedFactsAreAnsweredAndKeptAfterTheFirstAnswer)
{
    ios::DeviceFacts facts;
    facts.machine = "iPad7,3";
    facts.processorCount = 6;
    // The facts must be in place before the first getter runs, because the model text is kept from
    // then on.
    ios::SetDeviceFacts(facts);
    EXPECT_EQ(36, ZorvaGetDeviceGeneration());
    EXPECT_TRUE(ZorvaDeviceSupportsStylus());
    EXPECT_EQ(264.0f, ZorvaGetDeviceDPI());
    EXPECT_EQ(6, ZorvaGetProcessorCount());
    // An empty language list answers null and is asked again.
    EXPECT_EQ(nullptr, ZorvaGetPreferredLanguage());
    facts.preferredLanguages = {"ko-KR", "en"};
    facts.machine = "iPhone10,3";
    // Machine and languages change together, which separates the two behaviours: the language was
    // not kept while the list was empty and now answers ko-KR, but the model still answers
    // iPad7,3.
    ios::SetDeviceFacts(facts);
    EXPECT_STREQ("ko-KR", ZorvaGetPreferredLanguage());
    EXPECT_STREQ("iPad7,3", ZorvaGetDeviceModel()); // kept from the first answer
    // Mode 1 is also the result for a missing profile in the install mode test below.
    EXPECT_EQ(1, ZorvaGetInstallMode());
    EXPECT_STREQ("Apple Store", ZorvaGetInstallModeName().c_str());
}
} // namespace

namespace
{
// Writes a profile file per row, reads it back and derives the mode from the parsed value, so
// reading and classifying are checked together.
TEST(DeviceInfoTest, ProvisioningProfilesGiveTheInstallMode)
{
    struct Case
    {
        const char* body; // inside <dict>; null: no profile file
        int mode;
    };
    const char* const kDevices = "<key>ProvisionedDevices</key><array><string>0a1b</string></array>";
    const std::string development =
        std::string(kDevices) + "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>";
    const std::string adHoc =
        std::string(kDevices) + "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>";
    // A listed device gives 2 when get-task-allow is true and 3 when it is false. An empty device
    // array counts as no devices and falls back to 1, like a profile with unrelated keys. The rows
    // borrow the characters of the strings above, which must outlive the table.
    const Case cases[] = {
        {nullptr, 1},       {"<key>ProvisionsAllDevices</key><true/>", 4}, {development.c_str(), 2},
        {adHoc.c_str(), 3}, {"<key>ProvisionedDevices</key><array/>", 1},  {"<key>Name</key><string>x</string>", 1},
    };
    for (const Case& c : cases)
    {
        // A new folder for each row keeps the null row from finding the profile of an earlier one.
        TemporaryFolder bundle;
        if (c.body != nullptr)
        {
            // The property list sits between binary signature bytes.
            std::ofstream out(bundle.Path("embedded.mobileprovision"), std::ios::binary);
            // The explicit lengths matter: the closing bytes end in a zero, which a plain C string
            // conversion would drop. The stream closes at the end of this block, so the data is
            // written before the profile is read.
            out << std::string("\x30\x80\x06\x09", 4) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                << c.body << "</dict></plist>" << std::string("\xa0\x82\x00", 3);
        }
        ios::PropertyValue profile;
        const bool found = ReadProvisioningProfile(core::string(bundle.Path().c_str()), profile);
        EXPECT_EQ(c.body != nullptr, found) << (c.body ? c.body : "no profile");
        // A missing profile is passed on as null, which has to give mode 1.
        EXPECT_EQ(c.mode, ZorvaInstallModeFromProfile(found ? &profile : nullptr)) << (c.body ? c.body : "none");
    }

    TemporaryFolder unsigned_;
    // The property list is opened but never closed, so no complete list can be cut out and reading
    // must fail.
    std::ofstream(unsigned_.Path("embedded.mobileprovision")) << "no property list <plist version=\"1.0\"><dict>";
    ios::PropertyValue profile;
    EXPECT_FALSE(ReadProvisioningProfile(core::string(unsigned_.Path().c_str()), profile));
}

TEST(DeviceInfoTest, FallbackFontsPutTheLanguagesOwnFontsFirst)
{
    struct Case
    {
        const char* language;
        const char* first[4];
    };
    // The fonts of the language move to the front and the others keep their relative order: for
    // zh-Hans both Heiti fonts pass Hiragino. The region in ko-KR does not prevent the match,
    // while the single letter k is too short to count as Korean and gives the default order.
    const Case cases[] = {
        {nullptr, {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}},
        {"ko-KR", {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"}},
        {"zh-Hans", {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"}},
        {"k", {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}},
    };
    for (const Case& c : cases)
    {
        // Room for 18 names and the closing null at index 18. The array starts uninitialised, so
        // the function has to fill each entry that is read below.
        const char* names[19];
        ZorvaFallbackFontNamesForLanguage(c.language, names);
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(c.first[i], names[i]) << (c.language ? c.language : "none") << " " << i;
        // Only the first four places depend on the language in these rows; the entries checked
        // from here on are the same for each.
        EXPECT_STREQ(".Sukhumvit Set UI", names[4]);
        EXPECT_STREQ(".LastResort", names[17]);
        EXPECT_EQ(nullptr, names[18]);
    }
}

TEST(DeviceInfoTest, AdvertisingIdentifierFollowsTheManagerAndVendorIdentifierIsKept)
{
    ios::DeviceFacts facts;
    facts.vendorIdentifier = "";
    ios::SetDeviceFacts(facts);
    EXPECT_EQ(nullptr, ZorvaGetAdvertisingManager());
    EXPECT_EQ(nullptr, ZorvaGetAdvertisingIdentifier());
    EXPECT_FALSE(ZorvaIsAdvertisingTrackingEnabled());
    EXPECT_EQ(nullptr, ZorvaGetDeviceUniqueIdentifier()); // asked again once the vendor answers
    EXPECT_FALSE(ZorvaIsWideColorDisplay());

    facts.hasAdvertisingManager = true;
    facts.advertisingIdentifier = "11111111-2222-3333-4444-555555555555";
    facts.advertisingTrackingEnabled = true;
    facts.vendorIdentifier = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
    facts.displayGamut = 1;
    // Both identifiers are available from here. The calls below fix the vendor identifier for the
    // process, so the next change of facts can show which one is kept.
    ios::SetDeviceFacts(facts);
    EXPECT_STREQ("11111111-2222-3333-4444-555555555555", ZorvaGetAdvertisingIdentifier());
    EXPECT_TRUE(ZorvaIsAdvertisingTrackingEnabled());
    EXPECT_STREQ("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", ZorvaGetDeviceUniqueIdentifier());
    EXPECT_TRUE(ZorvaIsWideColorDisplay());

    facts.advertisingIdentifier = "99999999-2222-3333-4444-555555555555";
    facts.vendorIdentifier = "FFFFFFFF-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
    ios::SetDeviceFacts(facts);
    EXPECT_STREQ("99999999-2222-3333-4444-555555555555", ZorvaGetAdvertisingIdentifier());
    EXPECT_STREQ("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", ZorvaGetVendorIdentifier()); // the first answer
    EXPECT_STREQ("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", ZorvaGetDeviceUniqueIdentifier());

    // Without the manager the last identifier stays.
    facts.hasAdvertisingManager = false;
    // The tracking fact is still true here, yet the answer turns false, because it also depends on
    // the manager being present.
    ios::SetDeviceFacts(facts);
    EXPECT_STREQ("99999999-2222-3333-4444-555555555555", ZorvaGetAdvertisingIdentifier());
    EXPECT_FALSE(ZorvaIsAdvertisingTrackingEnabled());
}

TEST(DeviceInfoTest, ExecutableImagesClipboardAndBackupMark)
{
    // Starts from the facts of the machine running the test, since the executable and its loaded
    // libraries are real.
    ios::DeviceFacts facts = ios::ReadHostDeviceFacts();
    ios::SetDeviceFacts(facts);
    const core::string executable = ZorvaGetExecutablePath();
    EXPECT_FALSE(executable.empty());
    bool sawLibc = false;
    for (const core::string& name : ZorvaGetLoadedImageNames())
    {
        // The executable itself must not appear in the list of loaded images.
        EXPECT_NE(executable, name);
        sawLibc = sawLibc || std::strstr(name.c_str(), "libc.so") != nullptr;
    }
    EXPECT_TRUE(sawLibc);

    ZorvaSetClipboardText("board");
    EXPECT_STREQ("board", ZorvaGetClipboardText().c_str());
    // Null clears the clipboard, and reading it then gives an empty text, not the earlier board.
    ZorvaSetClipboardText(nullptr);
    EXPECT_STREQ("", ZorvaGetClipboardText().c_str());

    // The mark is there exactly when setting it reported success (some file systems refuse user attributes).
    TemporaryFolder folder;
    const std::string path = folder.Path("save.dat");
    std::ofstream(path) << "x";
    const bool set = ZorvaSetExcludedFromBackup(path.c_str(), true);
    unsigned char value = 0;
    // The buffer holds one byte, so a successful read returns 1; a missing attribute gives -1.
    const ssize_t size = getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1);
    EXPECT_EQ(set, size == 1 && value == 1);
    // Clearing is expected to report the same result as setting did, and the attribute must be
    // absent afterwards in either case.
    EXPECT_EQ(set, ZorvaSetExcludedFromBackup(path.c_str(), false));
    EXPECT_EQ(-1, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_FALSE(ZorvaSetExcludedFromBackup(folder.Path("missing").c_str(), true));
}
} // namespace
