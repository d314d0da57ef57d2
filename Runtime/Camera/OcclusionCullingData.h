#pragma once
// The baked occlusion data of one or more scenes: the occlusion module's tome, made from the stored bytes when
// the asset loads, and the table of the scenes it covers, each with its ranges of static renderers and portals
// in the tome's numbering. The stored bytes are not kept: writing the asset writes the tome's own bytes.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

namespace umbra
{
struct Tome;
}

struct OcclusionScene
{
    int32_t indexRenderers = 0;
    int32_t sizeRenderers = 0;
    int32_t indexPortals = 0;
    int32_t sizePortals = 0;
    GUID scene;

    static const char* GetTypeString() { return "OcclusionScene"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class OcclusionCullingData : public NamedObject
{
    ZORVA_DECLARE_OBJECT(OcclusionCullingData, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    OcclusionCullingData(MemLabelId label, ObjectCreationMode mode);
    ~OcclusionCullingData() override;

    void PrepareDestroy() override;

    // Drops the renderer scene's binding first when the scene uses this tome.
    void ReleaseHandle();
    // Replaces the tome by one made from the bytes (none for empty bytes or without the occlusion module).
    void LoadTome(const void* data, size_t size);
    const umbra::Tome* GetTome() const { return m_Tome; }

    // The first record of the scene, or null.
    const OcclusionScene* FindScene(const GUID& scene) const;
    int32_t GetStaticRendererCount() const;
    dynamic_array<OcclusionScene>& GetScenes() { return m_Scenes; }
    const dynamic_array<OcclusionScene>& GetScenes() const { return m_Scenes; }

private:
    const umbra::Tome* m_Tome = nullptr;
    dynamic_array<OcclusionScene> m_Scenes;
};
