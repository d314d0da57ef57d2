// Switches the sprite program to its flashing form (see SpritesDefault.glsl).
#define ZORVA_SPRITE_FLASH 1
