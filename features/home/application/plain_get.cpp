/*
 * Sends one GET and suspends the calling coroutine until the reply finishes. A single-shot timer
 * in the coroutine's frame aborts a reply that outlasts the deadline, so one wait covers both
 * endings, and the result is read only afterwards.
 */
#include "features/home/application/plain_get.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

QCoro::Task<std::optional<PlainReply>> plainGet(QNetworkAccessManager* http, QUrl url,
                                                std::chrono::milliseconds deadline) {
  QNetworkRequest request(url);
  // As the sync client sends every call of the service's interface.
  request.setRawHeader(QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json"));
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QPointer<QNetworkReply> reply = http->get(request);
  QTimer timer;
  timer.setSingleShot(true);
  // abort() makes the reply emit finished, which ends the wait below. With the reply as context,
  // the connection disappears when the reply does.
  QObject::connect(&timer, &QTimer::timeout, reply.data(), [reply] {
    if (reply) reply->abort();
  });
  timer.start(deadline);
  auto finished = qCoro(reply.data()).waitForFinished();
  co_await finished;
  timer.stop();
  // The manager owns its replies, so one destroyed during the wait takes the reply with it and
  // leaves this pointer null.
  if (!reply) co_return std::nullopt;
  // Deletion waits for the event loop, so the reads below still find the reply.
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // An error status still brings its reply; a transport failure or the deadline brings none.
  if (!status.isValid()) co_return std::nullopt;
  co_return PlainReply{status.toInt(), reply->readAll()};
}
