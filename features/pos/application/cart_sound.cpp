#include "features/pos/application/cart_sound.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

#include <stdexcept>

namespace {

void noteUnavailable(const QString& error) { qDebug().noquote() << QStringLiteral("Cart sound unavailable: ") + error; }

class QtCartSoundPlayer final : public CartSoundPlayer {
 public:
  explicit QtCartSoundPlayer(QString bundleRoot) : root_(std::move(bundleRoot)) {}

  void stop() override {
    if (effect_) effect_->stop();
  }

  void play(const QString& asset, double volume) override {
    const QString path = root_ + asset;
    if (!QFile::exists(path)) throw std::runtime_error((asset + QStringLiteral(" is missing")).toStdString());
    if (!effect_) {
      // Owned by the application, so that it goes before the audio system does.
      effect_ = new QSoundEffect(QCoreApplication::instance());
      QSoundEffect* effect = effect_;
      QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error) noteUnavailable(effect->source().toString() + " cannot be played");
      });
    }
    const QUrl url = path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
    // The effect keeps the loaded sample while its source stays the same.
    if (effect_->source() != url) effect_->setSource(url);
    effect_->setVolume(volume);
    effect_->play();
  }

 private:
  QString root_;
  QPointer<QSoundEffect> effect_;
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
