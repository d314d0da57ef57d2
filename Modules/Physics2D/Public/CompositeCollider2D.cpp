/*
 * Merges the outlines of several colliders into one set of paths and turns that set into convex
 * polygons or closed chains. Sub-colliders hand in geometry through AddColliderShapes or
 * AddColliderPaths, already in the body's frame and in integer units, and it is kept per collider
 * in m_ColliderPaths. ColliderChanged then marks the union stale and asks for a rebuild, which
 * BuildShapes answers by uniting all entries into m_CompositePaths before making shapes. While
 * Broadcast runs, m_Notifying holds those rebuilds back, so a whole hierarchy can report without
 * one rebuild per collider.
 */
#include "Modules/Physics2D/Public/CompositeCollider2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(CompositeCollider2D, 66, kTypeNoFlags)

MessageIdentifier kCompositeColliderAdded("OnCompositeColliderAdded", MessageIdentifier::kSendToScripts,
                                          TypeOf<CompositeCollider2D>());
MessageIdentifier kCompositeColliderRemoved("OnCompositeColliderRemoved", MessageIdentifier::kSendToScripts,
                                            TypeOf<CompositeCollider2D>());

// An integer point as files hold it: "X" and "Y", 64 bits each.
template <> struct SerializeTraits<ClipperLib::IntPoint>
{
    static const char* GetTypeString() { return "IntPoint"; }
    template <class TransferFunction> static void Transfer(ClipperLib::IntPoint& data, TransferFunction& transfer)
    {
        // The same code reads and writes: the locals start with the present values, so assigning
        // them back changes nothing when writing.
        int64_t x = data.X, y = data.Y;
        transfer.Transfer(x, "X");
        transfer.Transfer(y, "Y");
        data.X = x;
        data.Y = y;
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

template <class TransferFunction> void CompositeSubCollider::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(collider, "m_Collider");
    transfer.Transfer(paths, "m_ColliderPaths");
}

namespace
{
constexpr float kMaxVertexDistance = 1000000.0f;
// The two floors are the same distance: triangulation takes it plain, outlines compare squares,
// and 0.005 squared is 0.000025.
constexpr float kPolygonWeldFloor = 0.005f;
constexpr float kOutlineWeldSquaredFloor = 0.000025f;
// In Clipper's integer units, so at 10,000,000 per world unit it cleans away only detail of about
// 0.00000014 world units.
constexpr double kCleanDistance = 1.415;
// Outline scratch on the stack below 2,000 bytes.
constexpr float kMaxOutlineLengthSquared = 1e12f;
// With 8-byte points this gives 2000 / 8 - 1 = 249; a path of 250 points or more goes to the heap.
constexpr size_t kStackOutlinePoints = 2000 / sizeof(b2Vec2) - 1;

// "Polygon2D" as the composite stores its union.
struct StoredCompositePaths
{
    // A reference, so reading fills the composite's own paths directly.
    Polygon2DPaths& paths;

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(paths, "m_Paths");
    }
};

float SanitisedVertexDistance(float distance)
{
    // NaN needs its own test because std::clamp would hand it back unchanged: both of its
    // comparisons are false. Infinities clamp normally.
    return std::isnan(distance) ? CompositeCollider2D::kMinimumVertexDistance
                                : std::clamp(distance, CompositeCollider2D::kMinimumVertexDistance, kMaxVertexDistance);
}

// Clipper throws on a coordinate beyond hiRange, which would lose the whole operation. Testing
// first lets the caller drop just the one path.
bool FitsClipper(const ClipperLib::Path& path)
{
    for (const ClipperLib::IntPoint& p : path)
        if (p.X > ClipperLib::hiRange || p.X < -ClipperLib::hiRange || p.Y > ClipperLib::hiRange ||
            p.Y < -ClipperLib::hiRange)
            return false;
    return true;
}

// Single precision throughout, as the stored integer paths were made.
bool ToClipperUnits(float v, ClipperLib::cInt& out)
{
    const float scaled = v * kClipperUnitsPerWorldUnit;
    // The limit is 2^63, past which the cast to a 64-bit integer is undefined. The negated
    // comparison also turns NaN away. The cast drops the fraction: 1.5 world units become
    // 15,000,000.
    if (!(std::fabs(scaled) < 9223372036854775808.0f))
        return false;
    out = ClipperLib::cInt(scaled);
    return true;
}

void PolygonToClipper(const b2PolygonShape& polygon, ClipperLib::Path& path)
{
    path.clear();
    path.reserve(size_t(polygon.m_count));
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        ClipperLib::IntPoint p;
        if (!ToClipperUnits(polygon.m_vertices[i].x, p.X) || !ToClipperUnits(polygon.m_vertices[i].y, p.Y))
        {
            // One vertex out of range voids the whole polygon, as leaving out a corner would
            // change its form. The empty path is skipped later by the three-point test.
            path.clear();
            return;
        }
        path.push_back(p);
    }
}
} // namespace

