/*
 * Sends catalogue requests over CloudHttp and turns the replies into model objects. Each operation
 * builds a path and perhaps a JSON body, then hands both to call, which adds the headers, waits
 * for the exchange and sorts good replies from failures. What call returns is an object of a
 * status below 400, and most operations pass it to a fromJson that checks the fields. The provider
 * at the end picks the class from the base address.
 */
#include "features/catalogue/data/catalogue_api.h"

#include "core/sync/cloud_base.h"
#include "core/sync/http_sync_api.h"

namespace {

const QString kNetwork = QStringLiteral("network");

class RunCatalogueApi final : public HttpCatalogueApi {
 public:
  // Opens the protected loopback constructor to the provider, with the normal deadline.
  explicit RunCatalogueApi(QString base) : HttpCatalogueApi(std::move(base), kDeadline, LoopbackAllowed{}) {}
};

}  // namespace

// CloudHttp refuses any base but an https origin (or loopback, where allowed).
HttpCatalogueApi::HttpCatalogueApi(QString base) : http_(std::make_unique<CloudHttp>(std::move(base), false)) {}

// The tag type is protected, so only derived classes can name it and ask for a loopback base; the
// true passed to CloudHttp is what allows one.
HttpCatalogueApi::HttpCatalogueApi(QString base, std::chrono::milliseconds deadline, LoopbackAllowed)
    : deadline_(deadline), http_(std::make_unique<CloudHttp>(std::move(base), true)) {}

HttpCatalogueApi::~HttpCatalogueApi() = default;

QCoro::Task<Json> HttpCatalogueApi::call(QString token, QByteArray path, std::optional<Json> body) {
  QNetworkRequest request = http_->request("/v1/catalogue" + path);
  request.setRawHeader(QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json"));
  request.setRawHeader(QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8());
  // The body alone decides the verb: with one the request is a POST, without one a GET whose bytes
  // stay empty.
  const CloudHttp::Verb verb = body ? CloudHttp::Verb::post : CloudHttp::Verb::get;
  QByteArray bytes;
  if (body) bytes = QByteArray::fromStdString(writeJsonUtf8(*body));
  auto sent = http_->exchange(std::move(request), verb, std::move(bytes), deadline_);
  const CloudHttp::Exchange reply = co_await sent;
  // Unlike the sync client, an empty or undecodable body is a network failure (a proxy's page,
  // a cut reply), and the reply is never attached to the failure.
  std::optional<Json> decoded =
      reply.body.isEmpty() ? std::nullopt
                           : parseJson(std::string_view(reply.body.constData(), std::size_t(reply.body.size())));
  // Checked before the status, so a 502 with an HTML page becomes "network" without a status, not
  // "http_502".
  if (!decoded || !decoded->is_object()) throw CloudException(kNetwork);
  if (reply.status < 400) co_return std::move(*decoded);
  // The service's own error text becomes the code when there is one, such as "taken" with 409; a
  // 500 without it gives "http_500".
  const JsonField<QString> error = jsonString(*decoded, "error");
  throw CloudException(error.present() ? error.value : QStringLiteral("http_") + QString::number(reply.status),
                       reply.status);
}

QCoro::Task<CatalogueSettings> HttpCatalogueApi::read(QString token) {
  auto sent = call(std::move(token), QByteArray(), std::nullopt);
  const Json reply = co_await sent;
  co_return CatalogueSettings::fromJson(reply);
}

QCoro::Task<CatalogueSettings> HttpCatalogueApi::save(QString token, CatalogueSettings settings,
                                                      std::optional<QString> by) {
  Json body = settings.toJson();
  if (by) body["by"] = *by;
  auto sent = call(std::move(token), QByteArray(), std::move(body));
  const Json reply = co_await sent;
  co_return CatalogueSettings::fromJson(reply);
}

QCoro::Task<bool> HttpCatalogueApi::isFree(QString token, QString slug) {
  auto sent = call(std::move(token), "/slug/" + uriComponent(slug), std::nullopt);
  const Json reply = co_await sent;
  const auto free = reply.find("free");
  // A missing or non-boolean "free" counts as taken instead of raising an error.
  co_return free != reply.end() && free->is_boolean() && free->get<bool>();
}

QCoro::Task<OnlineOrdersPage> HttpCatalogueApi::orders(QString token, bool open, std::optional<qint64> before) {
  QByteArray path = QByteArrayLiteral("/orders?status=") + (open ? "open" : "closed");
  // Pages run backwards by order number: before=2 asks for orders older than number 2.
  if (before) path += "&before=" + QByteArray::number(*before);
  auto sent = call(std::move(token), std::move(path), std::nullopt);
  const Json reply = co_await sent;
  co_return OnlineOrdersPage::fromJson(reply);
}

QCoro::Task<OnlineOrderStatusAnswer> HttpCatalogueApi::setStatus(QString token, OnlineOrder order,
                                                                 OnlineOrderStatus status, std::optional<QString> by) {
  Json body = Json::object();
  // Taken from the caller's copy of the order, not fetched again, so an outdated copy is noticed
  // by the service.
  body["from"] = wireName(order.status);
  body["status"] = wireName(status);
  if (by) body["by"] = *by;
  // The id came from the service: one encoded path segment, whatever it holds.
  auto sent = call(std::move(token), "/orders/" + uriComponent(order.id) + "/status", std::move(body));
  const Json reply = co_await sent;
  co_return OnlineOrderStatusAnswer::fromJson(reply);
}

const Provider<CatalogueApi> catalogueApiProvider{"catalogueApiProvider",
                                                  [](ServiceContainer&) -> std::shared_ptr<CatalogueApi> {
                                                    const QString base = cloudBaseAddress();
#if TALVORIN_CLOUD_TEST_BUILD
                                                    // A loopback base gets the permissive client in test
                                                    // builds only; in other builds it reaches the plain
                                                    // constructor, which refuses it.
                                                    if (isLoopbackOrigin(base))
                                                      return std::make_shared<RunCatalogueApi>(base);
#endif
                                                    return std::make_shared<HttpCatalogueApi>(base);
                                                  }};
