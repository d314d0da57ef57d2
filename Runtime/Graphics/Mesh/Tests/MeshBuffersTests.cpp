// Mesh device buffers: what an upload sends (abnormal bounds refused, triangle lists of quads and strips,
// dynamic buffers updated in place), the vertex binding of a draw with additional and default streams, and
// the streamed upload from a resource file.

#include "Runtime/Graphics/Mesh/MeshUploadRequest.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace meshtest;

// Checks what meshes send to a device that counts and keeps its buffers, and what a draw then
// binds. The tests build small meshes, bring their buffers up to date through an upload, a load
// from disk or a request for the buffers, and compare the mesh's buffers record with the device's
// counters and bytes. Draws are filled from that record directly or through MeshDataRefs, which
// holds the shared data and the record by reference count. A mesh changed while such a holder
// lives moves on to new objects, so the point at which a holder is made or destroyed matters.
class MeshBuffersTest : public MeshDeviceTest
{
protected:
    // Eight vertices; sub-mesh 0 a triangle list of six indices, sub-mesh 1 the topology given.
    Mesh* NewTwoPartMesh(int32_t topology, const std::vector<uint32_t>& second)
    {
        Mesh* mesh = NewMesh();
        Vector3f positions[8];
        for (int i = 0; i < 8; ++i)
            positions[i] = Vector3f(float(i), 0, 0);
        mesh->SetVertices(positions, 8);
        mesh->SetSubMeshCount(2, false);
        // Six 16-bit indices take 12 bytes, so sub-mesh 1 starts at byte 12 of the index buffer.
        const uint32_t first[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(first, 6, 0, kPrimitiveTriangles);
        mesh->SetIndices(second.data(), uint32_t(second.size()), 1, topology);
        return mesh;
    }
    // A mesh whose colour lies in a second stream (blend-shape meshes take the split layout).
    Mesh* NewTwoStreamMesh()
    {
        Mesh* mesh = NewMesh();
        // The channel goes in before any vertex data, so the mesh already counts as a blend-shape
        // mesh when its layout is made: positions in stream 0, colours in stream 1.
        mesh->GetWriteBlendShapeData().channels.push_back(MeshBlendShapeChannel());
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        const ColorRGBA32 colors[3] = {};
        mesh->SetColors32(colors, 3);
        return mesh;
    }
};
} // namespace

TEST_F(MeshBuffersTest, AnEmptyMeshUploadsNothing)
{
    Mesh* mesh = NewMesh();
    // No UploadMeshData comes first: asking for the record is enough to get a vertex format, here
    // one without channels, while the buffer pointers stay null.
    const MeshBuffers& buffers = mesh->GetMeshBuffersRecord();
    EXPECT_EQ(0, m_Device->createdBuffers);
    EXPECT_EQ(nullptr, buffers.indexBuffer);
    EXPECT_EQ(nullptr, buffers.vertexStreams[0].buffer);
    ASSERT_NE(nullptr, buffers.vertexFormat);
    EXPECT_EQ(0u, buffers.vertexFormat->GetChannelMask());
    EXPECT_EQ(0, mesh->GetChangeFlags() & 3);
    // A draw of it binds nothing.
    MeshDrawBuffers draw;
    EXPECT_FALSE(Mesh::FillDrawBuffers(draw, mesh->GetSharedMeshData(), nullptr, buffers, nullptr,
                                       Bit(kVertexChannelPosition), nullptr, false));
    EXPECT_EQ(0u, draw.streamCount);
}

