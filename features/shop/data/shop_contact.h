#pragma once

// The maker's support number on the messaging service: learnt from the cloud service's
// configuration ("/v1/config", else the web site's "/api/settings/site"), kept under
// "shop.whatsapp", and the deployment's default until one is learnt. shopWhatsappProvider looks
// it up once per run, on first use.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "core/container/service_container.h"

class AppDatabase;
class QNetworkAccessManager;

// The default support number, a setting of the build (digits in international form; may be
// empty).
QString defaultSupportNumber();

class ShopContactRepository {
 public:
  static constexpr std::chrono::milliseconds kDeadline{8'000};

  ShopContactRepository(std::shared_ptr<AppDatabase> database, QString cloudBase, QString siteBase,
                        std::chrono::milliseconds deadline = kDeadline);
  ~ShopContactRepository();

  // The number learnt now (written under "shop.whatsapp"), or none; never throws.
  QCoro::Task<std::optional<QString>> refresh();
  // "shop.whatsapp", else the default.
  QCoro::Task<QString> cachedNumber();

  // Digits only; "00" dropped; a ten-digit national number starting with 0 becomes "212" and
  // its last nine digits; accepted with 11 to 15 digits.
  static std::optional<QString> normalize(const std::optional<QString>& text);
  // The click-to-chat address of the number (its digits) with the text encoded, over the chat
  // base ("chat.base"); none for a number without digits or a base that is no https address.
  static std::optional<QUrl> whatsappUri(const QString& number, const QString& text, const QString& chatBase);

 private:
  // The member's number of a JSON object reply with status 200, or none.
  QCoro::Task<std::optional<QString>> lookup(QString url, QString member);

  std::shared_ptr<AppDatabase> db_;
  QString cloudBase_;
  QString siteBase_;
  std::chrono::milliseconds deadline_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

// The support number for the screens: the cached one at once, then the one learnt, if another.
class ShopWhatsapp : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString number READ number NOTIFY changed)
 public:
  explicit ShopWhatsapp(std::shared_ptr<ShopContactRepository> repository, QObject* parent = nullptr);
  // Empty until the cached number is read.
  const QString& number() const { return number_; }
  // Whether a value was given yet.
  bool known() const { return known_; }
  QCoro::Task<void> start();

 signals:
  void changed();

 private:
  void give(const QString& number);

  std::shared_ptr<ShopContactRepository> repository_;
  QString number_;
  bool known_ = false;
};

extern const Provider<ShopContactRepository> shopContactRepositoryProvider;
extern const Provider<ShopWhatsapp> shopWhatsappProvider;
