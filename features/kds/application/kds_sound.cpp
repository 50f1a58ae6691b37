/*
 * Keeps one bell player for the process in a function's static slot, shared by play() and
 * usePlayer(). Each ring fills the slot if it is empty, stops what is sounding and starts the
 * bell; a std::exception on the way ends as a debug line.
 */
#include "features/kds/application/kds_sound.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <exception>

#include "shared/device/device_module.h"

namespace {

const QString kBell = QStringLiteral("sounds/kitchen_bell.wav");

// Opens the device module at the first ring.
class ModuleBellPlayer final : public CartSoundPlayer {
 public:
  void stop() override {
    // Before the first ring there is nothing to stop, and the module stays closed.
    if (player_) player_->stop();
  }
  void play(const QString& asset, double volume) override {
    if (!player_) player_ = deviceModule().cartSoundPlayer(QStringLiteral(":/talvorin/"));
    player_->play(asset, volume);
  }

 private:
  std::unique_ptr<CartSoundPlayer> player_;
};

std::unique_ptr<CartSoundPlayer>& player() {
  static std::unique_ptr<CartSoundPlayer> instance;
  return instance;
}

}  // namespace

namespace KdsSound {

void play() {
  try {
    if (!player()) player() = std::make_unique<ModuleBellPlayer>();
    player()->stop();
    player()->play(kBell, 1.0);
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("Kitchen bell unavailable: ") + QString::fromUtf8(e.what());
  }
}

void usePlayer(std::unique_ptr<CartSoundPlayer> replacement) { player() = std::move(replacement); }

}  // namespace KdsSound
