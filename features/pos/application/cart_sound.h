#pragma once

// The cart's two short sounds: a click when a product goes in, an error tone when a scanned
// code matches nothing. Neither looks at the "pos.sound" flag: callers read it first.
// A sound that cannot play is only noted in the debug output ("Cart sound unavailable: "
// and the error); the sale goes on.

#include <QtCore/QString>

#include <memory>

#include "shared/device/cart_sound_player.h"

// Plays the assets from the resources under `bundleRoot` (":/talvorin/" holds
// "sounds/click.wav") through Qt Multimedia's low-latency effect player, which keeps the
// sound loaded after a stop, ready to play again. A missing file plays nothing.
std::unique_ptr<CartSoundPlayer> makeQtCartSoundPlayer(QString bundleRoot = QStringLiteral(":/talvorin/"));

namespace CartSound {

inline const QString kClick = QStringLiteral("sounds/click.wav");
inline const QString kError = QStringLiteral("sounds/error.wav");

// The click, at volume 0.45.
void play();
// The error tone, at volume 0.6.
void error();
// Stops the one player of the process (made on the first call) and plays the asset.
void sound(const QString& asset, double volume);

// Puts another player in place of the process's one (tests: a silent one); null brings back
// the Qt Multimedia player, made again on the next call.
void usePlayer(std::unique_ptr<CartSoundPlayer> player);

}  // namespace CartSound
