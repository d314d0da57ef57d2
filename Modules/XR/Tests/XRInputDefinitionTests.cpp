// Device definitions and their states: the layout rule, the writers' space checks, the readers' type checks,
// the plug-in warnings and the usage lookup.

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Builds device definitions, gives them a state buffer and checks layout, writing, reading,
// warnings and usage lookup. Features are added to a scratch definition, and WithState then makes
// a separate heap copy with offsets and a zeroed buffer, which this deleter frees with the memory
// label of the VR module. Writers work on the state alone and check space, while readers take the
// whole definition and check the feature type. The last test sends null objects through the
// interface table.
struct DefinitionDeleter
{
    void operator()(ZorvaXRInputDeviceDefinition* definition) const { ZORVA_DELETE(definition, kMemVR); }
};
typedef std::unique_ptr<ZorvaXRInputDeviceDefinition, DefinitionDeleter> DefinitionPtr;

// Takes ownership of the new definition. The scratch one is only read and gets no buffer of its
// own.
DefinitionPtr WithState(const ZorvaXRInputDeviceDefinition& scratch)
{
    return DefinitionPtr(CreateDefinitionWithState(scratch));
}

TEST(XRInputStateLayout, OffsetsFollowTheFeatureTypesAndTheirAlignment)
{
    struct Case
    {
        std::vector<int32_t> types; // Custom sizes as -(size + 100)
        std::vector<uint32_t> offsets;
        uint32_t size;
    };
    // In the first row the two one-byte features sit at 0 and 1, and type 3 aligns to 4 and ends
    // at 8. The custom 3 bytes start there without alignment and end at 11, and type 6 aligns to
    // 12 and takes 16 bytes, giving 28. In the fourth row type 7 takes 104 bytes, type 8 starts at
    // 108 and takes 32, and type 9 starts at 144 and takes 76, giving 220.
    const Case cases[] = {
        {{1, 1, 3, -103, 6}, {0, 1, 4, 8, 12}, 28},
        // Custom features of 4 bytes or more align, smaller ones do not; no padding after the last.
        {{1, -104, 1, -102, 1}, {0, 4, 8, 9, 11}, 12},
        {{1, 4, 5, 2}, {0, 4, 12, 24}, 28},
        {{7, 1, 8, 1, 9}, {0, 104, 108, 140, 144}, 220},
        // Unknown types take no bytes and are not aligned.
        {{1, 42, 1}, {0, 1, 1}, 2},
        {{}, {}, 0},
    };
    for (const Case& c : cases)
    {
        ZorvaXRInputDeviceDefinition scratch;
        for (int32_t type : c.types)
        {
            // Undoes the coding of the table: -103 becomes a custom feature of 3 bytes.
            if (type <= -100)
                ASSERT_NE(kXRInputInvalidFeatureIndex, scratch.AddCustomFeature("custom", uint32_t(-type - 100)));
            else
                ASSERT_NE(kXRInputInvalidFeatureIndex, scratch.AddFeature("feature", type));
        }
        DefinitionPtr definition = WithState(scratch);
        const XRInputDeviceState& state = definition->state;
        ASSERT_EQ(c.offsets.size(), state.featureCount);
        EXPECT_EQ(c.offsets, std::vector<uint32_t>(state.offsets.begin(), state.offsets.end()));
        EXPECT_EQ(c.size, state.bufferSize);
        // Holds for the row without features too: its size is 0 but its buffer is not null.
        ASSERT_NE(nullptr, state.buffer);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(state.buffer) % 16);
        for (uint32_t i = 0; i < state.bufferSize; ++i)
            EXPECT_EQ(0, state.buffer[i]);
    }
}

TEST(XRInputStateLayout, AStateWithoutFeaturesRefusesEveryWriteAndRead)
{
    // The scratch definition is a temporary that is gone after this statement, so the result must
    // not refer to it.
    DefinitionPtr definition = WithState(ZorvaXRInputDeviceDefinition());
    XRInputDeviceState* state = &definition->state;
    // As large as the largest built-in feature in the layout table, so one array can stand in for
    // a bone, a hand or eyes.
    const uint8_t record[104] = {};
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteBinary(state, 0, 1));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteDiscrete(state, 0, 1));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteAxis1D(state, 0, 1));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteAxis2D(state, 0, 1, 2));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteAxis3D(state, 0, 1, 2, 3));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteRotation(state, 0, 0, 0, 0, 1));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteBone(state, 0, record));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteHand(state, 0, record));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteEyes(state, 0, record));
    // The custom writer answers a missing feature with kXRFailure, unlike the typed writers, and a
    // size of 0 does not get it through.
    EXPECT_EQ(kXRFailure, XRInputWriteCustom(state, 0, record, 0));
    // The outputs start with values that a zeroed buffer could not give, so the checks at the end
    // show that a refused read leaves them alone.
    bool binary = true;
    uint32_t discrete = 7;
    float axis = 7, axis2[2] = {7, 7}, axis3[3] = {7, 7, 7}, rotation[4] = {7, 7, 7, 7};
    EXPECT_FALSE(ReadBinary(*definition, 0, binary));
    EXPECT_FALSE(ReadDiscrete(*definition, 0, discrete));
    EXPECT_FALSE(ReadAxis1D(*definition, 0, axis));
    EXPECT_FALSE(ReadAxis2D(*definition, 0, axis2));
    EXPECT_FALSE(ReadAxis3D(*definition, 0, axis3));
    EXPECT_FALSE(ReadRotation(*definition, 0, rotation));
    EXPECT_TRUE(binary);
    EXPECT_EQ(7u, discrete);
    EXPECT_EQ(7.0f, rotation[3]);
}

