/*
 * Keeps a grid's cell size, gap, layout and swizzle and uses them to convert between cells, local
 * space and world space. A conversion takes a snapshot of the four values, lets the layout's
 * strategy do the geometry in its own axes and swizzles at the border to local space; world space
 * adds the Transform. CheckConsistency repairs stored values, and setters that change one end in
 * SendDimensionsChanged, which tells this GameObject and those below it.
 */
#include "Modules/Grid/Grid.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(GridLayout, 1742807556, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(Grid, 156049354, kTypeNoFlags)

MessageIdentifier kOnGridDimensionsChanged("OnGridDimensionsChanged", MessageIdentifier::kNoOptions);

void RegisterGridClasses()
{
    RegisterClass_Grid("Grid");
    RegisterClass_GridLayout("Grid");
}

namespace
{
bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3f NonNegative(const Vector3f& v)
{
    return Vector3f(std::max(v.x, 0.0f), std::max(v.y, 0.0f), std::max(v.z, 0.0f));
}

// The lower bound of minus the size keeps size plus gap from going below zero: size 1 with gap
// -1.5 gets gap -1 and so pitch 0.
Vector3f AtLeastMinus(const Vector3f& gap, const Vector3f& size)
{
    return Vector3f(std::max(gap.x, -size.x), std::max(gap.y, -size.y), std::max(gap.z, -size.z));
}

void SendToGameObject(GameObject& gameObject)
{
    MessageData data;
    gameObject.SendMessage(kOnGridDimensionsChanged, data);
}

void SendBelow(Transform& transform)
{
    for (Transform* child : transform.GetChildrenInternal())
    {
        if (child == nullptr || child->GetGameObjectPtr() == nullptr)
            continue;
        GameObject& gameObject = child->GetGameObject();
        const Grid* nested = gameObject.QueryComponent<Grid>();
        // An enabled grid further down governs its own branch, so neither it nor anything under it
        // is told; a disabled one is passed through like any other object.
        if (nested != nullptr && nested->GetEnabled())
            continue;
        SendToGameObject(gameObject);
        SendBelow(*child);
    }
}
} // namespace

GridLayout::GridLayout(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

template <class TransferFunction> void GridLayout::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(GridLayout)

Grid::Grid(MemLabelId label, ObjectCreationMode mode)
    : GridLayout(label, mode), m_CellSize(1, 1, 1), m_CellGap(0, 0, 0), m_CellLayout(0), m_CellSwizzle(0)
{
}

template <class TransferFunction> void Grid::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CellSize, "m_CellSize", MetaReferenceMember);
    transfer.Transfer(m_CellGap, "m_CellGap", MetaReferenceMember);
    transfer.Transfer(m_CellLayout, "m_CellLayout", MetaReferenceMember);
    transfer.Transfer(m_CellSwizzle, "m_CellSwizzle", MetaReferenceMember);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Grid)

void Grid::Reset()
{
    Super::Reset();
    m_CellSize = Vector3f(1, 1, 1);
    m_CellGap = Vector3f(0, 0, 0);
    m_CellLayout = kCellLayoutRectangle;
    m_CellSwizzle = kCellSwizzleXYZ;
}

void Grid::CheckConsistency()
{
    Super::CheckConsistency();
    // The finite test has to come first, as std::max(NaN, 0.0f) returns NaN. The size is settled
    // before the gap, whose lower bound depends on it.
    if (!IsFiniteVector(m_CellSize))
        m_CellSize = Vector3f(1, 1, 1);
    m_CellSize = NonNegative(m_CellSize);
    if (!IsFiniteVector(m_CellGap))
        m_CellGap = Vector3f(0, 0, 0);
    m_CellGap = AtLeastMinus(m_CellGap, m_CellSize);
    if (m_CellLayout == kCellLayoutHexagon)
        m_CellGap = Vector3f(0, 0, 0);
    else if (uint32_t(m_CellLayout) >= kCellLayoutCount)
        m_CellLayout = kCellLayoutRectangle;
    if (uint32_t(m_CellSwizzle) >= kCellSwizzleCount)
        m_CellSwizzle = kCellSwizzleXYZ;
}

void Grid::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad || (mode & 0x4) != 0 || (mode & 0x10) != 0)
        SendDimensionsChanged();
}

void Grid::SetEnabled(bool enabled)
{
    Super::SetEnabled(enabled);
    // Sent after the base call, so that receivers find the new enabled state, which also decides
    // whether messages from a grid further up reach this branch.
    SendDimensionsChanged();
}

void Grid::RemoveFromManager()
{
    SendDimensionsChanged();
}

GridLayoutData Grid::GetLayoutData() const
{
    return GridLayoutData{GetCellSize(), GetCellGap(), GetCellLayout(), GetCellSwizzle()};
}

// ---- Conversions

Vector3f Grid::CellToLocal(const Vector3Int& cell)
{
    return CellToLocalInterpolated(ToVector3f(cell));
}

Vector3Int Grid::LocalToCell(const Vector3f& local)
{
    const GridLayoutData data = GetLayoutData();
    const ICellLayout& layout = GetCellLayoutStrategy(data.layout);
    // The steps undo CellToLocalInterpolated from the outside in: first the axes, then the
    // geometry, then rounding. Rounding is left to the layout because flooring a hexagon's
    // fractional cell can pick a neighbour.
    return layout.InterpolatedToCell(layout.LocalToCellInterpolated(data, SwizzleFromLocal(data.swizzle, local)));
}

