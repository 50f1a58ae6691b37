#pragma once

// The maker's hardware shop: the seven families of till hardware, each ordered (or advice
// asked) through a chat with the support number, with a message naming the item and the shop.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"

class ShopWhatsapp;

class ShopPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage NOTIFY changed)
  // {icon, titleKey, descriptionKey} in their fixed order.
  Q_PROPERTY(QVariantList items READ items CONSTANT)

 public:
  struct Services {
    std::function<std::optional<AuthUser>()> user;
    // The support number now (empty while none is known).
    std::function<QString()> number;
    std::function<QCoro::Task<std::optional<QString>>()> chatBase;
    std::function<bool(const QUrl&)> open;
  };

  explicit ShopPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  void attach(Services services);
  const QString& interfaceLanguage() const { return language_; }
  void setInterfaceLanguage(const QString& language);
  static QVariantList items();

  // The order message of the item at that place, the advice message.
  Q_INVOKABLE QString orderMessage(int index) const;
  Q_INVOKABLE QString advisorMessage() const;
  // Opens the chat with the message; problem() when nothing could open it.
  Q_INVOKABLE void openChat(const QString& message);
  QCoro::Task<void> opening(QString message);

  // Every " ()" removed, so that a shop without a city leaves no empty brackets.
  static QString noEmptyCity(QString text);

 signals:
  void changed();
  // The interface language's whatsappError, to show as a problem.
  void problem(const QString& text);

 private:
  QPointer<QObject> services_;
  std::optional<Services> s_;
  QString language_ = QStringLiteral("fr");
};