TEST(XRInputStateLayout, WritersCheckTheSpaceAndReadersTheType)
{
    ZorvaXRInputDeviceDefinition scratch;
    scratch.AddFeature("axis", kXRInputFeatureTypeAxis1D);
    scratch.AddCustomFeature("blob", 6);
    scratch.AddFeature("button", kXRInputFeatureTypeBinary);
    // The axis lies at 0 to 3, the blob at 4 to 9 and the button at 10, which makes a buffer of 11
    // bytes.
    DefinitionPtr definition = WithState(scratch);
    XRInputDeviceState* state = &definition->state;

    // Any writer fits a feature with room: a byte into the axis, which the binary reader refuses.
    EXPECT_EQ(kXRSuccess, XRInputWriteBinary(state, 0, 1));
    bool pressed = false;
    EXPECT_FALSE(ReadBinary(*definition, 0, pressed));
    float axis = 0;
    ASSERT_TRUE(ReadAxis1D(*definition, 0, axis));
    // One set byte among four gives a float that is not zero. Its exact value depends on the byte
    // order, so it is not compared.
    EXPECT_NE(0.0f, axis);
    // The 8 bytes would fit the 11-byte buffer but not the 4-byte feature, so the limit is the
    // start of the next feature and not the end of the buffer.
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteAxis2D(state, 0, 1, 2));

    // A custom write fills the feature exactly: one byte short answers 1 and leaves the bytes.
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(kXRFailure, XRInputWriteCustom(state, 1, bytes, 5));
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(0, state->buffer[state->offsets[1] + i]);
    EXPECT_EQ(kXRSuccess, XRInputWriteCustom(state, 1, bytes, 6));
    // The last byte of the blob, at 4 + 5 = 9, just before the button.
    EXPECT_EQ(6, state->buffer[state->offsets[1] + 5]);

    // Any value other than zero counts as pressed, not just 1.
    EXPECT_EQ(kXRSuccess, XRInputWriteBinary(state, 2, 9));
    ASSERT_TRUE(ReadBinary(*definition, 2, pressed));
    EXPECT_TRUE(pressed);
    // For the last feature the limit is the end of the buffer: one byte is left and an axis needs
    // four.
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteAxis1D(state, 2, 1));
    EXPECT_EQ(kXRInvalidArguments, XRInputWriteBinary(nullptr, 0, 1));
}

TEST(XRInputDefinition, BadArgumentsAreRefusedWithTheirWarnings)
{
    LogCapture log;
    ZorvaXRInputDeviceDefinition definition;
    // The two lengths straddle the limit: 127 characters are accepted and 128 refused.
    const std::string name127(127, 'n');
    const std::string name128(128, 'n');
    EXPECT_EQ(kXRSuccess, definition.SetName(name127.c_str()));
    EXPECT_EQ(kXRInvalidArguments, definition.SetName(name128.c_str()));
    // A refused name leaves the earlier one in place.
    EXPECT_EQ(name127, definition.deviceName.c_str());
    EXPECT_EQ(kXRInvalidArguments, definition.SetManufacturer(nullptr));
    EXPECT_EQ(kXRInvalidArguments, definition.SetSerialNumber(name128.c_str()));
    EXPECT_EQ(kXRInvalidArguments, definition.SetRole(8));
    EXPECT_EQ(kXRInvalidArguments, definition.SetRole(-1));
    EXPECT_EQ(kXRSuccess, definition.SetRole(kXRInputDeviceRoleTracker));
    // Exactly 128 bytes is still allowed. This is the first feature added, so its index is 0.
    EXPECT_EQ(0u, definition.AddCustomFeature("big", 128));
    EXPECT_EQ(kXRInputInvalidFeatureIndex, definition.AddCustomFeature("bigger", 129));
    EXPECT_EQ(kXRInputInvalidFeatureIndex, definition.AddFeature("typeless", -1));
    EXPECT_EQ(kXRInputInvalidFeatureIndex, definition.AddFeature(name128.c_str(), kXRInputFeatureTypeBinary));
    EXPECT_EQ(kXRInputInvalidFeatureIndex, definition.AddCustomFeature(nullptr, 4));
    // The bad type is refused with the AddFeature warning, so the message list below names
    // AddFeature for this call as well.
    EXPECT_EQ(kXRInputInvalidFeatureIndex, definition.AddFeatureWithUsage("x", -1, "Trigger"));
    // Usages: a missing feature or usage fails silently.
    EXPECT_EQ(kXRInvalidArguments, definition.AddFeatureUsage(1, "Trigger"));
    EXPECT_EQ(kXRInvalidArguments, definition.AddFeatureUsage(0, nullptr));
    // Only "big" was added. None of the refused calls left a half-made feature behind.
    EXPECT_EQ(1u, definition.inputFeatures.size());
    EXPECT_EQ(128u, definition.inputFeatures[0].customSize);

    // One message for each refused call above except the two usage calls, in the order of the
    // calls. Adding or moving a call means changing this list too.
    const char* const expected[] = {
        "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See "
        "ZorvaXRInputDeviceRole.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See "
        "ZorvaXRInputDeviceRole.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too big, max size is 128 "
        "bytes.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See "
        "ZorvaXRInputFeatureType.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See "
        "ZorvaXRInputFeatureType.",
    };
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // An exact count, so a warning from the silent usage calls would fail here. It also keeps the
    // loop within the expected array.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(expected[i], entries[i].message);
        EXPECT_EQ(uint32_t(kLogModeScriptingWarning | kLogModeNoStackTrace), entries[i].mode);
        EXPECT_EQ("Modules/XR/Subsystems/Input/XRInputDeviceDefinition", entries[i].file);
    }
}