TEST_F(MeshBuffersTest, AbnormalBoundsEmptyTheMeshInsteadOfUploadingIt)
{
    Mesh* mesh = NewQuad();
    mesh->SetName("Broken");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN coordinate in the centre is enough to make the bounds abnormal, whatever the
    // vertices hold.
    mesh->SetBounds(AABB{Vector3f(nan, 0, 0), Vector3f(1, 1, 1)});
    mesh->UploadMeshData(false);
    EXPECT_EQ(1, m_Log->Count("Mesh 'Broken': abnormal mesh bounds - most likely it has some invalid vertices"));
    // The refusal clears the mesh's own copy too: no vertices, no indices, and an extent of zero
    // in place of the bad bounds.
    EXPECT_EQ(0u, mesh->GetVertexCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    EXPECT_FLOAT_EQ(0.0f, mesh->GetLocalAABB().m_Extent.x);
    // Not even one of the two buffers may have been made, so the bounds must be checked before the
    // first one is created.
    EXPECT_EQ(0, m_Device->createdBuffers);
}

TEST_F(MeshBuffersTest, QuadsAndStripsUploadTriangleListsAfterTheMeshsOwnIndices)
{
    struct Case
    {
        int32_t topology;
        std::vector<uint32_t> indices;
        std::vector<uint16_t> triangles;
        bool drawnAsTrianglesPlain;
    };
    // A quad 0 1 2 3 splits along its 0-2 diagonal into 0 1 2 and 0 2 3. In a strip every second
    // triangle has its first two corners swapped to keep the winding, so the strip's second
    // triangle is 2 1 3 and not 1 2 3.
    const Case cases[] = {
        {kPrimitiveQuads, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, true},
        {kPrimitiveTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}, false},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewTwoPartMesh(c.topology, c.indices);
        mesh->UploadMeshData(false);
        const SubMesh& subMesh = mesh->GetSubMesh(1);
        // The mesh's own 16-bit indices come first: 6 + 8 make 28 bytes for the quads, 6 + 4 make
        // 20 for the strip. The derived list begins there, so the whole buffer is 28 + 24 = 52
        // bytes for the quads and 20 + 12 = 32 for the strip.
        const uint32_t own = uint32_t(6 + c.indices.size()) * 2;
        EXPECT_EQ(own, subMesh.triangleFirstByte);
        EXPECT_EQ(uint32_t(c.triangles.size()), subMesh.triangleIndexCount);
        GfxBuffer* indexBuffer = mesh->GetMeshBuffersRecord().indexBuffer;
        ASSERT_NE(nullptr, indexBuffer);
        EXPECT_EQ(own + c.triangles.size() * 2, indexBuffer->GetSize());
        EXPECT_EQ(c.triangles, Indices16(indexBuffer, own, uint32_t(c.triangles.size())));

        // Quads always draw their list; strips only while a hull or domain program runs.
        for (bool tessellated : {false, true})
        {
            m_Device->shaderActive = tessellated;
            MeshDataRefs refs(*mesh);
            MeshDrawBuffers draw;
            MeshDrawRange range;
            ASSERT_TRUE(Mesh::PrepareSubMeshDraw(draw, range, *m_Device, refs, Bit(kVertexChannelPosition), 1, false));
            // The shader flag flips the case's plain answer. Quads draw the list at byte 28
            // without it and their own indices at byte 12 with it; the strip draws its own indices
            // at byte 12 without it and the list at byte 20 with it.
            const bool asList = c.drawnAsTrianglesPlain != tessellated;
            EXPECT_EQ(asList ? kPrimitiveTriangles : c.topology, range.topology) << c.topology << tessellated;
            EXPECT_EQ(asList ? own : 12u, range.firstByte);
            EXPECT_EQ(asList ? uint32_t(c.triangles.size()) : uint32_t(c.indices.size()), range.indexCount);
            EXPECT_EQ(indexBuffer, draw.indexBuffer);
            // A sub-mesh past the last draws the last.
            ASSERT_TRUE(Mesh::PrepareSubMeshDraw(draw, range, *m_Device, refs, Bit(kVertexChannelPosition), 9, false));
            EXPECT_EQ(asList ? own : 12u, range.firstByte);
        }
        // The last pass leaves the flag set; it is cleared so that the next case's upload starts
        // from the plain state.
        m_Device->shaderActive = false;
    }
}

