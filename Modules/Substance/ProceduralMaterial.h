#pragma once
// A material of the removed procedural-material format: it loads and saves exactly as a material and reports,
// once loaded, that the feature is gone.

#include "Runtime/Shaders/Material.h"

class ProceduralMaterial : public Material
{
    ZORVA_DECLARE_OBJECT(ProceduralMaterial, Material)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode) : Material(label, mode) {}

    // The material's own after-load, then the removal error.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
};