TEST(XRInputDefinition, UsagesAreFoundByHashInFeatureOrderAndCopiesKeepThem)
{
    ZorvaXRInputDeviceDefinition definition;
    definition.AddFeature("first", kXRInputFeatureTypeBinary);
    definition.AddFeatureWithUsage("second", kXRInputFeatureTypeAxis1D, "Trigger");
    definition.AddFeatureUsage(0, "Grip");
    // Both features now have this usage, and feature 1 got it first.
    definition.AddFeatureUsage(0, "Trigger");
    // The search goes by feature index and not by the order in which usages were added, so feature
    // 0 wins.
    EXPECT_EQ(0, FindFeatureByUsage(definition, XRInputUsage("Trigger")));
    EXPECT_EQ(0, FindFeatureByUsage(definition, XRInputUsage("Grip")));
    // Upper and lower case differ, and a usage that is not found gives -1.
    EXPECT_EQ(-1, FindFeatureByUsage(definition, XRInputUsage("trigger")));
    EXPECT_EQ(kXRInputFeatureTypeAxis1D, GetFeatureType(definition, 1));
    // Index 2 is one past the last feature.
    EXPECT_EQ(-1, GetFeatureType(definition, 2));
    // The hash is XXH32 with the module's seed; a name's bytes alone decide it.
    EXPECT_EQ(XRInputUsage("Trigger").hash, XRInputUsageHash(std::string("Trigger").c_str()));
    EXPECT_NE(XRInputUsage("Trigger").hash, XRInputUsage("Grip").hash);

    definition.SetName("copied");
    // Made after the name and usages were set, as the copy takes over what the definition holds at
    // this moment.
    DefinitionPtr copy = WithState(definition);
    EXPECT_STREQ("copied", copy->deviceName.c_str());
    EXPECT_EQ(0, FindFeatureByUsage(*copy, XRInputUsage("Grip")));
    EXPECT_EQ(2u, copy->state.featureCount);
    // Creating the state did not touch the source, which still has no buffer.
    EXPECT_EQ(nullptr, definition.state.buffer);
}

TEST(XRInputInterfaceTable, NullObjectsGiveTheirFailureAnswers)
{
    const XRInputInterface& table = GetXRInputInterface();
    EXPECT_EQ(kXRInvalidArguments, table.RegisterInputProvider(nullptr, nullptr));
    EXPECT_EQ(kXRInvalidArguments, table.ReportDeviceConnected(nullptr, 1));
    EXPECT_EQ(kXRInvalidArguments, table.ReportDeviceDisconnected(nullptr, 1));
    void* pointer = nullptr;
    EXPECT_EQ(kXRInvalidArguments, table.GetVRDevicePointer(nullptr, &pointer));
    EXPECT_EQ(kXRInvalidArguments, table.SetName(nullptr, "x"));
    EXPECT_EQ(kXRInvalidArguments, table.SetRole(nullptr, 1));
    // The functions that add features return an index, so they report failure with the invalid
    // index and not with an error code.
    EXPECT_EQ(kXRInputInvalidFeatureIndex, table.AddFeature(nullptr, "x", 1));
    EXPECT_EQ(kXRInputInvalidFeatureIndex, table.AddCustomFeature(nullptr, "x", 1));
    EXPECT_EQ(kXRInputInvalidFeatureIndex, table.AddFeatureWithUsage(nullptr, "x", 1, "y"));
    EXPECT_EQ(kXRInvalidArguments, table.AddFeatureUsage(nullptr, 0, "y"));
    // A null state is an invalid argument here, whereas a real state with a missing feature or a
    // wrong size gives kXRFailure.
    EXPECT_EQ(kXRInvalidArguments, table.WriteCustom(nullptr, 0, nullptr, 0));
    EXPECT_EQ(kXRInvalidArguments, table.WriteEyes(nullptr, 0, nullptr));
}
} // namespace
