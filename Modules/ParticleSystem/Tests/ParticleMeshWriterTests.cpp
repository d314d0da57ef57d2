// Mesh particles on known meshes and particles: which meshes a job takes and how many particles fit the
// device's index budget; each particle's matrices (pivot, mirror flip, ended particles, rotation axes, the
// Facing and Velocity bases); the vertex copies (missing texture coordinates, mesh colours, sheet frames); and
// the writer's indices, which stop where the budget ends.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace particlemeshtest
{
using namespace ParticleGeometry;

// Owns the meshes that NewMesh makes and hands out buffers of identical resting particles, so a
// test changes only the fields it is about. Accepted meshes go in a four-slot array,
// PrepareMeshParticleData sizes the job from them, and ReleaseMeshParticleData ends each
// preparation.
class ParticleMeshTest : public particletest::ParticleSimulationTest
{
protected:
    void TearDown() override
    {
        // The meshes go before the base fixture's own teardown, while what that fixture set up
        // still stands.
        for (Mesh* mesh : m_Meshes)
            DeleteObjectAndUnregister(mesh);
        particletest::ParticleSimulationTest::TearDown();
    }
    // A mesh of `vertices` vertices along x and one triangle a three of them.
    Mesh* NewMesh(uint32_t vertices, bool wideIndices = false)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions(vertices);
        for (uint32_t i = 0; i < vertices; ++i)
            positions[i] = Vector3f(float(i), 0, 0);
        mesh->SetVertices(positions.data(), vertices);
        if (wideIndices)
            mesh->SetIndexFormat(kMeshIndexFormat32);
        mesh->SetSubMeshCount(1, true);
        // Vertices left over after the last whole triangle get no index: 40000 vertices give 39999
        // indices, and 4 give 3. The expected index counts below rely on this.
        std::vector<uint32_t> indices(vertices - vertices % 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint32_t(i);
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    static std::unique_ptr<ParticleBuffer> Particles(size_t count)
    {
        auto buffer = std::make_unique<ParticleBuffer>(kMemParticles);
        buffer->SetCount(count);
        for (size_t i = 0; i < count; ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                buffer->position[a][i] = 0.0f;
                buffer->velocity[a][i] = 0.0f;
                buffer->animatedVelocity[a][i] = 0.0f;
            }
            buffer->startSize[0][i] = 1.0f;
            buffer->rotation[2][i] = 0.0f;
            buffer->agePercent[i] = 10.0f;
            buffer->invStartLifetime[i] = 1.0f;
            buffer->color[i] = 0xFFFFFFFFu;
            // The seed is the one value that differs between particles (1, 7920, 15839 and so on).
            // It is fixed by the index, so every run of a test sees the same particles.
            buffer->randomSeed[i] = uint32_t(i * 7919 + 1);
        }
        // Runs after the particles are written. Tests that change fields later often call it again
        // before building matrices.
        buffer->FillSpareElements();
        return buffer;
    }

    LogCapture m_Log;
    std::vector<Mesh*> m_Meshes;
};

// A renderer's strip conversions, all empty unless a test fills one.
struct StripLists
{
    // List k belongs to the accepted mesh in slot k. A filled list takes the place of that mesh's
    // own indices.
    dynamic_array<uint32_t> lists[4] = {dynamic_array<uint32_t>(kMemTempAlloc), dynamic_array<uint32_t>(kMemTempAlloc),
                                        dynamic_array<uint32_t>(kMemTempAlloc), dynamic_array<uint32_t>(kMemTempAlloc)};
};

// The fixed part of the warning. The numbers that follow it in the log are matched separately, by
// each case's own text.
const char* const kTooManyVertices = "Mesh particle system has too many vertices - some particles will be ignored";

// A copy is taken only while the running vertex total stays below 65535. With 40000 vertices the
// first copy fits and the second would make 80000, so one of five is taken. A mesh of exactly
// 65535 already reaches the limit: no copy is taken, nothing is logged, and the preparation still
// returns true.
TEST_F(ParticleMeshTest, TheVertexBudgetTakesParticlesInOrderUntilTheNextWouldReachIt)
{
    struct Case
    {
        const char* name;
        uint32_t meshVertices;
        size_t particles;
        bool wide;
        uint32_t expectedVertices;
        uint8_t expectedFormat;
        const char* warning;
    };
    const Case cases[] = {
        {"one of five fits", 40000, 5, false, 40000, 0, "(200000 exceeds limit of 65535)"},
        {"not even the first fits", 65535, 2, false, 0, 0, nullptr},
        {"all fit", 300, 200, false, 60000, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // The log keeps the lines of earlier cases, so each case compares against the count before
        // it.
        const int before = m_Log.Count(kTooManyVertices);
        Mesh* accepted[4] = {NewMesh(c.meshVertices), nullptr, nullptr, nullptr};
        const StripLists strips;
        std::unique_ptr<ParticleBuffer> particles = Particles(c.particles);
        ParticleMeshData mesh;
        EXPECT_TRUE(PrepareMeshParticleData(accepted, strips.lists, *particles, false, mesh)) << c.name;
        EXPECT_EQ(c.expectedVertices, mesh.vertexCount) << c.name;
        // The integer division gives the number of copies, and each copy brings the mesh's whole
        // triangles: 40000 / 40000 * 39999 = 39999, and 60000 / 300 * 300 = 60000.
        EXPECT_EQ(c.expectedVertices / c.meshVertices * (c.meshVertices - c.meshVertices % 3), mesh.indexCount)
            << c.name;
        EXPECT_EQ(c.expectedFormat, mesh.indexFormat) << c.name;
        if (c.warning != nullptr)
        {
            EXPECT_EQ(before + 1, m_Log.Count(kTooManyVertices)) << c.name;
            EXPECT_EQ(1, m_Log.Count(c.warning)) << c.name;
        }
        else
            EXPECT_EQ(before, m_Log.Count(kTooManyVertices)) << c.name;
        ReleaseMeshParticleData(mesh);
    }
}

// One ParticleMeshData serves all the preparations in turn, so each is released before the next
// one fills it.
TEST_F(ParticleMeshTest, IndexFormatsAndTheMeshesAJobTakes)
{
    const StripLists none;
    // 300 particles of a 16-bit mesh of 300 vertices reach 90000: a 32-bit device takes 32-bit indices.
    std::unique_ptr<ParticleBuffer> many = Particles(300);
    Mesh* small[4] = {NewMesh(300), nullptr, nullptr, nullptr};
    ParticleMeshData mesh;
    EXPECT_TRUE(PrepareMeshParticleData(small, none.lists, *many, true, mesh));
    EXPECT_EQ(1, mesh.indexFormat);
    // Only the job's output format widens; the entry keeps the 16-bit format in which the mesh's
    // own indices are stored.
    EXPECT_EQ(0, mesh.entries[0].indexFormat);
    EXPECT_EQ(90000u, mesh.vertexCount);
    ReleaseMeshParticleData(mesh);
    // A strip's converted list is 32-bit: a 16-bit device cannot draw it.
    StripLists strips;
    // The strip 0 1 2 3 as two triangles, the second with its first two corners swapped to keep
    // the winding.
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    strips.lists[0].assign(triangles, triangles + 6);
    std::unique_ptr<ParticleBuffer> one = Particles(1);
    Mesh* strip[4] = {NewMesh(4), nullptr, nullptr, nullptr};
    EXPECT_FALSE(PrepareMeshParticleData(strip, strips.lists, *one, false, mesh));
    // The mesh itself stores 3 indices, so 6 shows that the count comes from the converted list.
    // The entry is filled in although the job was refused, and is released like the others.
    EXPECT_EQ(6u, mesh.entries[0].indexCount);
    EXPECT_EQ(1, mesh.entries[0].indexFormat);
    ReleaseMeshParticleData(mesh);
    EXPECT_TRUE(PrepareMeshParticleData(strip, strips.lists, *one, true, mesh));
    ReleaseMeshParticleData(mesh);
    // Accepted meshes [A, B, none, D]: the job takes A and B.
    Mesh* gap[4] = {NewMesh(3), NewMesh(6), nullptr, NewMesh(9)};
    EXPECT_TRUE(PrepareMeshParticleData(gap, none.lists, *one, false, mesh));
    // The first empty slot ends the list, so D is left out although its slot is filled.
    EXPECT_EQ(2u, mesh.meshCount);
    EXPECT_EQ(nullptr, mesh.entries[2].data);
    ReleaseMeshParticleData(mesh);
    EXPECT_EQ(0u, mesh.meshCount);
}

MeshMatrixInputs WorldInputs()
{
    // Everything not set below stays zero: no flip, no pivot offset, and a camera at the origin.
    // With the world axes as basis and unit scale, a resting particle's matrix shows its own size
    // and place alone.
    MeshMatrixInputs in;
    std::memset(static_cast<void*>(&in), 0, sizeof(in));
    in.basis[0] = Vector3f(1, 0, 0);
    in.basis[1] = Vector3f(0, 1, 0);
    in.basis[2] = Vector3f(0, 0, 1);
    in.simulationToWorld.SetIdentity();
    in.scale = Vector3f(1, 1, 1);
    in.viewUp = Vector3f(0, 1, 0);
    return in;
}

// Compares axis by axis. Callers widen the tolerance to 1e-4 where a quarter turn goes through the
// sine and cosine of a rounded pi.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what, float tolerance = 1e-5f)
{
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(expected[a], actual[a], tolerance) << what << " axis " << a;
}

// One set of inputs is reused throughout, so each part sets the flip or pivot it needs and leaves
// the rest as the part before left it.
TEST_F(ParticleMeshTest, MatricesPlaceSizeFlipAndPivotTheMesh)
{
    std::unique_ptr<ParticleBuffer> b = Particles(64);
    for (size_t i = 0; i < 64; ++i)
    {
        b->position[0][i] = 1.0f;
        b->startSize[0][i] = 2.0f;
    }
    // Position and size were changed after Particles had filled the spare elements, so they are
    // filled again.
    b->FillSpareElements();
    MeshMatrixInputs in = WorldInputs();
    MeshParticleMatrices m;
    // No flip never mirrors; a whole flip mirrors every axis of (nearly) every particle, the same each time.
    int mirrored = 0;
    for (size_t i = 0; i < 64; ++i)
    {
        BuildMeshParticleMatrices(m, in, *b, i);
        EXPECT_GT(m.axisX.x, 0.0f);
        EXPECT_GT(m.axisY.y, 0.0f);
        EXPECT_GT(m.axisZ.z, 0.0f);
    }
    in.flip = Vector3f(1, 1, 1);
    for (size_t i = 0; i < 64; ++i)
    {
        BuildMeshParticleMatrices(m, in, *b, i);
        // Counts a particle only when all three axes are mirrored; one mirrored on x alone would
        // not count.
        mirrored += m.axisX.x < 0.0f && m.axisY.y < 0.0f && m.axisZ.z < 0.0f ? 1 : 0;
        MeshParticleMatrices again;
        BuildMeshParticleMatrices(again, in, *b, i);
        // Building the matrices again gives the same sign, so the flip is fixed for a particle and
        // does not flicker from frame to frame.
        EXPECT_EQ(m.axisX.x, again.axisX.x);
    }
    EXPECT_EQ(64, mirrored);
    // Half the particles mirror x alone.
    in.flip = Vector3f(0.5f, 0, 0);
    int half = 0;
    for (size_t i = 0; i < 64; ++i)
    {
        BuildMeshParticleMatrices(m, in, *b, i);
        half += m.axisX.x < 0.0f ? 1 : 0;
        EXPECT_GT(m.axisY.y, 0.0f);
    }
    // A share of 0.5 should mirror about 32 of 64. The bounds are wide because the seeds decide
    // the exact number, and they still rule out none and all.
    EXPECT_GT(half, 16);
    EXPECT_LT(half, 48);
    // Pivot (0, 0, 1) on bounds 3 deep: minus the depth along the mesh's own z, times its size.
    in.flip = Vector3f(0, 0, 0);
    in.pivotOffset = Vector3f(0, 0, -3.0f);
    BuildMeshParticleMatrices(m, in, *b, 0);
    // The particle's x of 1 is kept, and z is the offset times the size: 2 * -3 = -6.
    ExpectNear(Vector3f(1, 0, -6), m.translation, "pivot");
    ExpectNear(Vector3f(0, 0, 2), m.axisZ, "sized z axis");
    // The normal axes keep length 1 while the placed axes have length 2, so a particle's size does
    // not change its lighting.
    ExpectNear(Vector3f(0, 0, 1), m.normalZ, "normal matrix without size");
    // An ended particle collapses onto its world position.
    b->agePercent[0] = 100.0f;
    // The matrix lifts the particle from (1, 0, 0) to (1, 5, 0). The pivot offset of -3 is still
    // set but adds nothing, because the collapsed axes scale it to zero.
    in.simulationToWorld.SetTranslate(Vector3f(0, 5, 0));
    BuildMeshParticleMatrices(m, in, *b, 0);
    ExpectNear(Vector3f(0, 0, 0), m.axisX, "ended x");
    ExpectNear(Vector3f(0, 0, 0), m.axisZ, "ended z");
    ExpectNear(Vector3f(1, 5, 0), m.translation, "ended position");
}

// The same particle goes through three builders. The plain one uses the given basis, while the
// Velocity and Facing ones derive their forward axis, which normalZ shows.
TEST_F(ParticleMeshTest, RotationAxesAndTheFacingAndVelocityBases)
{
    std::unique_ptr<ParticleBuffer> b = Particles(1);
    MeshMatrixInputs in = WorldInputs();
    MeshParticleMatrices m;
    // A quarter turn about z without axes of rotation; about y when the particle's axis is zero.
    b->rotation[2][0] = float(M_PI) * 0.5f;
    BuildMeshParticleMatrices(m, in, *b, 0);
    ExpectNear(Vector3f(0, 1, 0), m.axisX, "about z", 1e-4f);
    // Makes the axis arrays, which have to exist before they are written. From here on the
    // particle turns about its own axis and no longer about z.
    b->EnsureAxisOfRotation();
    for (int a = 0; a < 3; ++a)
        b->axisOfRotation[a][0] = 0.0f;
    b->FillSpareElements();
    BuildMeshParticleMatrices(m, in, *b, 0);
    // A quarter turn about +y carries +x to -z.
    ExpectNear(Vector3f(0, 0, -1), m.axisX, "zero axis turns about y", 1e-4f);
    // The rotation is cleared so that the checks below see the alignment's basis alone.
    b->rotation[2][0] = 0.0f;
    b->FillSpareElements();
    // Velocity alignment: at rest it faces +z; moving straight up, its right axis falls back to +x.
    BuildMeshParticleMatricesVelocity(m, in, *b, 0);
    ExpectNear(Vector3f(0, 0, 1), m.normalZ, "at rest");
    ExpectNear(Vector3f(1, 0, 0), m.normalX, "at rest, right");
    // This motion is parallel to the view's up vector, so the two give no direction for a right
    // axis and the fallback has to supply one.
    b->velocity[1][0] = 3.0f;
    b->FillSpareElements();
    BuildMeshParticleMatricesVelocity(m, in, *b, 0);
    ExpectNear(Vector3f(0, 1, 0), m.normalZ, "upwards");
    ExpectNear(Vector3f(1, 0, 0), m.normalX, "upwards, right");
    // Facing: from the camera to the particle, or +z when the camera stands on it.
    in.cameraPosition = Vector3f(0, 0, -4);
    // Particle minus camera is (0, 0, 0) - (0, 0, -4) = (0, 0, 4), which normalises to +z. The
    // velocity of 3 upwards is still set and has no effect here.
    BuildMeshParticleMatricesFacing(m, in, *b, 0);
    ExpectNear(Vector3f(0, 0, 1), m.normalZ, "facing");
    in.cameraPosition = Vector3f(3, 0, 0);
    BuildMeshParticleMatricesFacing(m, in, *b, 0);
    ExpectNear(Vector3f(-1, 0, 0), m.normalZ, "facing from the side");
    // The difference now has no length and cannot be normalised, so this covers the fallback
    // direction.
    in.cameraPosition = Vector3f(0, 0, 0);
    BuildMeshParticleMatricesFacing(m, in, *b, 0);
    ExpectNear(Vector3f(0, 0, 1), m.normalZ, "camera on the particle");
}

// Mirrors the bytes EmitMeshVertices writes for a target with normal, colour and two UV sets: 12 +
// 12 + 4 + 8 + 16 = 52. The members must keep this order. The second set's last two floats are the
// blend towards the next frame and the frame position.
struct CopiedVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t color;
    float uv0[2];
    float uv1[4];
};

// One target is built up step by step: first plain copies, then mesh colours, then a grid sheet,
// then sprite frames. The mesh colours and sheet settings stay on for the later steps.
TEST_F(ParticleMeshTest, VertexCopiesTintRepeatTexturesAndShowSheetFrames)
{
    Mesh* mesh = NewMesh(3);
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    mesh->SetUVs(0, uvs, 2, 3);
    MeshParticleMatrices m = {};
    m.axisX = m.normalX = Vector3f(1, 0, 0);
    m.axisY = m.normalY = Vector3f(0, 1, 0);
    m.axisZ = m.normalZ = Vector3f(0, 0, 1);
    m.translation = Vector3f(0, 0, 5);
    MeshVertexTarget target = {};
    target.normal = target.color = true;
    target.uvSets = 2;
    target.frameCount = 1.0f;
    // A mismatch stops the test here, before bytes of another layout are read as CopiedVertex.
    ASSERT_EQ(sizeof(CopiedVertex), MeshVertexStride(target));
    std::vector<CopiedVertex> out(3);
    uint8_t* cursor = reinterpret_cast<uint8_t*>(out.data());
    EmitMeshVertices(mesh->GetSharedMeshData(), target, m, 0x80FF4020u, 0.0f, cursor);
    // The cursor is passed by reference and advanced past the three vertices, 3 * 52 = 156 bytes,
    // so that the next copy can follow on. Each later call therefore sets it back to the start
    // first.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(out.data() + 3), cursor);
    ExpectNear(Vector3f(1, 0, 5), out[1].position, "placed");
    // Without mesh colours the particle's colour is exact; without UV1 the second set repeats UV0.
    EXPECT_EQ(0x80FF4020u, out[1].color);
    // Vertex 1 has UV0 (1, 0). The blend beside the repeated set is 0 because no sheet is playing
    // yet.
    EXPECT_EQ(1.0f, out[1].uv1[0]);
    EXPECT_EQ(0.0f, out[1].uv1[1]);
    EXPECT_EQ(0.0f, out[1].uv1[2]);
    const ColorRGBA32 black[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    mesh->SetColors32(black, 3);
    cursor = reinterpret_cast<uint8_t*>(out.data());
    EmitMeshVertices(mesh->GetSharedMeshData(), target, m, 0xFFFFFFFFu, 0.0f, cursor);
    // The mesh's colour multiplies the particle's: opaque white times zero is zero in all four
    // channels, alpha included.
    EXPECT_EQ(0u, out[0].color);

    // A 2 x 2 grid at the last frame: UV0 shows frame 3 (right bottom), UV1 the cell below the grid.
    target.sheet = true;
    target.flags = 2u | 2u << kFlagTilesYShift | 3u << kFlagUVChannelShift;
    target.frameCount = 4.0f;
    cursor = reinterpret_cast<uint8_t*>(out.data());
    // 0.99 of 4 frames is 3.96: frame 3, blended 0.96 towards frame 4. Frame 3 is column 1 of the
    // lower row, so vertex 1's (1, 0) lands at (1, 0). Frame 4 would start a third row, which puts
    // the same vertex at (0.5, -0.5); a grid's next frame is neither wrapped nor held.
    EmitMeshVertices(mesh->GetSharedMeshData(), target, m, 0xFFFFFFFFu, 0.99f, cursor);
    EXPECT_FLOAT_EQ(1.0f, out[1].uv0[0]);
    EXPECT_FLOAT_EQ(0.0f, out[1].uv0[1]);
    EXPECT_FLOAT_EQ(0.5f, out[1].uv1[0]);
    EXPECT_FLOAT_EQ(-0.5f, out[1].uv1[1]);
    EXPECT_NEAR(0.96f, out[1].uv1[2], 1e-5f);
    EXPECT_NEAR(3.96f, out[1].uv1[3], 1e-5f);
    // Sprite frames: the next frame of the last is the last.
    const float sprites[2][8] = {{0, 0, 0.5f, 0.5f, 0, 0, 1, 1}, {0.5f, 0.5f, 1, 1, 0, 0, 1, 1}};
    target.spriteFrames = &sprites[0][0];
    // 0.75 of 2 frames is 1.5, so frame 1 shows and the next would be 2, past the end. Both sets
    // then use the second rectangle, from 0.5 to 1: u = 1 stays 1, and v = 0 becomes 0.5.
    target.spriteFrameCount = 2;
    target.frameCount = 2.0f;
    cursor = reinterpret_cast<uint8_t*>(out.data());
    EmitMeshVertices(mesh->GetSharedMeshData(), target, m, 0xFFFFFFFFu, 0.75f, cursor);
    EXPECT_FLOAT_EQ(1.0f, out[1].uv0[0]);
    EXPECT_FLOAT_EQ(1.0f, out[1].uv1[0]);
    EXPECT_FLOAT_EQ(0.5f, out[0].uv1[1]);
}

// A job of one World-aligned mesh over the particles, before an unrotated view at the origin.
void MeshJob(GeometryJobData& job, ParticleBuffer& particles, ParticleSystemModuleSet& modules)
{
    // The job only points at the particles and modules, so the caller keeps both alive until the
    // geometry is written.
    job.particles = &particles;
    job.modules = &modules;
    job.particleCount = uint32_t(particles.GetCount());
    ComputeCameraTransforms(job.frame, Matrix4x4f::identity, Quaternionf::identity(), Matrix4x4f::identity,
                            Quaternionf::identity());
    job.frame.emitterScale = Vector3f(1, 1, 1);
    job.frame.flags = 1u | 1u << kFlagTilesYShift;
    job.settings.renderMode = ParticleSystemRenderer::kMesh;
    job.settings.renderAlignment = ParticleSystemRenderer::kAlignWorld;
    job.settings.allowRoll = true;
    // Sets the default layout. A test that wants custom streams or instance records builds its
    // layout after calling MeshJob, or this would overwrite it.
    BuildVertexLayout(nullptr, 0, false, job.settings.layout);
}

// The check is made against the mesh's own vertex count, one triangle at a time: a single bad
// index collapses all three corners, although the first one, 0, is valid.
TEST_F(ParticleMeshTest, TrianglesIndexingPastTheirMeshCollapse)
{
    Mesh* broken = NewMesh(3);
    const uint32_t indices[6] = {0, 1, 2, 0, 7, 4000000000u};
    // The format is widened before the indices are set, because 4000000000 does not fit in 16
    // bits.
    broken->SetIndexFormat(kMeshIndexFormat32);
    broken->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0,
                       Mesh::kIndicesDontCheckRange | Mesh::kIndicesDontRecalculateBounds);
    Mesh* accepted[4] = {broken, nullptr, nullptr, nullptr};
    const StripLists none;
    std::unique_ptr<ParticleBuffer> particles = Particles(2);
    std::unique_ptr<ParticleSystemModuleSet> modules = std::make_unique<ParticleSystemModuleSet>(kMemParticles);
    GeometryJobData job;
    // The job is cleared before PrepareMeshParticleData fills job.mesh; clearing it later would
    // lose what the preparation had stored.
    std::memset(static_cast<void*>(&job), 0, sizeof(job));
    ASSERT_TRUE(PrepareMeshParticleData(accepted, none.lists, *particles, true, job.mesh));
    MeshJob(job, *particles, *modules);
    ASSERT_EQ(12u, job.mesh.indexCount);
    std::vector<uint8_t> vertices(job.mesh.vertexCount * 36);
    std::vector<uint32_t> written(12, 99);
    GenerateParticleGeometry(job, vertices.data(), written.data());
    // The bad triangle shrinks to the first vertex of its own copy: 0 for the first particle and 3
    // for the second, whose vertices start there. The index count stays 12, so later copies keep
    // their places.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 0, 0, 3, 4, 5, 3, 3, 3}), written);
    ReleaseMeshParticleData(job.mesh);
}

// The particle has a different value on each axis and a quarter turn, so a swapped axis or a
// missed rotation shows up in the streams.
TEST_F(ParticleMeshTest, CustomStreamsCarryEachVertexsUVAndIndexAndTheParticlesFrame)
{
    Mesh* mesh = NewMesh(3);
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    mesh->SetUVs(0, uvs, 2, 3);
    Mesh* accepted[4] = {mesh, nullptr, nullptr, nullptr};
    const StripLists none;
    std::unique_ptr<ParticleBuffer> particles = Particles(1);
    particles->position[0][0] = 1.0f;
    particles->position[1][0] = 2.0f;
    particles->position[2][0] = 3.0f;
    particles->velocity[0][0] = 2.0f;
    particles->rotation[2][0] = float(M_PI) * 0.5f;
    particles->FillSpareElements();
    std::unique_ptr<ParticleSystemModuleSet> modules = std::make_unique<ParticleSystemModuleSet>(kMemParticles);
    GeometryJobData job;
    std::memset(static_cast<void*>(&job), 0, sizeof(job));
    ASSERT_TRUE(PrepareMeshParticleData(accepted, none.lists, *particles, false, job.mesh));
    MeshJob(job, *particles, *modules);
    const uint8_t streams[] = {kStreamPosition, kStreamColor,    kStreamUV,    kStreamCornerIndex,
                               kStreamCenter,   kStreamVelocity, kStreamSpeed, kStreamMeshIndex};
    BuildVertexLayout(streams, int(sizeof(streams)), true, job.settings.layout);
    job.settings.useCustomVertexStreams = true;
    const ParticleVertexLayout& layout = job.settings.layout;
    // Each vertex starts with 16 bytes, a position of 12 and a colour of 4, and the stream data
    // follows. The layout's slots are byte offsets counted from there.
    ASSERT_EQ(16u + layout.streamDataSize, MeshVertexStride(MeshVertexTargetOf(layout)));
    const uint32_t stride = layout.stride;
    std::vector<uint8_t> vertices(3 * stride);
    std::vector<uint16_t> indices(3);
    GenerateParticleGeometry(job, vertices.data(), indices.data());
    auto read = [&](int vertex, int offset, int n)
    {
        std::vector<float> values(static_cast<size_t>(n));
        // The vertices are raw bytes, so the floats are copied out and not read through a cast
        // pointer.
        std::memcpy(values.data(), vertices.data() + size_t(vertex) * stride + 16 + size_t(offset), size_t(n) * 4);
        return values;
    };
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ((std::vector<float>{uvs[2 * j], uvs[2 * j + 1]}), read(j, layout.uvSlot, 2)) << j;
        // For a mesh the corner stream holds the vertex's index within the mesh.
        EXPECT_EQ(std::vector<float>{float(j)}, read(j, layout.cornerSlot, 1)) << j;
        // The centre, velocity and speed are the particle's, the same on every vertex.
        const std::vector<float> centre = read(j, layout.centerSlot, 3);
        ExpectNear(Vector3f(1, 2, 3), Vector3f(centre[0], centre[1], centre[2]), "centre");
        const std::vector<float> velocity = read(j, layout.velocitySlot, 3);
        // The particle's velocity (2, 0, 0) arrives turned a quarter about z, as (0, 2, 0). Its
        // length, the speed, stays 2.
        ExpectNear(Vector3f(0, 2, 0), Vector3f(velocity[0], velocity[1], velocity[2]), "velocity turned", 1e-4f);
        EXPECT_NEAR(2.0f, read(j, layout.speedSlot, 1)[0], 1e-5f);
        EXPECT_EQ(0.0f, read(j, layout.meshIndexSlot, 1)[0]);
    }
    // The mesh's second vertex (1, 0, 0), turned a quarter about z, placed at the particle.
    float position[3];
    std::memcpy(position, vertices.data() + stride, 12);
    // The turn carries (1, 0, 0) to (0, 1, 0), and adding the particle's (1, 2, 3) gives (1, 3,
    // 3).
    ExpectNear(Vector3f(1, 3, 3), Vector3f(position[0], position[1], position[2]), "position", 1e-4f);
    ReleaseMeshParticleData(job.mesh);
}

