/*
 * Turns engine meshes into kit collision meshes, directly or by way of cooked bytes.
 * ExtractCollisionMeshData copies positions and indices into temporary arrays, TriangleDesc or
 * ConvexDesc points the kit at them, and CookingParamsScope holds the lock around the cook and
 * puts the shared parameters back. CreateMeshCooking must run before any cook, which otherwise
 * yields null, and ReleaseMeshCooking returns to that state. Callers own what they receive: a kit
 * mesh to release, or bytes for FreeCookedMeshBytes.
 */
#include "Modules/Physics/MeshCooking.h"

#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "PhysX/PxCooking.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

using namespace physx;

namespace
{
std::mutex g_CookingLock;
PxCooking* g_Cooking = nullptr;
// The second cooking object, with the parameter block the fast path asks for.
PxCooking* g_FastCooker = nullptr;

// Compares coordinates as raw bits, so 0.0 and -0.0 stay two vertices and a NaN equals itself.
// Equality thus agrees with the hash, as the map requires.
struct PositionBits
{
    uint32_t x, y, z;
    bool operator==(const PositionBits& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PositionHash
{
    size_t operator()(const PositionBits& p) const
    {
        // A different factor for each axis keeps positions with swapped coordinates from colliding
        // by symmetry. A collision costs time only, since operator== decides.
        return size_t(p.x) * 73856093u ^ size_t(p.y) * 19349663u ^ size_t(p.z) * 83492791u;
    }
};

// Every position that repeats an earlier one bit for bit is dropped and its indices point at the earlier one.
void WeldExactPositions(dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                        dynamic_array<uint32_t>& remap)
{
    std::unordered_map<PositionBits, uint32_t, PositionHash> first;
    remap.resize_uninitialized(vertices.size());
    dynamic_array<Vector3f> kept(kMemTempAlloc);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        PositionBits bits;
        std::memcpy(&bits, &vertices[i], sizeof(bits));
        // The map value is the index the vertex gets if it is kept; for a repeat, emplace changes
        // nothing and returns the earlier entry. Positions A, B, A, C give the remap 0, 1, 0, 2
        // and three kept vertices, in their first order.
        const auto found = first.emplace(bits, uint32_t(kept.size()));
        if (found.second)
            kept.push_back(vertices[i]);
        remap[i] = found.first->second;
    }
    // Each index must be below the original vertex count. An index of 3 in the example becomes 2.
    for (uint32_t& index : indices)
        index = remap[index];
    vertices.assign(kept.begin(), kept.end());
}

// The set, cook and restore sequence of one cook, under the lock.
class CookingParamsScope
{
public:
    CookingParamsScope(PxCooking& cooking, PxCookingParams changed)
        : m_Lock(g_CookingLock), m_Cooking(cooking), m_Kept(cooking.getParams())
    {
        m_Cooking.setParams(changed);
    }
    // Restores the parameters while the lock is still held, because members are destroyed after
    // this body runs.
    ~CookingParamsScope() { m_Cooking.setParams(m_Kept); }
    CookingParamsScope(const CookingParamsScope&) = delete;
    CookingParamsScope& operator=(const CookingParamsScope&) = delete;

private:
    // Must stay the first member: members are initialised in declaration order, so the lock is
    // taken before m_Kept reads the parameters. The mutex is not recursive, so one thread must not
    // nest two scopes.
    std::lock_guard<std::mutex> m_Lock;
    PxCooking& m_Cooking;
    PxCookingParams m_Kept;
};

// The descriptor only points into the arrays, which must stay alive and unresized until the cook
// is done.
PxTriangleMeshDesc TriangleDesc(const dynamic_array<Vector3f>& vertices, const dynamic_array<uint32_t>& indices,
                                bool flip)
{
    PxTriangleMeshDesc desc;
    desc.points.data = vertices.data();
    desc.points.count = PxU32(vertices.size());
    desc.points.stride = sizeof(Vector3f);
    desc.triangles.data = indices.data();
    // Three indices make a triangle, so 36 indices give 12, each 12 bytes apart. The indices are
    // 32-bit, the kit's default when no 16-bit flag is set.
    desc.triangles.count = PxU32(indices.size() / 3);
    desc.triangles.stride = 3 * sizeof(uint32_t);
    if (flip)
        desc.flags = PxMeshFlags(PxMeshFlag::eFLIPNORMALS);
    return desc;
}

PxConvexMeshDesc ConvexDesc(const dynamic_array<Vector3f>& vertices)
{
    PxConvexMeshDesc desc;
    desc.points.data = vertices.data();
    desc.points.count = PxU32(vertices.size());
    desc.points.stride = sizeof(Vector3f);
    // Has the kit compute the hull from the points alone, so triangle indices and their winding
    // play no part.
    desc.flags = PxConvexFlags(PxConvexFlag::eCOMPUTE_CONVEX);
    // Limits the vertices of the resulting hull, not the number of input points.
    desc.vertexLimit = 255;
    desc.quantizedCount = 255;
    return desc;
}

const char* ConvexFailure(PxConvexMeshCookingResult::Enum result)
{
    switch (result)
    {
    case PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED:
        return "Couldn't pick 4 vertices that don't form a single zero-area triangle.";
    case PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED:
        return "Reached the maximum polygons limit (256). Consider simplifying your mesh.";
    case PxConvexMeshCookingResult::eFAILURE:
        return "An internal unspecified error has occured that could mean the Quickhull algorithm found the input "
               "mesh topologically challenging. ";
    // Also reached when a cook fails without setting a result, as the caller starts it at
    // eSUCCESS.
    default:
        return "Unexpected error happened.";
    }
}
} // namespace

bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                              bool keepDuplicates, dynamic_array<uint32_t>* vertexRemap)
{
    // An empty mesh is no error: it returns false without a message.
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.HasVertexData())
    {
        // Meshes made at run time have no asset path.
        const std::string message =
            std::string("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. ") +
            DescribeObject(int32_t(mesh.GetOwnerInstanceID())).c_str() + ", Mesh asset path \"\" Mesh name \"" +
            mesh.GetName() + "\"";
        ErrorStringObject(message.c_str(), mesh.GetInstanceID());
        return false;
    }
    mesh.GetVertices(vertices);
    mesh.GetAllTriangles(indices);
    if (!keepDuplicates)
    {
        // Welding needs a remap to rewrite the indices, so a temporary one serves callers that did
        // not ask for it.
        dynamic_array<uint32_t> remap(kMemTempAlloc);
        WeldExactPositions(vertices, indices, vertexRemap != nullptr ? *vertexRemap : remap);
    }
    else if (vertexRemap != nullptr)
    {
        // With nothing welded the remap is the identity, so callers can use it the same way in
        // both cases.
        vertexRemap->resize_uninitialized(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            (*vertexRemap)[i] = uint32_t(i);
    }
    return true;
}