Vector3f Grid::CellToLocalInterpolated(const Vector3f& cell)
{
    const GridLayoutData data = GetLayoutData();
    return SwizzleToLocal(data.swizzle, GetCellLayoutStrategy(data.layout).CellToLocal(data, cell));
}

Vector3f Grid::LocalToCellInterpolated(const Vector3f& local)
{
    const GridLayoutData data = GetLayoutData();
    return GetCellLayoutStrategy(data.layout).LocalToCellInterpolated(data, SwizzleFromLocal(data.swizzle, local));
}

Vector3f Grid::CellToWorld(const Vector3Int& cell)
{
    return LocalToWorld(CellToLocal(cell));
}

Vector3Int Grid::WorldToCell(const Vector3f& world)
{
    return LocalToCell(WorldToLocal(world));
}

Vector3f Grid::LocalToWorldOf(Transform* transform, const Vector3f& local)
{
    // Without a Transform, local and world space count as the same, here and in WorldToLocalOf.
    return transform != nullptr ? transform->TransformPoint(local) : local;
}

Vector3f Grid::WorldToLocalOf(Transform* transform, const Vector3f& world)
{
    return transform != nullptr ? transform->InverseTransformPoint(world) : world;
}

Vector3f Grid::LocalToWorld(const Vector3f& local)
{
    return LocalToWorldOf(GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr, local);
}

Vector3f Grid::WorldToLocal(const Vector3f& world)
{
    return WorldToLocalOf(GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr, world);
}

AABB Grid::GetBoundsLocal(const Vector3Int& cell)
{
    const GridLayoutData data = GetLayoutData();
    // Centred on the point CellToLocal gives, with half the cell size to each side; the gap is
    // left out.
    return AABB(CellToLocal(cell), SwizzleToLocal(data.swizzle, data.cellSize * 0.5f));
}

AABB Grid::GetBoundsLocal(const Vector3f& origin, const Vector3f& size)
{
    const GridLayoutData data = GetLayoutData();
    const ICellLayout& layout = GetCellLayoutStrategy(data.layout);
    const Vector3f extents = SwizzleToLocal(data.swizzle, layout.GetBlockSize(data, origin, size) * 0.5f);
    // A swizzle reorders axes without changing signs, so the minimum corner is still the minimum
    // afterwards. For unit rectangles, origin (2,0,0) and size (3,1,1) give extents (1.5,0.5,0.5)
    // and centre (3.5,0.5,0.5).
    const Vector3f minimum = SwizzleToLocal(data.swizzle, layout.GetBlockOrigin(data, origin, size));
    return AABB(minimum + extents, extents);
}

uint32_t Grid::GetLayoutCellCornerCount()
{
    return GetCellLayoutStrategy(GetCellLayout()).GetCornerCount();
}

const Vector3f* Grid::GetLayoutCellCorners()
{
    // Points into a constant table with GetLayoutCellCornerCount entries, which the caller does
    // not own; the corners are neither scaled by the cell size nor swizzled.
    return GetCellLayoutStrategy(GetCellLayout()).GetCorners();
}

Vector3f Grid::GetLayoutCellCenter()
{
    return GetCellLayoutStrategy(GetCellLayout()).GetCellCenter();
}

// ---- Setters

void Grid::SetCellSize(const Vector3f& size)
{
    // A size that is not finite leaves the old one in place and sends no message, unlike
    // CheckConsistency, which falls back to 1.
    if (!IsFiniteVector(size))
        return;
    m_CellSize = NonNegative(size);
    SendDimensionsChanged();
}

void Grid::SetCellGap(const Vector3f& gap)
{
    if (!IsFiniteVector(gap))
        return;
    // In hexagon layout the argument is dropped and the gap set to zero, yet the dimensions
    // message still goes out.
    if (m_CellLayout == kCellLayoutHexagon)
    {
        m_CellGap = Vector3f(0, 0, 0);
        WarningString("SetCellGap is not supported in Hexagon layout");
    }
    else
        m_CellGap = AtLeastMinus(gap, m_CellSize);
    SendDimensionsChanged();
}

void Grid::SetCellLayout(int32_t layout)
{
    if (uint32_t(layout) >= kCellLayoutCount)
        layout = kCellLayoutRectangle;
    // Compared after the range check, so 7 on a rectangle grid changes nothing and sends nothing.
    if (layout == m_CellLayout)
        return;
    m_CellLayout = layout;
    // The old gap is lost here: going back to another layout leaves it at zero.
    if (layout == kCellLayoutHexagon)
        m_CellGap = Vector3f(0, 0, 0);
    SendDimensionsChanged();
}

void Grid::SetCellSwizzle(int32_t swizzle)
{
    m_CellSwizzle = swizzle;
    SendDimensionsChanged();
}

void Grid::SendDimensionsChanged()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // This object hears first, even when its own grid is disabled; the enabled test applies to
    // grids further down.
    SendToGameObject(GetGameObject());
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        SendBelow(*transform);
}
