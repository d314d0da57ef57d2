#pragma once
// A terrain writes its layers and settings into its materials every time they may have changed (once per camera
// and frame); this writer leaves every property that already holds the value alone.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

// Writes a material's properties only where they differ: a pass whose layers did not change keeps sharing its
// data with the render nodes that hold it, and is neither copied nor made to rebuild its hashes.
class ChangedPropertyWriter
{
public:
    explicit ChangedPropertyWriter(Material& material) : m_Material(material) {}

    void SetTexture(int32_t name, Texture* texture)
    {
        const TextureID id = texture != nullptr ? texture->GetTextureID() : TextureID(0);
        if (!Read([&](const ShaderPropertySheet& sheet) {
                const int32_t offset = sheet.FindPropertyOffset(name, kShaderPropTexture);
                return offset >= 0 && sheet.ValueAt<ShaderTextureProperty>(uint32_t(offset))->textureID == id;
            }))
            m_Material.SetTexture(name, texture);
    }
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
    {
        const bool known = Read([&](const ShaderPropertySheet& sheet) {
            return sheet.FindPropertyOffset(name, kShaderPropTexture) >= 0;
        });
        if (known)
        {
            const Vector4f current = m_Material.GetTextureScaleAndOffset(name);
            if (current.x == scale.x && current.y == scale.y && current.z == offset.x && current.w == offset.y)
                return;
        }
        m_Material.SetTextureScaleAndOffset(name, scale, offset);
    }
    void SetFloat(int32_t name, float value)
    {
        if (!Read([&](const ShaderPropertySheet& sheet) {
                const int32_t index = sheet.FindPropertyIndex(name, kShaderPropFloat);
                return index >= 0 && sheet.GetFloat(index) == value;
            }))
            m_Material.SetFloat(name, value);
    }
    void SetVector(int32_t name, const Vector4f& value)
    {
        if (!SameVector(name, value))
            m_Material.SetVector(name, value);
    }
    void SetColor(int32_t name, const ColorRGBAf& colour)
    {
        if (!SameVector(name, Vector4f(colour.r, colour.g, colour.b, colour.a)))
            m_Material.SetColor(name, colour);
    }
    void SetEnableInstancing(bool enabled)
    {
        if (m_Material.GetEnableInstancing() != enabled)
            m_Material.SetEnableInstancing(enabled);
    }
    void SetKeyword(const char* name, bool enabled)
    {
        if (m_Material.IsKeywordEnabled(name) == enabled)
            return;
        if (enabled)
            m_Material.EnableKeyword(name);
        else
            m_Material.DisableKeyword(name);
    }

private:
    template <class Test> bool Read(Test test)
    {
        SharedMaterialData* shared = m_Material.AcquireSharedMaterialData();
        if (shared == nullptr)
            return false;
        const bool result = test(shared->GetProperties());
        shared->Release();
        return result;
    }
    bool SameVector(int32_t name, const Vector4f& value)
    {
        return Read([&](const ShaderPropertySheet& sheet) {
            const int32_t index = sheet.FindPropertyIndex(name, kShaderPropVector);
            if (index < 0)
                return false;
            float current[4];
            sheet.GetVector(index, current);
            return current[0] == value.x && current[1] == value.y && current[2] == value.z && current[3] == value.w;
        });
    }

    Material& m_Material;
};
