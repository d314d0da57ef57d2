/*
 * Matches sprites with atlases that may be registered later than the sprites ask for them. A
 * failed lookup in FindAtlasForSprite queues the sprite under its tags, Update passes those tags
 * to the scripts, and a listener is expected to answer through Register, which binds the waiting
 * sprites. The tables hold instance IDs instead of pointers, so an ID may outlive its object and
 * is resolved at each use. Two flags, one for purging and one for requests, let Update do nothing
 * in a quiet frame.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace sprite_atlas_manager
{
// Null until first use and again after release, so the frame callback has to check it.
SpriteAtlasManager* s_AtlasManager = nullptr;

// False has two meanings, told apart by threw: an exception was raised, or nobody took the
// request. A missing script method counts as the latter.
bool RequestAtlasFromScripts(const core::string& tag, const char* message, bool& threw)
{
    threw = false;
    ScriptingMethodPtr method =
        CoreScriptingClasses::IsBuilt() ? CoreScriptingClasses::Get().spriteAtlasManager_RequestAtlas : nullptr;
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddString(tag.c_str());
    ScriptingExceptionPtr exception = nullptr;
    const bool listened = invocation.InvokeBool(&exception);
    // Checked before the result is used, since a call that threw has no meaningful answer.
    if (exception != nullptr)
    {
        threw = true;
        LogScriptingException(exception, 0, message, false);
        return false;
    }
    return listened;
}

void PostRegisteredAtlasToScripts(SpriteAtlas& atlas, const char* message, bool& threw)
{
    threw = false;
    ScriptingMethodPtr method =
        CoreScriptingClasses::IsBuilt() ? CoreScriptingClasses::Get().spriteAtlasManager_PostRegisteredAtlas : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(GetOrCreateScriptingWrapper(&atlas));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        threw = true;
        LogScriptingException(exception, atlas.GetInstanceID(), message, false);
    }
}

const SpriteAtlasScriptCalls kScriptCalls = {&RequestAtlasFromScripts, &PostRegisteredAtlasToScripts};

void UpdateSpriteAtlasManagerSystem()
{
    if (s_AtlasManager != nullptr)
        s_AtlasManager->Update();
}

// Gives null for an ID whose object is gone; callers rely on this to skip dead sprites and
// atlases.
template <class T> T* Resolve(InstanceID id)
{
    PPtr<T> reference;
    reference.SetInstanceID(id);
    return reference.Dereference();
}

// Byte order on unsigned bytes; a tag sorts before every longer tag it starts.
bool TagLess(const core::string& a, const core::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    const int order = std::memcmp(a.c_str(), b.c_str(), common);
    // For "ui" and "ui2" the two common bytes are equal, so the lengths 2 and 3 decide and "ui"
    // comes first.
    return order != 0 ? order < 0 : a.size() < b.size();
}
} // namespace sprite_atlas_manager
} // namespace

using namespace sprite_atlas_manager;

// Creating the manager also hooks it into the player loop, so the first call here is what starts
// the per-frame update.
SpriteAtlasManager& GetSpriteAtlasManager()
{
    if (s_AtlasManager == nullptr)
        s_AtlasManager = ZORVA_NEW(SpriteAtlasManager, kMemSprites)();
    return *s_AtlasManager;
}

SpriteAtlasManager* GetSpriteAtlasManagerPtr()
{
    return s_AtlasManager;
}

void ReleaseSpriteAtlasManager()
{
    // The destructor takes the callback out of the player loop. Clearing the pointer afterwards
    // lets a later GetSpriteAtlasManager build a new manager.
    ZORVA_DELETE(s_AtlasManager, kMemSprites);
    s_AtlasManager = nullptr;
}

SpriteAtlasManager::SpriteAtlasManager() : m_PendingRequestTags(kMemDynamicArray), m_Calls(kScriptCalls)
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_SpriteAtlasManagerUpdate] =
        &UpdateSpriteAtlasManagerSystem;
}

SpriteAtlasManager::~SpriteAtlasManager()
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_SpriteAtlasManagerUpdate] = nullptr;
}

void SpriteAtlasManager::SetScriptCalls(const SpriteAtlasScriptCalls* calls)
{
    // The struct is copied, so the caller's need not outlive this call, though the functions it
    // points to must.
    m_Calls = calls != nullptr ? *calls : kScriptCalls;
}

// The result points into the table and should not be kept across a registration or an update. It
// may still list atlases that are gone, until the next purge.
const dynamic_array<InstanceID>* SpriteAtlasManager::GetAtlases(const core::string& tag) const
{
    const auto found = m_AtlasesByTag.find(tag);
    return found != m_AtlasesByTag.end() ? &found->second : nullptr;
}

const dynamic_array<InstanceID>* SpriteAtlasManager::GetWaitingSprites(const core::string& tag) const
{
    const auto found = m_WaitingSprites.find(tag);
    return found != m_WaitingSprites.end() ? &found->second : nullptr;
}

void SpriteAtlasManager::Register(InstanceID id)
{
    SpriteAtlas* atlas = Resolve<SpriteAtlas>(id);
    if (atlas == nullptr)
        return;
    const core::string tag = atlas->GetTag();
    dynamic_array<InstanceID>& list = m_AtlasesByTag[tag];
    list.push_back(id);
    // Keeps the list ascending and free of duplicates: adding 12 to 5 and 20 gives 5, 12, 20, and
    // registering 12 again changes nothing.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    const auto waiting = m_WaitingSprites.find(tag);
    if (waiting != m_WaitingSprites.end())
    {
        // The entry goes before the binding: a sprite that binds may look up atlases again.
        const dynamic_array<InstanceID> sprites = waiting->second;
        m_WaitingSprites.erase(waiting);
        SpriteAtlasReference reference;
        reference.instanceID = id;
        // Sprites destroyed while they waited resolve to null and are passed over.
        for (InstanceID spriteID : sprites)
            if (Sprite* sprite = Resolve<Sprite>(spriteID))
                sprite->SetSpriteAtlas(reference);
    }
    // The announcement comes last, so listeners find the waiting sprites already bound. An
    // exception has been logged by then and does not undo the registration, so threw is not read.
    bool threw = false;
    m_Calls.postRegisteredAtlas(*atlas, "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.",
                                threw);
}

SpriteAtlas* SpriteAtlasManager::FindAtlasForSprite(InstanceID spriteID)
{
    Sprite* sprite = Resolve<Sprite>(spriteID);
    if (sprite == nullptr)
        return nullptr;
    dynamic_array<InstanceID> candidates(kMemTempAlloc);
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        const auto found = m_AtlasesByTag.find(tag);
        if (found == m_AtlasesByTag.end())
            continue;
        for (InstanceID atlas : found->second)
        {
            if (Resolve<SpriteAtlas>(atlas) != nullptr)
                candidates.push_back(atlas);
            else
                m_PurgeNeeded = true;
        }
    }
    // An atlas can turn up through more than one tag. Removing repeats keeps it from counting as
    // several matches, and sorting puts the lowest ID first.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (candidates.empty())
    {
        // A sprite without atlas tags also ends up here, but then nothing is queued.
        QueueAtlasRequest(spriteID);
        return nullptr;
    }
    SpriteAtlas* first = Resolve<SpriteAtlas>(candidates[0]);
    if (candidates.size() > 1)
    {
        // Lists the tag of each match with a comma after it, so atlases tagged "a" and "b" read
        // "a,b,". The candidates resolved above, hence no null check.
        core::string tags;
        for (InstanceID atlas : candidates)
        {
            tags += Resolve<SpriteAtlas>(atlas)->GetTag();
            tags += ",";
        }
        WarningStringMsg("Sprite %s matches more than one atlases (%s). Default to first atlas.", sprite->GetName(),
                         tags.c_str());
    }
    return first;
}

void SpriteAtlasManager::QueueAtlasRequest(InstanceID spriteID)
{
    if (!m_RequestsEnabled)
        return;
    Sprite* sprite = Resolve<Sprite>(spriteID);
    if (sprite == nullptr)
        return;
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        const auto waiting = m_WaitingSprites.find(tag);
        // An existing entry means the tag has already been queued for a request, so the sprite
        // just joins the wait. The entry stays after the request is sent, until an atlas with that
        // tag registers, and this is what prevents a repeat for each new sprite.
        if (waiting != m_WaitingSprites.end())
        {
            waiting->second.push_back(spriteID);
            continue;
        }
        dynamic_array<InstanceID> entry(kMemDynamicArray);
        entry.push_back(spriteID);
        m_WaitingSprites.insert(std::make_pair(tag, entry));
        // The tag may still be pending without a waiting entry, for instance when an atlas
        // registered before the request went out.
        if (std::find(m_PendingRequestTags.begin(), m_PendingRequestTags.end(), tag) == m_PendingRequestTags.end())
            m_PendingRequestTags.push_back(tag);
        m_RequestPending = true;
    }
}

void SpriteAtlasManager::Update()
{
    if (m_PurgeNeeded)
    {
        PurgeDeadAtlases();
        // Lookups made by listeners during the requests below may set the flag again; that purge
        // then falls to the next frame.
        m_PurgeNeeded = false;
    }
    if (m_RequestPending)
        FireAtlasRequests();
}

void SpriteAtlasManager::PurgeDeadAtlases()
{
    for (auto entry = m_AtlasesByTag.begin(); entry != m_AtlasesByTag.end();)
    {
        dynamic_array<InstanceID>& list = entry->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](InstanceID id) { return Resolve<SpriteAtlas>(id) == nullptr; }),
                   list.end());
        ++entry;
    }
    // Emptied tags are collected first and erased afterwards, so the table does not change while
    // it is being iterated.
    dynamic_array<core::string> empty(kMemTempAlloc);
    for (const auto& entry : m_AtlasesByTag)
        if (entry.second.empty())
            empty.push_back(entry.first);
    for (const core::string& tag : empty)
        m_AtlasesByTag.erase(tag);
}

void SpriteAtlasManager::FireAtlasRequests()
{
    if (m_PendingRequestTags.empty())
        return;
    // Sorting brings equal tags together, which unique needs, and fixes the order in which scripts
    // are asked.
    std::sort(m_PendingRequestTags.begin(), m_PendingRequestTags.end(), &TagLess);
    m_PendingRequestTags.erase(std::unique(m_PendingRequestTags.begin(), m_PendingRequestTags.end()),
                               m_PendingRequestTags.end());
    // A listener may register atlases (and bind sprites) while it is called: walk a copy.
    const dynamic_array<core::string> tags = m_PendingRequestTags;
    for (const core::string& tag : tags)
    {
        bool threw = false;
        const bool listened = m_Calls.requestAtlas(
            tag, "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.", threw);
        if (threw)
        {
            // Stops the round but keeps the pending tags. With the flag cleared they are not
            // retried every frame; they go out again once a newly waiting tag sets it.
            m_RequestPending = false;
            return;
        }
        // Without a listener the remaining tags would fare no better, so one warning ends the
        // round, and the tags are kept as after an exception.
        if (!listened)
        {
            WarningStringMsg("SpriteAtlasManager.atlasRequested wasn't listened to while %s requested.", tag.c_str());
            m_RequestPending = false;
            return;
        }
    }
    m_PendingRequestTags.clear();
    m_RequestPending = false;
}
