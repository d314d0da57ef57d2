/*
 * Describes a director's stored layout as plain structs and fills them with sample values. Each
 * struct's Transfer passes its fields in stored order to whatever transfer class it is given, and
 * nested structs and lists go through the same call. MakeStoredDirectors sets the version on each
 * StoredDirector, and that number later decides which fields its Transfer passes on, so a director
 * can hold data that its version leaves out.
 */
#pragma once
// Playable directors in the serialized-file target: the stored forms of versions 1 to 3, their asset, game
// object and bindings naming objects the file does not hold (and files it does not list), exposed references
// out of order and repeated, and version 1 and 2 scene references with empty and long lists.

#include <cstdint>
#include <utility>
#include <vector>

namespace fuzzdirector
{
// A stored reference as the file holds it: file index and path identifier.
struct StoredReference
{
    // File index comes before path identifier, and the brace lists below rely on that order: {2,
    // -5} is file 2, path -5.
    int32_t fileID = 0;
    int64_t pathID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

struct StoredBinding
{
    StoredReference key;
    StoredReference value;
    static const char* GetTypeString() { return "DirectorGenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "key");
        transfer.Transfer(value, "value");
    }
};

struct StoredName
{
    // The type string says "string", but the content is one integer followed by alignment.
    int32_t id = 0;
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }
};

struct StoredExposed
{
    StoredName first;
    StoredReference second;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct StoredExposedTable
{
    // A list stands in for the map named in Transfer, because a real map would sort the keys and
    // drop repeated ones.
    std::vector<StoredExposed> references;
    static const char* GetTypeString() { return "ExposedReferenceTable"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(references, "m_References", "map");
    }
};

struct StoredSceneReferences
{
    StoredReference asset;
    std::vector<StoredReference> sceneReferences;
    static const char* GetTypeString() { return "DirectorSceneReferences"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(asset, "asset");
        transfer.Transfer(sceneReferences, "sceneReferences");
    }
};

// Version 1 names the wrap mode "m_ExtrapolationMode" and has no bindings; versions 1 and 2 store the scene
// references.
struct StoredDirector
{
    // Not a stored field itself: Transfer hands it to SetVersion and branches on it.
    int version = 3;
    StoredReference gameObject{0, 99};
    uint8_t enabled = 1;
    StoredReference asset{0, 42};
    int32_t initialState = 1;
    int32_t wrapMode = 2;
    int32_t updateMode = 1;
    double initialTime = 0;
    std::vector<StoredBinding> bindings;
    StoredExposedTable exposed;
    std::vector<StoredSceneReferences> sceneReferences;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The enabled flag is a single byte, so padding must follow before the next reference.
        transfer.Align();
        transfer.Transfer(asset, "m_PlayableAsset");
        transfer.Transfer(initialState, "m_InitialState");
        transfer.Transfer(wrapMode, version <= 1 ? "m_ExtrapolationMode" : "m_WrapMode");
        transfer.Transfer(updateMode, "m_DirectorUpdateMode");
        transfer.Transfer(initialTime, "m_InitialTime");
        // Version 1 passes on only scene references, version 3 only bindings, and version 2 both,
        // bindings first.
        if (version >= 2)
            transfer.Transfer(bindings, "m_SceneBindings");
        transfer.Transfer(exposed, "m_ExposedReferences");
        if (version <= 2)
            transfer.Transfer(sceneReferences, "m_SceneReferences");
    }
};

// One director per stored version, each naming what nobody has.
inline std::vector<std::pair<const char*, StoredDirector>> MakeStoredDirectors()
{
    std::vector<std::pair<const char*, StoredDirector>> directors;
    // Indexed by version - 1, so the names and the loop's bound must change together.
    const char* const names[] = {"director-v1.assets", "director-v2.assets", "director-v3.assets"};
    for (int version = 1; version <= 3; ++version)
    {
        StoredDirector director;
        director.version = version;
        director.initialState = version == 1 ? 7 : -1;
        // Gives wrap modes 1, 10 and 15 for versions 1 to 3; the update modes below come out as 4,
        // 5 and 6.
        director.wrapMode = version == 1 ? 1 : 5 * version;
        director.updateMode = 3 + version;
        director.initialTime = version == 2 ? -1e300 : 1e300;
        // Key {0, 42} appears twice with different values, and it is also the default asset
        // reference. Version 1 holds these bindings too but never passes them on.
        director.bindings = {{{0, 42}, {0, 1234}}, {{3, 1}, {0, 99}}, {{0, 0}, {0, 7}}, {{0, 42}, {2, -5}}};
        // The innermost braces fill StoredName, so the identifiers run 30, -5, 10, 10.
        director.exposed.references = {{{30}, {0, 8}}, {{-5}, {1, 2}}, {{10}, {0, 0}}, {{10}, {0, 3}}};
        if (version <= 2)
        {
            StoredSceneReferences empty;
            empty.asset = {0, 42};
            StoredSceneReferences many;
            many.asset = {0, 43};
            // File indices cycle through 0, 1 and 2 while paths run from 100 to 139; i = 5 gives
            // {2, 105}.
            for (int64_t i = 0; i < 40; ++i)
                many.sceneReferences.push_back({int32_t(i % 3), 100 + i});
            // The filled entry goes in twice, which repeats asset {0, 43} with an identical list.
            director.sceneReferences = {empty, many, many};
        }
        directors.emplace_back(names[version - 1], director);
    }
    return directors;
}
} // namespace fuzzdirector
