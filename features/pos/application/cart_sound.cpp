#include "features/pos/application/cart_sound.h"

#include <QtCore/QDebug>

#include <stdexcept>

#include "shared/device/device_module.h"

namespace {

void noteUnavailable(const QString& error) { qDebug().noquote() << QStringLiteral("Cart sound unavailable: ") + error; }

// Opens the device module at the first sound, not with the application.
class QtCartSoundPlayer final : public CartSoundPlayer {
 public:
  explicit QtCartSoundPlayer(QString bundleRoot) : root_(std::move(bundleRoot)) {}

  void stop() override {
    if (player_) player_->stop();
  }

  void play(const QString& asset, double volume) override {
    if (!player_) player_ = deviceModule().cartSoundPlayer(root_);
    player_->play(asset, volume);
  }

 private:
  QString root_;
  std::unique_ptr<CartSoundPlayer> player_;
};

std::unique_ptr<CartSoundPlayer>& player() {
  static std::unique_ptr<CartSoundPlayer> instance;
  return instance;
}

}  // namespace

std::unique_ptr<CartSoundPlayer> makeQtCartSoundPlayer(QString bundleRoot) {
  return std::make_unique<QtCartSoundPlayer>(std::move(bundleRoot));
}

namespace CartSound {

void play() { sound(kClick, 0.45); }

void error() { sound(kError, 0.6); }

void sound(const QString& asset, double volume) {
  try {
    if (!player()) player() = makeQtCartSoundPlayer();
    // A sound still playing is cut, so a quick second click starts from the beginning.
    player()->stop();
    player()->play(asset, volume);
  } catch (const std::exception& e) {
    noteUnavailable(QString::fromUtf8(e.what()));
  }
}

void usePlayer(std::unique_ptr<CartSoundPlayer> replacement) { player() = std::move(replacement); }

}  // namespace CartSound