// ---- Path helpers

void ConvertPathsToClipper(const Polygon2DPaths& paths, ClipperPaths2D& out, const Matrix4x4f& matrix,
                           const Vector2f& offset)
{
    // Appends to `out` without clearing it. A path with an unconvertible point stays as an empty
    // entry, so each input path still has its counterpart in the output.
    out.reserve(out.size() + paths.size());
    for (const Polygon2DPath& path : paths)
    {
        out.emplace_back();
        ClipperLib::Path& converted = out.back();
        converted.reserve(path.size());
        for (const Vector2f& point : path)
        {
            const Vector3f q = matrix.MultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f));
            ClipperLib::IntPoint p;
            if (!ToClipperUnits(q.x, p.X) || !ToClipperUnits(q.y, p.Y))
            {
                converted.clear();
                break;
            }
            converted.push_back(p);
        }
    }
}

bool ClipClipperPaths(ClipperLib::ClipType operation, const ClipperPaths2D& subject, const ClipperPaths2D& clip,
                      ClipperLib::PolyFillType fill, ClipperPaths2D& out)
{
    // `out` is emptied before the inputs are read, so it must not be the same object as `subject`
    // or `clip`. A true result can still come with no paths; a false one leaves `out` empty.
    out.clear();
    // Clipper reports trouble by throwing; no exception leaves here.
    try
    {
        ClipperLib::Clipper clipper;
        for (const ClipperLib::Path& path : subject)
            if (path.size() >= 3 && FitsClipper(path))
                clipper.AddPath(path, ClipperLib::ptSubject, true);
        for (const ClipperLib::Path& path : clip)
            if (path.size() >= 3 && FitsClipper(path))
                clipper.AddPath(path, ClipperLib::ptClip, true);
        if (clipper.Execute(operation, out, fill, fill))
            return true;
    }
    catch (...)
    {
    }
    out.clear();
    return false;
}

void UnionClipperPaths(const ClipperPaths2D& paths, ClipperPaths2D& out)
{
    static const ClipperPaths2D kNone;
    ClipperPaths2D united;
    if (!ClipClipperPaths(ClipperLib::ctUnion, paths, kNone, ClipperLib::pftNonZero, united))
    {
        out.clear();
        return;
    }
    try
    {
        // Cleaning merges nearly coincident vertices and drops nearly collinear ones that the
        // union leaves behind. It can allocate and so throw, hence the second guard.
        ClipperLib::CleanPolygons(united, out, kCleanDistance);
    }
    catch (...)
    {
        out.clear();
    }
}

void ConvertClipperPathsToFloat(const ClipperPaths2D& paths, Polygon2DPaths& out, float scale)
{
    out.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        Polygon2DPath& path = out[i];
        path.resize_uninitialized(paths[i].size());
        for (size_t j = 0; j < paths[i].size(); ++j)
            path[j] = Vector2f(float(double(paths[i][j].X)) * scale, float(double(paths[i][j].Y)) * scale);
    }
}

