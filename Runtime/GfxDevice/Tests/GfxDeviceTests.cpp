/*
 * Checks what the graphics device base classes do by themselves, using a recording device that
 * notes operations and their arguments as text. The matrix tests set world, view and projection,
 * then read the derived matrices and change flags from the device's built-in parameter block.
 * Others follow plug-in callbacks, buffer writes, asynchronous work and reference counts from the
 * call to its effect. The clip-space flags are global capabilities, so they are set before the
 * matrices that depend on them and restored by the fixture.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxSharedObjects.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Element (row, column) = 10 x row + column + 1.
Matrix4x4f NumberedMatrix()
{
    // The 16 elements all differ and none is zero, so a swapped row or a changed sign cannot go
    // unnoticed.
    Matrix4x4f m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.Get(row, column) = 10.0f * row + column + 1.0f;
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Multiplies a copy, so neither argument changes. The order counts: callers pass the projection
// first and the view second.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r = a;
    r *= b;
    return r;
}

// Compares with the small tolerance of EXPECT_FLOAT_EQ. The number in the message is the position
// in storage, not a row and column.
void ExpectMatrixEq(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected.m_Data[i], actual.m_Data[i]) << "element " << i;
}

// Keeps a copy of the capabilities from before the test body. Only the two clip-space flags are
// put back, so a test that changes another capability has to restore it itself.
class GfxDeviceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GetGraphicsCaps().usesReverseZ = m_SavedCaps.usesReverseZ;
        GetGraphicsCaps().usesMinusOneToOneClipDepth = m_SavedCaps.usesMinusOneToOneClipDepth;
    }

    RecordingGfxDevice device;
    GraphicsCaps m_SavedCaps = GetGraphicsCaps();
};

TEST(GfxDeviceOperationsTest, SlotOrderAndNames)
{
    struct Case
    {
        int32_t slot;
        const char* name;
    };
    // The plain numbers pin slots to fixed positions, so an operation inserted in the middle makes
    // the later cases fail. Slots 0 and 1 share the destructor's name.
    const Case cases[] = {
        {0, "~GfxDevice"},
        {1, "~GfxDevice"},
        {2, "InvalidateState"},
        {kGfxOpClear, "Clear"},
        {kGfxOpSetWorldMatrixAndType, "SetWorldMatrixAndType"},
        {kGfxOpImmediateVertex, "ImmediateVertex"},
        {kGfxOpGpuProfilerHookG, "GpuProfilerHookG"},
        {281, "EndRenderPass"},
        {282, "CanCreateTextureAsync"},
        {287, "FinishTextureAsync"},
        {288, "SetRunningOnRenderThread"},
        {291, "EndBufferWriteThreadable"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, GetGfxDeviceOperationName(c.slot)) << c.slot;
    // 291 is the last slot with a name, so 292 and -1 lie just outside the table and must give
    // null.
    EXPECT_EQ(nullptr, GetGfxDeviceOperationName(292));
    EXPECT_EQ(nullptr, GetGfxDeviceOperationName(-1));
    // Immediate mode sits between thread ownership and the readback operations.
    EXPECT_EQ(kGfxOpReleaseThreadOwnership + 1, kGfxOpImmediateVertex);
    EXPECT_EQ(kGfxOpImmediateEnd + 1, kGfxOpCaptureScreenshot);

    std::set<std::string> names;
    // Starts at 2 to leave out the destructor's two equal names. Inserting a name a second time
    // returns false, which exposes a duplicate.
    for (int32_t slot = 2; slot < kGfxThreadableDeviceOperationCount; ++slot)
        EXPECT_TRUE(names.insert(GetGfxDeviceOperationName(slot)).second) << GetGfxDeviceOperationName(slot);
}

// The base device keeps no frame of its own: it answers the inside-frame query with true whatever the frame
// statistics say.
TEST_F(GfxDeviceTest, BaseDeviceIsAlwaysInsideItsFrame)
{
    EXPECT_FALSE(device.GetFrameStats().IsInsideFrame());
    EXPECT_TRUE(device.IsInsideFrame()) << "before any frame";
    device.BeginFrameStats();
    EXPECT_TRUE(device.IsInsideFrame()) << "in a frame";
    device.EndFrameStats();
    EXPECT_FALSE(device.GetFrameStats().IsInsideFrame());
    EXPECT_TRUE(device.IsInsideFrame()) << "after the frame";
}

TEST_F(GfxDeviceTest, InvertingTheProjectionWithTheCurrentValueChangesNothing)
{
    // With this clip space and no reversed depth, the device projection equals the given matrix
    // until it is inverted, so the last check can compare with the input.
    GetGraphicsCaps().usesMinusOneToOneClipDepth = true;
    GetGraphicsCaps().usesReverseZ = false;
    device.SetProjectionMatrix(NumberedMatrix());
    device.SetViewMatrix(Translation(1, 2, 3));
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Clears the traces of the two setters above, so any flag found later comes from the inversion
    // call.
    values.dirty = 0;
    device.ClearStateDirty();
    device.SetMatrixChangeBits(0);
    const BuiltinShaderParamValues before = values;

    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(0, memcmp(&before, &values, sizeof(values))) << "not even the dirty flags change";
    EXPECT_EQ(0u, device.GetMatrixChangeBits());

    device.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.IsInvertProjectionMatrix());
    EXPECT_TRUE(device.IsStateDirty());
    EXPECT_EQ(1, values.dirty);
    EXPECT_EQ(kGfxProjectionMatrixChanged, device.GetMatrixChangeBits());
    // The first component carries the sign of the projection: -1 while inverted and 1 otherwise.
    EXPECT_EQ(-1.0f, values.vectors[kBuiltinVectorProjectionParams][0]);
    const Matrix4x4f in = NumberedMatrix();
    const Matrix4x4f projection = device.GetDeviceProjectionMatrix();
    // Row 1 of column 0 stays; row 1 of the other columns flips; nothing else moves.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const bool flipped = row == 1 && column != 0;
            EXPECT_EQ(flipped ? -in.Get(row, column) : in.Get(row, column), projection.Get(row, column))
                << row << "," << column;
        }
    // The view-projection product has to follow the inverted projection at once, without the view
    // being set again.
    ExpectMatrixEq(Product(projection, Translation(1, 2, 3)), values.matrices[kBuiltinMatrixViewProjection]);

    // Inverting back must restore the original numbers, so repeated switching cannot make the
    // matrix drift.
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(1.0f, values.vectors[kBuiltinVectorProjectionParams][0]);
    ExpectMatrixEq(in, device.GetDeviceProjectionMatrix());
}

TEST_F(GfxDeviceTest, ViewMatrixResetsTheWorldAndDerivesTheRest)
{
    // A world matrix other than the identity, so that its reset by SetViewMatrix can be seen.
    device.SetWorldMatrix(Translation(5, 0, 0));
    const Matrix4x4f view = Translation(0, -2, 4);
    device.SetViewMatrix(view);
    ExpectMatrixEq(Matrix4x4f::identity, device.GetWorldMatrix());
    ExpectMatrixEq(view, device.GetViewMatrix());
    // The inverse of a translation by (0, -2, 4) is one by (0, 2, -4).
    ExpectMatrixEq(Translation(0, 2, -4), device.GetBuiltinParamValues().matrices[kBuiltinMatrixInverseView]);
    EXPECT_TRUE(device.GetMatrixChangeBits() & kGfxViewMatrixChanged);
    // The world is the identity again, so the product is the view itself.
    ExpectMatrixEq(view, device.GetWorldViewMatrix());

    // The world-view product is recomputed after a new world matrix and cached until the next one.
    device.SetWorldMatrix(Translation(1, 1, 1));
    // The translations add up: (1, 1, 1) + (0, -2, 4) = (1, -1, 5).
    ExpectMatrixEq(Translation(1, -1, 5), device.GetWorldViewMatrix());
    // Writes past SetViewMatrix into the block. The product stays the same, which shows that it
    // came from the cache; code that changes the view this way gets a stale result.
    device.GetBuiltinParamValues().matrices[kBuiltinMatrixView] = Matrix4x4f::identity;
    ExpectMatrixEq(Translation(1, -1, 5), device.GetWorldViewMatrix());
}

TEST_F(GfxDeviceTest, DeviceProjectionFollowsTheClipSpaceOfTheDevice)
{
    struct Case
    {
        bool minusOneToOne, reversed, inverted;
    };
    // Both clip spaces, each with normal and reversed depth.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        GetGraphicsCaps().usesMinusOneToOneClipDepth = c.minusOneToOne;
        GetGraphicsCaps().usesReverseZ = c.reversed;
        // Built anew in each round and after the capabilities are set, so that the call count at
        // the end covers this case alone.
        RecordingGfxDevice fresh;
        fresh.SetInvertProjectionMatrix(c.inverted);
        const Matrix4x4f in = NumberedMatrix();
        fresh.SetProjectionMatrix(in);
        // The caller's matrix stays readable as it was given; only the device projection is
        // adapted.
        ExpectMatrixEq(in, fresh.GetProjectionMatrix());
        EXPECT_EQ(kGfxProjectionMatrixChanged, fresh.GetMatrixChangeBits() & kGfxProjectionMatrixChanged);
        const Matrix4x4f out = fresh.GetDeviceProjectionMatrix();
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(in.Get(0, column), out.Get(0, column));
            EXPECT_EQ(in.Get(3, column), out.Get(3, column));
            if (c.minusOneToOne)
            {
                EXPECT_EQ(in.Get(1, column), out.Get(1, column));
                EXPECT_EQ(c.reversed ? -in.Get(2, column) : in.Get(2, column), out.Get(2, column));
            }
            else
            {
                EXPECT_EQ(c.inverted ? -in.Get(1, column) : in.Get(1, column), out.Get(1, column));
                // Moves depth from the range -w..w to 0..w, or to w..0 when reversed. Column 0 has
                // 21 in row 2 and 31 in row 3, so the result is 10.5 + 15.5 = 26, or -10.5 + 15.5
                // = 5 when reversed.
                const float k = c.reversed ? -0.5f : 0.5f;
                EXPECT_FLOAT_EQ(k * in.Get(2, column) + 0.5f * in.Get(3, column), out.Get(2, column));
            }
        }
        // Setting the inversion and then the projection runs the calculation only once.
        EXPECT_EQ(1u, fresh.CountCalls(kGfxOpCalculateDeviceProjectionMatrix));
    }
}

TEST_F(GfxDeviceTest, WorldMatrixTypeSelectsTheBackfaceModeByTheMirrorBit)
{
    // Only the odd negative scale bit decides. The second case adds another bit and stays true;
    // the third sets several others, 8 among them, and stays false.
    const std::pair<uint32_t, const char*> cases[] = {
        {kOddNegativeScaleTransform, "true"},
        {kOddNegativeScaleTransform | kUniformScaleTransform, "true"},
        {kNonUniformScaleTransform | kUniformScaleTransform | 8u, "false"},
    };
    for (const auto& c : cases)
    {
        device.SetWorldMatrixAndType(Translation(1, 0, 0), c.first);
        EXPECT_EQ(c.second, device.LastArguments(kGfxOpSetBackfaceMode)) << c.first;
    }
    ExpectMatrixEq(Translation(1, 0, 0), device.GetWorldMatrix());
}

// The plug-in event is a plain function pointer, so the arguments of the latest call are kept
// here.
int32_t s_PluginCalls[2];
void RecordPluginEvent(int32_t eventType, int32_t eventID)
{
    s_PluginCalls[0] = eventType;
    s_PluginCalls[1] = eventID;
}

TEST_F(GfxDeviceTest, PluginEventsAndCallbacks)
{
    // One call leaves two records: the event itself, then the variant with data that it passes
    // through, with event type 6 and null data.
    device.InsertPluginEvent(&RecordPluginEvent, 42);
    EXPECT_EQ(6, s_PluginCalls[0]);
    EXPECT_EQ(42, s_PluginCalls[1]);
    ASSERT_EQ(2u, device.GetCalls().size());
    EXPECT_EQ("ptr, 42", device.GetCalls()[0].arguments);
    EXPECT_EQ(kGfxOpInsertPluginEventAndData, device.GetCalls()[1].operation);
    EXPECT_EQ("ptr, 6, 42, null", device.GetCalls()[1].arguments);

    // Plug-in code runs between two invalidations of the cached state.
    device.ClearCalls();
    // The callback adds 1 to the 6 left by the event above, so a result of 7 shows that it ran
    // exactly once with the given pointer.
    device.InvokePluginCallbackWithState([](void* data) { *static_cast<int*>(data) += 1; }, &s_PluginCalls[0]);
    EXPECT_EQ(7, s_PluginCalls[0]);
    EXPECT_EQ(2u, device.CountCalls(kGfxOpInvalidateState)) << device.Describe();
    EXPECT_EQ(-1, device.GetForceCullMode());

    // Static so that lambdas without captures can reach it, and cleared because it survives a
    // repeated run.
    static std::vector<std::pair<GfxDevice*, int32_t>> s_Invocations;
    s_Invocations.clear();
    device.AddDeviceCallback([](GfxDevice* d, int32_t phase) { s_Invocations.push_back({d, phase}); });
    // The added 10 tells the second callback's entries from the first one's.
    device.AddDeviceCallback([](GfxDevice* d, int32_t phase) { s_Invocations.push_back({d, 10 + phase}); });
    device.InvokeDeviceCallbacks();
    // The phases are the outer loop: both callbacks see phase 0 before either sees phase 1.
    const std::vector<std::pair<GfxDevice*, int32_t>> expected = {
        {&device, 0}, {&device, 10}, {&device, 1}, {&device, 11}};
    EXPECT_EQ(expected, s_Invocations);
    // A removed callback is no longer called; the device's release calls the rest once as it goes.
    GfxDeviceCallback second = [](GfxDevice* d, int32_t phase) { s_Invocations.push_back({d, 20 + phase}); };
    device.AddDeviceCallback(second);
    // Removal finds the callback by its function pointer, which is why this one is kept in a
    // variable.
    device.RemoveDeviceCallback(second);
    s_Invocations.clear();
    // Calls the remaining callbacks with the going phase and then forgets them, so the later
    // invocation finds none to call.
    device.ReleaseBaseResources();
    const std::vector<std::pair<GfxDevice*, int32_t>> going = {{&device, kGfxDeviceGoing},
                                                               {&device, 10 + kGfxDeviceGoing}};
    EXPECT_EQ(going, s_Invocations);
    s_Invocations.clear();
    device.InvokeDeviceCallbacks();
    EXPECT_TRUE(s_Invocations.empty());

    // Only the step between two numbers is checked, so the test does not depend on the first
    // value.
    const uint32_t fence = device.CreateAsyncFence();
    EXPECT_EQ(fence + 1, device.CreateAsyncFence());
}

TEST_F(GfxDeviceTest, UnsupportedOperationsLogAndReadbackStaysUnrequested)
{
    LogCapture log;
    device.CopyBuffer(nullptr, nullptr);
    device.IssuePluginCustomTextureUpdate(nullptr, nullptr);
    device.ReloadResources(kGfxReloadShaders);
    // The qualified name turns off virtual dispatch, so the version of GfxThreadableDevice runs
    // whatever a subclass overrides.
    device.GfxThreadableDevice::SetShadersMainThread(nullptr, nullptr, nullptr);

    GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(2147483647, data->GetStatus());
    // A different status first; otherwise the return to the unrequested value would not show.
    data->SetStatus(GfxAsyncReadbackData::kStatusInFlight);
    alignas(16) static char storage[64];
    const GfxAsyncReadbackRequest& request = *reinterpret_cast<const GfxAsyncReadbackRequest*>(storage);
    device.RequestAsyncReadback(data, request);
    EXPECT_EQ(2147483647, data->GetStatus());
    // Null data has to be accepted too.
    device.RequestAsyncReadback(nullptr, request);
    device.DeleteAsyncReadbackData(data);

    // Six calls stand against five messages: the two readback requests together log only once.
    const char* const expected[] = {
        "CopyBuffer is not supported by this GfxDevice",
        "IssuePluginCustomTextureUpdate is not supported by this GfxDevice",
        "Cannot reload shaders on this platform",
        "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead",
        "This GfxDevice does not support asynchronous readback",
    };
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(expected[i], entries[i].message);
        EXPECT_EQ(kLogTypeError, entries[i].type);
        EXPECT_NE(std::string::npos, entries[i].file.find("Runtime/GfxDevice/GfxDevice")) << entries[i].file;
    }
}

// Outside mode 1 both cases draw. In mode 1, pass 0 stands for the current eye and pass 1 for the
// other one, and a pass draws if the mask holds that eye's bit. With current eye 1, pass 1 means
// eye 0 and bit 1, so mask 1 draws and mask 2 does not.
TEST_F(GfxDeviceTest, StereoPassSelectionAndEyeFlag)
{
    struct Case
    {
        int32_t mode, currentEye;
        uint32_t mask;
        int32_t pass;
        bool draw;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true}, {2, 1, 0, 0, true}, {1, 0, 1, 0, true}, {1, 0, 1, 1, false},
        {1, 0, 2, 1, true}, {1, 1, 2, 0, true}, {1, 1, 1, 1, true}, {1, 1, 2, 1, false},
    };
    for (const Case& c : cases)
    {
        device.GetBuiltinParamValues().singlePassStereo = c.mode;
        EXPECT_EQ(c.draw, device.ShouldDrawStereoPass(c.currentEye, c.mask, c.pass)) << (&c - cases);
    }
    // A device that was never told an eye answers 3, the bits of both eyes.
    EXPECT_EQ(3u, RecordingGfxDevice().GetStereoActiveEye());
    device.SetStereoActiveEye(2);
    EXPECT_EQ(2u, device.GetStereoActiveEye());
    // Cleared first, so the dirty state checked below can only come from setting the eye flag.
    device.ClearStateDirty();
    device.SetStereoEyeFlag(true);
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().vectors[kBuiltinVectorStereoEyeIndex][0]);
    EXPECT_TRUE(device.IsStateDirty());
}

// Hands out a scratch block for buffer writes, as a back end maps a buffer.
class MappingGfxDevice : public RecordingGfxDevice
{
public:
    // The dots mark bytes that no range has written. The pointer holds until the next call, which
    // may move the string's memory.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
        memory.assign(size, '.');
        return memory.data();
    }
    std::string memory;
};

TEST(GfxDeviceBufferTest, RangesLandRelativeToTheFirstByteAndNeverPastTheEnd)
{
    MappingGfxDevice device;
    const GfxBufferRange ranges[] = {
        {0, 2, "ab"},
        {4, 3, "xyz"},
        {7, 2, "!!"}, // would end past the written span
        {100, 1, "?"},
    };
    // The span from 16 to 24 is 8 bytes, and range offsets count from its start. The first two
    // ranges fill bytes 0 to 1 and 4 to 6. The third would end at byte 9 and the fourth starts at
    // 100, so both are dropped whole, not cut short.
    device.UpdateBufferRanges(nullptr, ranges, 4, 16, 24);
    EXPECT_EQ("ab..xyz.", device.memory);
    EXPECT_EQ("null, 16, 8", device.LastArguments(kGfxOpBeginBufferWrite));
    EXPECT_EQ("null, 8", device.LastArguments(kGfxOpEndBufferWrite));
}

TEST_F(GfxDeviceTest, ConstantBufferUpdatesApplyAndFreeEveryBlock)
{
    void* blocks[2] = {};
    const uint32_t sizes[2] = {16, 48};
    const int32_t ids[2] = {7, 9};
    // Fills the array with one block for each size; the second must be aligned to 16 bytes as
    // well.
    device.AllocateConstantBufferUpdates(blocks, sizes, 2);
    ASSERT_NE(nullptr, blocks[0]);
    ASSERT_NE(nullptr, blocks[1]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[1]) % 16);
    JobFence empty;
    device.ClearCalls();
    // The empty fence means there is no job to wait for. The first record is this call itself,
    // followed by one update for each block with its ID and size.
    device.ApplyConstantBufferUpdates(empty, blocks, ids, sizes, 2);
    ASSERT_EQ(3u, device.GetCalls().size()) << device.Describe();
    EXPECT_EQ("7, ptr, 16", device.GetCalls()[1].arguments);
    EXPECT_EQ("9, ptr, 48", device.GetCalls()[2].arguments);
    // The pointer is cleared along with the block, so the caller is not left holding freed memory.
    EXPECT_EQ(nullptr, blocks[0]);
}

TEST_F(GfxDeviceTest, BuiltinStateCopiesBetweenDevicesAndStartsFresh)
{
    // A live reference into the device, not a copy, so the checks on fresh values have to come
    // before the state is copied in.
    const BuiltinShaderParamValues& fresh = device.GetBuiltinParamValues();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(1.0f, fresh.vectors[kBuiltinVectorLightPosition0 + i][0]);
    // Reads by byte offset and so pins the layout of the block as well as its values: moving a
    // member makes this fail. The memcpy avoids reading a float through a byte pointer.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&fresh);
    float value;
    memcpy(&value, bytes + 132, sizeof(value));
    EXPECT_EQ(1.0f, value);
    memcpy(&value, bytes + 244, sizeof(value));
    EXPECT_EQ(1.0f, value);
    EXPECT_EQ(0xFFFFFFFF00000000ull, fresh.texEnvs[24].words[2]);
    EXPECT_EQ(1u, fresh.texEnvs[0].words[1]);
    EXPECT_EQ(-1, fresh.renderTargetWords[0]);
    EXPECT_EQ(-1, fresh.forceCullMode);
    EXPECT_EQ(3u, fresh.stereoEyeMask);
    EXPECT_TRUE(fresh.stateDirty);

    RecordingGfxDevice other;
    other.SetViewMatrix(Translation(3, 3, 3));
    other.SetGlobalDepthBias(1.5f, -2.0f);
    // The view matrix and the depth bias are both part of the copied state, so the target needs no
    // setter calls of its own.
    device.CopyBuiltinParamStateFrom(other);
    ExpectMatrixEq(Translation(3, 3, 3), device.GetViewMatrix());
    float bias = 0, slope = 0;
    device.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(1.5f, bias);
    EXPECT_EQ(-2.0f, slope);
}

TEST_F(GfxDeviceTest, DeviceObjectListKeepsTheNewestFirst)
{
    // The list is a ring through its head, and the nodes are linked in place. These two live on
    // the stack while the device outlives the test body, so both have to be unlinked before the
    // end.
    GfxDeviceListNode a, b;
    const GfxDeviceListNode& head = device.GetDeviceObjectList();
    EXPECT_EQ(&head, head.next) << "empty";
    device.LinkDeviceObject(a);
    device.LinkDeviceObject(b);
    EXPECT_EQ(&b, head.next);
    EXPECT_EQ(&a, b.next);
    // Linking a node that is in the list already moves it to the front; the ring must not pass
    // through it twice.
    device.LinkDeviceObject(a);
    EXPECT_EQ(&a, head.next);
    EXPECT_EQ(&b, a.next);
    EXPECT_EQ(&head, b.next);
    device.UnlinkDeviceObject(a);
    // An unlinked node has a null next pointer, which tells it from one that is still linked.
    EXPECT_EQ(nullptr, a.next);
    EXPECT_EQ(&b, head.next);
    // Goes once round from the back, to show that the backward links were repaired too.
    EXPECT_EQ(&head, head.prev->next);
    device.UnlinkDeviceObject(b);
    EXPECT_EQ(&head, head.next);
}

TEST_F(GfxDeviceTest, NeutralAnswersAndFrameStatistics)
{
    EXPECT_TRUE(device.IsReadyForFrame());
    EXPECT_FALSE(device.GetSRGBWrite());
    // Zeroed memory stands in for the blend state, as the call needs no more than a reference.
    alignas(16) static char storage[64];
    EXPECT_EQ(nullptr, device.CreateBlendState(*reinterpret_cast<const GfxBlendState*>(storage)));
    EXPECT_EQ(RectInt(0, 0, 0, 0), device.GetActiveViewport());
    EXPECT_EQ(1, device.GetRenderJobCount(1000));
    EXPECT_EQ(128, device.GetRenderJobBatchSize());
    EXPECT_TRUE(device.HasCPUFencePassed(5));
    EXPECT_TRUE(device.IsValidState());
    const NativeTextureInfo info = device.QueryNativeTextureInfo(11, 0, 0, 0, 0);
    EXPECT_EQ(1, info.first);
    EXPECT_EQ(1, info.second);
    EXPECT_EQ(1u, device.CountCalls(kGfxOpGetViewport)) << "the active viewport is the viewport";

    device.RecordSetPass();
    device.RecordSetPass();
    // The two set passes have to survive the reset in the saved copy: 2, then 0, then 2 again.
    device.SaveDrawStats();
    device.ResetFrameStats();
    EXPECT_EQ(0, device.GetFrameStats().GetDrawStats().setPassCalls);
    device.RestoreDrawStats();
    EXPECT_EQ(2, device.GetFrameStats().GetDrawStats().setPassCalls);
    // The base device has no queue for frames, so submitting one presents it directly.
    device.SubmitPresentFrame(0);
    EXPECT_EQ(1u, device.CountCalls(kGfxOpPresentFrame));
}

// These objects live on the test's stack, so the cleanup only counts its calls and frees nothing.
class CountingScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    CountingScratch() : ArgScratch(kMemTempAlloc) {}
    void ThreadedCleanup() override { ++released; }
    int released = 0;
};

TEST_F(GfxDeviceTest, AsyncWorkRunsInOrderOnTheDeviceWithTheArgument)
{
    CountingScratch first, second;
    GfxDeviceAsyncCommand::ArgScratch* scratches[] = {&first, &second};
    // The test holds the first reference, which keeps the argument valid for the comparisons after
    // the run.
    GfxDeviceAsyncCommand::Arg* arg = SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create(kMemTempAlloc);
    static std::vector<std::tuple<GfxDeviceAsyncCommand::ArgScratch*, GfxDevice*, const GfxDeviceAsyncCommand::Arg*>>
        s_Runs;
    s_Runs.clear();
    JobFence none;
    // The empty fence leaves nothing to wait for, and the runs are over when the call returns. The
    // command reads the device from its scratch, so that field has to be set before the command
    // runs.
    device.ExecuteAsync(
        2,
        [](GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* argument) {
            s_Runs.push_back({scratch, scratch->device, argument});
        },
        scratches, arg, none);
    const decltype(s_Runs) expected = {{&first, &device, arg}, {&second, &device, arg}};
    EXPECT_EQ(expected, s_Runs);
    // Each scratch is cleaned up exactly once, while the argument keeps the caller's single
    // reference.
    EXPECT_EQ(1, first.released);
    EXPECT_EQ(1, second.released);
    EXPECT_EQ(1, arg->GetRefCount());
    device.ReleaseAsyncCommandArg(arg); // the last reference frees it
}

TEST_F(GfxDeviceTest, SkinPoseUploadCompletesTheDataAndDropsItsReference)
{
    SkinPoseData* pose = SharedObjectFactory<GfxSharedObject>::Create<SkinPoseData>(kMemGfxDevice);
    // The pose stores only a pointer to these matrices, so they have to live until the upload is
    // done.
    const Matrix4x4f bones[3] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    pose->matrices = bones;
    pose->count = 3;
    // The upload gives up one reference. The second one keeps the pose alive, so its count can
    // still be read afterwards.
    pose->AddRef();
    device.UpdateSkinPoseBuffer(nullptr, pose);
    // Three matrices of 16 floats are 3 x 64 = 192 bytes, written at offset 0.
    EXPECT_EQ("null, ptr, 192, 0", device.LastArguments(kGfxOpSetComputeBufferData));
    EXPECT_EQ(1, pose->GetRefCount());
    device.ReleaseSharedObject(pose); // the last reference frees it
    EXPECT_EQ(nullptr, device.CreateSkinPoseBuffer(64)) << "no device here skins on the GPU";
}
} // namespace
