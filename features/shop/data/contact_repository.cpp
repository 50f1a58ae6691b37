/*
 * Sends the contact form to the web site and reduces the reply to sent or not sent. The send
 * method lets body() build the JSON, passes it to webExchange with the repository's deadline, and
 * looks only at the status that comes back. The provider builds the repository on
 * siteBaseAddress().
 */
#include "features/shop/data/contact_repository.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include "core/json/json.h"
#include "features/shop/data/web_exchange.h"
#include "l10n/site_address.h"

QString contactSubjectLabel(ContactTopic topic) {
  switch (topic) {
    case ContactTopic::question:
      return QStringLiteral("Question");
    case ContactTopic::problem:
      return QStringLiteral("Problème");
    case ContactTopic::suggestion:
      return QStringLiteral("Suggestion");
    case ContactTopic::equipment:
      break;
  }
  // Equipment leaves the switch to reach this label, so a value outside the enumeration gets it
  // too.
  return QStringLiteral("Matériel (achat)");
}

QString siteBaseAddress() {
  QString site = l10n::siteAddress().trimmed();
  if (!site.startsWith(QLatin1String("https://"))) site.prepend(QStringLiteral("https://"));
  while (site.endsWith(u'/')) site.chop(1);
  return site;
}

ContactRepository::ContactRepository(QString siteBase, std::chrono::milliseconds deadline)
    : base_(std::move(siteBase)), deadline_(deadline), network_(std::make_unique<QNetworkAccessManager>()) {}

// Defined here, where QNetworkAccessManager is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ContactRepository::~ContactRepository() = default;

QByteArray ContactRepository::body(const QString& name, const QString& phone, const QString& email, ContactTopic topic,
                                   const QString& message, const QString& context) {
  Json body = Json::object();
  body["name"] = name.trimmed().toStdString();
  body["phone"] = phone.trimmed().toStdString();
  if (!email.trimmed().isEmpty()) body["email"] = email.trimmed().toStdString();
  body["subject"] = (QStringLiteral("TALVORIN Mobile · ") + contactSubjectLabel(topic)).toStdString();
  body["message"] = (message.trimmed() + QStringLiteral("\n\n—\n") + context).toStdString();
  return writeJson(body).toUtf8();
}

QCoro::Task<bool> ContactRepository::send(QString name, QString phone, QString email, ContactTopic topic,
                                          QString message, QString context) {
  QNetworkRequest request(QUrl(base_ + QStringLiteral("/api/contacts")));
  request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
  // The exchange works on network_ by reference, so the repository must outlive the send.
  auto exchange = webExchange(*network_, request, body(name, phone, email, topic, message, context), deadline_);
  const std::optional<WebAnswer> answer = co_await exchange;
  co_return answer && (answer->status == 200 || answer->status == 201);
}

const Provider<ContactRepository> contactRepositoryProvider{
    "contactRepositoryProvider",
    [](ServiceContainer&) { return std::make_shared<ContactRepository>(siteBaseAddress()); }};
