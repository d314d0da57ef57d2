// The kit's cooking over Bullet: triangle meshes as Bullet's indexed triangle array under a bounding-volume
// tree with a remap from kit faces to the described triangles, convex meshes as the hull Bullet's hull
// computer finds, and this layer's byte format for both. The bytes hold no tree: Bullet's stored-tree reader
// trusts its buffer, so a mesh read from bytes has its tree built again. The reader checks every count against
// the bytes left and every index against the vertex count before it builds anything.

#include "PhysX/PxCooking.h"
#include "PhysX/PxKitObjects.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace physx
{
namespace kit
{
// Turns described points and triangles into kit meshes. BuildTriangles and BuildHull check a
// description and fill plain arrays; the Cooking object then either makes a mesh from them and
// passes it through the insertion callback, or writes them to a stream behind a short header.
// ReadTriangleMesh and ReadConvexMesh are the way back from such bytes, so the order of fields
// they read must stay the same as the order the cook methods write. The two counters are shared by
// both ways: mesh constructors raise them and destructors lower them.
std::atomic<int> g_TriangleMeshes{0};
std::atomic<int> g_ConvexMeshes{0};

TriangleMesh::TriangleMesh(btAlignedObjectArray<PxVec3>& vertices, btAlignedObjectArray<PxU32>& indices,
                           btAlignedObjectArray<PxU32>& remap)
{
    // Neither vertices nor indices may be empty, because the addresses of their first elements are
    // taken below; BuildTriangles and ReadTriangleMesh both refuse empty ones.
    m_Vertices.copyFromArray(vertices);
    m_Indices.copyFromArray(indices);
    m_Remap.copyFromArray(remap);
    // Bullet's array keeps pointers into m_Vertices and m_Indices and copies nothing, so neither
    // may be resized or reassigned while m_Array lives. Both strides come to 12 bytes: three
    // 32-bit indices, three floats.
    m_Array = New<btTriangleIndexVertexArray>(int(m_Indices.size() / 3), reinterpret_cast<int*>(&m_Indices[0]),
                                              int(3 * sizeof(PxU32)), int(m_Vertices.size()), &m_Vertices[0].x,
                                              int(sizeof(PxVec3)));
    // The tree is built inside this constructor by walking m_Array, which must therefore be
    // complete. The flags ask for quantized bounds and for the tree to be built at once.
    m_Bvh = New<btBvhTriangleMeshShape>(m_Array, true, true);
    ++g_TriangleMeshes;
}

TriangleMesh::~TriangleMesh()
{
    // The shape points at the array, so it goes first.
    Delete(m_Bvh);
    Delete(m_Array);
    --g_TriangleMeshes;
}

ConvexMesh::ConvexMesh(btAlignedObjectArray<PxVec3>& vertices, PxU32 polygons, PxReal volume)
    : m_Polygons(polygons), m_Volume(volume)
{
    // Only the points and the two numbers are kept; no Bullet object is made here.
    m_Vertices.copyFromArray(vertices);
    ++g_ConvexMeshes;
}

ConvexMesh::~ConvexMesh()
{
    --g_ConvexMeshes;
}

namespace
{
constexpr PxU32 kMagic = 0x4D4B5A43u; // "CZKM"
// Reader::Header accepts this exact number only, so raising it after a layout change makes older
// bytes fail to load instead of being misread.
constexpr PxU32 kVersion = 1;
constexpr PxU32 kTriangleKind = 1;
constexpr PxU32 kConvexKind = 2;
// Applied both when a hull is built and when one is read: 256 polygons pass, 257 do not.
constexpr PxU32 kPolygonLimit = 256;

bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The points of a description; false when there are none or one is not finite.
bool ReadPoints(const PxBoundedData& points, btAlignedObjectArray<PxVec3>& out)
{
    if (points.data == nullptr || points.count == 0)
        return false;
    // A stride of 0 means tightly packed points, 12 bytes apart. With a stride of 32, point 2 is
    // read from byte 64 and the bytes between points are skipped.
    const PxU32 stride = points.stride != 0 ? points.stride : PxU32(sizeof(PxVec3));
    out.resize(int(points.count));
    for (PxU32 i = 0; i < points.count; ++i)
    {
        // Copied bytewise because the caller's data need not be aligned for floats; the index is
        // widened before the multiplication so that a large offset does not wrap at 32 bits.
        std::memcpy(&out[int(i)], static_cast<const uint8_t*>(points.data) + size_t(i) * stride, sizeof(PxVec3));
        if (!Finite(out[int(i)]))
            return false;
    }
    return true;
}

// Three indices and one remap entry per kept triangle: remap[i] is the position in the description
// of the triangle whose corners start at indices[3 * i].
struct TriangleArrays
{
    btAlignedObjectArray<PxVec3> vertices;
    btAlignedObjectArray<PxU32> indices;
    btAlignedObjectArray<PxU32> remap;
};

// The described triangles, wound the other way for flipped normals; cleaning drops the ones that repeat a
// vertex or have no area. False for an index past the points or when no triangle is left.
bool BuildTriangles(const PxTriangleMeshDesc& desc, bool clean, TriangleArrays& out)
{
    if (!ReadPoints(desc.points, out.vertices) || desc.triangles.data == nullptr || desc.triangles.count == 0)
        return false;
    const bool small = desc.flags.isSet(PxMeshFlag::e16_BIT_INDICES);
    const PxU32 indexSize = small ? 2 : 4;
    // Packed triangles take 6 bytes with 16-bit indices and 12 with 32-bit ones.
    const PxU32 stride = desc.triangles.stride != 0 ? desc.triangles.stride : 3 * indexSize;
    const bool flip = desc.flags.isSet(PxMeshFlag::eFLIPNORMALS);
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        const uint8_t* at = static_cast<const uint8_t*>(desc.triangles.data) + size_t(t) * stride;
        PxU32 corner[3];
        for (int c = 0; c < 3; ++c)
        {
            if (small)
            {
                uint16_t value;
                std::memcpy(&value, at + c * 2, 2);
                corner[c] = value;
            }
            else
                std::memcpy(&corner[c], at + c * 4, 4);
            // Tested before cleaning, so one bad index rejects the whole mesh even in a triangle
            // that would be dropped, and the vertex lookups below stay in range.
            if (corner[c] >= desc.points.count)
                return false;
        }
        // Swapping two corners reverses the winding: 0, 1, 2 becomes 0, 2, 1 and the normal points
        // the other way.
        if (flip)
            std::swap(corner[1], corner[2]);
        if (clean)
        {
            const PxVec3& a = out.vertices[int(corner[0])];
            const btVector3 cross = (ToBt(out.vertices[int(corner[1])]) - ToBt(a))
                                        .cross(ToBt(out.vertices[int(corner[2])]) - ToBt(a));
            // The negated comparison also drops a triangle whose cross product is not a number.
            // The squared length can underflow to zero as well: edges near 1e-12 give about 1e-48,
            // below what a float holds, so such a sliver counts as having no area.
            if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2] ||
                !(cross.length2() > 0.0f))
                continue;
        }
        for (int c = 0; c < 3; ++c)
            out.indices.push_back(corner[c]);
        // Records the described position, not the kept one: if triangle 1 of three is dropped, the
        // remap is 0, 2.
        out.remap.push_back(t);
    }
    // Vertices that no kept triangle uses stay in the array, so indices need no renumbering.
    return out.indices.size() > 0;
}

