#pragma once

// The contact page: a written message to the maker's team with the sender's name, phone,
// optional e-mail and a topic, checked when sending, then a thank-you view.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/shop/data/contact_repository.h"

class ContactPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage NOTIFY changed)
  // 0 question, 1 problem, 2 suggestion, 3 equipment.
  Q_PROPERTY(int topic READ topic WRITE setTopic NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY fieldsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool sent READ sent NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  struct Services {
    std::function<std::optional<AuthUser>()> user;
    // The version text ("0.2.5 (3010)"); empty when not known.
    std::function<QString()> version;
    std::function<QCoro::Task<bool>(QString, QString, QString, ContactTopic, QString, QString)> send;
  };

  explicit ContactPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  void attach(Services services);
  const QString& interfaceLanguage() const { return language_; }
  void setInterfaceLanguage(const QString& language);

  int topic() const { return int(topic_); }
  void setTopic(int topic);
  const QString& name() const { return name_; }
  void setName(const QString& t);
  const QString& phone() const { return phone_; }
  void setPhone(const QString& t);
  const QString& email() const { return email_; }
  void setEmail(const QString& t);
  const QString& message() const { return message_; }
  void setMessage(const QString& t);
  bool busy() const { return busy_; }
  bool sent() const { return sent_; }
  const QString& errorText() const { return error_; }

  // The field checks, in the interface language (empty: fine).
  Q_INVOKABLE QString nameError(const QString& text) const;
  Q_INVOKABLE QString phoneError(const QString& text) const;
  Q_INVOKABLE QString messageError(const QString& text) const;

  Q_INVOKABLE void send();
  QCoro::Task<void> sending();

  // "TALVORIN Mobile <version>", and the store's name and city on a second line.
  static QString contextText(const QString& version, const std::optional<AuthUser>& user);

 signals:
  void changed();
  void fieldsChanged();

 private:
  QPointer<QObject> services_;
  std::optional<Services> s_;
  QString language_ = QStringLiteral("fr");
  ContactTopic topic_ = ContactTopic::question;
  QString name_, phone_, email_, message_;
  bool busy_ = false;
  bool sent_ = false;
  QString error_;
};
