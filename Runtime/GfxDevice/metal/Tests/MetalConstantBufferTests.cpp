// Constant buffers on Metal, read from the bytes each draw saw when the layer ran it: versions made only when a
// draw may read the old ones, identical small writes that neither copy nor rebind, bindings sent in ranges and
// again to each new encoder; the conversions of value types; buffer and random-write indices refused.

#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

namespace
{
const std::array<float, 4> kRed = {1, 0, 0, 1};
const std::array<float, 4> kGreen = {0, 1, 0, 1};
const std::array<float, 4> kBlue = {0, 0, 1, 1};

// The bytes of a constant-buffer entry's current version.
std::vector<uint8_t> EntryBytes(MetalConstantBufferState& state, int32_t entry, uint32_t length)
{
    const MetalConstantBufferState::Entry& e = state.GetEntries()[size_t(entry)];
    const MetalConstantBufferState::Slot& slot = state.GetSlot(e.kind);
    // The cursor is part of the address, so once a write has moved it the same entry is read from
    // the new version, and the earlier version can no longer be reached through this helper. The
    // length is not checked against the entry, so callers must pass at most its size.
    const uint8_t* at = slot.cpu + slot.blockOffset + slot.cursor + e.offset;
    return std::vector<uint8_t>(at, at + length);
}

TEST_F(MetalDrawTest, TwoWritesBetweenDrawsMakeOneVersionAndAWriteAfterADrawKeepsTheOldValuesForIt)
{
    GfxBuffer* triangle = Triangle();
    // Execution is held until both draws and both writes are in. If green or blue were written
    // over the memory the first draw reads, that draw would run after the write and its digest
    // would no longer be the red one.
    MTLExecution::Hold();
    SetDrawPrograms(kRed, kRed);
    Draw(triangle);
    const uint32_t firstCursor = Constants().GetSlot(0).cursor;
    // Two writes after the draw: the first makes a new version, the second writes into it.
    const int32_t entry =
        Constants().FindConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("TintBuffer")), 16));
    ASSERT_GE(entry, 0);
    Constants().WriteConstants(entry, 0, kGreen.data(), 16);
    // The cursor is sampled between the two writes. It must have left the first draw's version by
    // now, and must then stay where it is for the blue write, because no draw that could read the
    // green bytes has been issued yet.
    const uint32_t secondCursor = Constants().GetSlot(0).cursor;
    Constants().WriteConstants(entry, 0, kBlue.data(), 16);
    EXPECT_NE(firstCursor, secondCursor);
    EXPECT_EQ(secondCursor, Constants().GetSlot(0).cursor) << "a second write before a draw copied again";
    Draw(triangle);
    MTLExecution::Resume();
    RunFrame();
    ASSERT_EQ(2u, DrawCount());
    EXPECT_EQ(Digest16(kRed), DigestOf(0, "fragment buffer", 0));
    EXPECT_EQ(Digest16(kBlue), DigestOf(1, "fragment buffer", 0));
    // Only TintBuffer was rewritten, but Globals lives in the same slot and moves with the same
    // cursor. The new version has to carry the untouched bytes along, or the second draw would
    // lose its red vertex tint.
    EXPECT_EQ(GlobalsDigest(kRed), DigestOf(1, "vertex buffer", 0));
}