// Whether four of the points span a volume: the farthest point from the first, the farthest from their line and
// the farthest from their plane, measured against the points' extent.
bool SpansVolume(const btAlignedObjectArray<PxVec3>& points)
{
    if (points.size() < 4)
        return false;
    btVector3 low = ToBt(points[0]), high = low;
    for (int i = 1; i < points.size(); ++i)
    {
        low.setMin(ToBt(points[i]));
        high.setMax(ToBt(points[i]));
    }
    const btScalar extent = (high - low).length();
    // Zero when all points coincide.
    if (!(extent > 0.0f))
        return false;
    // Relative to the bounding box diagonal, so the answer does not depend on the units: a
    // diagonal of 10 gives a tolerance of 0.0001.
    const btScalar epsilon = extent * 1e-5f;
    const btVector3 a = ToBt(points[0]);
    int far = 0;
    for (int i = 1; i < points.size(); ++i)
        if ((ToBt(points[i]) - a).length2() > (ToBt(points[far]) - a).length2())
            far = i;
    const btVector3 b = ToBt(points[far]);
    if ((b - a).length() <= epsilon)
        return false;
    // The length was checked just above; normalizing a zero vector would divide by zero.
    const btVector3 line = (b - a).normalized();
    int off = 0;
    btScalar offDistance = 0.0f;
    for (int i = 0; i < points.size(); ++i)
    {
        // The cross product with a unit vector has the length of the distance from the line: an
        // offset of (3, 4, 0) against the line (1, 0, 0) gives 4.
        const btScalar d = (ToBt(points[i]) - a).cross(line).length();
        if (d > offDistance)
        {
            offDistance = d;
            off = i;
        }
    }
    if (offDistance <= epsilon)
        return false;
    const btVector3 normal = (b - a).cross(ToBt(points[off]) - a).normalized();
    // One point beyond the tolerance on either side of the plane is enough, so the search stops at
    // the first. The four corners of a flat square all give 0 and end in false.
    for (int i = 0; i < points.size(); ++i)
        if (std::fabs((ToBt(points[i]) - a).dot(normal)) > epsilon)
            return true;
    return false;
}

