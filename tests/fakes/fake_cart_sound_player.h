#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <stdexcept>

#include "features/pos/application/cart_sound.h"

// Remembers what it was asked to do, in order ("stop", "play sounds/click.wav 0.45"); set
// `failWith` to make play throw.
class FakeCartSoundPlayer final : public CartSoundPlayer {
 public:
  explicit FakeCartSoundPlayer(QStringList& calls) : calls_(calls) {}
  void stop() override { calls_ << QStringLiteral("stop"); }
  void play(const QString& asset, double volume) override {
    if (!failWith.isEmpty()) throw std::runtime_error(failWith.toStdString());
    calls_ << QStringLiteral("play %1 %2").arg(asset).arg(volume);
  }
  QString failWith;

 private:
  QStringList& calls_;
};
