#pragma once

// What the tests of the signed-out pages stand on: a database in a temporary file, the real
// account repository and sign-in state over a scripted sync engine, a clock that stands still
// and timers that fire when told.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include "core/db/app_database.h"
#include "core/format/phone_number.h"
#include "core/security/password_hasher.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/url_launcher.h"
#include "features/auth/data/local_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/fake_tv_timers.h"
#include "tests/support/event_loop.h"

inline CloudException cloudError(const char* error) { return CloudException(QString::fromLatin1(error), 400); }

// Records the addresses; answers as told.
class RecordingLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    opened << url;
    return answer;
  }
  QList<QUrl> opened;
  bool answer = true;
};

class PageStateTest : public ::testing::Test {
 protected:
  PageStateTest() {
    setPickedCountryCode(QStringLiteral("212"));
    awaitTask(auth->build());
  }
  ~PageStateTest() override { setPickedCountryCode(QStringLiteral("212")); }

  // A shop made on the device, signed out again.
  AuthUser localOwner(const QString& phone = QStringLiteral("0612345678"),
                      const QString& password = QStringLiteral("Right-pass-1")) {
    SignupData data{QStringLiteral("Épicerie Nour"),
                    BusinessType::grocery,
                    {},
                    QStringLiteral("Karim Benali"),
                    phone,
                    std::nullopt,
                    password};
    const AuthUser owner = awaitTask(repo->signup(data));
    awaitTask(repo->logout());
    return owner;
  }
  std::optional<QString> setting(const QString& key) { return awaitTask(db->readSetting(key)); }
  void setSetting(const QString& key, const std::optional<QString>& value) { awaitTask(db->writeSetting(key, value)); }
  // Lets queued work run (the database worker's answers, timers' resumptions).
  void settle() {
    bool done = false;
    QTimer::singleShot(20, [&] { done = true; });
    processEventsUntil([&] { return done; });
  }
  std::function<QString()> french() const {
    return [] { return QStringLiteral("fr"); };
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 30), QTime(9, 15, 20)).toMSecsSinceEpoch());
  std::shared_ptr<LocalAuthRepository> repo = std::make_shared<LocalAuthRepository>(db, PasswordHasher(1), clock);
  std::shared_ptr<FakeSyncEngine> sync = std::make_shared<FakeSyncEngine>();
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(
      0, AuthController::Services{repo, db, sync, clock, [] { return std::shared_ptr<AccountPhotos>(); }});
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  FakeTvTimers timers;
};