// At most `limit` of the points, spread out: each next one the farthest from those already taken.
void SpreadOut(const btAlignedObjectArray<btVector3>& points, int limit, btAlignedObjectArray<PxVec3>& out)
{
    btAlignedObjectArray<btScalar> nearest;
    // Squared distance from each point to the closest one taken. The huge start value lets the
    // first taken point set every entry.
    nearest.resize(points.size(), BT_LARGE_FLOAT);
    int next = 0;
    // The start is the point with the lowest x, so the result depends only on the input and its
    // order.
    for (int i = 1; i < points.size(); ++i)
        if (points[i].x() < points[next].x())
            next = i;
    out.clear();
    for (int taken = 0; taken < limit && taken < points.size(); ++taken)
    {
        out.push_back(FromBt(points[next]));
        int farthest = -1;
        for (int i = 0; i < points.size(); ++i)
        {
            // Comparing with the newest point suffices, as earlier ones are already in the
            // minimum. For x positions 0, 1, 4, 10 and a limit of 3, the order is 0, then 10, then
            // 4: its nearest squared distance is 16, against 1 for the point at 1.
            nearest[i] = std::min(nearest[i], (points[i] - points[next]).length2());
            // A taken point, or a duplicate of one, has distance 0 and is not picked again.
            if (nearest[i] > 0.0f && (farthest < 0 || nearest[i] > nearest[farthest]))
                farthest = i;
        }
        // Every remaining point coincides with a taken one, so fewer than the limit come out.
        if (farthest < 0)
            break;
        next = farthest;
    }
}

struct Hull
{
    btAlignedObjectArray<PxVec3> vertices;
    PxU32 polygons = 0;
    PxReal volume = 0.0f;
};

// The hull of the points, within the vertex limit by spreading the hull's own vertices out; its faces are
// its polygons.
PxConvexMeshCookingResult::Enum BuildHull(const PxConvexMeshDesc& desc, Hull& out)
{
    btAlignedObjectArray<PxVec3> points;
    if (!ReadPoints(desc.points, points))
        return PxConvexMeshCookingResult::eFAILURE;
    // Rules out flat, straight or single-point input before the hull computer sees it.
    if (!SpansVolume(points))
        return PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED;
    // A solid needs four corners, so a smaller limit is raised to 4.
    const int limit = std::max(4, int(desc.vertexLimit));
    btConvexHullComputer hull;
    // The two zeros ask for no shrinking, so the hull passes through the outermost points.
    hull.compute(&points[0].x, int(sizeof(PxVec3)), points.size(), 0.0f, 0.0f);
    if (hull.vertices.size() > limit)
    {
        btAlignedObjectArray<PxVec3> spread;
        SpreadOut(hull.vertices, limit, spread);
        // At most `limit` points go in, so no more corners come out. They are corners of the first
        // hull, so apart from rounding the reduced one lies inside it and can only lose volume.
        hull.compute(&spread[0].x, int(sizeof(PxVec3)), spread.size(), 0.0f, 0.0f);
    }
    // Checked after the reduction too, since fewer points may have collapsed into something flat.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
        return PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED;
    // The vertex limit does not imply this one: a fully triangulated hull has 2 * V - 4 faces, so
    // 130 vertices give 256 and pass, while 131 give 258 and fail.
    if (PxU32(hull.faces.size()) > kPolygonLimit)
        return PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED;
    // The mean of the corners lies inside a convex hull, so the tetrahedra below fill it without
    // overlap and their absolute volumes can be summed whatever the faces' winding.
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i)
        centre += hull.vertices[i];
    centre /= btScalar(hull.vertices.size());
    // Each face fanned from its first vertex, each triangle with the centre a tetrahedron.
    btScalar volume = 0.0f;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        // For a face a, b, c, d the walk starts at edge b-c and stops at d-a, which leads back to
        // the start, giving triangles a, b, c and a, c, d.
        for (const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace(); e->getTargetVertex() !=
                                                                               first->getSourceVertex();
             e = e->getNextEdgeOfFace())
        {
            const btVector3& b = hull.vertices[e->getSourceVertex()];
            const btVector3& c = hull.vertices[e->getTargetVertex()];
            // A unit cube has 12 such triangles, each with a tetrahedron of 1/12, which add up to
            // 1.
            volume += std::fabs((a - centre).dot((b - centre).cross(c - centre))) / 6.0f;
        }
    }
    for (int i = 0; i < hull.vertices.size(); ++i)
        out.vertices.push_back(FromBt(hull.vertices[i]));
    out.polygons = PxU32(hull.faces.size());
    out.volume = volume;
    return PxConvexMeshCookingResult::eSUCCESS;
}