// The job still counts three particles while space is reserved for two, so the writer has to find
// the end by the same rule as the preparation. If the two disagreed, the third copy would run past
// the buffers.
TEST_F(ParticleMeshTest, TheWriterStopsWhereTheVertexBaseWouldReachTheBudget)
{
    // Three copies of 21845 vertices make exactly 65535: the third is not drawn.
    Mesh* accepted[4] = {NewMesh(21845), nullptr, nullptr, nullptr};
    const StripLists none;
    std::unique_ptr<ParticleBuffer> particles = Particles(3);
    std::unique_ptr<ParticleSystemModuleSet> modules = std::make_unique<ParticleSystemModuleSet>(kMemParticles);
    GeometryJobData job;
    std::memset(static_cast<void*>(&job), 0, sizeof(job));
    ASSERT_TRUE(PrepareMeshParticleData(accepted, none.lists, *particles, false, job.mesh));
    ASSERT_EQ(43690u, job.mesh.vertexCount);
    MeshJob(job, *particles, *modules);
    const uint32_t stride = MeshVertexStride(MeshVertexTargetOf(job.settings.layout));
    ASSERT_EQ(36u, stride);
    // One more vertex and index than reserved, to see nothing past the range changes.
    std::vector<uint8_t> vertices((job.mesh.vertexCount + 1) * stride, 0xAB);
    std::vector<uint16_t> indices(job.mesh.indexCount + 1, 0xABAB);
    // A mesh of 21845 vertices has 21843 indices, the last being 21842. The second copy adds its
    // base of 21845, giving 43687.
    const uint16_t expectedLast = uint16_t(21842 + 21845);
    GenerateParticleGeometry(job, vertices.data(), indices.data());
    EXPECT_EQ(0u, indices[0]);
    // The second copy's indices follow directly after the first's 21843 and start at its own first
    // vertex.
    EXPECT_EQ(21845u, indices[21843]);
    EXPECT_EQ(expectedLast, indices[job.mesh.indexCount - 1]);
    EXPECT_EQ(0xABABu, indices[job.mesh.indexCount]);
    EXPECT_EQ(0xAB, vertices[job.mesh.vertexCount * stride]);
    // The second copy starts at x = 0 again, where the particle is.
    float x;
    std::memcpy(&x, vertices.data() + 21845 * stride, 4);
    EXPECT_EQ(0.0f, x);
    ReleaseMeshParticleData(job.mesh);
}
// A record starts with a matrix of 48 bytes. Colour adds 4 if it is listed, and then come the
// streams the mesh cannot supply: 48 + 4 + 4 = 56 by default, 48 + 16 + 12 = 76 for custom data
// and a centre. An unknown code is reported and skipped, and the colour after it still counts: 52.
TEST_F(ParticleMeshTest, InstanceRecordsHoldTheMatrixColourAndWhatTheMeshDoesNot)
{
    struct Case
    {
        const char* name;
        // InstanceRecordSize gets no length, so every list ends with kStreamEnd.
        std::vector<uint8_t> streams;
        uint32_t size, streamBytes;
        int errors;
    };
    const Case cases[] = {
        {"default", {kStreamPosition, kStreamColor, kStreamSheetFrame, kStreamEnd}, 56, 4, 0},
        {"what the mesh supplies adds nothing",
         {kStreamPosition, kStreamNormal, kStreamTangent, kStreamColor, kStreamUV, kStreamUV4, kStreamEnd}, 52, 0, 0},
        {"custom data and a centre",
         {kStreamPosition, kStreamCustom1X + 3, kStreamCenter, kStreamEnd}, 48 + 16 + 12, 28, 0},
        {"an unknown code", {kStreamPosition, 50, kStreamColor, kStreamEnd}, 52, 0, 1},
    };
    for (const Case& c : cases)
    {
        const int before = m_Log.Count("Unexpected Particle System vertex stream (50)");
        // Starts at a value no case expects, so a call that left it unwritten would fail.
        uint32_t streamBytes = 99;
        EXPECT_EQ(c.size, InstanceRecordSize(c.streams.data(), streamBytes)) << c.name;
        EXPECT_EQ(c.streamBytes, streamBytes) << c.name;
        EXPECT_EQ(before + c.errors, m_Log.Count("Unexpected Particle System vertex stream (50)")) << c.name;
    }
}

