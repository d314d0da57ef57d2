/*
 * Builds the message box data for content errors, missing chapters, required updates and failed
 * loads. Each method fills a new MessageBoxArgs and returns it without showing it, so the caller
 * must pass it on. Callbacks are stored as given and not called here. Fields a method leaves alone
 * keep the defaults of MessageBoxArgs.
 */
#include "game/boot/content/ContentPopups.h"

#include "game/ui/windows/MessageBoxArgs.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// The first key and action go to the confirm button, the second pair to the cancel side, so the
// argument order decides which action each label gets.
MessageBoxArgs* TwoButtons(const char* messageKey, const char* firstKey, const char* secondKey, Tarvik::Action<>* first,
                           Tarvik::Action<>* second)
{
    auto* data = Tarvik::New<MessageBoxArgs>();
    data->message = Zorva::Kits::LocalizationTable::Text(messageKey);
    data->singleButton = false;
    data->confirmLabel = Zorva::Kits::LocalizationTable::Text(firstKey);
    data->secondLabel = Zorva::Kits::LocalizationTable::Text(secondKey);
    data->onConfirm = first;
    data->onCancel = second;
    return data;
}
} // namespace

// Uses a fixed text instead of a localization lookup, and sets neither buttons nor callbacks.
MessageBoxArgs* ContentPopups::Error()
{
    auto* data = Tarvik::New<MessageBoxArgs>();
    data->message = Tarvik::String::New(kErrorText);
    return data;
}

MessageBoxArgs* ContentPopups::ChapterContentMissing(int32_t chapter)
{
    auto* data = Tarvik::New<MessageBoxArgs>();
    // The chapter number is boxed because it is passed to the lookup as an object, as an argument
    // for the localized text.
    data->message = Zorva::Kits::LocalizationTable::Text(kChapterMissingKey, Tarvik::Box(chapter));
    return data;
}

MessageBoxArgs* ContentPopups::AppUpdateRequired(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel)
{
    MessageBoxArgs* data = TwoButtons(kAppUpdateKey, kUpdateButtonKey, kLaterButtonKey, onConfirm, onCancel);
    // Set only here; AppUpdateRequiredForChapter has the same buttons and leaves this field at its
    // default.
    data->cancelFirst = true;
    return data;
}

MessageBoxArgs* ContentPopups::AppUpdateRequiredForChapter(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel)
{
    return TwoButtons(kAppUpdateForChapterKey, kUpdateButtonKey, kLaterButtonKey, onConfirm, onCancel);
}

// Filled by hand because TwoButtons would turn singleButton off and look up a second label. The
// cancel action is still stored, although no label is set for it.
MessageBoxArgs* ContentPopups::UpdateFailed(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel)
{
    auto* data = Tarvik::New<MessageBoxArgs>();
    data->message = Zorva::Kits::LocalizationTable::Text(kUpdateFailedKey);
    data->singleButton = true;
    data->confirmLabel = Zorva::Kits::LocalizationTable::Text(kRetryButtonKey);
    data->onConfirm = onConfirm;
    data->onCancel = onCancel;
    return data;
}

// Reload is the confirm action and quit the cancel action, so swapping the two arguments would
// make the reload button quit.
MessageBoxArgs* ContentPopups::LoadingFailed(Tarvik::Action<>* onConfirm, Tarvik::Action<>* onCancel)
{
    return TwoButtons(kLoadingFailedKey, kReloadButtonKey, kQuitButtonKey, onConfirm, onCancel);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ContentPopups, kGameImage, "Game", "ContentPopups")
{
    r.Method("Error", &ContentPopups::Error);
    r.Method("ChapterContentMissing", &ContentPopups::ChapterContentMissing);
    r.Method("AppUpdateRequired", &ContentPopups::AppUpdateRequired);
    r.Method("AppUpdateRequiredForChapter", &ContentPopups::AppUpdateRequiredForChapter);
    r.Method("UpdateFailed", &ContentPopups::UpdateFailed);
    r.Method("LoadingFailed", &ContentPopups::LoadingFailed);
}
