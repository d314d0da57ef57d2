/*
 * Drives the stereo block of a recording device and compares the back-end calls it makes, as text,
 * with the expected ones. Matrices, viewports and the active-eye mask are set on the device; the
 * block keeps an image of each stereo buffer, uploads what changed, and turns one draw into one or
 * two back-end draws depending on the single-pass mode. Nearly every step clears the call list
 * first, so that the next check sees only what that step caused.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A recording device with its stereo recorder attached as a back end would attach its implementation.
class StereoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        device.AttachStereoRecorder();
        // Attaching already creates and fills buffers, so both records are emptied to let each
        // test start from nothing.
        device.ClearCalls();
        Calls().clear();
    }
    // Returns the recorder's own list, so clearing it here clears the record itself.
    std::vector<std::string>& Calls() { return device.GetStereoRecorder().calls; }
    // Counts the calls that begin with the prefix. Ending a prefix with the comma after an offset
    // keeps "UploadMatrix(1, 64," from also matching an offset such as 640.
    size_t CountStereo(const std::string& prefix)
    {
        return size_t(std::count_if(Calls().begin(), Calls().end(),
                                    [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }
    StereoSupport& Stereo() { return device.GetStereoSupport(); }

    RecordingGfxDevice device;
};

// The x offset can be read back at Get(0, 3), which is how the tests tell one matrix from another.
Matrix4x4f StereoTranslation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

TEST_F(StereoTest, AttachWritesTheScaleOffsetsAndCreatesTheStereoBuffers)
{
    // The fixture's device has had its attach calls wiped, so a second one is needed to see them.
    RecordingGfxDevice fresh;
    fresh.AttachStereoRecorder();
    // The values are x scale, y scale, x offset, y offset. Each eye gets half the width, the right
    // one shifted by 0.5: x = 1 becomes 0.5 for the left eye and 1 * 0.5 + 0.5 = 1 for the right.
    const StereoGlobals* leftRight = fresh.GetStereoSupport().GetGlobals(1);
    EXPECT_EQ((std::vector<float>{0.5f, 1, 0, 0}),
              std::vector<float>(leftRight->scaleOffset[0], leftRight->scaleOffset[0] + 4));
    EXPECT_EQ((std::vector<float>{0.5f, 1, 0.5f, 0}),
              std::vector<float>(leftRight->scaleOffset[1], leftRight->scaleOffset[1] + 4));
    const StereoGlobals* mono = fresh.GetStereoSupport().GetGlobals(0);
    EXPECT_EQ(1.0f, mono->scaleOffset[1][0]);
    const std::vector<std::string>& calls = fresh.GetStereoRecorder().calls;
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("CreateConstantBuffer(0, \"ZorvaStereoGlobals\", 1088)", calls[0]);
    EXPECT_EQ("CreateConstantBuffer(1, \"ZorvaStereoGlobals_LeftRight\", 1088)", calls[1]);
    EXPECT_EQ("\"ZorvaEyeIndex_Left\", \"ZorvaEyeIndex_Right\", \"ZorvaStereoEyeIndex\", 16",
              fresh.LastArguments(kGfxOpSetStereoConstantBuffers));
    EXPECT_EQ(3u, fresh.CountCalls(kGfxOpUpdateConstantBuffer));
    // The active eye is a mask, 1 for left and 2 for right, so 3 means both.
    EXPECT_EQ(3u, fresh.GetStereoActiveEye());
    EXPECT_EQ(kMonoOrStereoscopicEyeMono, fresh.GetStereoSupport().GetCurrentEye());
}

TEST_F(StereoTest, MatrixKindsAreStoredUploadedAndRefused)
{
    // Kind 5 for the right eye: the camera position at 1040 with w = 1.
    device.SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixCameraToWorld, StereoTranslation(1, 2, 3));
    // A matrix is 16 floats, 64 bytes, and the right eye's copy follows the left's: the
    // view-projection, for one, lies at 384 for the left eye and 448 for the right.
    EXPECT_EQ(1u, CountStereo("UploadMatrix(1, 960,"));
    EXPECT_EQ(1u, CountStereo("UploadVector(1, 1040, (1 2 3 1))"));
    EXPECT_EQ(1.0f, Stereo().GetGlobals(1)->cameraPosition[1][3]);

    // Kind 3 reads the device projection times the view.
    const Matrix4x4f view = StereoTranslation(0, 0, -5);
    Matrix4x4f projection;
    projection.SetPerspective(60, 1, 0.1f, 100);
    device.SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixProjection, projection);
    device.SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixView, view);
    // The projection must go through the device's conversion before the view is multiplied in,
    // because the stored product is built from the converted one.
    Matrix4x4f expected = projection;
    device.CalculateDeviceProjectionMatrix(expected, false, false);
    expected *= view;
    EXPECT_TRUE(CompareApproximately(expected,
                                     device.GetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixViewProjection), 1e-5f));
    // The local and the buffer half of the view each refresh the view-projection.
    EXPECT_EQ(2u, CountStereo("UploadMatrix(1, 384,"));

    // Kind 2 is refused both ways; the answer stays as it was (identity).
    LogCapture log;
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, device.GetStereoMatrix(kStereoscopicEyeLeft, 2), 0));
    EXPECT_EQ(1, log.Count("Trying to get an unsupported stereo matrix."));
    // Emptied so that the check below proves a refused set uploads nothing.
    Calls().clear();
    device.SetStereoMatrix(kStereoscopicEyeLeft, 2, view);
    EXPECT_EQ(1, log.Count("Trying to set an unsupported stereo matrix."));
    EXPECT_EQ(1, log.Count("Invalid param to SetStereoMatrix()"));
    EXPECT_TRUE(Calls().empty());

    // A mono view set while stereo renders reaches both eyes' local views.
    Stereo().SetStereoActive(true);
    const Matrix4x4f monoView = StereoTranslation(7, 0, 0);
    device.SetStereoMatrix(kMonoOrStereoscopicEyeMono, kStereoMatrixView, monoView);
    // Only the mono eye was set, yet the right eye reads the same matrix back, and slot 0 holds
    // its x offset of 7 too.
    EXPECT_TRUE(CompareApproximately(monoView, device.GetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixView), 0));
    EXPECT_EQ(7.0f, Stereo().GetGlobals(0)->view[0].Get(0, 3));
    Stereo().SetStereoActive(false);
}

TEST_F(StereoTest, SideBySideDrawsStartWithTheEyeTheLastDrawEndedOn)
{
    // The two halves differ in x, so a recorded viewport shows which eye it belongs to.
    device.SetStereoViewport(kStereoscopicEyeLeft, RectInt(0, 0, 50, 100));
    device.SetStereoViewport(kStereoscopicEyeRight, RectInt(50, 0, 50, 100));
    device.SetSinglePassStereo(kSinglePassStereoSideBySide);
    EXPECT_EQ(kStereoscopicEyeLeft, Stereo().GetCurrentEye());
    Calls().clear();
    StereoDrawArguments draw = {};
    // The recorder prints the range count first, hence the 1 in "DrawStereo(1, false)".
    draw.rangeCount = 1;
    Stereo().Draw(draw);
    // The left eye is already current, so it is drawn without a switch. The true passed to
    // SetStereoEye means only the eye index buffer changes.
    EXPECT_EQ((std::vector<std::string>{"DrawStereo(1, false)", "SetViewport({50 0 50 100})", "SetStereoEye(1, true)",
                                        "DrawStereo(1, false)"}),
              Calls());
    Calls().clear();
    Stereo().Draw(draw);
    // The right eye is still current from the first draw, so it goes first and the switch now
    // leads back to the left.
    EXPECT_EQ((std::vector<std::string>{"DrawStereo(1, false)", "SetViewport({0 0 50 100})", "SetStereoEye(0, true)",
                                        "DrawStereo(1, false)"}),
              Calls());

    // Only the right eye: one draw, after switching to it.
    device.SetStereoActiveEye(2);
    Calls().clear();
    Stereo().Draw(draw);
    EXPECT_EQ(1u, CountStereo("DrawStereo"));
    EXPECT_EQ(kStereoscopicEyeRight, Stereo().GetCurrentEye());
}

TEST_F(StereoTest, InstancedDrawOfTheLeftEyeHidesTheRightProjectionForTheDrawOnly)
{
    Matrix4x4f projection;
    projection.SetPerspective(60, 1, 0.1f, 100);
    // A projection that is not zero lets the restored upload be told from the zeros.
    device.SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixProjection, projection);
    device.SetSinglePassStereo(kSinglePassStereoInstancing);
    device.SetStereoActiveEye(1);
    Calls().clear();

    Stereo().BeforeDraw();
    const std::string zero = "[0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0]";
    // Offsets 64 and 448 are the right eye's projection and view-projection. With both zero, every
    // position transformed for that eye collapses to zero and nothing of it is rasterised.
    EXPECT_EQ(1u, CountStereo("UploadMatrix(1, 64, " + zero));
    EXPECT_EQ(1u, CountStereo("UploadMatrix(1, 448, " + zero));
    StereoDrawArguments draw = {};
    Stereo().Draw(draw);
    EXPECT_EQ(1u, CountStereo("DrawStereo(0, false)")) << "not doubled for one eye";
    Calls().clear();
    // Only the buffer was zeroed, not the image, so the real matrices can be uploaded again from
    // there.
    Stereo().AfterDraw();
    // Restored from the image.
    ASSERT_EQ(2u, Calls().size());
    EXPECT_EQ(0u, Calls()[0].rfind("UploadMatrix(1, 64, [", 0));
    EXPECT_EQ(std::string::npos, Calls()[0].find(zero));
    EXPECT_EQ(0u, Calls()[1].rfind("UploadMatrix(1, 448, [", 0));

    // Both eyes: the draw is doubled.
    device.SetStereoActiveEye(3);
    Calls().clear();
    Stereo().BeforeDraw();
    Stereo().Draw(draw);
    EXPECT_EQ(1u, CountStereo("DrawStereo(0, true)"));
}

TEST_F(StereoTest, SavedStatesAndEyeChoicesOutsideTheirRangeAreRefused)
{
    device.SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrix16, StereoTranslation(1, 0, 0));
    device.PushStereoMatrices();
    device.SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrix16, StereoTranslation(2, 0, 0));
    Calls().clear();
    device.PopStereoMatrices();
    // One upload replaces the whole left/right buffer instead of sending matrix by matrix.
    EXPECT_EQ((std::vector<std::string>{"UploadBuffer(1)"}), Calls());
    EXPECT_EQ(1.0f, Stereo().GetGlobals(1)->matrix16[0].Get(0, 3));

    LogCapture log;
    Calls().clear();
    // One push allows one pop; this second one finds nothing saved, logs, and leaves the buffers
    // alone.
    device.PopStereoMatrices();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(1u, log.Entries().size());

    device.SetStereoViewport(kMonoOrStereoscopicEyeMono, RectInt(1, 2, 3, 4));
    // The log is not cleared between the steps, so each refusal raises the total by one.
    EXPECT_EQ(2u, log.Entries().size());
    // An eye outside the range yields an empty rectangle as well as a log entry.
    EXPECT_TRUE(Stereo().GetEyeViewport(5) == RectInt(0, 0, 0, 0));
    EXPECT_EQ(3u, log.Entries().size());
}
} // namespace
