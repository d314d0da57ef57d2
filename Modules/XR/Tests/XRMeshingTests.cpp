// The meshing kind: its allocators carving and adopting a provider's arrays, the interface entries, the
// provider record, and the generation requests that Stop ends and Shutdown waits for, on the background queue.

#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/Tests/XRScriptListeners.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace xrscripttest
{
// The one list that the script callbacks' calls are recorded in. It outlives a single test, so the
// fixture clears it, and tests clear it again between their own steps.
std::vector<std::string>& Seen();
}

namespace
{
using namespace xrtest;

// Distance in bytes, with -1 for a null pointer, so that an absent array cannot be mistaken for
// one at offset 0. Both pointers must lie in the same block.
int64_t OffsetFrom(const void* base, const void* pointer)
{
    return pointer == nullptr ? -1 : static_cast<const uint8_t*>(pointer) - static_cast<const uint8_t*>(base);
}

// Arrays lie back to back without padding: 12 bytes a vertex for positions and normals, 16 for
// tangents, 8 for uvs, 4 for colors, then the indices. With 20 vertices and every attribute that
// gives 240, 480, 800, 960 and 1040, and three 4-byte indices end it at 1052.
TEST(XRMeshDataAllocatorTest, AllocateMeshCarvesTheArraysOfOneBufferThatOnlyGrows)
{
    constexpr uint32_t N = kXRMeshAttributeNormals, T = kXRMeshAttributeTangents, U = kXRMeshAttributeUVs,
                       C = kXRMeshAttributeColors;
    struct Case
    {
        const char* what;
        // A mask on top of what is requested; an array is carved only for a bit set in both.
        // Colors and normals requested with normals and uvs allowed leave just the normals.
        uint32_t allowed;
        uint64_t vertices, indices;
        int32_t indexFormat;
        uint32_t requested;
        // False when the size in bytes does not fit in 64 bits; AllocateMesh then returns null.
        bool answers;
        // Capacity after this row, not the size it needs. Rows share one allocator, so the value
        // depends on the rows before it and their order matters.
        uint64_t capacity;
        uint32_t attributes;
        // Offsets from the positions: normals, tangents, uvs, colors, indices (-1 for none).
        int64_t offsets[5];
    };
    // In the second row, ten vertices take 120 bytes each for positions and normals and 80 for
    // uvs, and six 2-byte indices bring it to 332. The next two rows need 108 and 104 bytes, so
    // the capacity stays 332. Index format 7 gets no index array, though its count of 9 is still
    // recorded. In the overflow rows the sizes are chosen to wrap: 24 bytes times 2^62 is a
    // multiple of 2^64 and would look like 0.
    const Case cases[] = {
        {"nothing at all", N | U, 0, 0, 0, 0, true, 0, 0, {-1, -1, -1, -1, -1}},
        {"normals, uvs and 16-bit indices", N | U, 10, 6, 0, N | U, true, 332, N | U, {120, -1, 240, -1, 320}},
        {"colors that are not allowed", N | U, 4, 3, 1, C | N, true, 332, N, {48, -1, -1, -1, 96}},
        {"an index format of neither size",
         N | T | U | C,
         2,
         9,
         7,
         N | T | U | C,
         true,
         332,
         N | T | U | C,
         {24, 48, 80, 96, -1}},
        {"every array, larger",
         N | T | U | C,
         20,
         3,
         1,
         N | T | U | C,
         true,
         1052,
         N | T | U | C,
         {240, 480, 800, 960, 1040}},
        {"counts whose size overflows", N, uint64_t(1) << 62, 0, 0, N, false, 1052, 0, {-1, -1, -1, -1, -1}},
        {"indices whose size overflows", 0, 1, uint64_t(1) << 63, 1, 0, false, 1052, 0, {-1, -1, -1, -1, -1}},
    };
    // Shared by all rows, which is what lets them test reuse and growth.
    ZorvaXRMeshDataAllocator allocator;
    const void* grown = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Must come before AllocateMesh, which applies the mask to the attributes requested.
        allocator.SetAllowedAttributes(c.allowed);
        const void* before = allocator.GetBuffer();
        MeshDescription* published = allocator.AllocateMesh(c.vertices, c.indices, c.indexFormat, c.requested, 0x7A6);
        EXPECT_EQ(c.capacity, allocator.GetBufferCapacity());
        EXPECT_EQ(c.attributes, allocator.GetAttributes());
        if (!c.answers)
        {
            EXPECT_EQ(nullptr, published);
            EXPECT_EQ(before, allocator.GetBuffer());
            // A failed request keeps the block but clears the working description, so the arrays
            // of the previous row cannot be taken for its result.
            EXPECT_EQ(nullptr, allocator.GetWorkingDescription().positions);
            continue;
        }
        // The provider receives the published description. The engine keeps a separate working
        // one, and the two are equal until the provider changes its own.
        ASSERT_EQ(&allocator.GetPublishedDescription(), published);
        const MeshDescription& working = allocator.GetWorkingDescription();
        EXPECT_EQ(0, std::memcmp(&working, published, sizeof(MeshDescription)));
        EXPECT_EQ(allocator.GetBuffer(), working.positions);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(working.positions) % 16);
        EXPECT_TRUE(allocator.IsEngineOwned());
        EXPECT_EQ(c.vertices, working.vertexCount);
        EXPECT_EQ(c.indices, working.indexCount);
        EXPECT_EQ(c.indexFormat, working.indexFormat);
        EXPECT_EQ(0x7A6, working.meshTag);
        const void* arrays[5] = {working.normals, working.tangents, working.uvs, working.colors, working.indices};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.offsets[i], OffsetFrom(working.positions, arrays[i])) << i;
        // A request that fits reuses the block.
        if (grown != nullptr && c.capacity == 332)
        {
            EXPECT_EQ(grown, allocator.GetBuffer());
        }
        if (c.capacity == 332)
            grown = allocator.GetBuffer();
    }
}

