// Height fields over Bullet's height field shape, which reads the heights in place: the field keeps them in
// Bullet's order beside the samples as they were given.

#include "PhysX/PxKitObjects.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace physx
{
namespace
{
// The material byte's top bit: the cell's triangles share its first and last corners.
constexpr PxU8 kMainDiagonalBit = 0x80;
} // namespace

bool PxHeightFieldDesc::isValid() const
{
    return nbRows >= 2 && nbColumns >= 2 && format == PxHeightFieldFormat::eS16_TM && samples.data != nullptr &&
           samples.stride >= sizeof(PxHeightFieldSample) &&
           // Bullet indexes the heights with an int.
           PxU64(nbRows) * nbColumns <= PxU64(0x7FFFFFFF);
}

bool PxHeightFieldGeometry::isValid() const
{
    auto positive = [](PxReal value) { return std::isfinite(value) && value > 0; };
    return heightField != nullptr && positive(heightScale) && positive(rowScale) && positive(columnScale);
}

namespace kit
{
HeightField::HeightField(const PxHeightFieldDesc& desc)
    : m_Rows(desc.nbRows), m_Columns(desc.nbColumns),
      // A thickness that is not a number would leave the field's bounds undefined: only the surface then.
      m_Thickness(std::isfinite(desc.thickness) ? desc.thickness : 0.0f)
{
    const int count = int(m_Rows * m_Columns);
    m_Samples.resize(count);
    m_Heights.resize(count);
    const PxU8* bytes = static_cast<const PxU8*>(desc.samples.data);
    m_MinHeight = m_MaxHeight = reinterpret_cast<const PxHeightFieldSample*>(bytes)->height;
    for (PxU32 row = 0; row < m_Rows; ++row)
        for (PxU32 column = 0; column < m_Columns; ++column)
        {
            const PxU32 index = row * m_Columns + column;
            PxHeightFieldSample sample;
            std::memcpy(&sample, bytes + size_t(index) * desc.samples.stride, sizeof(sample));
            m_Samples[int(index)] = sample;
            // Bullet walks x (the rows) fastest.
            m_Heights[int(column * m_Rows + row)] = sample.height;
            m_MinHeight = std::min(m_MinHeight, sample.height);
            m_MaxHeight = std::max(m_MaxHeight, sample.height);
        }
    m_MainDiagonals = (m_Samples[0].materialIndex0 & kMainDiagonalBit) != 0;
}

PxI16 HeightField::getSampleHeight(PxU32 row, PxU32 column) const
{
    if (row >= m_Rows || column >= m_Columns)
        return 0;
    return m_Samples[int(row * m_Columns + column)].height;
}

bool HeightField::isCellSplitAlongMainDiagonal(PxU32, PxU32) const
{
    return m_MainDiagonals;
}

void HeightField::Unreference()
{
    if (--m_References == 0)
        Delete(this);
}

btCollisionShape* MakeHeightFieldShape(const PxHeightFieldGeometry& geometry, btTransform& centre)
{
    if (!geometry.isValid())
        return nullptr;
    const HeightField& field = *static_cast<const HeightField*>(geometry.heightField);
    // The bounds reach down by the thickness, so that the shapes under the surface pair with the field.
    const btScalar low = field.getMinHeight() * geometry.heightScale + std::min(field.getThickness(), 0.0f);
    const btScalar high = field.getMaxHeight() * geometry.heightScale;
    btHeightfieldTerrainShape* shape =
        New<btHeightfieldTerrainShape>(int(field.getNbRows()), int(field.getNbColumns()), field.Heights(),
                                       geometry.heightScale, low, high, 1, field.MainDiagonals());
    if (!shape)
        return nullptr;
    shape->setLocalScaling(btVector3(geometry.rowScale, 1, geometry.columnScale));
    centre.setIdentity();
    centre.setOrigin(btVector3(0.5f * (field.getNbRows() - 1) * geometry.rowScale, 0.5f * (low + high),
                               0.5f * (field.getNbColumns() - 1) * geometry.columnScale));
    return shape;
}

bool HeightFieldSurface(const PxHeightFieldGeometry& geometry, PxReal x, PxReal z, PxReal& height)
{
    const PxHeightField& field = *geometry.heightField;
    const PxU32 rows = field.getNbRows(), columns = field.getNbColumns();
    const PxReal u = x / geometry.rowScale, v = z / geometry.columnScale;
    if (!(u >= 0 && v >= 0 && u <= PxReal(rows - 1) && v <= PxReal(columns - 1)))
        return false;
    const PxU32 row = std::min(PxU32(u), rows - 2), column = std::min(PxU32(v), columns - 2);
    const PxReal fu = u - PxReal(row), fv = v - PxReal(column);
    const PxReal h00 = field.getSampleHeight(row, column), h01 = field.getSampleHeight(row, column + 1);
    const PxReal h10 = field.getSampleHeight(row + 1, column), h11 = field.getSampleHeight(row + 1, column + 1);
    PxReal h;
    if (field.isCellSplitAlongMainDiagonal(row, column))
        h = fv >= fu ? h00 + fu * (h11 - h01) + fv * (h01 - h00) : h00 + fu * (h10 - h00) + fv * (h11 - h10);
    else
        h = fu + fv <= 1 ? h00 + fu * (h10 - h00) + fv * (h01 - h00)
                         : h11 + (1 - fu) * (h01 - h11) + (1 - fv) * (h10 - h11);
    height = h * geometry.heightScale;
    return true;
}

bool UnderHeightFieldSurface(const btCollisionShape& field, const btTransform& fieldPose, const btConvexShape& convex,
                             const btTransform& convexPose, btVector3& surfacePoint, btVector3& normal,
                             btScalar& distance)
{
    const Shape* shape = ShapeOf(&field);
    PxHeightFieldGeometry geometry;
    if (field.getShapeType() != TERRAIN_SHAPE_PROXYTYPE || shape == nullptr || !shape->getHeightFieldGeometry(geometry))
        return false;
    const PxReal thickness = geometry.heightField->getThickness();
    if (!(thickness < 0))
        return false;
    // From Bullet's centred shape back to the frame of the first sample.
    const btTransform frame = fieldPose * shape->GeometryOffset().inverse();
    const btVector3 up = frame.getBasis().getColumn(1);
    const btMatrix3x3 toConvex = convexPose.getBasis().transpose();
    const btVector3 top = frame.invXform(convexPose(convex.localGetSupportingVertex(toConvex * up)));
    const btVector3 bottom = frame.invXform(convexPose(convex.localGetSupportingVertex(toConvex * -up)));
    // The push out acts under the shape's centre, at the depth of its lowest point, so it turns nothing.
    const btVector3 centre = frame.invXform(convexPose.getOrigin());
    PxReal overTop, overCentre;
    if (!HeightFieldSurface(geometry, PxReal(top.x()), PxReal(top.z()), overTop) ||
        !HeightFieldSurface(geometry, PxReal(centre.x()), PxReal(centre.z()), overCentre))
        return false;
    // The centre under the surface, and the top not under the solid part.
    if (!(centre.y() < overCentre && top.y() >= overTop + thickness))
        return false;
    surfacePoint = frame(btVector3(centre.x(), overCentre, centre.z()));
    normal = up;
    distance = bottom.y() - overCentre;
    return true;
}
} // namespace kit
} // namespace physx
