#pragma once

// The contact form of the maker's web site: a message with the sender's name, phone, optional
// e-mail and a topic, posted to "/api/contacts". Kept for the run with one network client.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

#include "core/container/service_container.h"

class QNetworkAccessManager;

enum class ContactTopic { question, problem, suggestion, equipment };

// The subject label sent to the site ("Matériel (achat)" for equipment).
QString contactSubjectLabel(ContactTopic topic);

class ContactRepository {
 public:
  static constexpr std::chrono::milliseconds kDeadline{15'000};

  // siteBase: the web site's address without a trailing slash ("https://talvorin.ma").
  explicit ContactRepository(QString siteBase, std::chrono::milliseconds deadline = kDeadline);
  ~ContactRepository();

  // Whether the site accepted the message (200 or 201); false for any other answer or failure.
  // Never throws.
  QCoro::Task<bool> send(QString name, QString phone, QString email, ContactTopic topic, QString message,
                         QString context);

  // The JSON body, its keys in the site's order; "email" only when one was typed.
  static QByteArray body(const QString& name, const QString& phone, const QString& email, ContactTopic topic,
                         const QString& message, const QString& context);

 private:
  QString base_;
  std::chrono::milliseconds deadline_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

// The web site's address, "https://" and the site of the build.
QString siteBaseAddress();

extern const Provider<ContactRepository> contactRepositoryProvider;
