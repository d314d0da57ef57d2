#include "Modules/Physics/MeshPhysicsData.h"

// The physics module cooks and releases its meshes. This program has none, so no request makes anything and
// there is never a cooked mesh to release.
void MeshPhysicsData::Create(Mesh&) {}

void MeshPhysicsData::CreateFromBakedBytes(bool, const uint8_t*, size_t) {}

void MeshPhysicsData::Release()
{
    m_ConvexMesh = nullptr;
    m_TriangleMesh = nullptr;
    m_Dirty = false;
}
