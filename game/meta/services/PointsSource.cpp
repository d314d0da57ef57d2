/*
 * Registers the points source's event field, its accessors and Earn by name with the runtime; the
 * behaviour itself is inline in the header.
 */
#include "game/meta/services/PointsSource.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::PointsSource, Game::kGameImage, "Game", "PointsSource")
{
    using Game::PointsSource;
    r.Field("PointsEarned", &PointsSource::PointsEarned);
    r.Method("Earn", &PointsSource::Earn);
    r.Method("add_PointsEarned", &PointsSource::add_PointsEarned);
    r.Method("remove_PointsEarned", &PointsSource::remove_PointsEarned);
}
