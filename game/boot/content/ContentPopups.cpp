#include "game/boot/content/ContentPopups.h"

#include "game/ui/windows/PopupData.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Array.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
Tarvik::String* Localized(const char* key)
{
    Tarvik::String* name = Tarvik::String::New(key);
    Zorva::Kits::LocalizationTable* table = Zorva::Kits::LocalizationTable::get_Current();
    return table != nullptr ? table->Get(name) : name;
}

PopupData* TwoButtons(const char* messageKey, const char* firstKey, const char* secondKey, Tarvik::Action<>* first,
                      Tarvik::Action<>* second)
{
    auto* data = Tarvik::New<PopupData>();
    data->message = Localized(messageKey);
    data->singleButton = false;
    data->firstButtonText = Localized(firstKey);
    data->secondButtonText = Localized(secondKey);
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
    Tarvik::String* key = Tarvik::String::New(kChapterMissingKey);
    Zorva::Kits::LocalizationTable* table = Zorva::Kits::LocalizationTable::get_Current();
    auto* args = Tarvik::Array<Tarvik::Object*>::New(1);
    (*args)[0] = Tarvik::Box(chapter);
    data->message = table != nullptr ? table->Format(key, args) : key;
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
    data->message = Localized(kUpdateFailedKey);
    data->singleButton = true;
    data->firstButtonText = Localized(kRetryButtonKey);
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