TEST_F(MetalDrawTest, AnIdenticalSmallWriteAfterADrawNeitherCopiesNorRebinds)
{
    GfxBuffer* triangle = Triangle();
    SetDrawPrograms(kRed, kGreen);
    Draw(triangle);
    const int32_t entry =
        Constants().FindConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("TintBuffer")), 16));
    const uint32_t cursor = Constants().GetSlot(0).cursor;
    // Recording starts after the first draw, which has to bind its buffers to the fresh encoder.
    // From here on, a recorded call can only come from the writes and draws below.
    MetalRecording recording(MTLRecorder::Selectors(
        {"setFragmentBuffer:offset:atIndex:", "setFragmentBufferOffset:atIndex:", "setVertexBufferOffset:atIndex:",
         "setVertexBuffer:offset:atIndex:", "setVertexBuffers:offsets:withRange:"}));
    // SetDrawPrograms already stored green as the fragment tint, so these 16 bytes equal the
    // current ones. The false result tells the caller that nothing was written, even though a draw
    // has used this version.
    EXPECT_FALSE(Constants().WriteConstants(entry, 0, kGreen.data(), 16));
    Draw(triangle);
    EXPECT_EQ(cursor, Constants().GetSlot(0).cursor);
    // Taking the front of the call list is fine here because the message is evaluated only when
    // the expectation fails, and then the list has at least one call.
    EXPECT_TRUE(MTLRecorder::Calls().empty()) << MTLRecorder::Calls().front().ToString();
    // A changed value after the draw: a new version, reached by moving the offsets only.
    Constants().WriteConstants(entry, 0, kBlue.data(), 16);
    Draw(triangle);
    // The vertex offset moves too, although only the fragment tint changed: both entries share
    // slot 0, so a new version shifts them together. The MTLBuffer stays the same, which is why no
    // call that sets a buffer is expected.
    const std::vector<std::string> expected = {"setVertexBufferOffset:atIndex:", "setFragmentBufferOffset:atIndex:"};
    EXPECT_EQ(expected, MTLRecorder::Selectors());
    RunFrame();
    EXPECT_EQ(Digest16(kBlue), DigestOf(2, "fragment buffer", 0));
}

TEST_F(MetalDrawTest, NewBuffersAtNeighbouringIndicesGoInOneRangeCall)
{
    // Bindings are recorded on a render encoder, and this test issues no draw that would open one,
    // so it is opened by hand before the recording starts.
    Context().EnsureRenderEncoder();
    GfxBuffer* a = MakeBuffer(kGfxBufferTargetVertex, nullptr, 64);
    GfxBuffer* b = MakeBuffer(kGfxBufferTargetVertex, nullptr, 64);
    MetalRecording recording(MTLRecorder::Selectors(
        {"setVertexBuffer:offset:atIndex:", "setVertexBuffers:offsets:withRange:", "setVertexBufferOffset:atIndex:"}));
    // Neither of these two calls reaches the encoder by itself. They are held until the flush,
    // which can then join indices 3 and 4 into one call; sending them at once would record two
    // calls.
    Constants().SetBuffer(1, 3, static_cast<BufferMetal*>(a)->GetMTLBuffer(), 0, false);
    Constants().SetBuffer(1, 4, static_cast<BufferMetal*>(b)->GetMTLBuffer(), 0, false);
    Constants().FlushBufferBindings(0, 1, 2);
    const std::vector<MTLRecordedCall> calls = MTLRecorder::Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("setVertexBuffers:offsets:withRange:", calls[0].selector);
    // The third argument is the range: location 3, length 2, which covers indices 3 and 4.
    EXPECT_EQ((std::vector<double>{3, 2}), calls[0].arguments[2].numbers);
    // Only an offset moves: the offset-only call, at once.
    Constants().SetBuffer(1, 4, static_cast<BufferMetal*>(b)->GetMTLBuffer(), 16, false);
    EXPECT_EQ("setVertexBufferOffset:atIndex:", MTLRecorder::Calls().back().selector);
}

TEST_F(MetalDrawTest, ANewEncoderReceivesTheBuffersAgainAndItsFirstDrawReadsTheSameConstants)
{
    GfxBuffer* triangle = Triangle();
    RenderSurfaceMetal* other = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    SetDrawPrograms(kGreen, kBlue);
    Draw(triangle);
    // Changing the render targets ends the pass, so the second draw runs on a new encoder that
    // starts with no buffers bound. The constants are not set again in between, so the state has
    // to notice the new encoder and send its current buffers once more.
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(other));
    Draw(triangle);
    RunFrame();
    ASSERT_EQ(2u, DrawCount());
    for (size_t draw = 0; draw < 2; ++draw)
    {
        SCOPED_TRACE(draw);
        EXPECT_EQ(GlobalsDigest(kGreen), DigestOf(draw, "vertex buffer", 0));
        EXPECT_EQ(Digest16(kBlue), DigestOf(draw, "fragment buffer", 0));
    }
}