// With SetMesh the provider hands over its own arrays. The mask then filters the working
// description only, while the published one keeps all that was given.
TEST(XRMeshDataAllocatorTest, SetMeshAdoptsTheProvidersArraysButOnlyTheAllowedOnes)
{
    ZorvaXRMeshDataAllocator allocator;
    allocator.SetAllowedAttributes(kXRMeshAttributeUVs | kXRMeshAttributeColors);
    // Gives the allocator a block first, so that the end of the test can check that adopting
    // foreign arrays does not release it.
    ASSERT_NE(nullptr, allocator.AllocateMesh(4, 0, 0, kXRMeshAttributeUVs, 0));
    const void* buffer = allocator.GetBuffer();
    Vector3f positions[3], normals[3];
    float uvs[6];
    uint16_t indices[3] = {0, 1, 2};
    MeshDescription description = {};
    description.positions = positions;
    description.normals = normals;
    description.uvs = uvs;
    description.indices = indices;
    description.vertexCount = 3;
    description.indexCount = 3;
    description.meshTag = 9;
    allocator.SetMesh(description);

    const MeshDescription& working = allocator.GetWorkingDescription();
    EXPECT_EQ(positions, working.positions);
    EXPECT_EQ(nullptr, working.normals);
    EXPECT_EQ(uvs, working.uvs);
    EXPECT_EQ(static_cast<void*>(indices), working.indices);
    // Colors are allowed too, but the description has no color array, so only the uv bit is set.
    EXPECT_EQ(uint32_t(kXRMeshAttributeUVs), allocator.GetAttributes());
    EXPECT_EQ(normals, allocator.GetPublishedDescription().normals);
    // False marks the current arrays as the provider's, as opposed to ones carved from the
    // allocator's block.
    EXPECT_FALSE(allocator.IsEngineOwned());
    // The block waits for the next engine-allocated mesh.
    EXPECT_EQ(buffer, allocator.GetBuffer());
}

