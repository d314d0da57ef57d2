#pragma once
// The splash screen's reads of sprites (Runtime/Graphics/SplashScreen.h): the engine logo, the sprite
// "ZorvaSplash-cube.png" of the built-in resources; the player settings' logo sprites by instance ID; and the
// logo's release from the built-in resources once the splash has played. The player installs them with its
// graphics.

void InstallSplashSpriteAccess();
