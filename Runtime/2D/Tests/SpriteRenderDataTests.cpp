// Sprite render data: the quad, copy-on-write of the shared geometry, the legacy stored geometry, device
// buffers and draw descriptions, channel writes, and loaded geometry that leaves its data.

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/2D/Tests/StoredSpriteLayout.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

namespace
{
using namespace spritetest;

// Builds sprite geometry by hand, through sprite creation and from stored forms, then checks the
// vertices, indices, device buffers and draw ranges that result. The hand-built draw tests follow
// one order: take the writable record, size it, add a submesh, release it, upload, and then ask
// for the draw description. The record is shared by reference count, and a write while someone
// else holds it goes to a copy, so each reference taken has to be released. The stored-form tests
// read into a sprite and compare what arrives.
class SpriteRenderDataTest : public SpriteTest
{
};

TEST_F(SpriteRenderDataTest, AQuadSpansTheRectAroundThePivotWithItsUVTransform)
{
    Texture2D* texture = NewOpaqueTexture(128, 64);
    // The rect is 64 by 32 pixels at 32 per unit, so 2 by 1 units; the centred pivot puts the
    // corners at plus and minus 1 and 0.5.
    Sprite* sprite = NewSprite(texture, Rectf(16, 8, 64, 32), Vector2f(0.5f, 0.5f), 32);
    const SpriteRenderData& rd = sprite->GetRenderData();
    const std::vector<Vector3f> positions = Positions(*rd.GetSharedData());
    const Vector3f expected[4] = {{-1, 0.5f, 0}, {1, 0.5f, 0}, {-1, -0.5f, 0}, {1, -0.5f, 0}};
    ASSERT_EQ(4u, positions.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], positions[i]) << i;
    // The two triangles share the edge between vertices 1 and 2.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), Indices(*rd.GetSharedData()));
    EXPECT_EQ(32.0f, rd.uvTransform.x);
    // The offset is the pivot's place in the texture, 16 + 0.5 * 64, or 48. A corner at x = -1
    // then maps to -1 * 32 + 48, which is 16, the rect's left edge.
    EXPECT_EQ(16.0f + 32.0f, rd.uvTransform.y);
    EXPECT_EQ(32.0f, rd.uvTransform.z);
    EXPECT_EQ(8.0f + 16.0f, rd.uvTransform.w);
    ASSERT_EQ(1u, rd.GetSharedData()->m_SubMeshes.size());
    EXPECT_EQ(6u, rd.GetSharedData()->m_SubMeshes[0].indexCount);

    // Preparing writes the corner texture coordinates of the rect and uploads once.
    EXPECT_TRUE(rd.NeedsUVRefresh());
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    EXPECT_TRUE(sprite->IsRenderDataReady());
    const std::vector<Vector2f> uvs = UVs(*rd.GetSharedData());
    // Vertex 0 is the top left corner, at pixel (16, 40), and vertex 3 the bottom right, at (80,
    // 8); each is divided by the texture's 128 by 64.
    EXPECT_FLOAT_EQ(16.0f / 128, uvs[0].x);
    EXPECT_FLOAT_EQ(40.0f / 64, uvs[0].y);
    EXPECT_FLOAT_EQ(80.0f / 128, uvs[3].x);
    EXPECT_FLOAT_EQ(8.0f / 64, uvs[3].y);
    // Kept as the base for the second call, which must not add to it.
    const size_t created = m_Device.CountCalls(kGfxOpCreateBuffer);
    EXPECT_EQ(2u, created) << "one vertex and one index buffer";
    sprite->PrepareRenderData(true);
    EXPECT_EQ(created, m_Device.CountCalls(kGfxOpCreateBuffer)) << "nothing flagged, nothing uploaded";
}

TEST_F(SpriteRenderDataTest, WritingOneOfTwoHoldersCopiesTheRecordAndLeavesTheOtherUntouched)
{
    Texture2D* texture = NewOpaqueTexture(64, 64);
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 64);
    SpriteRenderData& rd = sprite->GetRenderData();
    // Takes a second reference beside the sprite's own, so the next write can no longer happen in
    // place.
    SharedMeshData* held = rd.AcquireSharedData();
    EXPECT_EQ(2, held->GetRefCount());
    const std::vector<Vector2f> before = UVs(*held);

    // Preparing writes texture coordinates, and that write sets off the copy.
    ASSERT_TRUE(sprite->PrepareRenderData(false));
    EXPECT_NE(held, rd.GetSharedData()) << "the writer works on a copy";
    // After the split each record has a single holder: the sprite has the copy, the test the old
    // one.
    EXPECT_EQ(1, rd.GetSharedData()->GetRefCount());
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(before, UVs(*held)) << "the held record did not change";
    // Proves that the preparation did write; otherwise the unchanged held record would show
    // nothing.
    EXPECT_NE(before, UVs(*rd.GetSharedData()));
    held->Release();

    // The device-buffer record too: a holder keeps the old record, the writer gets a new one.
    MeshBuffers* buffers = rd.GetGPUBuffers();
    // Keeps the old record alive past the invalidation. If it were freed, the new one could be
    // given the same address and comparing the pointers would mean nothing.
    buffers->AddRef();
    rd.InvalidateGPUBuffers();
    EXPECT_NE(buffers, rd.GetGPUBuffers());
    buffers->Release();
}

