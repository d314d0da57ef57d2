// Switches the sprite program to its flashing form (see SpritesDefault.metal).
#define ZORVA_SPRITE_FLASH 1