void WriteU32(PxOutputStream& stream, PxU32 value)
{
    // Written in the machine's own byte order, as Reader reads it.
    stream.write(&value, sizeof(value));
}

template <class T> void WriteArray(PxOutputStream& stream, const btAlignedObjectArray<T>& array)
{
    // The element count precedes the raw elements: 8 vertices take 4 + 96 bytes. T must be plain
    // data, since its memory is written as it stands.
    WriteU32(stream, PxU32(array.size()));
    if (array.size() > 0)
        stream.write(&array[0], PxU32(sizeof(T) * size_t(array.size())));
}

void WriteHeader(PxOutputStream& stream, PxU32 kind)
{
    WriteU32(stream, kMagic);
    WriteU32(stream, kVersion);
    WriteU32(stream, kind);
}

// Reads only what the stream still holds.
class Reader
{
public:
    explicit Reader(PxInputData& stream) : m_Stream(stream) {}
    bool U32(PxU32& value) { return Bytes(&value, sizeof(value)); }
    template <class T> bool Array(btAlignedObjectArray<T>& array, PxU32 count)
    {
        // Checked before the resize, so a false count cannot cause a huge allocation. The product
        // is 64-bit: 0x40000000 vertices of 12 bytes would wrap to 0 in 32 bits and pass.
        if (uint64_t(count) * sizeof(T) > Left())
            return false;
        array.resize(int(count));
        return count == 0 || Bytes(&array[0], sizeof(T) * size_t(count));
    }
    bool Header(PxU32 kind)
    {
        PxU32 magic = 0, version = 0, stored = 0;
        // The stored kind must be the one asked for, so convex bytes are refused where a triangle
        // mesh is expected.
        return U32(magic) && U32(version) && U32(stored) && magic == kMagic && version == kVersion && stored == kind;
    }

private:
    uint64_t Left() const
    {
        const PxU32 length = m_Stream.getLength(), at = m_Stream.tell();
        // A position past the end counts as nothing left; the unsigned subtraction would otherwise
        // wrap to a huge number.
        return at < length ? uint64_t(length - at) : 0;
    }
    // A short read is a failure. The cast loses nothing, as the count is already within a 32-bit
    // length.
    bool Bytes(void* out, size_t count) { return count <= Left() && m_Stream.read(out, PxU32(count)) == count; }
    PxInputData& m_Stream;
};

bool AllFinite(const btAlignedObjectArray<PxVec3>& vertices)
{
    for (int i = 0; i < vertices.size(); ++i)
        if (!Finite(vertices[i]))
            return false;
    return true;
}

class Insertion final : public PxPhysicsInsertionCallback
{
public:
    // The cast from void adjusts no offset, so PxBase must sit at the very start of the mesh
    // objects passed in.
    PxBase* buildObjectFromData(PxConcreteType::Enum, void* data) override { return static_cast<PxBase*>(data); }
};