TEST_F(SpriteRenderDataTest, IndexCountZeroUploadsNoIndexBufferAndDrawsNothing)
{
    // Declared before the render data, so it is destroyed after it and outlives the buffers made
    // on it.
    GLESTestDevice gles(8, 8);
    ASSERT_TRUE(gles.IsValid());
    SpriteRenderData rd;
    SharedMeshData* data = rd.GetWritableSharedData();
    ResizeSpriteGeometryVertices(*data, 3);
    // The index count is left at its default while the vertex count is set, so there are vertices
    // to upload but nothing to draw.
    SubMesh subMesh;
    subMesh.vertexCount = 3;
    data->m_SubMeshes.push_back(subMesh);
    data->Release();
    rd.UploadGPUBuffers();
    EXPECT_EQ(nullptr, rd.GetGPUBuffers()->indexBuffer);
    // The vertex buffer is still created; only the index side is skipped.
    EXPECT_NE(nullptr, rd.GetGPUBuffers()->vertexStreams[0].buffer);
    MeshDrawBuffers draw;
    MeshDrawRange range;
    EXPECT_FALSE(
        GetSpriteMeshDrawBuffers(*rd.GetSharedData(), *rd.GetGPUBuffers(), kSpriteVertexChannels, draw, range, false));
}

TEST_F(SpriteRenderDataTest, LoadedIndicesOutsideTheVerticesOrRangesPastTheIndicesDrawNothingAndVertexWindowsAreKept)
{
    struct Case
    {
        const char* what;
        uint16_t badIndex;
        uint32_t subMeshIndexCount;
    };
    // With three vertices, index 2 is the last valid one and 3 the first invalid. The last case
    // asks for six indices where three exist.
    const Case cases[] = {{"complete", 2, 3}, {"an index at the vertex count", 3, 3}, {"a range past the data", 2, 6}};
    GLESTestDevice gles(8, 8);
    ASSERT_TRUE(gles.IsValid());
    for (const Case& c : cases)
    {
        // A fresh record for each case, so no buffer or submesh is carried over, and it is gone
        // before the device is.
        SpriteRenderData rd;
        SharedMeshData* data = rd.GetWritableSharedData();
        ResizeSpriteGeometryVertices(*data, 3);
        ResizeSpriteGeometryIndices(*data, 3);
        const uint16_t indices[3] = {0, 1, c.badIndex};
        std::memcpy(data->m_IndexBuffer.data(), indices, sizeof(indices));
        SubMesh subMesh;
        subMesh.indexCount = c.subMeshIndexCount;
        subMesh.vertexCount = 3;
        data->m_SubMeshes.push_back(subMesh);
        // The test's reference is returned before the upload, leaving rd as the only holder.
        data->Release();
        rd.UploadGPUBuffers();
        MeshDrawBuffers draw;
        MeshDrawRange range;
        const bool complete = c.badIndex == 2 && c.subMeshIndexCount == 3;
        EXPECT_EQ(complete, IsSpriteGeometryComplete(*rd.GetSharedData())) << c.what;
        // The draw description must refuse the same geometry as the completeness check, or a bad
        // index would reach the device.
        EXPECT_EQ(complete, GetSpriteMeshDrawBuffers(*rd.GetSharedData(), *rd.GetGPUBuffers(), kSpriteVertexChannels,
                                                     draw, range, false))
            << c.what;
        if (complete)
        {
            EXPECT_EQ(3u, range.indexCount);
            EXPECT_EQ(1u, draw.streamCount);
            EXPECT_NE(nullptr, draw.declaration);
            EXPECT_EQ(0u, range.firstVertex);
            EXPECT_EQ(3u, range.vertexCount);
        }
    }

    // A loaded vertex window past the vertices: the sprite draws, counting only the vertices it has.
    struct Window
    {
        uint32_t first, count, drawnFirst, drawnCount;
    };
    // A window is cut to the three vertices there are. The huge count becomes 3; first 2 with
    // count 5 leaves one vertex, 3 - 2; first 7 is pulled back to 3, which leaves none.
    for (const Window& w : {Window{0, 3674210308u, 0, 3}, Window{2, 5, 2, 1}, Window{7, 1, 3, 0}})
    {
        SpriteRenderData rd;
        SharedMeshData* data = rd.GetWritableSharedData();
        ResizeSpriteGeometryVertices(*data, 3);
        ResizeSpriteGeometryIndices(*data, 3);
        const uint16_t indices[3] = {0, 1, 2};
        std::memcpy(data->m_IndexBuffer.data(), indices, sizeof(indices));
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.firstVertex = w.first;
        subMesh.vertexCount = w.count;
        data->m_SubMeshes.push_back(subMesh);
        data->Release();
        rd.UploadGPUBuffers();
        MeshDrawBuffers draw;
        MeshDrawRange range;
        ASSERT_TRUE(GetSpriteMeshDrawBuffers(*rd.GetSharedData(), *rd.GetGPUBuffers(), kSpriteVertexChannels, draw,
                                             range, false))
            << w.count;
        // The index count stays whole even when the window is cut to nothing, so cutting it does
        // not shorten the draw.
        EXPECT_EQ(3u, range.indexCount);
        EXPECT_EQ(w.drawnFirst, range.firstVertex) << w.first;
        EXPECT_EQ(w.drawnCount, range.vertexCount) << w.count;
    }
}

