#pragma once
// The animation module's start-up and shutdown events (the engine's module list runs them; a second start-up
// while initialised does nothing).

void InitializeAnimationModule();
void ShutdownAnimationModule();
