#include "game/boot/content/ContentPopups.h"

#include "game/ui/windows/PopupData.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
PopupData* TwoButtons(const char* messageKey, const char* firstKey, const char* secondKey, Tarvik::Action<>* first,
                      Tarvik::Action<>* second)
{
    auto* data = Tarvik::New<PopupData>();
    data->message = Zorva::Kits::LocalizationTable::Text(messageKey);
    data->singleButton = false;
    data->firstButtonText = Zorva::Kits::LocalizationTable::Text(firstKey);
    data->secondButtonText = Zorva::Kits::LocalizationTable::Text(secondKey);
    data->firstAction = first;
    data->secondAction = second;
    return data;
}
} // namespace

PopupData* ContentPopups::Error()
{
    auto* data = Tarvik::New<PopupData>();
    data->message = Tarvik::String::New(kErrorText);
    return data;
}

PopupData* ContentPopups::ChapterContentMissing(int32_t chapter)
{
    auto* data = Tarvik::New<PopupData>();
    data->message = Zorva::Kits::LocalizationTable::Text(kChapterMissingKey, Tarvik::Box(chapter));
    return data;
}

PopupData* ContentPopups::AppUpdateRequired(Tarvik::Action<>* firstAction, Tarvik::Action<>* secondAction)
{
    PopupData* data = TwoButtons(kAppUpdateKey, kUpdateButtonKey, kLaterButtonKey, firstAction, secondAction);
    data->secondButtonFirst = true;
    return data;
}

PopupData* ContentPopups::AppUpdateRequiredForChapter(Tarvik::Action<>* firstAction, Tarvik::Action<>* secondAction)
{
    return TwoButtons(kAppUpdateForChapterKey, kUpdateButtonKey, kLaterButtonKey, firstAction, secondAction);
}

PopupData* ContentPopups::UpdateFailed(Tarvik::Action<>* firstAction, Tarvik::Action<>* secondAction)
{
    auto* data = Tarvik::New<PopupData>();
    data->message = Zorva::Kits::LocalizationTable::Text(kUpdateFailedKey);
    data->singleButton = true;
    data->firstButtonText = Zorva::Kits::LocalizationTable::Text(kRetryButtonKey);
    data->firstAction = firstAction;
    data->secondAction = secondAction;
    return data;
}

PopupData* ContentPopups::LoadingFailed(Tarvik::Action<>* firstAction, Tarvik::Action<>* secondAction)
{
    return TwoButtons(kLoadingFailedKey, kReloadButtonKey, kQuitButtonKey, firstAction, secondAction);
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
