// The cart's sounds over Qt Multimedia's low-latency effect player.

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

#include <stdexcept>

#include "shared/device/cart_sound_player.h"
#include "shared/device/module/device_parts.h"

namespace {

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
        if (effect->status() == QSoundEffect::Error) {
          qDebug().noquote() << QStringLiteral("Cart sound unavailable: ") + effect->source().toString() +
                                    QStringLiteral(" cannot be played");
        }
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

}  // namespace

std::unique_ptr<CartSoundPlayer> devices::cartSoundPlayer(QString bundleRoot) {
  return std::make_unique<QtCartSoundPlayer>(std::move(bundleRoot));
}