// The same pointer goes through every call: null makes the first buffer, too few records or
// another record size replaces it, and the test deletes the last one. After 800 and 1000
// particles, a frame of 900 keeps the 1000 records.
TEST_F(ParticleMeshTest, TheInstanceBufferGrowsForMoreParticlesAndOtherwiseStays)
{
    Mesh* accepted[4] = {NewMesh(3), nullptr, nullptr, nullptr};
    const StripLists none;
    ParticleVertexLayout layout;
    BuildInstanceLayout(nullptr, 0, false, layout);
    ComputeBuffer* buffer = nullptr;
    struct Step
    {
        size_t particles;
        bool replaced;
    };
    for (const Step& step : {Step{800, true}, Step{1000, true}, Step{900, false}})
    {
        std::unique_ptr<ParticleBuffer> particles = Particles(step.particles);
        ParticleMeshData mesh;
        ASSERT_TRUE(PrepareMeshParticleData(accepted, none.lists, *particles, false, mesh, true));
        // The instanced set-up reserves no copies and says nothing about the vertex budget.
        EXPECT_EQ(0u, mesh.vertexCount);
        PrepareInstancedMeshData(mesh, *particles, layout, false, 0, buffer);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(56u, buffer->GetStride());
        // A replaced buffer holds exactly the particles; a kept one stays at its larger count. (An address
        // compare would not do: the allocator may hand the same address to the new buffer.)
        EXPECT_EQ(step.replaced ? step.particles : 1000u, buffer->GetCount()) << step.particles;
        EXPECT_EQ(uint32_t(step.particles), mesh.entries[0].instanceCount);
        EXPECT_EQ(56u, mesh.instanceStride);
        EXPECT_EQ(1, mesh.instanced);
        ReleaseMeshParticleData(mesh);
    }
    // Another record size replaces it too.
    ParticleVertexLayout custom;
    const uint8_t streams[] = {kStreamPosition, kStreamColor, kStreamCustom1X + 3};
    BuildInstanceLayout(streams, 3, true, custom);
    std::unique_ptr<ParticleBuffer> particles = Particles(10);
    ParticleMeshData mesh;
    ASSERT_TRUE(PrepareMeshParticleData(accepted, none.lists, *particles, false, mesh, true));
    PrepareInstancedMeshData(mesh, *particles, custom, false, 0, buffer);
    // 48 + 4 + 16 = 68 bytes. Ten particles would fit in the 1000 records, so the stride alone
    // forces the new buffer.
    EXPECT_EQ(68u, buffer->GetStride());
    ReleaseMeshParticleData(mesh);
    ZORVA_DELETE(buffer, kMemParticles);
}