// ---- The component

CompositeCollider2D::CompositeCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_CompositePaths(kMemPhysics2D)
{
}

template <class TransferFunction> void CompositeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_GeometryType, "m_GeometryType", 0x800000);
    transfer.Transfer(m_GenerationType, "m_GenerationType", 0x800000);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius", 0x800000);
    transfer.Transfer(m_ColliderPaths, "m_ColliderPaths", 0x800000);
    transfer.Align();
    // Both the per-collider paths and their union are stored, so a load that does not ask for
    // regeneration can build shapes from the stored union.
    StoredCompositePaths stored{m_CompositePaths};
    transfer.Transfer(stored, "m_CompositePaths", 0x800000);
    transfer.Align();
    transfer.Transfer(m_VertexDistance, "m_VertexDistance", 0x800000);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CompositeCollider2D)

void CompositeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_GeometryType != kOutlines && m_GeometryType != kPolygons)
        m_GeometryType = kOutlines;
    if (m_GenerationType != kSynchronous && m_GenerationType != kManual)
        m_GenerationType = kSynchronous;
    m_EdgeRadius = SanitisedEdgeRadius(m_EdgeRadius);
    m_VertexDistance = SanitisedVertexDistance(m_VertexDistance);
    // Only the float paths need this test; the per-collider paths are integers and cannot hold NaN
    // or infinity.
    for (Polygon2DPath& path : m_CompositePaths)
        for (Vector2f& p : path)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                p = Vector2f(0.0f, 0.0f);
}

void CompositeCollider2D::Reset()
{
    Super::Reset();
    m_GeometryType = kOutlines;
    m_GenerationType = kSynchronous;
    m_EdgeRadius = 0.0f;
    m_CompositePaths.clear();
    m_VertexDistance = kMinimumVertexDistance;
}

void CompositeCollider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
    {
        // The walk lists the sub-colliders with empty paths before the message goes out, so a
        // collider that looks for its entry while handling the message finds one.
        if ((mode & 4) != 0)
            if (Transform* transform = go->QueryComponent<Transform>())
                CollectSubColliders(*transform);
        if (mode == 0 || (mode & 4) != 0)
            Broadcast(kCompositeColliderAdded);
    }
    // Set ahead of Collider2D::AwakeFromLoad, so that a build started there merges the entries
    // afresh instead of using the stored union.
    if (mode == 0 || (mode & 16) != 0)
        m_RegenerationNeeded = true;
    // The qualified call goes past Collider2D's override and sets the flag in Behaviour alone. It
    // runs on each awake, so a composite does not stay disabled through one.
    Behaviour::SetEnabled(true);
    Collider2D::AwakeFromLoad(mode);
}

void CompositeCollider2D::Deactivate(int operation)
{
    // Sent while the entries still exist. Handlers that remove their collider only mark the union
    // stale, because m_Notifying is set during the walk.
    if (operation != 2)
        Broadcast(kCompositeColliderRemoved);
    m_ColliderPaths.clear();
    Collider2D::Deactivate(operation);
}

void CompositeCollider2D::Recreate(Rigidbody2D* excluded)
{
    // In manual mode this stops every rebuild that comes through here, including those of the
    // setters below: they store the new value, and it takes effect with the next build made by
    // another route.
    if (m_GenerationType == kManual)
        return;
    Collider2D::Recreate(excluded);
}

void CompositeCollider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f change = offset - m_Offset;
    if (change.x * change.x + change.y * change.y <= 1e-10f)
        return;
    // The offset is baked into m_CompositePaths, so moving it makes the union stale; the flag must
    // be set before the base class acts on the change. The threshold above is on the square: 1e-10
    // means a move of 0.00001 units.
    m_RegenerationNeeded = true;
    Collider2D::SetOffset(offset);
}

