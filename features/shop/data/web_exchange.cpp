/*
 * Sends one request and waits for its reply or for the deadline, whichever comes first. At the
 * deadline the timer aborts the reply, which finishes it and so wakes the waiting coroutine. An
 * HTTP error such as 404 is still an answer, left to the caller to judge.
 */
#include "features/shop/data/web_exchange.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <memory>

QCoro::Task<std::optional<WebAnswer>> webExchange(QNetworkAccessManager& network, QNetworkRequest request,
                                                  std::optional<QByteArray> postBody,
                                                  std::chrono::milliseconds deadline) {
  // Qt's own transfer time-out only notices a quiet connection: the deadline counts it all.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      postBody ? network.post(request, *postBody) : network.get(request), [](QNetworkReply* r) { r->deleteLater(); });
  bool late = false;
  QTimer timer;
  timer.setSingleShot(true);
  QNetworkReply* r = reply.get();
  QObject::connect(&timer, &QTimer::timeout, r, [r, &late] {
    late = true;
    r->abort();
  });
  timer.start(deadline);
  auto finished = qCoro(r).waitForFinished();
  co_await finished;
  timer.stop();
  const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The deadline can strike after the headers came, when the status is valid but the body is cut
  // short, so late is tested as well.
  if (late || !status.isValid()) co_return std::nullopt;
  co_return WebAnswer{status.toInt(), r->readAll()};
}
