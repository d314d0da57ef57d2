#pragma once
// What a content update answers: whether it succeeded, and when not, why: no network, an application too old
// for the content, an update that could not be fetched or installed, or installed content that does not load.

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Game
{
enum class ContentUpdateStatus : int32_t
{
    Succeeded = 0,
    Failed = 1,
};

enum class ContentUpdateError : int32_t
{
    None = 0,
    NoInternet = 1,
    ApplicationTooOld = 2,
    UpdateFailed = 3,
    // Installed content that does not load, even as the application package's copy: the start-up stops with
    // the error popup instead of going on to a menu that cannot start.
    ContentNotLoadable = 5,
};

struct ContentUpdateResult
{
    TARVIK_STRUCT(ContentUpdateResult)

    ContentUpdateStatus status;
    ContentUpdateError error;

    static ContentUpdateResult Of(ContentUpdateStatus status, ContentUpdateError error = ContentUpdateError::None)
    {
        return ContentUpdateResult{status, error};
    }
    ContentUpdateStatus get_Status() const { return status; }
    ContentUpdateError get_Error() const { return error; }
    bool operator==(const ContentUpdateResult&) const = default;
};
} // namespace Game

TARVIK_DECLARE_ENUM(Game::ContentUpdateStatus)
TARVIK_DECLARE_ENUM(Game::ContentUpdateError)