void CompositeCollider2D::SetGeometryType(int type)
{
    type = type == kPolygons ? kPolygons : kOutlines;
    if (type == m_GeometryType)
        return;
    // The union does not depend on the geometry type, edge radius or vertex distance, so these
    // setters rebuild the shapes without setting m_RegenerationNeeded.
    m_GeometryType = type;
    Recreate(nullptr);
}

void CompositeCollider2D::SetGenerationType(int type)
{
    type = type == kManual ? kManual : kSynchronous;
    if (type == m_GenerationType)
        return;
    m_GenerationType = type;
    // Switching to manual does nothing more here, since Recreate returns at once; switching back
    // to synchronous rebuilds with all that changed in between.
    Recreate(nullptr);
}

void CompositeCollider2D::SetEdgeRadius(float radius)
{
    radius = SanitisedEdgeRadius(radius);
    if (radius == m_EdgeRadius)
        return;
    m_EdgeRadius = radius;
    Recreate(nullptr);
}

void CompositeCollider2D::SetVertexDistance(float distance)
{
    distance = SanitisedVertexDistance(distance);
    if (distance == m_VertexDistance)
        return;
    m_VertexDistance = distance;
    Recreate(nullptr);
}

void CompositeCollider2D::Broadcast(MessageIdentifier& message)
{
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (root == nullptr)
        return;
    // The earlier value is restored at the end rather than false, so a broadcast started by a
    // handler does not lift the hold of the outer one.
    const bool notifying = m_Notifying;
    m_Notifying = true;
    MessageData data;
    data.SetData(static_cast<Object*>(this), TypeOf<CompositeCollider2D>());
    // Depth first; the walk is by index, so a handler that changes the children cannot leave it dangling.
    dynamic_array<Transform*> stack(kMemTempAlloc);
    stack.push_back(root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        transform->GetGameObject().SendMessage(message, data);
        // Pushed last to first so that the first child is popped, and told, first.
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            stack.push_back(transform->GetChild(i));
    }
    m_Notifying = notifying;
}

void CompositeCollider2D::CollectSubColliders(Transform& transform)
{
    GameObject& go = transform.GetGameObject();
    if (!go.IsActive())
        return;
    CompositeCollider2D* own = go.QueryComponent<CompositeCollider2D>();
    // A branch with a composite of its own belongs to that one, so the walk stops there. Broadcast
    // has no such stop and reaches the colliders below it too.
    if (own != nullptr && own != this)
        return;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Collider2D* collider = object_cast<Collider2D>(&go.GetComponentAtIndex(i));
        if (collider == nullptr || collider->Is<CompositeCollider2D>() || !collider->GetEnabled() ||
            collider->GetCompositeUsage() == 0 || !collider->GetUsedByComposite())
            continue;
        CompositeSubCollider entry;
        entry.collider = PPtr<Collider2D>(collider);
        m_ColliderPaths.push_back(std::move(entry));
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectSubColliders(*child);
}

// ---- Sub-colliders

CompositeCollider2D* CompositeCollider2D::FindCompositeCollider(const Collider2D& collider, Rigidbody2D* body)
{
    if (collider.GetCompositeUsage() == 0 || collider.Is<CompositeCollider2D>())
        return nullptr;
    if (body == nullptr)
        body = collider.GetAttachedRigidbody(true);
    if (body == nullptr || body->GetGameObjectPtr() == nullptr)
        return nullptr;
    return body->GetGameObject().QueryComponent<CompositeCollider2D>();
}

const CompositeSubCollider* CompositeCollider2D::FindSubCollider(const Collider2D& collider) const
{
    // Comparing instance IDs avoids resolving the pointers, so entries of destroyed colliders do
    // no harm. The returned pointer lasts only until m_ColliderPaths changes.
    const InstanceID id = collider.GetInstanceID();
    for (const CompositeSubCollider& entry : m_ColliderPaths)
        if (entry.collider.GetInstanceID() == id)
            return &entry;
    return nullptr;
}

