#pragma once
// Writes occlusion tomes for test scenes: cells, the static objects in them, gates between cells and the
// links that say which cells each cell sees (directly or through a gate). Also the standard scene of the
// occlusion tests: a room, a wall across it and a door in the wall. Header-only, so that fuzz targets can
// seed themselves with it.

#include "Platform/Umbra/UmbraKit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class TomeBuilder
{
public:
    struct Point
    {
        float x, y, z;
    };

    int32_t AddCell(const Point& min, const Point& max)
    {
        m_Cells.push_back(umbra::TomeCell{BoxOf(min, max), 0, 0});
        return int32_t(m_Cells.size() - 1);
    }
    int32_t AddObject(int32_t cell, const Point& min, const Point& max, uint32_t userIndex)
    {
        m_Objects.push_back(umbra::TomeObject{userIndex, uint32_t(cell), BoxOf(min, max)});
        return int32_t(m_Objects.size() - 1);
    }
    int32_t AddGate(int32_t cellA, int32_t cellB, const Point& min, const Point& max, uint32_t userIndex)
    {
        m_Gates.push_back(umbra::TomeGate{userIndex, uint32_t(cellA), uint32_t(cellB), BoxOf(min, max)});
        return int32_t(m_Gates.size() - 1);
    }
    // `from` sees `to`; through a gate, only while it is open.
    void AddLink(int32_t from, int32_t to, uint32_t gate = umbra::kNoGate)
    {
        m_Links.push_back(Link{uint32_t(from), umbra::TomeLink{uint32_t(to), gate}});
    }

    std::vector<uint8_t> Build(uint32_t version = umbra::kTomeVersion) const
    {
        std::vector<Link> links = m_Links;
        std::stable_sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.from < b.from; });
        std::vector<umbra::TomeCell> cells = m_Cells;
        for (size_t i = 0; i < links.size(); ++i)
        {
            umbra::TomeCell& cell = cells[links[i].from];
            if (cell.linkCount == 0)
                cell.firstLink = uint32_t(i);
            ++cell.linkCount;
        }
        umbra::TomeHeader header{umbra::kTomeMagic,
                                 version,
                                 0,
                                 uint32_t(m_Objects.size()),
                                 uint32_t(cells.size()),
                                 uint32_t(m_Gates.size()),
                                 uint32_t(links.size()),
                                 0};
        std::vector<uint8_t> bytes;
        Append(bytes, &header, sizeof(header));
        Append(bytes, m_Objects.data(), m_Objects.size() * sizeof(umbra::TomeObject));
        Append(bytes, cells.data(), cells.size() * sizeof(umbra::TomeCell));
        Append(bytes, m_Gates.data(), m_Gates.size() * sizeof(umbra::TomeGate));
        for (const Link& link : links)
            Append(bytes, &link.link, sizeof(link.link));
        const uint32_t size = uint32_t(bytes.size());
        std::memcpy(bytes.data() + offsetof(umbra::TomeHeader, size), &size, sizeof(size));
        return bytes;
    }

private:
    struct Link
    {
        uint32_t from;
        umbra::TomeLink link;
    };
    static umbra::Box BoxOf(const Point& min, const Point& max)
    {
        return umbra::Box{{min.x, min.y, min.z}, {max.x, max.y, max.z}};
    }
    static void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
    {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
    }

    std::vector<umbra::TomeObject> m_Objects;
    std::vector<umbra::TomeCell> m_Cells;
    std::vector<umbra::TomeGate> m_Gates;
    std::vector<Link> m_Links;
};

// A room split by a wall at z = 2 with a door at its middle: the front cell (z below 2) holds the wall's two
// halves (2 x 2 each, centred at x = -1.25 and 1.25), the back cell a cube (0.4 wide, centred at z = 5); each cell sees
// the other through the door's gate only. User indices: the static renderers 0 (left wall), 1 (right wall), 2 (cube),
// then the door's portal 3.
namespace doorroom
{
constexpr float kWallZ = 2.0f;
constexpr int32_t kFrontCell = 0;
constexpr int32_t kBackCell = 1;
constexpr int32_t kLeftWall = 0;
constexpr int32_t kRightWall = 1;
constexpr int32_t kCube = 2;
constexpr int32_t kStaticRendererCount = 3;
constexpr int32_t kDoorGate = 0;

inline TomeBuilder Builder()
{
    TomeBuilder tome;
    tome.AddCell({-10, -10, -20}, {10, 10, kWallZ});
    tome.AddCell({-10, -10, kWallZ}, {10, 10, 20});
    tome.AddObject(kFrontCell, {-2.25f, -1, kWallZ - 0.1f}, {-0.25f, 1, kWallZ}, kLeftWall);
    tome.AddObject(kFrontCell, {0.25f, -1, kWallZ - 0.1f}, {2.25f, 1, kWallZ}, kRightWall);
    tome.AddObject(kBackCell, {-0.2f, -0.2f, 4.8f}, {0.2f, 0.2f, 5.2f}, kCube);
    tome.AddGate(kFrontCell, kBackCell, {-0.25f, -1, kWallZ - 0.1f}, {0.25f, 1, kWallZ + 0.1f},
                 uint32_t(kStaticRendererCount));
    tome.AddLink(kFrontCell, kBackCell, uint32_t(kDoorGate));
    tome.AddLink(kBackCell, kFrontCell, uint32_t(kDoorGate));
    return tome;
}
} // namespace doorroom