// Null handles are accepted by the table's entries, and a provider may leave functions out: a null
// function gets the default, so the stored record has a callable function in each place.
TEST(XRMeshInterfaceTest, TheEntriesSizeInfoListsIgnoreNullsAndTakePartialProviders)
{
    const XRMeshSubsystemInterface& table = GetXRMeshSubsystemInterface();
    dynamic_array<MeshInfo> infos(kMemTempAlloc);
    infos.resize_uninitialized(5);
    // Fills the five old entries with garbage, so that the zeroes checked below must have been
    // written by AllocateMeshInfos. Asking for 3 also has to shrink the list from 5.
    std::memset(static_cast<void*>(infos.data()), 0xAB, sizeof(MeshInfo) * 5);
    MeshInfo* first = table.AllocateMeshInfos(&infos, 3);
    ASSERT_EQ(infos.data(), first);
    ASSERT_EQ(3u, infos.size());
    for (const MeshInfo& info : infos)
    {
        EXPECT_FALSE(info.meshId.IsValid());
        EXPECT_EQ(0, info.changeState);
        EXPECT_EQ(0, info.priorityHint);
    }
    EXPECT_EQ(nullptr, table.AllocateMeshInfos(nullptr, 3));
    EXPECT_EQ(nullptr, table.AllocateMesh(nullptr, 1, 1, 0, 0, 0));
    table.SetMesh(nullptr, nullptr);
    table.SetMeshUserValue(nullptr, 1);
    table.RegisterMeshProvider(nullptr, nullptr);
    EXPECT_EQ(&XRRegisterLifecycleProvider, table.RegisterLifecycleProvider);

    xr::MeshSubsystem subsystem;
    // A copy taken before any registration, because registering changes what GetProvider returns.
    const MeshProvider defaults = subsystem.GetProvider();
    const MeshProvider secondOnly = {&infos, nullptr,
                                     [](XRSubsystemHandle, void*, const TrackableId*, ZorvaXRMeshDataAllocator*)
                                     { return int32_t(kXRSuccess); },
                                     nullptr};
    subsystem.RegisterMeshProvider(&secondOnly);
    const MeshProvider& kept = subsystem.GetProvider();
    EXPECT_EQ(static_cast<void*>(&infos), kept.userData);
    EXPECT_EQ(defaults.GetMeshInfos, kept.GetMeshInfos);
    EXPECT_EQ(secondOnly.GenerateMesh, kept.GenerateMesh);
    EXPECT_EQ(defaults.ReleaseMesh, kept.ReleaseMesh);
    // The default ReleaseMesh reports failure, and GetMeshInfos below fails as well because its
    // default is still in place.
    EXPECT_EQ(kXRFailure, kept.ReleaseMesh(&subsystem, nullptr, nullptr, 0));
    dynamic_array<MeshInfo> listed(kMemTempAlloc);
    EXPECT_FALSE(subsystem.GetMeshInfos(listed));
    // A null provider puts every default back.
    subsystem.RegisterMeshProvider(nullptr);
    EXPECT_EQ(nullptr, subsystem.GetProvider().userData);
    EXPECT_EQ(defaults.GenerateMesh, subsystem.GetProvider().GenerateMesh);
}

// A provider whose generation of a triangle waits at a gate on its background worker.
struct GatedMeshing
{
    // Open at first, so only tests that close it hold a request pending. It is atomic because the
    // test's threads write it while the worker reads it.
    std::atomic<bool> gateOpen{true};
    std::atomic<int> generated{0};
    std::atomic<int> released{0};

    // Runs on the worker. It waits before it allocates anything, so a request that is ended
    // meanwhile still goes through the whole generation once the gate opens.
    static int32_t Generate(XRSubsystemHandle, void* data, const TrackableId*, ZorvaXRMeshDataAllocator* allocator)
    {
        GatedMeshing& self = *static_cast<GatedMeshing*>(data);
        while (!self.gateOpen)
            std::this_thread::yield();
        // Index format 0 gives 2-byte indices, which has to match the uint16_t array copied below.
        // No attributes are requested, so the block needs 36 + 6 = 42 bytes.
        MeshDescription* mesh = GetXRMeshSubsystemInterface().AllocateMesh(allocator, 3, 3, 0, 0, 0);
        const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint16_t indices[3] = {0, 1, 2};
        std::memcpy(mesh->positions, corners, sizeof(corners));
        std::memcpy(mesh->indices, indices, sizeof(indices));
        // Counted after the arrays are written, so the number stands for finished generations, not
        // started ones.
        ++self.generated;
        return kXRSuccess;
    }
    // Counts the hand-backs. The tests expect one for each generation, including those whose
    // request was canceled.
    static int32_t Release(XRSubsystemHandle, void* data, const TrackableId*, uint64_t)
    {
        ++static_cast<GatedMeshing*>(data)->released;
        return kXRSuccess;
    }
};