CompositeSubCollider& CompositeCollider2D::EntryFor(const Collider2D& collider)
{
    if (const CompositeSubCollider* found = FindSubCollider(collider))
    {
        CompositeSubCollider& entry = const_cast<CompositeSubCollider&>(*found);
        // New geometry replaces the old rather than adding to it, which keeps one entry per
        // collider. Swapping with an empty vector also gives back the memory, which clear() would
        // not. Callers must not add entries while holding the returned reference.
        ClipperPaths2D().swap(entry.paths);
        return entry;
    }
    m_ColliderPaths.emplace_back();
    m_ColliderPaths.back().collider = PPtr<Collider2D>(&collider);
    return m_ColliderPaths.back();
}

void CompositeCollider2D::ColliderChanged()
{
    // Set even while a broadcast runs, so the next build knows of the change although no rebuild
    // starts here.
    m_RegenerationNeeded = true;
    if (!m_Notifying)
        Recreate(nullptr);
}

void CompositeCollider2D::AddColliderShapes(const Collider2D& collider, const ColliderShapes2D& shapes)
{
    CompositeSubCollider& entry = EntryFor(collider);
    ClipperPaths2D subject;
    subject.reserve(shapes.size());
    for (const b2Shape* shape : shapes)
    {
        // Only polygon shapes have an outline to merge; other kinds add nothing, though the
        // collider keeps its entry.
        if (shape == nullptr || shape->GetType() != b2Shape::e_polygon)
            continue;
        subject.emplace_back();
        PolygonToClipper(*static_cast<const b2PolygonShape*>(shape), subject.back());
    }
    static const ClipperPaths2D kNone;
    // Non-zero filling keeps overlapping pieces solid: where two pieces of the same direction
    // overlap the winding is 2, which even-odd filling would turn into a hole.
    ClipClipperPaths(ClipperLib::ctUnion, subject, kNone, ClipperLib::pftNonZero, entry.paths);
    ColliderChanged();
}

void CompositeCollider2D::AddColliderPaths(const Collider2D& collider, const ClipperPaths2D& paths)
{
    CompositeSubCollider& entry = EntryFor(collider);
    if (paths.size() >= 2)
    {
        static const ClipperPaths2D kNone;
        // Even-odd filling makes an outline inside another a hole whichever way it runs. Clipper
        // returns outer and hole paths in opposite directions, so in the later non-zero union the
        // winding inside the hole is 1 - 1 = 0 and it stays open.
        ClipClipperPaths(ClipperLib::ctUnion, paths, kNone, ClipperLib::pftEvenOdd, entry.paths);
    }
    else if (paths.size() == 1)
        entry.paths = paths;
    ColliderChanged();
}

void CompositeCollider2D::RemoveCollider(const Collider2D& collider)
{
    const InstanceID id = collider.GetInstanceID();
    auto found = std::find_if(m_ColliderPaths.begin(), m_ColliderPaths.end(),
                              [id](const CompositeSubCollider& entry) { return entry.collider.GetInstanceID() == id; });
    // A collider without an entry changes nothing, so no rebuild is started for it.
    if (found == m_ColliderPaths.end())
        return;
    m_ColliderPaths.erase(found);
    ColliderChanged();
}

// ---- Shapes