// Sets the globals without taking the lock, so it must finish before another thread starts to
// cook.
void CreateMeshCooking(PxFoundation& foundation, const PxTolerancesScale& scale)
{
    PxCookingParams params(scale);
    g_Cooking = PxCreateCooking(PX_PHYSICS_VERSION, foundation, params);
    PxCookingParams fast(scale);
    fast.areaTestEpsilon = 0.06f;
    fast.planeTolerance = 0.0007f;
    fast.meshCookingHint = PxMeshCookingHint::eCOOKING_PERFORMANCE;
    fast.meshSizePerformanceTradeOff = 0;
    fast.gaussMapLimit = 32;
    g_FastCooker = PxCreateCooking(PX_PHYSICS_VERSION, foundation, fast);
}

void ReleaseMeshCooking()
{
    // Waits for a cook that holds the lock. Clearing the pointers afterwards makes later cooks
    // return null and a second release do nothing.
    std::lock_guard<std::mutex> lock(g_CookingLock);
    if (g_Cooking != nullptr)
        g_Cooking->release();
    if (g_FastCooker != nullptr)
        g_FastCooker->release();
    g_Cooking = nullptr;
    g_FastCooker = nullptr;
}

PxBase* CookKitMesh(const Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform,
                    int32_t transformType)
{
    PxPhysics* physics = GetPhysicsKit();
    if (g_Cooking == nullptr || physics == nullptr)
        return nullptr;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // The option bit asks for welding, the parameter for the opposite, hence the test for zero:
    // options 14 weld, options 6 keep duplicates.
    if (!ExtractCollisionMeshData(mesh, vertices, indices, (cookingOptions & 8) == 0))
        return nullptr;
    // Moves the local copies, so the engine mesh stays as it is. Type 0 means there is no
    // transform to apply.
    if (transformType != 0)
        for (Vector3f& vertex : vertices)
            vertex = transform.MultiplyPoint3(vertex);
    PxCookingParams params = g_Cooking->getParams();
    params.meshCookingHint =
        (cookingOptions & 2) != 0 ? PxMeshCookingHint::eSIM_PERFORMANCE : PxMeshCookingHint::eCOOKING_PERFORMANCE;
    // The kit's flag disables cleaning, so the option that asks for cleaning clears it.
    if ((cookingOptions & 4) != 0)
        params.meshPreprocessParams.clear(PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH);
    else
        params.meshPreprocessParams |= PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH;
    // Lives until the return expression has been evaluated, so the whole cook runs with these
    // parameters and under the lock.
    CookingParamsScope scope(*g_Cooking, params);
    if (convex)
        return g_Cooking->createConvexMesh(ConvexDesc(vertices), physics->getPhysicsInsertionCallback());
    // Mirroring reverses the order of a triangle's corners, which would turn its face inward; the
    // flip makes up for it.
    return g_Cooking->createTriangleMesh(TriangleDesc(vertices, indices, (transformType & 4) != 0),
                                         physics->getPhysicsInsertionCallback());
}

