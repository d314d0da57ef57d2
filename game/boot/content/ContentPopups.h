#pragma once
// The messages of a content update that could not bring the chapters up to date, as data for the
// message box: each message with its texts and buttons defined once; the callers pass what the buttons do.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class MessageBoxArgs;

class ContentPopups final : public Tarvik::Object
{
    TARVIK_CLASS(ContentPopups, Tarvik::Object)

public:
    static constexpr const char* kErrorText = "Something went wrong. Please restart the game.";
    static constexpr const char* kChapterMissingKey = "content.chapter.missing";
    static constexpr const char* kAppUpdateKey = "content.update.required";
    static constexpr const char* kAppUpdateForChapterKey = "content.chapter.update.required";
    static constexpr const char* kUpdateFailedKey = "content.update.failed";
    static constexpr const char* kLoadingFailedKey = "content.loading.failed";
    static constexpr const char* kUpdateButtonKey = "popup.button.update";
    static constexpr const char* kLaterButtonKey = "popup.button.later";
    static constexpr const char* kRetryButtonKey = "popup.button.retry";
    static constexpr const char* kReloadButtonKey = "popup.button.reload";
    static constexpr const char* kQuitButtonKey = "popup.button.quit";

    static MessageBoxArgs* Error();
    static MessageBoxArgs* ChapterContentMissing(int32_t chapter);
    // Two buttons, the second (later) placed first.
    static MessageBoxArgs* AppUpdateRequired(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel);
    static MessageBoxArgs* AppUpdateRequiredForChapter(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel);
    // One button; closing the popup otherwise runs the second action.
    static MessageBoxArgs* UpdateFailed(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel);
    static MessageBoxArgs* LoadingFailed(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel);
};
} // namespace Game
