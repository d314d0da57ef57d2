#pragma once
// ZorvaEngine.Material: a shader with property values and keywords. Every property member comes in a form
// that takes the property's name and one that takes its ID; the name form turns the name into an ID on each
// call and then does what the ID form does. Integers are stored as floats, vectors as colours, and a
// texture's scale and offset travel as one four-float value. Materials made here live as engine objects.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/Array.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Shader;
class Texture;

class Material final : public Object
{
    TARVIK_CLASS(Material, Object)

public:
    // System.ArgumentNullException ("shader") for none; the object is then left without a native material.
    explicit Material(Shader* shader);
    // System.ArgumentNullException ("source") for none.
    explicit Material(Material* source);
    // Obsolete: "Creating materials from shader source string is no longer supported. Use Shader assets
    // instead." Logs and makes a material with the error shader.
    explicit Material(Tarvik::String* contents);

    Shader* get_shader();
    void set_shader(Shader* value);
    Color get_color();
    void set_color(Color value);
    Texture* get_mainTexture();
    void set_mainTexture(Texture* value);
    Vector2 get_mainTextureOffset();
    void set_mainTextureOffset(Vector2 value);
    Vector2 get_mainTextureScale();
    void set_mainTextureScale(Vector2 value);
    void set_renderQueue(int32_t value);
    int32_t get_passCount();
    Tarvik::Array<Tarvik::String*>* get_shaderKeywords();
    void set_shaderKeywords(Tarvik::Array<Tarvik::String*>* value);

    bool HasProperty(int32_t nameID);
    bool HasProperty(Tarvik::String* name);
    void EnableKeyword(Tarvik::String* keyword);
    void DisableKeyword(Tarvik::String* keyword);
    // Logs and changes nothing for null.
    void CopyPropertiesFromMaterial(Material* material);

    void SetFloat(int32_t nameID, float value);
    void SetFloat(Tarvik::String* name, float value);
    void SetInt(Tarvik::String* name, int32_t value);
    void SetColor(int32_t nameID, Color value);
    void SetColor(Tarvik::String* name, Color value);
    void SetVector(int32_t nameID, Vector4 value);
    void SetVector(Tarvik::String* name, Vector4 value);
    void SetMatrix(int32_t nameID, Matrix4x4 value);
    void SetTexture(int32_t nameID, Texture* value);
    void SetTexture(Tarvik::String* name, Texture* value);
    void SetTextureOffset(int32_t nameID, Vector2 value);
    void SetTextureOffset(Tarvik::String* name, Vector2 value);
    void SetTextureScale(int32_t nameID, Vector2 value);
    void SetTextureScale(Tarvik::String* name, Vector2 value);

    // Missing properties log and give 0, black, null, offset (0, 0) and scale (1, 1).
    float GetFloat(int32_t nameID);
    float GetFloat(Tarvik::String* name);
    Color GetColor(int32_t nameID);
    Color GetColor(Tarvik::String* name);
    Vector4 GetVector(int32_t nameID);
    Vector4 GetVector(Tarvik::String* name);
    Texture* GetTexture(int32_t nameID);
    Texture* GetTexture(Tarvik::String* name);
    Vector2 GetTextureOffset(int32_t nameID);
    Vector2 GetTextureOffset(Tarvik::String* name);
    Vector2 GetTextureScale(int32_t nameID);
    Vector2 GetTextureScale(Tarvik::String* name);

    // The engine's own main colour and main texture properties.
    static constexpr const char* kMainColorProperty = "_Color";
    static constexpr const char* kMainTextureProperty = "_MainTex";

private:
    Vector4 GetTextureScaleAndOffset(int32_t nameID);
};
} // namespace ZorvaEngine
