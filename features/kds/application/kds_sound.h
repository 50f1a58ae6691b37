#pragma once

// The kitchen bell ("sounds/kitchen_bell.wav"), played through the device module's sound
// player, which opens Qt Multimedia at the first ring rather than with the application. A bell
// that cannot ring is only noted in the debug output ("Kitchen bell unavailable: " and the
// error); the caller never hears of it.

#include <memory>

#include "shared/device/cart_sound_player.h"

namespace KdsSound {

// Stops the bell if it is ringing and rings it once, on the one player of the process.
void play();

// Puts another player in place of the process's one (tests: one that counts); null brings back
// the Qt Multimedia player, made again at the next ring.
void usePlayer(std::unique_ptr<CartSoundPlayer> player);

}  // namespace KdsSound