void* CookKitMeshToBytes(const Mesh& mesh, bool convex, size_t& length)
{
    // Set first, so every early return leaves it at zero.
    length = 0;
    if (g_Cooking == nullptr)
        return nullptr;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, indices, true))
        return nullptr;
    // Starts empty and owns its memory, growing as the kit writes; the first write makes it at
    // least 4096 bytes.
    MemoryStream stream(nullptr, 0, kMemTempAlloc);
    PxCookingParams params = g_Cooking->getParams();
    params.targetPlatform = 0;
    bool cooked;
    {
        CookingParamsScope scope(*g_Cooking, params);
        // Only the convex cook reports a reason, so a failed triangle cook returns null without a
        // message from here.
        PxConvexMeshCookingResult::Enum result = PxConvexMeshCookingResult::eSUCCESS;
        cooked = convex ? g_Cooking->cookConvexMesh(ConvexDesc(vertices), stream, &result)
                        : g_Cooking->cookTriangleMesh(TriangleDesc(vertices, indices, false), stream);
        if (!cooked && convex)
        {
            const std::string message = std::string("Failed to create Convex Mesh from source mesh \"") +
                                        mesh.GetName() + "\". " + ConvexFailure(result);
            ErrorStringObject(message.c_str(), mesh.GetInstanceID());
        }
    }
    if (!cooked || stream.GetWrittenSize() == 0)
        return nullptr;
    // The stream frees its temporary buffer on return, so the caller gets a copy of exactly the
    // written size, not of the larger buffer.
    void* bytes = AllocateWithLabel(stream.GetWrittenSize(), 16, kMemPhysics, 0, __FILE__, __LINE__);
    std::memcpy(bytes, stream.GetBuffer(), stream.GetWrittenSize());
    length = stream.GetWrittenSize();
    return bytes;
}

void FreeCookedMeshBytes(void* bytes)
{
    // The label must match the one CookKitMeshToBytes allocates with.
    if (bytes != nullptr)
        FreeWithLabel(bytes, kMemPhysics);
}

PxBase* CreateKitMeshFromBytes(bool convex, const void* bytes, size_t length)
{
    PxPhysics* physics = GetPhysicsKit();
    // The stream counts in 32 bits: without the upper limit a length of 0x100000000 would be cut
    // to 0.
    if (physics == nullptr || bytes == nullptr || length == 0 || length > 0xFFFFFFFFu)
        return nullptr;
    // Read in place: the stream borrows the bytes and never writes.
    MemoryStream stream(static_cast<uint8_t*>(const_cast<void*>(bytes)), uint32_t(length), kMemPhysics);
    // The flag must match the one the bytes were cooked with, as the two kinds have different
    // formats.
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}
