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
HeightField::HeightField(const PxHeightFieldDesc& desc) : m_Rows(desc.nbRows), m_Columns(desc.nbColumns)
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
    const btScalar low = field.getMinHeight() * geometry.heightScale;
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
} // namespace kit
} // namespace physx