TEST_F(SpriteRenderDataTest, LoadedPositionsOfAnotherFormatAreLaidOutAgainBeforeSpriteCodeWrites)
{
    SpriteRenderData rd;
    SharedMeshData* data = rd.GetWritableSharedData();
    // A copy of the default formats in which only the position changes, to half floats.
    ChannelFormats halfFormats = DefaultChannelFormats;
    halfFormats.channels[kVertexChannelPosition] = FormatAndDimension{kVertexFormatFloat16, 3};
    // Adds normals as well, a channel outside the sprite set, so the resize below has both a
    // format and a channel to put right.
    data->m_VertexData.Resize(3, kSpriteVertexChannels | (1u << kVertexChannelNormal), 0, SingleStreamLayout,
                              halfFormats);
    EXPECT_FALSE(HasSpriteChannelFormats(data->m_VertexData));
    ResizeSpriteGeometryVertices(*data, 4);
    EXPECT_TRUE(HasSpriteChannelFormats(data->m_VertexData));
    EXPECT_EQ(kSpriteVertexChannels, data->m_VertexData.GetChannelMask());
    // Three floats of position take 12 bytes and two of texture coordinate 8, which makes 20; a
    // normal left behind would make the stride larger.
    EXPECT_EQ(20u, data->m_VertexData.GetStream(0).stride);
    data->Release();
}

TEST_F(SpriteRenderDataTest, ChannelWritesAddTheChannelAndRefuseUnknownChannels)
{
    SpriteRenderData rd;
    SharedMeshData* data = rd.GetWritableSharedData();
    ResizeSpriteGeometryVertices(*data, 2);
    const ColorRGBA32 colours[2] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
    SetSpriteChannelData(*data, kVertexChannelColor, colours, 2);
    ASSERT_TRUE(data->m_VertexData.HasChannel(kVertexChannelColor));
    // Reads the second vertex, so a write that ignored the stride between vertices would show.
    const VertexChannelPointer colour = data->m_VertexData.GetChannelPointer(kVertexChannelColor, 1);
    EXPECT_EQ(0, std::memcmp(colour.data, &colours[1], 4));

    // One record carries four weights followed by four bone indices, so a single write has to fill
    // two channels.
    BoneWeights4 weights[2] = {{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}, {{1, 0, 0, 0}, {3, 0, 0, 0}}};
    SetSpriteChannelData(*data, kVertexChannelBlendWeights, weights, 2);
    EXPECT_TRUE(data->m_VertexData.HasChannel(kVertexChannelBlendWeights));
    EXPECT_TRUE(data->m_VertexData.HasChannel(kVertexChannelBlendIndices)) << "weights and indices go together";

    LogCapture log;
    for (int32_t channel : {13, 14, -1})
        SetSpriteChannelData(*data, channel, weights, 2);
    // Each refused write logs once, and none of the three is dropped in silence.
    EXPECT_EQ(3, log.Count("Trying to write to an invalid channel from Sprite"));
    data->Release();
}