// Each particle's x and the low bits of its colour hold its index, so a record tells which
// particle it came from.
TEST_F(ParticleMeshTest, EachMeshsInstanceRecordsFormOneRunInDrawingOrder)
{
    Mesh* accepted[4] = {NewMesh(3), NewMesh(6), NewMesh(9), nullptr};
    const StripLists none;
    const size_t count = 12;
    std::unique_ptr<ParticleBuffer> particles = Particles(count);
    for (size_t i = 0; i < count; ++i)
    {
        particles->position[0][i] = float(i);
        particles->color[i] = 0xFF000000u | uint32_t(i);
    }
    std::unique_ptr<ParticleSystemModuleSet> modules = std::make_unique<ParticleSystemModuleSet>(kMemParticles);
    GeometryJobData job;
    std::memset(static_cast<void*>(&job), 0, sizeof(job));
    ASSERT_TRUE(PrepareMeshParticleData(accepted, none.lists, *particles, false, job.mesh, true));
    MeshJob(job, *particles, *modules);
    BuildInstanceLayout(nullptr, 0, false, job.settings.layout);
    ComputeBuffer* buffer = nullptr;
    PrepareInstancedMeshData(job.mesh, *particles, job.settings.layout, false, job.frame.flags, buffer);
    ASSERT_EQ(3u, job.mesh.meshCount);
    std::vector<uint32_t> expected[3];
    // Sorts the particles by the mesh each one picks, keeping buffer order within a mesh. The
    // record of a run is checked against this order.
    for (size_t i = 0; i < count; ++i)
        expected[GetParticleMeshIndex(3, *particles, i)].push_back(uint32_t(i));
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(expected[k].size(), job.mesh.entries[k].instanceCount) << k;
    // One record more than the particles, to see nothing past them is written.
    std::vector<uint32_t> words((count + 1) * 14, 0xABABABABu);
    // Instances are drawn with the mesh's own indices, so no index output is passed.
    GenerateParticleGeometry(job, words.data(), nullptr);
    size_t record = 0;
    for (int k = 0; k < 3; ++k)
        for (uint32_t particle : expected[k])
        {
            // A record is 14 words: three axes of three floats, the translation from word 9, the
            // colour in word 12 and the sheet frame in word 13.
            const uint32_t* w = words.data() + record * 14;
            float axisX, x;
            std::memcpy(&axisX, w, 4);
            std::memcpy(&x, w + 9, 4);
            EXPECT_EQ(1.0f, axisX) << "record " << record;
            EXPECT_EQ(float(particle), x) << "record " << record << " of mesh " << k;
            EXPECT_EQ(0xFF000000u | particle, w[12]) << "record " << record;
            // Without sheet animation the frame word is 0.
            EXPECT_EQ(0u, w[13]) << "record " << record;
            ++record;
        }
    EXPECT_EQ(0xABABABABu, words[count * 14]);
    ReleaseMeshParticleData(job.mesh);
    ZORVA_DELETE(buffer, kMemParticles);
}
} // namespace particlemeshtest
