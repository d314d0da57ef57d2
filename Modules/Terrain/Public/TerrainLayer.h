#pragma once
// One texture layer of a terrain: its diffuse, normal and mask textures, tiling, material values and the
// remapping ranges the splat material receives for it. Nothing is computed from the fields at load.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Texture2D;

class TerrainLayer : public NamedObject
{
    ZORVA_DECLARE_OBJECT(TerrainLayer, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TerrainLayer(MemLabelId label, ObjectCreationMode mode);

    PPtr<Texture2D> m_DiffuseTexture;
    PPtr<Texture2D> m_NormalMapTexture;
    PPtr<Texture2D> m_MaskMapTexture;
    Vector2f m_TileSize = Vector2f(2.0f, 2.0f);
    Vector2f m_TileOffset = Vector2f(0.0f, 0.0f);
    ColorRGBAf m_Specular = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    float m_Metallic = 0.0f;
    float m_Smoothness = 0.0f;
    float m_NormalScale = 1.0f;
    Vector4f m_DiffuseRemapMin = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f m_DiffuseRemapMax = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    Vector4f m_MaskMapRemapMin = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f m_MaskMapRemapMax = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
};