TEST_F(MetalDrawTest, ValuesAreConvertedToTheTypeTheShaderDeclares)
{
    struct Case
    {
        const char* name;
        int32_t type;
        std::vector<float> values;
        std::vector<uint8_t> bytes;
    };
    const uint16_t halfOne = 0x3C00;
    const int32_t minusOne = -1;
    // Each case gives the exact bytes in memory, low byte first. For the short case, -1.5
    // truncates to -1 and gives FF FF, while 70000 is 0x11170, whose low 16 bits 0x1170 are stored
    // as 70 11. Bools take one byte each, and negative zero counts as false. The half value 0x3C00
    // is stored as 00 3C.
    const std::vector<Case> cases = {
        {"bools", kShaderParamBool, {0.0f, 2.5f, -0.0f}, {0, 1, 0}},
        {"int truncates toward zero", kShaderParamInt, {-1.5f}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"short keeps the low 16 bits", 4, {-1.5f, 70000.0f}, {0xFF, 0xFF, 0x70, 0x11}},
        {"half", kShaderParamHalf, {1.0f}, {uint8_t(halfOne & 0xFF), uint8_t(halfOne >> 8)}},
        {"unknown codes write ints", 9, {7.9f}, {7, 0, 0, 0}},
    };
    (void)minusOne;
    GpuProgramMetal* vertex = MakeVertexProgram();
    GpuProgramParameters* layout = MakeLayout("Globals", 80, 0, {});
    SetPrograms(vertex, layout, {}, nullptr, nullptr, {});
    const int32_t entry =
        Constants().FindConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("Globals")), 80));
    ASSERT_GE(entry, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The poison makes an overlong write visible. The three bools may change only three bytes,
        // so the expected 16 bytes are 00 01 00 followed by thirteen AB. It is written again for
        // each case so that no case sees the bytes of the one before.
        const std::vector<uint8_t> poison(16, 0xAB);
        Constants().WriteConstants(entry, 16, poison.data(), 16);
        WriteConstantValues(Constants(), entry, c.type, 16, c.values.data(), uint32_t(c.values.size()));
        std::vector<uint8_t> expected = c.bytes;
        expected.resize(16, 0xAB);
        // The values were written at offset 16, so 32 bytes are read from the start of the entry
        // and the first 16 are dropped before comparing.
        const std::vector<uint8_t> seen = EntryBytes(Constants(), entry, 32);
        EXPECT_EQ(expected, std::vector<uint8_t>(seen.begin() + 16, seen.end()));
    }
    // Entry -1 writes nothing and bytes past the buffer are not written.
    WriteConstantValues(Constants(), -1, 0, 0, cases[0].values.data(), 1);
    const float big[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Offset 72 leaves 8 of the 80 bytes, room for two of the eight floats, and the call still
    // returns true. Offset 80 is the end of the buffer, so nothing fits and the result is false.
    EXPECT_TRUE(Constants().WriteConstants(entry, 72, big, sizeof(big)));
    EXPECT_FALSE(Constants().WriteConstants(entry, 80, big, 4));
}

