/*
 * Keeps texture IDs by property name in a flat array searched from the front, with one mutex held
 * for the whole of each call. Setting a name again overwrites its entry, so no name occurs twice.
 */
#include "Runtime/Shaders/GlobalShaderProperties.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct TextureProperty
{
    FastPropertyName name;
    TextureID texture;
};

Mutex s_Mutex;
dynamic_array<TextureProperty> s_Textures(kMemShader);
} // namespace

namespace GlobalShaderProperties
{
void SetTexture(FastPropertyName name, TextureID texture)
{
    Mutex::AutoLock lock(s_Mutex);
    for (TextureProperty& property : s_Textures)
        if (property.name == name)
        {
            property.texture = texture;
            return;
        }
    s_Textures.push_back({name, texture});
}

TextureID GetTexture(FastPropertyName name)
{
    Mutex::AutoLock lock(s_Mutex);
    for (const TextureProperty& property : s_Textures)
        if (property.name == name)
            return property.texture;
    return 0;
}

void RemoveTexture(FastPropertyName name)
{
    Mutex::AutoLock lock(s_Mutex);
    for (size_t i = 0; i < s_Textures.size(); ++i)
        if (s_Textures[i].name == name)
        {
            // Erasing moves the later entries down, so the loop must stop here; with unique names
            // nothing is left to find.
            s_Textures.erase(s_Textures.begin() + i);
            break;
        }
    if (s_Textures.empty())
        s_Textures.clear_dealloc();
}

void Clear()
{
    Mutex::AutoLock lock(s_Mutex);
    s_Textures.clear_dealloc();
}
} // namespace GlobalShaderProperties
