/*
 * Registers the chapter description and its serializable download point, so that the runtime can
 * reach their fields by name.
 */
#include "game/ui/ChapterAsset.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::ChapterDownloadPoint, Game::kGameImage, "Game", "ChapterDownloadPoint")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Enabled", &Game::ChapterDownloadPoint::Enabled);
    r.Field("Level", &Game::ChapterDownloadPoint::Level);
}
TARVIK_REGISTER(Game::ChapterAsset, Game::kGameImage, "Game", "ChapterAsset")
{
    r.Field("Chapter", &Game::ChapterAsset::Chapter);
    r.Field("Title", &Game::ChapterAsset::Title);
    r.Field("Download", &Game::ChapterAsset::Download);
    r.Field("FirstLevel", &Game::ChapterAsset::FirstLevel);
    r.Field("LastLevel", &Game::ChapterAsset::LastLevel);
    // Gives 0 when Download is null; otherwise it returns Level without looking at Enabled, which
    // callers have to test themselves.
    r.Method("get_DownloadLevel", &Game::ChapterAsset::get_DownloadLevel);
}