TEST_F(MeshBuffersTest, SameSizedVerticesUpdateADynamicMeshsBufferAndReplaceAStaticOnes)
{
    for (bool dynamic : {false, true})
    {
        Mesh* mesh = NewQuad();
        // The mesh is marked before its first upload, so the first buffer is already made with the
        // dynamic usage that the second upload relies on.
        if (dynamic)
            mesh->MarkDynamic();
        mesh->UploadMeshData(false);
        GfxBuffer* before = mesh->GetMeshBuffersRecord().vertexStreams[0].buffer;
        ASSERT_NE(nullptr, before);
        // Read after the first upload, so the differences below belong to the second one alone.
        const int created = m_Device->createdBuffers, updated = m_Device->updatedBuffers;
        const Vector3f moved[4] = {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {3, 1, 0}};
        mesh->SetVertices(moved, 4);
        mesh->UploadMeshData(false);
        GfxBuffer* after = mesh->GetMeshBuffersRecord().vertexStreams[0].buffer;
        // A replaced buffer is counted as created: its address may be the freed one's.
        if (dynamic)
        {
            EXPECT_EQ(before, after);
        }
        // The second upload costs one creation for the static mesh and one update for the dynamic
        // mesh. The counters belong to the device and not to one buffer, so a resent index buffer
        // would raise them too.
        EXPECT_EQ(dynamic ? 0 : 1, m_Device->createdBuffers - created);
        EXPECT_EQ(dynamic ? 1 : 0, m_Device->updatedBuffers - updated);
        float x = 0;
        // The first float of stream 0 is the x of vertex 0, which moved from 0 to 2.
        std::memcpy(&x, Bytes(after).data(), 4);
        EXPECT_FLOAT_EQ(2.0f, x);
        EXPECT_EQ(dynamic ? uint32_t(kGfxBufferUsageDynamic) : uint32_t(kGfxBufferUsageStatic), after->GetDesc().usage);
        // The index buffer was not touched.
        EXPECT_EQ(0, mesh->GetChangeFlags() & 3);
    }
}

TEST_F(MeshBuffersTest, ADrawHoldsItsDataWhileTheMeshMovesOn)
{
    Mesh* mesh = NewQuad();
    mesh->UploadMeshData(false);
    // From here the record shares the mesh's data and buffers record, so the changes below must
    // not be written into either of them.
    MeshDataRefs refs(*mesh);
    GfxBuffer* recorded = refs.buffers->vertexStreams[0].buffer;
    const Vector3f moved[4] = {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {3, 1, 0}};
    mesh->SetVertices(moved, 4);
    mesh->UploadMeshData(false);
    // The mesh has a record of its own; the recorded one still names the buffer it drew with.
    EXPECT_NE(refs.buffers, &mesh->GetMeshBuffersRecord());
    EXPECT_EQ(recorded, refs.buffers->vertexStreams[0].buffer);
    EXPECT_NE(refs.sharedData, &mesh->GetSharedMeshData());
    // A count of one means the mesh has let go of both old objects and only this record keeps them
    // alive.
    EXPECT_EQ(1, refs.sharedData->GetRefCount());
    EXPECT_EQ(1, refs.buffers->GetRefCount());
    // Starting at 1 makes sure the 0 expected below was read from the old vertex data.
    float x = 1;
    std::memcpy(&x, refs.sharedData->m_VertexData.GetData(), 4);
    EXPECT_FLOAT_EQ(0.0f, x);
}

