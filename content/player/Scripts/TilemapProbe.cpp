// The tilemap sample's scripts. Its tile asset is a plain tile that may also animate through frames of its own
// and that logs, when the tilemap starts a cell with an object, where that object stands. The probe, on the
// tilemap, logs how many cells the tilemap started and then refreshes the animated cell, whose tile logs the
// frames it hands over.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Tilemap/Tilemap.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>
#include <string>

namespace Sample
{
class TilemapSampleTile : public ZorvaEngine::Tilemaps::Tile
{
    TARVIK_CLASS(TilemapSampleTile, ZorvaEngine::Tilemaps::Tile)

public:
    TilemapSampleTile() = default;

    // Cells started by any sample tile since the program began.
    static int32_t s_StartedCells;
    Tarvik::Array<ZorvaEngine::Sprite*>* m_Frames = nullptr;

    bool GetTileAnimationData(ZorvaEngine::Vector3Int position, ZorvaEngine::Tilemaps::ITilemap*,
                              ZorvaEngine::Tilemaps::TileAnimationData& data) override
    {
        if (m_Frames == nullptr || m_Frames->Length() == 0)
            return false;
        data.m_AnimatedSprites = m_Frames;
        data.m_AnimationSpeed = 1.0f;
        data.m_AnimationStartTime = 0.0f;
        std::string names;
        for (ZorvaEngine::Sprite* frame : *m_Frames)
            names += (names.empty() ? "" : ", ") + (frame != nullptr ? frame->get_name()->ToUtf8() : "none");
        char text[64];
        std::snprintf(text, sizeof(text), "TilemapProbe: cell (%d, %d) animates ", position.m_X, position.m_Y);
        ZorvaEngine::Debug::Log(Tarvik::String::New((text + names).c_str()), this);
        return true;
    }

    bool StartUp(ZorvaEngine::Vector3Int position, ZorvaEngine::Tilemaps::ITilemap*,
                 ZorvaEngine::GameObject* gameObject) override
    {
        ++s_StartedCells;
        if (gameObject == nullptr)
            return true;
        const ZorvaEngine::Vector3 at = gameObject->get_transform()->get_position();
        char text[96];
        std::snprintf(text, sizeof(text), "TilemapProbe: cell (%d, %d) at %.3f %.3f %.3f", position.m_X, position.m_Y,
                      double(at.x), double(at.y), double(at.z));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
        return true;
    }
};

int32_t TilemapSampleTile::s_StartedCells = 0;

class TilemapProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TilemapProbe, ZorvaEngine::MonoBehaviour)

public:
    int32_t m_AnimatedX = 0;
    int32_t m_AnimatedY = 0;
    bool m_Reported = false;

    // The tilemap starts its cells in its first update, which may come after this one's.
    void Update()
    {
        if (m_Reported || TilemapSampleTile::s_StartedCells == 0)
            return;
        m_Reported = true;
        char text[48];
        std::snprintf(text, sizeof(text), "TilemapProbe: tiles %d", TilemapSampleTile::s_StartedCells);
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
        if (auto* tilemap = GetComponent<ZorvaEngine::Tilemaps::Tilemap>())
            tilemap->RefreshTile(ZorvaEngine::Vector3Int(m_AnimatedX, m_AnimatedY, 0));
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::TilemapSampleTile, "SampleScripts.dll", "Sample", "TilemapSampleTile")
{
    r.Field("m_Frames", &Sample::TilemapSampleTile::m_Frames);
    r.Method("GetTileAnimationData", &Sample::TilemapSampleTile::GetTileAnimationData);
    r.Method("StartUp", &Sample::TilemapSampleTile::StartUp);
}

TARVIK_REGISTER(Sample::TilemapProbe, "SampleScripts.dll", "Sample", "TilemapProbe")
{
    r.Field("m_AnimatedX", &Sample::TilemapProbe::m_AnimatedX);
    r.Field("m_AnimatedY", &Sample::TilemapProbe::m_AnimatedY);
    r.Method("Update", &Sample::TilemapProbe::Update);
}