TEST_F(MetalDrawTest, AVectorArrayRecordTakesItsWholeElementsAndWritesOnlyItsComponents)
{
    // Three float2 elements: 6 floats written from the start of the record's data, 48 bytes of block read.
    GpuProgramMetal* vertex = MakeVertexProgram();
    m_Layouts.push_back(std::make_unique<GpuProgramParameters>());
    GpuProgramParameters* layout = m_Layouts.back().get();
    const int32_t cb = layout->AddConstantBuffer("Globals", 80, 0);
    // The array starts at byte 0 with 3 elements of 2 components, and the float4 after it starts
    // at byte 64. The gap between them stays zero unless the array writes too much.
    layout->AddVectorParam("_Pairs", 0, 3, kShaderParamFloat, 2, cb, -1, nullptr);
    layout->AddVectorParam("_After", 64, 0, kShaderParamFloat, 4, cb, -1, nullptr);
    layout->MakeReady();
    std::vector<uint8_t> block;
    const auto word = [&](uint32_t value) {
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(&value),
                     reinterpret_cast<const uint8_t*>(&value) + 4);
    };
    word(0xFFFF);
    // The high half is the number of elements and the low half the index of the parameter in the
    // order it was added: 3 elements for _Pairs here, 1 element for _After further down.
    word(3u << 16 | 0);
    // Each element takes four floats in the block although it has two components, so 12 floats
    // follow. Values 1 to 6 are written and 7 to 12 are stepped over. If they were not, the next
    // header would be read from the middle of this data and _After would not get its values.
    for (int i = 0; i < 12; ++i)
    {
        const float value = float(i + 1);
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(&value),
                     reinterpret_cast<const uint8_t*>(&value) + 4);
    }
    word(1u << 16 | 1);
    for (float value : {9.0f, 8.0f, 7.0f, 6.0f})
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(&value),
                     reinterpret_cast<const uint8_t*>(&value) + 4);
    word(0xFFFF);
    for (uint32_t end : {0u, 0xFFFFFFFFu, 0u, 0u})
        word(end);
    SetPrograms(vertex, layout, block, nullptr, nullptr, {});
    const int32_t entry =
        Constants().FindConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("Globals")), 80));
    std::vector<float> seen(20);
    std::memcpy(seen.data(), EntryBytes(Constants(), entry, 80).data(), 80);
    // The seventh float is compared as well: a 0 there shows that the write stopped after 6 floats
    // and that the 7 from the block did not get through.
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6, 0}), std::vector<float>(seen.begin(), seen.begin() + 7));
    EXPECT_EQ((std::vector<float>{9, 8, 7, 6}), std::vector<float>(seen.begin() + 16, seen.end()));
}

TEST_F(MetalDrawTest, AConstantBufferSuppliedByAGraphicsBufferIsBoundAtItsPositionInsteadOfTheStates)
{
    GfxBuffer* triangle = Triangle();
    // The 20 floats fill the 80 bytes of Globals, with the tint at float 16, which is byte 64. The
    // state's own copy is never given these values, so only the supplied buffer can produce their
    // digest.
    const float supplied[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.25f, 0.125f, 1};
    GfxBuffer* globals = MakeBuffer(kGfxBufferTargetConstant, supplied, sizeof(supplied));
    GpuProgramMetal* vertex = MakeVertexProgram();
    GpuProgramMetal* fragment = MakeFragmentProgram();
    GpuProgramParameters* vertexLayout = MakeLayout("Globals", 80, 0, {{"_VertexTint", 64}});
    GpuProgramParameters* fragmentLayout = MakeLayout("TintBuffer", 16, 0, {{"_Tint", 0}});
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    sheet->SetConstantBuffer(GetPropertyID("Globals"), static_cast<BufferMetal*>(globals)->GetID(), 0, 80);
    // An unknown buffer id as a buffer parameter or a supplied constant buffer is skipped.
    sheet->SetConstantBuffer(GetPropertyID("TintBuffer"), 4000, 0, 16);
    // The fixture's Block helper only puts vectors into its sheet, so the streams are prepared
    // here from a sheet that holds the constant buffers. The sheet can be released before the
    // programs are set because the blocks are built from the streams alone.
    dynamic_array<uint8_t> vertexStream(kMemTempAlloc), fragmentStream(kMemTempAlloc);
    vertexLayout->PrepareValues(sheet, nullptr, vertexStream, 0, nullptr, nullptr);
    fragmentLayout->PrepareValues(sheet, nullptr, fragmentStream, 0, nullptr, nullptr);
    sheet->Release();
    SetPrograms(vertex, vertexLayout, std::vector<uint8_t>(vertexStream.begin(), vertexStream.end()), fragment,
                fragmentLayout, std::vector<uint8_t>(fragmentStream.begin(), fragmentStream.end()));
    const int32_t entry =
        Constants().FindConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("Globals")), 80));
    // Index 1 is the vertex stage, as in the SetBuffer calls of the other tests. With -1 the
    // state's own Globals is not bound there, so it cannot take the place of the supplied buffer
    // when the draw flushes its bindings.
    EXPECT_EQ(-1, Constants().GetEntries()[size_t(entry)].bindIndex[1]);
    Draw(triangle);
    RunFrame();
    EXPECT_EQ(MTLExecution::DigestBytes(supplied, sizeof(supplied)), DigestOf(0, "vertex buffer", 0));
}

