// The run's client until the HTTP client of the cloud service takes its place: it reaches no
// service, so every call fails as an unreachable service does ("network"). The file goes when
// that client defines syncApiProvider.

#include "core/sync/sync_api.h"

namespace {

// Each operation ignores its arguments and calls fail() inside a coroutine, so the exception is
// stored in the returned task and reaches the caller at its co_await, not at the call.
class UnreachableSyncApi final : public SyncApi {
 public:
  QCoro::Task<CloudAccount> me(QString) override {
    fail();
    // Never reached, but the co_return is what makes this function a coroutine; without it fail()
    // would throw straight out of the call.
    co_return {};
  }
  QCoro::Task<CloudLogin> link(Json, Json, QString, std::optional<QString>, std::optional<QString>,
                               std::optional<QString>, CloudDevice) override {
    fail();
    co_return {};
  }
  QCoro::Task<CloudLogin> login(QString, QString, CloudDevice) override {
    fail();
    co_return {};
  }
  QCoro::Task<bool> requestCode(QString, QString, QString) override {
    fail();
    co_return false;
  }
  QCoro::Task<CodeVerification> verifyCode(QString, QString, QString, CloudDevice, std::optional<QString>) override {
    fail();
    co_return {};
  }
  QCoro::Task<void> changePassword(QString, QString, QString) override {
    fail();
    co_return;
  }
  QCoro::Task<void> deleteAccount(QString, std::optional<QString>, std::optional<QString>) override {
    fail();
    co_return;
  }
  // Throws rather than return nothing, which would tell the caller that the code is unknown.
  QCoro::Task<std::optional<qint64>> checkInvite(QString) override {
    fail();
    co_return std::nullopt;
  }
  QCoro::Task<std::vector<Json>> devices(QString) override {
    fail();
    co_return {};
  }
  QCoro::Task<void> revoke(QString, QString) override {
    fail();
    co_return;
  }
  QCoro::Task<std::vector<Json>> notices(std::optional<QString>, QString) override {
    fail();
    co_return {};
  }
  QCoro::Task<void> noticeEvent(QString, qint64, QString) override {
    fail();
    co_return;
  }
  QCoro::Task<PullPage> pull(QString, qint64) override {
    fail();
    co_return {};
  }
  QCoro::Task<void> push(QString, std::vector<Json>, qint64) override {
    fail();
    co_return;
  }
  // Nothing would mean that the service has no such file; the exception keeps an outage apart from
  // that.
  QCoro::Task<std::optional<QByteArray>> getFile(QString, QString) override {
    fail();
    co_return std::nullopt;
  }
  QCoro::Task<void> putFile(QString, QString, QByteArray) override {
    fail();
    co_return;
  }

 private:
  // Status stays 0 and the body an empty object, the constructor's defaults, as no reply exists.
  static void fail() { throw CloudException(QStringLiteral("network")); }
};

}  // namespace

// The header's extern declaration gives this const external linkage; without it the object would
// be local to this file.
const Provider<SyncApi> syncApiProvider{"syncApiProvider", [](ServiceContainer&) -> std::shared_ptr<SyncApi> {
                                          return std::make_shared<UnreachableSyncApi>();
                                        }};
