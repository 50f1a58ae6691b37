#pragma once

// The client of the cloud service's catalogue interface. Every operation takes the device's
// cloud token first; every failure of the exchange is a CloudException, a reply that does not
// decode a CloudReplyError. One request per call, never retried.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/sync/cloud_http.h"
#include "features/catalogue/domain/catalogue_model.h"

class CatalogueApi {
 public:
  virtual ~CatalogueApi() = default;

  virtual QCoro::Task<CatalogueSettings> read(QString token) = 0;
  // The settings as the service stored them. by: the name of the person acting.
  virtual QCoro::Task<CatalogueSettings> save(QString token, CatalogueSettings settings, std::optional<QString> by) = 0;
  virtual QCoro::Task<bool> isFree(QString token, QString slug) = 0;
  // The open (fresh, accepted) or closed orders, newest first; before: an order number.
  virtual QCoro::Task<OnlineOrdersPage> orders(QString token, bool open, std::optional<qint64> before) = 0;
  // Sends the status the device believes the order has ("from"), so that the service refuses
  // a change another device made first.
  virtual QCoro::Task<OnlineOrderStatusAnswer> setStatus(QString token, OnlineOrder order, OnlineOrderStatus status,
                                                         std::optional<QString> by) = 0;
};

class HttpCatalogueApi : public CatalogueApi {
 public:
  static constexpr std::chrono::milliseconds kDeadline{20000};

  // base: an https origin (isHttpsOrigin); anything else is refused with a TracedError.
  explicit HttpCatalogueApi(QString base);
  ~HttpCatalogueApi() override;

  QCoro::Task<CatalogueSettings> read(QString token) override;
  QCoro::Task<CatalogueSettings> save(QString token, CatalogueSettings settings, std::optional<QString> by) override;
  QCoro::Task<bool> isFree(QString token, QString slug) override;
  QCoro::Task<OnlineOrdersPage> orders(QString token, bool open, std::optional<qint64> before) override;
  QCoro::Task<OnlineOrderStatusAnswer> setStatus(QString token, OnlineOrder order, OnlineOrderStatus status,
                                                 std::optional<QString> by) override;

 protected:
  struct LoopbackAllowed {};
  // Also takes http://127.0.0.1:<port> and another deadline: for the fake service of the tests.
  HttpCatalogueApi(QString base, std::chrono::milliseconds deadline, LoopbackAllowed);

 private:
  // One request under "/v1/catalogue": the reply object of a status below 400.
  QCoro::Task<Json> call(QString token, QByteArray path, std::optional<Json> body);

  std::chrono::milliseconds deadline_ = kDeadline;
  std::unique_ptr<CloudHttp> http_;
};

// The run's client, on the cloud base address (cloudBaseAddress).
extern const Provider<CatalogueApi> catalogueApiProvider;
