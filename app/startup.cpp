/*
 * Runs start-up as one coroutine that suspends at each database access and fills the result as it
 * goes. Two stored settings are copied into process-wide values, which other code can then read
 * without a query. An exception in any step ends the sequence and reaches the caller, but just the
 * first query's failure is logged here.
 */
#include "app/startup.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/format/phone_number.h"
#include "core/money/money.h"
#include "features/auth/domain/invite.h"
#include "features/home/application/system_notices.h"
#include "features/stock/data/product_images.h"

namespace {

// Rethrows the stored exception to sort it by type. A TracedError brings its own stack; for the
// others the stack is taken here, so it shows the place of the report, not of the throw.
void reportOpenFailure(std::exception_ptr error) {
  QString what;
  QString stack;
  try {
    std::rethrow_exception(error);
  } catch (const TracedError& e) {
    what = QString::fromUtf8(e.what());
    stack = e.stackTrace();
  } catch (const std::exception& e) {
    what = QString::fromUtf8(e.what());
    stack = captureStackTrace();
  } catch (...) {
    what = QStringLiteral("unknown error");
    stack = captureStackTrace();
  }
  const QString text = QStringLiteral("Database open failed: ") + what;
  qDebug().noquote() << text + QLatin1Char('\n') + stack;
  logError(text, stack);
}

}  // namespace

QCoro::Task<StartupValues> startApplicationServices(StartupOptions options) {
  // Comes first because reportOpenFailure writes to this log.
  if (options.crashLogFolder.isEmpty())
    startCrashLog();
  else
    startCrashLog(options.crashLogFolder);

  // Nothing to wait for on this platform, and nothing depends on it.
  auto notices = SystemNotices::start();

  StartupValues values;
  values.database = AppDatabase::open(AppDatabase::Options{options.databasePath, {}});
  std::shared_ptr<AppDatabase> db = values.database;

  // The first query opens, creates or upgrades the file.
  std::optional<QString> symbol;
  try {
    auto read = db->readSetting(QStringLiteral("currency.symbol"));
    symbol = co_await read;
  } catch (...) {
    reportOpenFailure(std::current_exception());
    throw;
  }
  // A setting not stored yet gives an empty symbol; a stored one is passed on unchanged.
  setCurrentCurrencySymbol(symbol.value_or(QString()));

  auto readCountry = db->readSetting(QStringLiteral("phone.country.picked"));
  const std::optional<QString> country = co_await readCountry;
  setPickedCountryCode(country.value_or(QStringLiteral("212")));

  // Without an invitation in the address nothing is written, so a code stored by an earlier launch
  // stays.
  if (const auto invite = Invite::fromAddress(options.launchAddress)) {
    auto write = db->writeSetting(QStringLiteral("invite.code"), *invite);
    co_await write;
  }

  values.productImagesDir =
      options.documentsFolder.isEmpty() ? ProductImages::openDir() : ProductImages::openDir(options.documentsFolder);

  auto load = AppPreferences::load(db);
  values.preferences = co_await load;
  co_return values;
}