class XRMeshRequestTest : public EngineTest
{
protected:
    // The queue comes first because requests are scheduled on it. The descriptor leads to
    // m_Lifecycle, which is how the calls of Start, Stop and Shutdown get recorded.
    void SetUp() override
    {
        EngineTest::SetUp();
        CreateBackgroundJobQueue();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "XR Meshing Tests", std::vector<const char*>{XRScriptingClasses::kAssembly});
        m_Descriptor.lifecycleProvider.provider = m_Lifecycle.Record();
        m_Subsystem = ZORVA_NEW(xr::MeshSubsystem, kMemVR)();
        m_Subsystem->descriptor = &m_Descriptor;
        // Without a GetMeshInfos function; these tests request meshes by id and do not list them.
        const MeshProvider provider = {&m_Provider, nullptr, &GatedMeshing::Generate, &GatedMeshing::Release};
        m_Subsystem->RegisterMeshProvider(&provider);
        m_Mesh = CreateObjectFromCode<Mesh>();
        m_Callback = xrscripttest::MeshReadyRecorder();
        xrscripttest::Seen().clear();
    }
    void TearDown() override
    {
        // Has to precede Shutdown, which waits for the background jobs: with the gate closed, a
        // job left by a failed test would never end.
        m_Provider.gateOpen = true;
        // For the shutdown test this is a second call, so Shutdown must bear being repeated.
        m_Subsystem->Shutdown();
        ZORVA_DELETE(m_Subsystem, kMemVR);
        DeleteObjectAndUnregister(m_Mesh);
        m_Scripts.reset();
        // Cleans up only if the classes were built, which a given test need not have caused.
        if (XRScriptingClasses::IsBuilt())
            XRScriptingClasses::Cleanup();
        // Destroyed after the subsystem, whose shutdown still waits for jobs on this queue.
        DestroyBackgroundJobQueue();
        EngineTest::TearDown();
    }
    // Null when no request is pending for the id. The pointer is good only until the request
    // completes, so callers look it up again afterwards.
    xr::MeshGenerationRequest* Pending(const TrackableId& id)
    {
        auto found = m_Subsystem->GetPendingRequests().find(id);
        return found != m_Subsystem->GetPendingRequests().end() ? found->second : nullptr;
    }
    // Opens the gate, waits for the request's job and runs what it handed to the main thread.
    void Finish(const TrackableId& id)
    {
        xr::MeshGenerationRequest* request = Pending(id);
        ASSERT_NE(nullptr, request);
        // Copied, so that the waiting does not go through the request, which is gone from the
        // pending map once it has completed.
        const JobFence fence = request->fence;
        m_Provider.gateOpen = true;
        // Bounds the wait, so that a stuck job fails the test after 30 seconds instead of hanging
        // the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!GetBackgroundJobQueue()->IsFenceDone(fence) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(GetBackgroundJobQueue()->IsFenceDone(fence));
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    RecordingProvider m_Lifecycle;
    xr::MeshSubsystemDescriptor m_Descriptor;
    // The subsystem's provider record holds this object's address and the worker writes to it, so
    // it must live until Shutdown has returned.
    GatedMeshing m_Provider;
    xr::MeshSubsystem* m_Subsystem = nullptr;
    Mesh* m_Mesh = nullptr;
    ScriptingObjectPtr m_Callback = nullptr;
};

// Follows one mesh id through three outcomes: refused while pending, completed although Stop was
// called, and canceled by Stop.
TEST_F(XRMeshRequestTest, ARequestBecomesTheMeshAndStopOnlyEndsRequestsOfARunningSubsystem)
{
    const TrackableId id{7, 8};
    // Not running: Stop leaves the request as it is, and it completes.
    m_Provider.gateOpen = false;
    m_Subsystem->GenerateMeshAsync(id, m_Mesh, kXRMeshAttributeNormals, m_Callback);
    ASSERT_NE(nullptr, Pending(id));
    // A second request for the same mesh is answered at once.
    m_Subsystem->GenerateMeshAsync(id, m_Mesh, 0, m_Callback);
    // The duplicate gets its answer, with 2, while the first request is still held at the gate,
    // and leaves that request untouched.
    EXPECT_EQ(std::vector<std::string>{"InvokeMeshReadyDelegate 2 0 mesh 7:8"}, xrscripttest::Seen());
    m_Subsystem->Stop();
    // A pending request already has the success status, so the status alone does not tell that it
    // has finished.
    EXPECT_EQ(int32_t(kMeshGenerationSuccess), Pending(id)->status);
    EXPECT_FALSE(Pending(id)->onComplete.IsEmpty());
    Finish(id);
    EXPECT_EQ(nullptr, Pending(id));
    EXPECT_EQ(
        (std::vector<std::string>{"InvokeMeshReadyDelegate 2 0 mesh 7:8", "InvokeMeshReadyDelegate 0 0 mesh 7:8"}),
        xrscripttest::Seen());
    EXPECT_EQ(3u, m_Mesh->GetVertexCount());
    // One release for two requests: the refused duplicate never reached the provider.
    EXPECT_EQ(1, m_Provider.released);

    // Running: Stop ends it (status 3, its callback dropped); the job still finishes, the mesh stays as it was.
    ASSERT_EQ(kXRSuccess, m_Subsystem->Start());
    // Empties the mesh, so that a count of 0 at the end proves that the canceled generation was
    // not applied.
    m_Mesh->Clear(false);
    xrscripttest::Seen().clear();
    m_Provider.gateOpen = false;
    m_Subsystem->GenerateMeshAsync(id, m_Mesh, 0, m_Callback);
    m_Subsystem->Stop();
    EXPECT_EQ(int32_t(kMeshGenerationCanceled), Pending(id)->status);
    EXPECT_TRUE(Pending(id)->onComplete.IsEmpty());
    Finish(id);
    EXPECT_EQ(nullptr, Pending(id));
    EXPECT_TRUE(xrscripttest::Seen().empty());
    EXPECT_EQ(0u, m_Mesh->GetVertexCount());
    // The canceled generation is released as well; otherwise the provider would keep its data for
    // a mesh that nobody takes.
    EXPECT_EQ(2, m_Provider.released);
    // Both allocators went back to the pool: the next request takes one of them.
    ZorvaXRMeshDataAllocator* pooled = m_Subsystem->TakeAllocator();
    // A pooled allocator comes back with its description cleared, so no request sees arrays of an
    // earlier one.
    EXPECT_EQ(nullptr, pooled->GetWorkingDescription().positions);
    m_Subsystem->ReturnAllocator(pooled);
}

