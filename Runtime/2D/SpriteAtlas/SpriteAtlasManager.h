#pragma once
// The process-wide registry of sprite atlases by tag. Sprites find their atlas here by their atlas tags; a
// sprite whose tags match no registered atlas waits under each tag, and the next frame asks the scripts for
// each waiting tag once ("RequestAtlas", tags in byte order). Registering an atlas binds the sprites waiting
// for its tag and announces it to the scripts ("PostRegisteredAtlas").

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class SpriteAtlas;

// The two calls into scripts. The defaults invoke the static script methods of "ZorvaEngine.U2D"
// "SpriteAtlasManager"; `threw` reports a script exception (already logged with `message`).
struct SpriteAtlasScriptCalls
{
    // True when some listener took the request.
    bool (*requestAtlas)(const core::string& tag, const char* message, bool& threw);
    void (*postRegisteredAtlas)(SpriteAtlas& atlas, const char* message, bool& threw);
};

class SpriteAtlasManager
{
public:
    SpriteAtlasManager();
    virtual ~SpriteAtlasManager();
    SpriteAtlasManager(const SpriteAtlasManager&) = delete;
    SpriteAtlasManager& operator=(const SpriteAtlasManager&) = delete;

    // Registers the atlas under its current tag, binds the sprites waiting for that tag, calls
    // "PostRegisteredAtlas". An ID that resolves to nothing registers nothing.
    void Register(InstanceID atlas);
    // The registered atlas for the sprite's tags (the lowest instance ID when several match, with a warning);
    // none: the sprite waits for its tags and null is returned.
    SpriteAtlas* FindAtlasForSprite(InstanceID sprite);
    void QueueAtlasRequest(InstanceID sprite);
    // Once a frame: forgets atlases that are gone, then delivers the pending requests.
    void Update();

    void SetRequestsEnabled(bool enabled) { m_RequestsEnabled = enabled; }
    bool IsRequestPending() const { return m_RequestPending; }
    // Registered atlas IDs of one tag, ascending.
    const dynamic_array<InstanceID>* GetAtlases(const core::string& tag) const;
    const dynamic_array<InstanceID>* GetWaitingSprites(const core::string& tag) const;
    const dynamic_array<core::string>& GetPendingRequestTags() const { return m_PendingRequestTags; }

    // Tests put their own calls; null restores the script calls.
    void SetScriptCalls(const SpriteAtlasScriptCalls* calls);

private:
    void PurgeDeadAtlases();
    void FireAtlasRequests();

    core::hash_map<core::string, dynamic_array<InstanceID>> m_AtlasesByTag;
    core::hash_map<core::string, dynamic_array<InstanceID>> m_WaitingSprites;
    dynamic_array<core::string> m_PendingRequestTags;
    bool m_RequestPending = false;
    bool m_PurgeNeeded = false;
    bool m_RequestsEnabled = true;
    SpriteAtlasScriptCalls m_Calls;
};

// Made on first use; released at shutdown by the sprite atlas class clean-up.
SpriteAtlasManager& GetSpriteAtlasManager();
SpriteAtlasManager* GetSpriteAtlasManagerPtr();
void ReleaseSpriteAtlasManager();