class Cooking final : public PxCooking
{
public:
    explicit Cooking(const PxCookingParams& params) : m_Params(params) {}
    void release() override { Delete(this); }
    void setParams(const PxCookingParams& params) override { m_Params = params; }
    const PxCookingParams& getParams() const override { return m_Params; }

    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const override
    {
        TriangleArrays arrays;
        // Arrays are built before the first write, so a rejected description leaves the stream
        // untouched.
        if (!BuildTriangles(desc, Cleans(), arrays))
            return false;
        // A single triangle with three vertices takes 76 bytes: 12 of header, 40 of vertices, 16
        // of indices and 8 of remap.
        WriteHeader(stream, kTriangleKind);
        WriteArray(stream, arrays.vertices);
        WriteArray(stream, arrays.indices);
        WriteArray(stream, arrays.remap);
        return true;
    }
    PxTriangleMesh* createTriangleMesh(const PxTriangleMeshDesc& desc,
                                       PxPhysicsInsertionCallback& insertion) const override
    {
        TriangleArrays arrays;
        if (!BuildTriangles(desc, Cleans(), arrays))
            return nullptr;
        TriangleMesh* mesh = New<TriangleMesh>(arrays.vertices, arrays.indices, arrays.remap);
        return mesh ? static_cast<PxTriangleMesh*>(insertion.buildObjectFromData(PxConcreteType::eTRIANGLE_MESH, mesh))
                    : nullptr;
    }
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                        PxConvexMeshCookingResult::Enum* result) const override
    {
        Hull hull;
        const PxConvexMeshCookingResult::Enum code = BuildHull(desc, hull);
        // Set on failure too, so the caller learns the reason; the pointer may be null.
        if (result)
            *result = code;
        if (code != PxConvexMeshCookingResult::eSUCCESS)
            return false;
        WriteHeader(stream, kConvexKind);
        WriteArray(stream, hull.vertices);
        // Polygon count and then volume follow the vertices, both 4 bytes, and ReadConvexMesh
        // relies on that order.
        WriteU32(stream, hull.polygons);
        stream.write(&hull.volume, sizeof(hull.volume));
        return true;
    }
    PxConvexMesh* createConvexMesh(const PxConvexMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                   PxConvexMeshCookingResult::Enum* result) const override
    {
        Hull hull;
        const PxConvexMeshCookingResult::Enum code = BuildHull(desc, hull);
        if (result)
            *result = code;
        if (code != PxConvexMeshCookingResult::eSUCCESS)
            return nullptr;
        ConvexMesh* mesh = New<ConvexMesh>(hull.vertices, hull.polygons, hull.volume);
        return mesh ? static_cast<PxConvexMesh*>(insertion.buildObjectFromData(PxConcreteType::eCONVEX_MESH, mesh))
                    : nullptr;
    }

private:
    // Cleaning is on unless the flag disables it. This is the one parameter that the cooking
    // methods consult.
    bool Cleans() const { return !m_Params.meshPreprocessParams.isSet(PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH); }

    PxCookingParams m_Params;
};
} // namespace

PxPhysicsInsertionCallback& InsertionCallback()
{
    static Insertion insertion;
    return insertion;
}

PxTriangleMesh* ReadTriangleMesh(PxInputData& stream)
{
    Reader reader(stream);
    TriangleArrays arrays;
    PxU32 count = 0;
    // The order of the tests matters: each read moves the stream on, and the count must have been
    // read before the array is sized by it.
    if (!reader.Header(kTriangleKind) || !reader.U32(count) || count < 3 || !reader.Array(arrays.vertices, count) ||
        !AllFinite(arrays.vertices))
        return nullptr;
    if (!reader.U32(count) || count == 0 || count % 3 != 0 || !reader.Array(arrays.indices, count))
        return nullptr;
    // The TriangleMesh constructor does not check indices, and Bullet would read vertices outside
    // the array when it builds the tree.
    for (int i = 0; i < arrays.indices.size(); ++i)
        if (arrays.indices[i] >= PxU32(arrays.vertices.size()))
            return nullptr;
    // One entry per triangle, so a lookup by triangle number stays within the remap.
    if (!reader.U32(count) || count != PxU32(arrays.indices.size() / 3) || !reader.Array(arrays.remap, count))
        return nullptr;
    return New<TriangleMesh>(arrays.vertices, arrays.indices, arrays.remap);
}

PxConvexMesh* ReadConvexMesh(PxInputData& stream)
{
    Reader reader(stream);
    btAlignedObjectArray<PxVec3> vertices;
    PxU32 count = 0, polygons = 0, volumeBits = 0;
    // Four vertices and four polygons make a tetrahedron, the smallest solid.
    if (!reader.Header(kConvexKind) || !reader.U32(count) || count < 4 || count > 255 ||
        !reader.Array(vertices, count) || !AllFinite(vertices) || !reader.U32(polygons) || polygons < 4 ||
        polygons > kPolygonLimit || !reader.U32(volumeBits))
        return nullptr;
    PxReal volume;
    std::memcpy(&volume, &volumeBits, sizeof(volume));
    // Zero is accepted, but not a negative volume, an infinity or a value that is not a number.
    if (!std::isfinite(volume) || volume < 0.0f)
        return nullptr;
    return New<ConvexMesh>(vertices, polygons, volume);
}
} // namespace kit

bool PxTriangleMeshDesc::isValid() const
{
    // Tests only that data is present; index range and finite points are checked when the mesh is
    // built.
    return points.data != nullptr && points.count > 0 && triangles.data != nullptr && triangles.count > 0;
}

PxCooking* PxCreateCooking(PxU32 version, PxFoundation&, const PxCookingParams& params)
{
    if (version != PX_PHYSICS_VERSION)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxCreateCooking: the version does not match this kit's.");
        return nullptr;
    }
    // The caller ends this object's life through release(), which deletes it.
    return kit::New<kit::Cooking>(params);
}
} // namespace physx