// Shutdown is called with both jobs held at the gate and may return only after they have run.
// Ending the requests earlier would take them from workers still using them.
TEST_F(XRMeshRequestTest, ShutdownWaitsForTheBackgroundJobsBeforeEndingTheRequests)
{
    ASSERT_EQ(kXRSuccess, m_Subsystem->Start());
    m_Provider.gateOpen = false;
    // Two different ids, because a second request for the same id would be answered at once and
    // start no job.
    const TrackableId first{1, 1}, second{2, 2};
    m_Subsystem->GenerateMeshAsync(first, m_Mesh, 0, m_Callback);
    m_Subsystem->GenerateMeshAsync(second, m_Mesh, 0, m_Callback);
    // Shutdown blocks this thread, so another has to open the gate. The delay lets Shutdown reach
    // its wait first, but the results checked do not depend on the timing.
    std::thread opener(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_Provider.gateOpen = true;
        });
    m_Subsystem->Shutdown();
    opener.join();
    // Both generations ran to their end before the requests were ended and their hand-backs run.
    EXPECT_EQ(2, m_Provider.generated);
    EXPECT_EQ(2, m_Provider.released);
    EXPECT_TRUE(m_Subsystem->GetPendingRequests().empty());
    EXPECT_TRUE(xrscripttest::Seen().empty());
    // The subsystem was running, so Shutdown stops it before shutting it down.
    EXPECT_EQ((std::vector<std::string>{"Start ", "Stop ", "Shutdown "}), m_Lifecycle.calls);
}

// Feeds descriptions directly to the step that fills the mesh, without a provider or job. One that
// is refused must leave the mesh empty, not half filled.
TEST_F(XRMeshRequestTest, ArraysTheMeshRefusesEndTheRequestInAnError)
{
    struct Case
    {
        const char* what;
        MeshDescription description;
        bool succeeds;
    };
    static Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    static uint32_t wide[3] = {0, 1, 2}, outside[3] = {0, 1, 3};
    // Three vertices allow the indices 0 to 2, so 3 is refused. A count of 2^33 would become 0 if
    // cut to 32 bits and must be caught before that. The last row has an index count of 3 but no
    // index array, and its vertices are still accepted.
    const Case cases[] = {
        {"a triangle of 32-bit indices", {corners, nullptr, nullptr, nullptr, nullptr, wide, 3, 3, 1, 0}, true},
        {"an index past the vertices", {corners, nullptr, nullptr, nullptr, nullptr, outside, 3, 3, 1, 0}, false},
        {"vertices without positions", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 0, 5, 0}, false},
        {"more vertices than a mesh holds",
         {corners, nullptr, nullptr, nullptr, nullptr, nullptr, uint64_t(1) << 33, 0, 5, 0},
         false},
        {"no indices", {corners, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 3, 5, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.succeeds, xr::SetMeshFromDescription(*m_Mesh, c.description));
        // The mesh is shared by the rows: the 0 expected after the first refusal shows that the
        // three vertices of the row before were removed.
        EXPECT_EQ(c.succeeds ? 3u : 0u, m_Mesh->GetVertexCount());
    }
}
} // namespace