TEST_F(MetalDrawTest, BufferAndRandomWriteIndicesOutsideTheTablesAreRefused)
{
    GfxBuffer* buffer = MakeBuffer(kGfxBufferTargetVertex, nullptr, 64);
    MTLBuffer* metal = static_cast<BufferMetal*>(buffer)->GetMTLBuffer();
    // Metal has 31 buffer indices per stage, 0 to 30, so 31 is the first one outside. Each refused
    // call must return false and log exactly one message.
    for (const int32_t index : {31, 64, -1})
    {
        SCOPED_TRACE(index);
        LogCapture capture;
        EXPECT_FALSE(Constants().SetBuffer(1, index, metal, 0, false));
        EXPECT_EQ(1u, capture.Entries().size());
    }
    for (const int32_t index : {8, -1})
    {
        SCOPED_TRACE(index);
        LogCapture capture;
        Device().SetRandomWriteTargetTexture(index, 5);
        Device().SetRandomWriteTargetBuffer(index, buffer);
        ASSERT_EQ(2u, capture.Entries().size());
        EXPECT_EQ("Random write target index out of bounds", capture.Entries()[0].message);
        EXPECT_FALSE(Device().HasActiveRandomWriteTargets());
    }
    // Index 7 is the last one accepted, next to the refused 8. This also shows that the checks for
    // no active target in the loop above were not passing just because the flag never turns on.
    Device().SetRandomWriteTargetBuffer(7, buffer);
    EXPECT_TRUE(Device().HasActiveRandomWriteTargets());
    Device().ClearRandomWriteTargets();
    EXPECT_FALSE(Device().HasActiveRandomWriteTargets());
}
} // namespace

namespace
{
// The stereo constants: the eye index (eye 2, both, written as 0) and the stereo globals image of the stereo
// block, into the programs' built-in buffers.
TEST_F(MetalDrawTest, TheStereoEyeWritesTheEyeIndexAndTheStereoGlobals)
{
    GpuProgramMetal* vertex = MakeVertexProgram();
    m_Layouts.push_back(std::make_unique<GpuProgramParameters>());
    GpuProgramParameters* layout = m_Layouts.back().get();
    layout->AddConstantBuffer("ZorvaStereoEyeIndex", 16, 3);
    layout->AddConstantBuffer("ZorvaStereoGlobals", 1088, 4);
    layout->MakeReady();
    SetPrograms(vertex, layout, {}, nullptr, nullptr, {});
    MetalConstantBufferState& state = Constants();
    // Both entries are used as indices below, and a negative one would read outside the entry
    // list, so the test stops here if the programs' buffers were not recognised.
    ASSERT_GE(state.GetEyeIndexEntry(), 0);
    ASSERT_GE(state.GetStereoGlobalsEntry(), 0);
    EXPECT_EQ(int32_t(MetalConstantBufferState::kSlotDrawCallInfo),
              state.GetEntries()[size_t(state.GetEyeIndexEntry())].kind);
    // Eye 1 comes first so that eye 0 has to overwrite a 1; starting with 0 could pass on memory
    // that was zero from the beginning.
    for (const auto& eye : {std::pair<int, int32_t>{1, 1}, {0, 0}, {2, 0}})
    {
        SCOPED_TRACE(eye.first);
        Metal().SetStereoEye(eye.first, false);
        int32_t written = -1;
        std::memcpy(&written, EntryBytes(state, state.GetEyeIndexEntry(), 4).data(), 4);
        EXPECT_EQ(eye.second, written);
    }
    const std::vector<uint8_t> globals = EntryBytes(state, state.GetStereoGlobalsEntry(), sizeof(StereoGlobals));
    EXPECT_EQ(0, std::memcmp(globals.data(), Device().GetStereoSupport().GetGlobals(1), sizeof(StereoGlobals)));
}
} // namespace
