#pragma once

// What plays the cart's two short sounds (the till's CartSound calls it). Either call may
// throw; the caller catches it.

#include <QtCore/QString>

class CartSoundPlayer {
 public:
  virtual ~CartSoundPlayer() = default;
  // Cuts whatever is playing.
  virtual void stop() = 0;
  // Plays the asset (a path inside the asset bundle, "sounds/click.wav") at a volume from 0
  // to 1.
  virtual void play(const QString& asset, double volume) = 0;
};