TEST_F(SpriteRenderDataTest, VersionOneGeometryBecomesOneTriangleSubMesh)
{
    storedsprite::StoredSprite stored;
    stored.rd.MakeTriangle();
    Sprite* sprite = Track(CreateObjectFromCode<Sprite>());
    // The conversion happens while reading: the stored object has the old layout, and the sprite
    // ends up with the current one.
    ReadFromStoredLayout(stored, *sprite, "Sprite");

    const SharedMeshData& data = *sprite->GetRenderData().GetSharedData();
    // The winding of 0, 2, 1 is carried over as stored and not sorted.
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1}), Indices(data));
    ASSERT_EQ(3u, data.GetVertexCount());
    EXPECT_EQ(kSpriteVertexChannels, data.m_VertexData.GetChannelMask());
    EXPECT_EQ(Vector3f(1, 0, 0), Positions(data)[1]);
    EXPECT_EQ(Vector2f(2, 0.5f), UVs(data)[2]);
    ASSERT_EQ(1u, data.m_SubMeshes.size());
    // The single submesh must cover all three indices and all three vertices, or part of the old
    // geometry would not be drawn.
    EXPECT_EQ(3u, data.m_SubMeshes[0].indexCount);
    EXPECT_EQ(3u, data.m_SubMeshes[0].vertexCount);
    EXPECT_EQ(kPrimitiveTriangles, data.m_SubMeshes[0].topology);
    EXPECT_EQ(Rectf(1, 2, 3, 4), sprite->GetRenderData().textureRect);
    EXPECT_EQ(Rectf(0, 0, 16, 16), sprite->GetRect());
    EXPECT_EQ("old", std::string(sprite->GetName()));
}

TEST_F(SpriteRenderDataTest, VersionTwoSkinOfTheVertexCountAddsBoneChannels)
{
    // Three entries match the triangle's vertices and two do not. A skin of the wrong length is
    // left out, but the triangle itself must still load.
    for (size_t skinCount : {size_t(3), size_t(2)})
    {
        storedsprite::StoredSprite stored;
        stored.rd.version = 2;
        stored.rd.MakeTriangle();
        // The entries' contents are not set, so the checks below look only at whether the channels
        // exist.
        stored.rd.skin.resize_uninitialized(skinCount);
        Sprite* sprite = Track(CreateObjectFromCode<Sprite>());
        ReadFromStoredLayout(stored, *sprite, "Sprite");
        const SharedMeshData& data = *sprite->GetRenderData().GetSharedData();
        ASSERT_EQ(3u, data.GetVertexCount());
        EXPECT_EQ((std::vector<uint16_t>{0, 2, 1}), Indices(data));
        const bool skinned = skinCount == 3;
        EXPECT_EQ(skinned, data.m_VertexData.HasChannel(kVertexChannelBlendWeights)) << skinCount;
        EXPECT_EQ(skinned, data.m_VertexData.HasChannel(kVertexChannelBlendIndices)) << skinCount;
        // New channels change the vertex layout, so the existing positions have to be moved into
        // it.
        EXPECT_EQ(Vector3f(0, 1, 0), Positions(data)[2]) << "the positions survive the added channels";
    }
}

TEST_F(SpriteRenderDataTest, TheFastStoredFormRoundTripsAndACloneRebuildsItsUVs)
{
    Texture2D* texture = NewOpaqueTexture(64, 64);
    // Rect, pivot and border differ from those of the receiving sprite below, so equal values
    // afterwards can only come from the read.
    Sprite* source =
        NewSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.25f, 0.5f), 32, Sprite::kMeshFullRect, Vector4f(1, 2, 3, 4));
    // Preparing before writing puts the finished texture coordinates into the stored bytes.
    ASSERT_TRUE(source->PrepareRenderData(false));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*source, bytes);

    for (TransferInstructionFlags flags : {TransferInstructionFlags(0), TransferInstructionFlags(TransferCopyInMemory)})
    {
        // Prepared first: a file read keeps the flags as they were, a clone sets them.
        Sprite* copy = NewSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8);
        // Clears the refresh flag, so that a flag found set at the end must have been set by the
        // read.
        ASSERT_TRUE(copy->PrepareRenderData(true));
        MemoryCacheReader cache(bytes);
        // Reading has to end exactly at the last byte; a field missing or added on one side would
        // shift it.
        ASSERT_EQ(bytes.size(), ReadObjectFast(*copy, cache, 0, bytes.size(), flags));
        EXPECT_EQ(source->GetRect(), copy->GetRect());
        EXPECT_EQ(source->GetPivot(), copy->GetPivot());
        EXPECT_EQ(source->GetBorder().w, copy->GetBorder().w);
        // Holds for both passes, since the coordinates are part of the stored bytes. A clone has
        // them too and is only marked to compute them again.
        EXPECT_EQ(UVs(*source->GetRenderData().GetSharedData()), UVs(*copy->GetRenderData().GetSharedData()));
        EXPECT_EQ(Indices(*source->GetRenderData().GetSharedData()), Indices(*copy->GetRenderData().GetSharedData()));
        EXPECT_EQ(flags == TransferCopyInMemory, copy->GetRenderData().NeedsUVRefresh());
    }
}
} // namespace
