#pragma once
// A chapter's description as the downloaded content ships it (its kind-1 bundle): the chapter's number
// and title, the first and last of its levels, and from which level on the next chapter must be installed.
// The chapter screens read the rest.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class ChapterDownloadPoint final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterDownloadPoint, Tarvik::Object)

public:
    bool Enabled = true;
    // From this level of the chapter on, the next chapter must be installed.
    int32_t Level = 0;
};

class ChapterAsset final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(ChapterAsset, ZorvaEngine::ScriptableObject)

public:
    ChapterAsset() : Title(Tarvik::String::Empty()), Download(Tarvik::New<ChapterDownloadPoint>()) {}

    int32_t get_DownloadLevel() const { return Download != nullptr ? Download->Level : 0; }

    int32_t Chapter = 0;
    Tarvik::String* Title = nullptr;
    ChapterDownloadPoint* Download = nullptr;
    int32_t FirstLevel = 0;
    int32_t LastLevel = 0;
};
} // namespace Game