bool CompositeCollider2D::BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || GetPhysicsScene() == nullptr)
        return false;
    if (m_RegenerationNeeded)
    {
        // With no entries the old union is dropped and the flag stays set; the code below then
        // finds no paths to make shapes from.
        m_CompositePaths.clear();
        if (!m_ColliderPaths.empty())
        {
            ClipperPaths2D clip, united;
            for (const CompositeSubCollider& entry : m_ColliderPaths)
                clip.insert(clip.end(), entry.paths.begin(), entry.paths.end());
            static const ClipperPaths2D kNone;
            ClipClipperPaths(ClipperLib::ctUnion, kNone, clip, ClipperLib::pftNonZero, united);
            // Cleared even when the union comes out empty or fails, so the same input is not
            // merged again until something changes.
            m_RegenerationNeeded = false;
            if (united.empty())
                return false;
            ConvertClipperPathsToFloat(united, m_CompositePaths, kClipperWorldUnitsPerUnit);
            // The entries are already in the body's frame, so only the composite's own offset
            // still needs the matrix. The result is added to each point, and the triangulation
            // below therefore gets the identity and a zero offset.
            const Vector3f shift = matrix.MultiplyPoint3(Vector3f(m_Offset.x, m_Offset.y, 0.0f));
            for (Polygon2DPath& path : m_CompositePaths)
                for (Vector2f& p : path)
                    p = Vector2f(p.x + shift.x, p.y + shift.y);
        }
    }
    if (m_GeometryType == kPolygons)
    {
        // Starts from the present status because TriangulatePaths leaves it alone when it makes no
        // shape.
        int status = GetBuildStatus();
        const bool built = TriangulatePaths(*GetPhysicsScene(), shapes, m_CompositePaths, Matrix4x4f::identity,
                                            Vector2f(0.0f, 0.0f), status,
                                            std::max(m_VertexDistance, kPolygonWeldFloor));
        SetBuildStatus(status);
        return built;
    }
    if (m_GeometryType == kOutlines)
        return BuildOutlines(shapes);
    return false;
}

bool CompositeCollider2D::BuildOutlines(ColliderShapes2D& shapes)
{
    // The squares are compared: a vertex distance of 0.01 gives 0.0001, while 0.001 gives 0.000001
    // and is raised to 0.000025, a distance of 0.005.
    const float weld = std::max(m_VertexDistance * m_VertexDistance, kOutlineWeldSquaredFloor);
    const float radius = m_EdgeRadius + GetDefaultContactOffset();
    b2Vec2 onStack[kStackOutlinePoints];
    dynamic_array<b2Vec2> onHeap(kMemTempAlloc);
    // `shapes` may already hold others, so success is judged by growth from here.
    const size_t first = shapes.size();
    for (const Polygon2DPath& path : m_CompositePaths)
    {
        if (path.size() < 3)
            continue;
        b2Vec2* kept = onStack;
        if (path.size() > kStackOutlinePoints)
        {
            // The buffer is shared by all long paths, and resizing may move it, so its address is
            // taken again each time.
            onHeap.resize_uninitialized(path.size());
            kept = onHeap.data();
        }
        size_t count = 0;
        for (const Vector2f& p : path)
        {
            const b2Vec2 v(p.x, p.y);
            // Beyond where the triangulator stops too: the world's bounds arithmetic would overflow.
            if (!v.IsValid() || v.LengthSquared() > kMaxOutlineLengthSquared)
            {
                // One bad point discards the whole outline through the count test below; the other
                // paths are still built.
                count = 0;
                break;
            }
            if (count == 0 || b2DistanceSquared(v, kept[count - 1]) > weld)
                kept[count++] = v;
        }
        if (count < 3)
            continue;
        // The loop joins the last point to the first, a pair the filter above never compared. With
        // (0,0), (1,0), (1,1), (0.003,0) and the floor of 0.000025, the last point is 0.000009
        // from the first and goes, leaving three. Box2D does not accept neighbours that nearly
        // coincide, so an outline still too close at three points is skipped.
        while (count > 3 && b2DistanceSquared(kept[count - 1], kept[0]) <= weld)
            --count;
        if (b2DistanceSquared(kept[count - 1], kept[0]) <= weld)
            continue;
        b2ChainShape* chain = static_cast<b2ChainShape*>(GetPhysicsScene()->CloneShape(b2Shape::e_chain));
        // CreateLoop copies the points, so the buffer is free for the next path.
        chain->CreateLoop(kept, int32(count));
        chain->m_radius = radius;
        shapes.push_back(chain);
    }
    return shapes.size() > first;
}