TEST_F(MeshBuffersTest, RecordsOfOneMeshHandTheirReferencesOnAndTheLastGivesThemAllBack)
{
    Mesh* mesh = NewQuad();
    mesh->UploadMeshData(false);
    Mesh* other = NewQuad();
    other->UploadMeshData(false);
    SharedMeshData& data = mesh->GetSharedMeshData();
    MeshBuffers& buffers = mesh->GetMeshBuffersRecord();
    // The counts are compared with these starting values, so the test does not depend on how many
    // references the mesh itself holds.
    const int dataCount = data.GetRefCount();
    const int buffersCount = buffers.GetRefCount();
    // Raw storage with placement new lets each record be destroyed at a chosen step, which block
    // scope could not do in this order. Every record made here needs its explicit destructor call,
    // and a slot is reused only after that call.
    alignas(MeshDataRefs) unsigned char storage[4][sizeof(MeshDataRefs)];
    MeshDataRefs* first = new (storage[0]) MeshDataRefs(*mesh);
    MeshDataRefs* second = new (storage[1]) MeshDataRefs(*mesh);
    MeshDataRefs* withAdditional = new (storage[2]) MeshDataRefs(*mesh, other);
    MeshDataRefs* third = new (storage[3]) MeshDataRefs(*mesh);
    EXPECT_EQ(dataCount + 4, data.GetRefCount());

    // A record of other objects takes nothing; one of the same objects takes all, even handed on twice.
    EXPECT_FALSE(second->PassReferencesTo(*withAdditional));
    // The second record now answers for two references of each object. Destroying the first one
    // therefore releases nothing and the count stays at four above the start.
    EXPECT_TRUE(first->PassReferencesTo(*second));
    first->~MeshDataRefs();
    EXPECT_EQ(dataCount + 4, data.GetRefCount());
    // The third record receives the second's own reference and the one taken over from the first,
    // three in all with its own. Its destructor must give back all three: the count goes from +3
    // to +0 in one step.
    EXPECT_TRUE(second->PassReferencesTo(*third));
    second->~MeshDataRefs();
    EXPECT_EQ(dataCount + 4, data.GetRefCount());
    EXPECT_EQ(buffersCount + 4, buffers.GetRefCount());
    withAdditional->~MeshDataRefs();
    EXPECT_EQ(dataCount + 3, data.GetRefCount());
    third->~MeshDataRefs();
    EXPECT_EQ(dataCount, data.GetRefCount());
    EXPECT_EQ(buffersCount, buffers.GetRefCount());

    // Records that outlive the mesh's own data free it with their last release.
    MeshDataRefs* kept = new (storage[0]) MeshDataRefs(*mesh);
    MeshDataRefs* last = new (storage[1]) MeshDataRefs(*mesh);
    const Vector3f moved[4] = {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {3, 1, 0}};
    // The two new records still hold the old data and buffers record, so the mesh moves to new
    // ones. The references named data and buffers keep naming the old objects and must not be used
    // after the last release.
    mesh->SetVertices(moved, 4);
    mesh->UploadMeshData(false);
    ASSERT_EQ(2, last->sharedData->GetRefCount());
    ASSERT_EQ(2, last->buffers->GetRefCount());
    EXPECT_TRUE(kept->PassReferencesTo(*last));
    kept->~MeshDataRefs();
    EXPECT_EQ(2, last->sharedData->GetRefCount());
    last->~MeshDataRefs(); // the sanitizer's leak check sees the old data and record freed
}

TEST_F(MeshBuffersTest, MissingChannelsReadTheDefaultStreamUnlessEverySlotIsTaken)
{
    Mesh* mesh = NewTwoStreamMesh();
    // The weights are all zero because only their presence matters: they give the mesh its third
    // stream.
    BoneWeights4 weights[3] = {};
    mesh->SetBoneWeights(weights, 3);
    mesh->UploadMeshData(false);
    const MeshBuffers& buffers = mesh->GetMeshBuffersRecord();
    ASSERT_NE(nullptr, buffers.vertexStreams[2].buffer);
    const uint32_t present = Bit(kVertexChannelPosition) | Bit(kVertexChannelColor) | kVertexChannelMaskSkin;

    MeshDrawBuffers draw;
    // The mesh has no normals, so the fourth slot, index 3, goes to the default stream.
    ASSERT_TRUE(mesh->GetMeshBuffers(draw, present | Bit(kVertexChannelNormal)));
    EXPECT_EQ(4u, draw.streamCount) << "three mesh streams and the default one";
    ASSERT_NE(nullptr, draw.declaration);
    EXPECT_EQ(3, MemoryBufferGfxDevice::ChannelsOf(draw.declaration).channels[kVertexChannelNormal].stream);

    // With an extra stream in the fourth slot a missing normal has nowhere to come from.
    GfxBufferDesc desc;
    desc.size = 36;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* extra = m_Device->CreateBuffer(desc);
    {
        // The inner scope ends the record before the buffer it names is deleted.
        MeshDataRefs refs(*mesh, nullptr, nullptr, extra);
        EXPECT_TRUE(Mesh::FillDrawBuffersFromRefs(draw, refs, present, false, true));
        EXPECT_EQ(4u, draw.streamCount);
        EXPECT_EQ(extra, draw.streams[3]);
        // The extra stream supplies this channel although the requested mask does not contain it.
        EXPECT_EQ(3, MemoryBufferGfxDevice::ChannelsOf(draw.declaration).channels[kVertexChannelTexCoord4].stream);
        // The draw still holds the result of the successful call above, so the zero and null
        // values below show that a failed fill clears it.
        EXPECT_FALSE(Mesh::FillDrawBuffersFromRefs(draw, refs, present | Bit(kVertexChannelNormal), false, true));
        EXPECT_EQ(0u, draw.streamCount);
        EXPECT_EQ(nullptr, draw.indexBuffer);
        EXPECT_EQ(nullptr, draw.declaration);
    }
    m_Device->DeleteBuffer(extra);
}

