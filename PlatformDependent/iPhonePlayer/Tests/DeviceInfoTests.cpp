#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "iOS/Device.h"

namespace
{
TEST(DeviceInfoTest, MachineTextsGiveGenerationDensityAndOrientations)
{
    struct Case
    {
        const char* machine;
        int generation;
        float dpi;
        int orientationMask;
    };
    const Case cases[] = {
        {"iPhone10,3", 39, 458.0f, 26}, {"iPhone12,1", 10001, 326.0f, 30}, {"iPad8,9", 10002, 264.0f, 30},
        {"AppleTV5,3", 1001, 0.0f, 30}, {"x86_64", 0, 0.0f, 30},          {"iPhone9,1x", 10001, 326.0f, 30},
        {"iPad6,12", 34, 264.0f, 30},   {"iPhone11,8", 42, 326.0f, 26},   {"iPod7,1", 33, 326.0f, 30},
        {"iPhone", 10001, 326.0f, 30},  {"", 0, 0.0f, 30},
    };
    for (const Case& c : cases)
    {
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
    ios::SetDeviceFacts(facts);
    EXPECT_EQ(36, ZorvaGetDeviceGeneration());
    EXPECT_TRUE(ZorvaDeviceSupportsStylus());
    EXPECT_EQ(264.0f, ZorvaGetDeviceDPI());
    EXPECT_EQ(6, ZorvaGetProcessorCount());
    // An empty language list answers null and is asked again.
    EXPECT_EQ(nullptr, ZorvaGetPreferredLanguage());
    facts.preferredLanguages = {"ko-KR", "en"};
    facts.machine = "iPhone10,3";
    ios::SetDeviceFacts(facts);
    EXPECT_STREQ("ko-KR", ZorvaGetPreferredLanguage());
    EXPECT_STREQ("iPad7,3", ZorvaGetDeviceModel()); // kept from the first answer
    EXPECT_EQ(1, ZorvaGetInstallMode());
    EXPECT_STREQ("Apple Store", ZorvaGetInstallModeName().c_str());
}
} // namespace
