/*
 * Connects the text mesh cache to the engine. The interface methods pass straight through to the
 * cache or the font, while a set of callbacks decides when cached meshes are dropped: old ones by
 * the frame hook, the whole cache after a scene load, a device shutdown or a font texture rebuild.
 * Initialize publishes one module object and installs the callbacks, and Cleanup takes them out
 * again. Since any of these events can delete a mesh, callers should ask GetTextMesh again and not
 * keep the pointer.
 */
#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace TextRendering
{
namespace
{
// Doubles as the initialised flag: non-null from Initialize to Cleanup.
TextRenderingModule* s_Module = nullptr;
// Set while the 3D texts lay out again, to stop the rebuild handler from starting a second round
// inside the first.
bool s_Regenerating = false;

void CollectTextMeshes(int)
{
    TextMeshGenerator::GarbageCollect();
}

void FlushAfterSceneLoad(ZorvaScene*, int)
{
    TextMeshGenerator::Flush();
}

// A new device gets fresh font atlases; a device going takes the text meshes' buffers with it.
void OnDeviceEvent(int eventType)
{
    if (eventType == kGfxDeviceEventInitialize)
        ResetAllDynamicFonts();
    else if (eventType == kGfxDeviceEventShutdown)
        TextMeshGenerator::Flush();
}

// A rebuilt font texture moves every glyph: cached meshes go and the 3D texts lay out again.
void OnFontTextureRebuilt()
{
    // The flush comes before the guard, so a rebuild that happens during regeneration still drops
    // meshes made with the previous glyph positions.
    TextMeshGenerator::Flush();
    if (s_Regenerating)
        return;
    // Laying out text can ask the font for glyphs and so rebuild its texture, which would call
    // this handler again; without the flag that could recurse.
    s_Regenerating = true;
    TextRenderingPrivate::TextMesh::RegenerateAll();
    s_Regenerating = false;
}
} // namespace

TextMeshGenerator* TextRenderingModule::GetTextMesh(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                                    int32_t alignment, bool richText, bool pixelCorrect,
                                                    ColorRGBA32 color, int32_t fontSize, int32_t fontStyle,
                                                    float wrapWidth, float tabSize, float lineSpacing, float unit,
                                                    int32_t maxAge)
{
    // The order changes here: the interface has fontStyle right after fontSize, while the cache
    // takes it after the unit.
    return TextMeshGenerator::Get(text, length, font, anchor, alignment, richText, pixelCorrect, color, fontSize,
                                  wrapWidth, tabSize, lineSpacing, unit, fontStyle, maxAge);
}

Vector2f TextRenderingModule::GetCursorPosition(TextMeshGenerator& mesh, const Rectf& rect, int32_t index)
{
    return mesh.GetCursorPosition(rect, index);
}

int32_t TextRenderingModule::GetCursorIndexAtPosition(TextMeshGenerator& mesh, const Rectf& rect, Vector2f point)
{
    return mesh.GetCursorIndexAtPosition(rect, point);
}

void TextRenderingModule::FlushCache()
{
    TextMeshGenerator::Flush();
}

int32_t TextRenderingModule::GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                                      int32_t style, float width)
{
    // This query measures with the font directly and makes no cache entry.
    return font.GetImpl().GetCharacterIndexAtWidth(text, length, size, uint32_t(style), width);
}

core::string TextRenderingModule::GetTextBetween(TextMeshGenerator& mesh, int32_t start, int32_t end)
{
    return mesh.GetTextBetween(start, end);
}

dynamic_array<Rectf> TextRenderingModule::GetLinkRects(TextMeshGenerator& mesh, const Rectf& rect)
{
    return mesh.GetLinkRects(rect);
}

void TextRenderingModule::Initialize()
{
    // A repeated call returns here, which also keeps the device callback below from being
    // registered twice, as it has no test of its own.
    if (s_Module != nullptr)
        return;
    s_Module = ZORVA_NEW(TextRenderingModule, kMemFont)();
    SetITextRendering(s_Module);
    GetPlayerLoopCallbacks().hooks[kFrameHookTextCleanupCachedData] = &CollectTextMeshes;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    if (!callbacks.sceneLoadedAfterAwake.IsRegistered(&FlushAfterSceneLoad))
        callbacks.sceneLoadedAfterAwake.Register(&FlushAfterSceneLoad);
    callbacks.gfxDeviceEvent.Register(&OnDeviceEvent);
    SetFontTextureRebuiltHandler(&OnFontTextureRebuilt);
}

void TextRenderingModule::Cleanup()
{
    // Without a matching Initialize there is nothing to take down, so a second call does nothing.
    if (s_Module == nullptr)
        return;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.gfxDeviceEvent.Unregister(&OnDeviceEvent);
    callbacks.sceneLoadedAfterAwake.Unregister(&FlushAfterSceneLoad);
    // The frame hook is a single slot, so it is cleared just when it still holds this module's
    // function and another owner's hook is left alone.
    if (GetPlayerLoopCallbacks().hooks[kFrameHookTextCleanupCachedData] == &CollectTextMeshes)
        GetPlayerLoopCallbacks().hooks[kFrameHookTextCleanupCachedData] = nullptr;
    SetFontTextureRebuiltHandler(nullptr);
    ZORVA_DELETE(s_Module, kMemFont);
    s_Module = nullptr;
    SetITextRendering(nullptr);
    // The cache is static and does not go with the module object. With the callbacks removed, this
    // flush frees the meshes that are left.
    TextMeshGenerator::Flush();
}
} // namespace TextRendering

void InitializeTextRenderingModule()
{
    TextRendering::TextRenderingModule::Initialize();
}

void CleanupTextRenderingModule()
{
    TextRendering::TextRenderingModule::Cleanup();
}