TEST_F(MeshBuffersTest, AnAdditionalStreamMeshTakesTheSlotsAfterTheStreamsAskedFor)
{
    Mesh* mesh = NewTwoStreamMesh();
    Mesh* additional = NewTwoStreamMesh();
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    additional->SetUVs(0, uvs, 2, 3);
    mesh->UploadMeshData(false);
    additional->UploadMeshData(false);
    MeshDrawBuffers draw;
    // The mesh supplies positions and colours from its two streams, slots 0 and 1. Only the
    // additional mesh has texture coordinates, and its two streams fill slots 2 and 3.
    const uint32_t requested = Bit(kVertexChannelPosition) | Bit(kVertexChannelColor) | Bit(kVertexChannelTexCoord0);
    ASSERT_TRUE(mesh->GetMeshBuffers(draw, requested, additional));
    ASSERT_EQ(4u, draw.streamCount);
    EXPECT_EQ(additional->GetMeshBuffersRecord().vertexStreams[0].buffer, draw.streams[2]);
    EXPECT_EQ(additional->GetMeshBuffersRecord().vertexStreams[1].buffer, draw.streams[3]);
    // The texture coordinates come from the additional mesh's second stream.
    EXPECT_EQ(3, MemoryBufferGfxDevice::ChannelsOf(draw.declaration).channels[kVertexChannelTexCoord0].stream);
}

TEST_F(MeshBuffersTest, AStreamedMeshUploadsTheFileBytesInDeviceFormats)
{
    Mesh* mesh = NewQuad();
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    mesh->SetColors32(colors, 4);
    // The file holds other positions than the mesh's, behind 8 bytes of something else.
    struct Stored
    {
        float position[3];
        uint8_t color[4];
    };
    std::string file(8, 'x');
    for (int v = 0; v < 4; ++v)
    {
        // Positions start at 100 so that a value read back from the device can be told apart from
        // the quad's own.
        Stored vertex = {{float(v) + 100.0f, 0, 0}, {colors[v].r, colors[v].g, colors[v].b, colors[v].a}};
        file.append(reinterpret_cast<const char*>(&vertex), sizeof(vertex));
    }
    m_Folder.WriteFile("mesh.resS", file);
    // Twelve bytes of position and four of colour: the records written to the file must match this
    // stride, or the upload would read them shifted.
    ASSERT_EQ(16u, mesh->GetVertexData().GetStream(0).stride);
    // Four records of 16 bytes make the 64 bytes to read, starting behind the 8 filler bytes.
    mesh->GetStreamData() = StreamingInfo{8, 64, core::string((m_Folder.Path() + "/mesh.resS").c_str())};
    // PostRead leaves the upload pending, and AwakeFromLoad completes it. The buffers are looked
    // at only after both.
    mesh->PostRead();
    EXPECT_TRUE(mesh->HasAsyncUpload());
    EXPECT_FALSE(mesh->HasVertexData()) << "streamed bytes never reach the mesh";
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(mesh->HasAsyncUpload());
    EXPECT_EQ(0, m_Log->Count("Failed loading async data for mesh"));

    const MeshBuffers& buffers = mesh->GetMeshBuffersRecord();
    ASSERT_NE(nullptr, buffers.vertexStreams[0].buffer);
    ASSERT_NE(nullptr, buffers.indexBuffer);
    const std::vector<uint8_t> vertices = Bytes(buffers.vertexStreams[0].buffer);
    // The stride comes from the record and not from the file's 16 bytes, since the converted
    // colours take more room.
    const uint32_t stride = buffers.vertexStreams[0].stride;
    EXPECT_EQ(stride * 4, vertices.size());
    // The device reads no byte colours here: they arrive as floats.
    EXPECT_EQ(kVertexFormatFloat32, mesh->GetVertexData().GetChannel(kVertexChannelColor).format);
    float x = 0, green = 0;
    // Vertex 3 was written as 3 + 100. The green read next is the second float of vertex 1's
    // colour, 255 in the file and 1.0 after conversion.
    std::memcpy(&x, vertices.data() + stride * 3, 4);
    std::memcpy(&green, vertices.data() + stride + mesh->GetVertexData().GetChannel(kVertexChannelColor).offset + 4, 4);
    EXPECT_FLOAT_EQ(103.0f, x);
    EXPECT_FLOAT_EQ(1.0f, green);
    // The file holds vertices only; the indices are the quad's own.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), Indices16(buffers.indexBuffer, 0, 6));

    // A draw binds the streamed buffers.
    MeshDrawBuffers draw;
    ASSERT_TRUE(mesh->GetMeshBuffers(draw, Bit(kVertexChannelPosition) | Bit(kVertexChannelColor)));
    EXPECT_EQ(buffers.vertexStreams[0].buffer, draw.streams[0]);

    // Its stored form keeps the layout and the file, without bytes.
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteObjectToVector(*mesh, stored, kNoTransferInstructionFlags);
    Mesh* read = ProduceMesh();
    ReadObjectFromVector(*read, stored, kNoTransferInstructionFlags);
    EXPECT_EQ(4u, read->GetVertexCount());
    EXPECT_FALSE(read->HasVertexData());
    EXPECT_EQ(mesh->GetStreamData().path, read->GetStreamData().path);
    EXPECT_EQ(0, m_Log->Count("stores no vertex bytes"));
}

