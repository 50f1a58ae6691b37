#include "core/sync/cloud_http.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include "core/sync/http_sync_api.h"

namespace {

const QString kNetwork = QStringLiteral("network");

// Deleted later: the reply may still be inside its own finished signal when the call ends.
struct ReplyHolder {
  QPointer<QNetworkReply> reply;
  ~ReplyHolder() {
    if (reply) reply->deleteLater();
  }
};

// An HTTP answer came back whole: a status and the complete body. Qt turns a status of 400 or
// more into one of these errors; anything else (a refused connection, a name not found, a TLS
// failure, a connection closed before the end of the body, a redirect to another origin) is a
// transport failure.
bool isHttpAnswer(int status, QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::NoError:
      return true;
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
      return status >= 400;
    default:
      return false;
  }
}

}  // namespace

Json decodeCloudObject(const QByteArray& body) {
  if (body.isEmpty()) return Json::object();
  std::optional<Json> decoded = parseJson(std::string_view(body.constData(), std::size_t(body.size())));
  if (!decoded) throw CloudReplyError("cloud reply: the body is not JSON");
  if (!decoded->is_object()) throw CloudReplyError("cloud reply: the body is not a JSON object");
  return std::move(*decoded);
}

CloudHttp::CloudHttp(QString base, bool loopbackAllowed)
    : base_(std::move(base)), http_(std::make_unique<QNetworkAccessManager>()) {
  if (!loopbackAllowed && !isHttpsOrigin(base_))
    throw TracedError("the cloud base address must be an https origin without a trailing slash");
  if (loopbackAllowed && !isHttpsOrigin(base_) && !isLoopbackOrigin(base_))
    throw TracedError("the cloud base address must be an https origin or http://127.0.0.1:<port>");
}

CloudHttp::~CloudHttp() = default;

QNetworkRequest CloudHttp::request(const QByteArray& path) const {
  QNetworkRequest request(QUrl::fromEncoded(base_.toUtf8() + path, QUrl::StrictMode));
  // A token goes to the service's own origin only; no cookie or credential is kept or added
  // between calls (the headers are exactly the interface's).
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  return request;
}

QCoro::Task<CloudHttp::Exchange> CloudHttp::exchange(QNetworkRequest request, Verb verb, QByteArray body,
                                                     std::chrono::milliseconds deadline) {
  ReplyHolder holder;
  switch (verb) {
    case Verb::get:
      holder.reply = http_->get(request);
      break;
    case Verb::post:
      holder.reply = http_->post(request, body);
      break;
    case Verb::put:
      holder.reply = http_->put(request, body);
      break;
  }
  QNetworkReply* reply = holder.reply.data();
  // Qt's transfer time-out only notices a connection that went quiet: the deadline counts the
  // whole exchange. TLS errors are never ignored: they end the reply like any transport failure.
  bool late = false;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, reply, [reply, &late] {
    late = true;
    reply->abort();
  });
  timer.start(deadline);
  auto finished = qCoro(reply).waitForFinished();
  co_await finished;
  timer.stop();
  if (late || !holder.reply) throw CloudException(kNetwork);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid() || !isHttpAnswer(status.toInt(), reply->error())) throw CloudException(kNetwork);
  co_return Exchange{status.toInt(), reply->readAll()};
}

QCoro::Task<Json> CloudHttp::call(Verb verb, QByteArray path, std::optional<Json> body,
                                  std::optional<QByteArray> authorization, std::chrono::milliseconds deadline,
                                  bool keepBody) {
  QNetworkRequest request = this->request(path);
  request.setRawHeader(QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json"));
  if (authorization) request.setRawHeader(QByteArrayLiteral("authorization"), *authorization);
  QByteArray bytes;
  if (verb != Verb::get) bytes = QByteArray::fromStdString(writeJsonUtf8(body ? *body : Json::object()));
  auto sent = exchange(std::move(request), verb, std::move(bytes), deadline);
  const Exchange reply = co_await sent;
  Json object = decodeCloudObject(reply.body);
  if (reply.status < 400) co_return object;
  const JsonField<QString> error = jsonString(object, "error");
  throw CloudException(error.present() ? error.value : QStringLiteral("http_") + QString::number(reply.status),
                       reply.status, keepBody ? std::move(object) : Json::object());
}