TEST_F(MeshBuffersTest, AStreamedReadThatFailsLeavesTheMeshWithoutBuffers)
{
    struct Case
    {
        const char* file;
        std::string bytes;
        uint32_t size;
    };
    // Four positions of 12 bytes need 48. The first case asks for that much from a file that does
    // not exist; the second asks for just the 20 bytes its file has, so it is the layout that they
    // fall short of.
    const Case cases[] = {
        {"missing.resS", "", 48},
        // Fewer bytes than the layout of four 12-byte vertices needs.
        {"short.resS", std::string(20, '\0'), 20},
    };
    for (const Case& c : cases)
    {
        // An empty string means that no file is written.
        if (!c.bytes.empty())
            m_Folder.WriteFile(c.file, c.bytes);
        Mesh* mesh = NewQuad();
        mesh->GetStreamData() = StreamingInfo{0, c.size, core::string((m_Folder.Path() + "/" + c.file).c_str())};
        mesh->PostRead();
        mesh->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1, m_Log->Count("Failed loading async data for mesh")) << c.file;
        EXPECT_EQ(nullptr, mesh->GetMeshBuffersRecord().vertexStreams[0].buffer);
        EXPECT_EQ(0u, mesh->GetVertexCount());
        MeshDrawBuffers draw;
        EXPECT_FALSE(Mesh::FillDrawBuffers(draw, mesh->GetSharedMeshData(), nullptr, mesh->GetMeshBuffersRecord(),
                                           nullptr, Bit(kVertexChannelPosition), nullptr, false));
        // The message is expected once per case, so the log has to be emptied before the next one.
        m_Log->Clear();
    }
}

TEST_F(MeshBuffersTest, AMeshThatLetGoOfItsCopyStoresNoBytes)
{
    Mesh* mesh = NewQuad();
    mesh->SetIsReadable(false);
    mesh->UploadMeshData(true);
    // The mesh must really have dropped its copy here, otherwise the stored form would hold a
    // complete quad and the read below would find nothing amiss.
    ASSERT_FALSE(mesh->HasVertexData());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*mesh, bytes, kNoTransferInstructionFlags);
    // Read back, its sub-mesh names indices the form does not hold: the mesh is emptied, not left pointing
    // past its data.
    Mesh* copy = ProduceMesh();
    ReadObjectFromVector(*copy, bytes, kNoTransferInstructionFlags);
    EXPECT_EQ(0u, copy->GetVertexCount());
    EXPECT_TRUE(copy->GetIndexBuffer().empty());
    EXPECT_EQ(1, m_Log->Count("has sub-mesh index ranges or indices outside its index and vertex data"));
}
