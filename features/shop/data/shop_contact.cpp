/*
 * Learns the support number, stores it and builds the chat address from it. ShopWhatsapp::start()
 * first gives the stored or default number, then runs the repository's refresh(), which asks the
 * configuration and, failing that, the web site. Both replies go through lookup() and normalize(),
 * so only a number of accepted length is written. Screens follow changed(), which give() emits.
 */
#include "features/shop/data/shop_contact.h"

#include <QtNetwork/QNetworkAccessManager>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/json/json.h"
#include "core/sync/http_sync_api.h"
#include "features/pos/application/customers/customer_texts.h"
#include "features/shop/data/contact_repository.h"
#include "features/shop/data/web_exchange.h"

#ifndef TALVORIN_SUPPORT_WHATSAPP
#error "TALVORIN_SUPPORT_WHATSAPP (the default support number) is set by features/CMakeLists.txt"
#endif

QString defaultSupportNumber() { return QStringLiteral(TALVORIN_SUPPORT_WHATSAPP); }

ShopContactRepository::ShopContactRepository(std::shared_ptr<AppDatabase> database, QString cloudBase, QString siteBase,
                                             std::chrono::milliseconds deadline)
    : db_(std::move(database)),
      cloudBase_(std::move(cloudBase)),
      siteBase_(std::move(siteBase)),
      deadline_(deadline),
      network_(std::make_unique<QNetworkAccessManager>()) {}

ShopContactRepository::~ShopContactRepository() = default;

std::optional<QString> ShopContactRepository::normalize(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString digits;
  for (const QChar c : *text)
    if (c >= u'0' && c <= u'9') digits.append(c);
  // The "00" must go before the national form is tested: "00212661234567" is left as
  // "212661234567", while "0661234567" keeps its ten digits for the next step and becomes
  // "212661234567".
  if (digits.startsWith(QLatin1String("00"))) digits.remove(0, 2);
  if (digits.startsWith(u'0') && digits.size() == 10) digits = QStringLiteral("212") + digits.mid(1);
  // Eleven is the shortest accepted length, so "661234567", which has neither prefix nor leading
  // zero, gives none.
  if (digits.size() < 11 || digits.size() > 15) return std::nullopt;
  return digits;
}

// Unlike normalize(), this adds no country prefix and checks no length, so the number must already
// be in international form.
std::optional<QUrl> ShopContactRepository::whatsappUri(const QString& number, const QString& text,
                                                       const QString& chatBase) {
  QString digits;
  for (const QChar c : number)
    if (c >= u'0' && c <= u'9') digits.append(c);
  return reminderUrl(chatBase, digits, text);
}

QCoro::Task<std::optional<QString>> ShopContactRepository::lookup(QString url, QString member) {
  QNetworkRequest request{QUrl(url)};
  auto exchange = webExchange(*network_, request, std::nullopt, deadline_);
  const std::optional<WebAnswer> answer = co_await exchange;
  if (!answer || answer->status != 200) co_return std::nullopt;
  const std::optional<Json> body = parseJson(QString::fromUtf8(answer->body));
  if (!body || !body->is_object()) co_return std::nullopt;
  const auto it = body->find(member.toStdString());
  // A number written as a JSON number or null is refused here, before it is read as a string.
  if (it == body->end() || !it->is_string()) co_return std::nullopt;
  co_return normalize(QString::fromStdString(it->get<std::string>()));
}

QCoro::Task<std::optional<QString>> ShopContactRepository::refresh() {
  std::optional<QString> number;
  try {
    auto config = lookup(cloudBase_ + QStringLiteral("/v1/config"), QStringLiteral("supportWhatsapp"));
    number = co_await config;
    // The site is asked only when the configuration gave nothing usable, which includes a reply
    // that failed normalize().
    if (!number) {
      auto site = lookup(siteBase_ + QStringLiteral("/api/settings/site"), QStringLiteral("footerPhone"));
      number = co_await site;
    }
    // Without a number nothing is written, so one stored earlier survives a failed lookup.
    if (number) {
      auto write = db_->writeSetting(QStringLiteral("shop.whatsapp"), *number);
      co_await write;
    }
  } catch (...) {
    // Silent: the screens keep the stored number or the default.
    co_return std::nullopt;
  }
  co_return number;
}

QCoro::Task<QString> ShopContactRepository::cachedNumber() {
  auto read = db_->readSetting(QStringLiteral("shop.whatsapp"));
  const std::optional<QString> stored = co_await read;
  co_return stored ? *stored : defaultSupportNumber();
}

ShopWhatsapp::ShopWhatsapp(std::shared_ptr<ShopContactRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

void ShopWhatsapp::give(const QString& number) {
  // An empty first number equals the initial number_, so known_ is tested as well: the first call
  // must set it and emit changed() even then.
  if (known_ && number == number_) return;
  known_ = true;
  number_ = number;
  emit changed();
}

QCoro::Task<void> ShopWhatsapp::start() {
  // The object may be deleted while the coroutine waits, so self is tested after each wait before
  // a member is used.
  QPointer<ShopWhatsapp> self(this);
  auto cached = repository_->cachedNumber();
  const QString first = co_await cached;
  if (!self) co_return;
  give(first);
  auto refresh = repository_->refresh();
  const std::optional<QString> learnt = co_await refresh;
  if (self && learnt) give(*learnt);
}

const Provider<ShopContactRepository> shopContactRepositoryProvider{
    "shopContactRepositoryProvider", [](ServiceContainer& c) {
      return std::make_shared<ShopContactRepository>(c.read(appDatabaseProvider), cloudBaseAddress(),
                                                     siteBaseAddress());
    }};

const Provider<ShopWhatsapp> shopWhatsappProvider{
    "shopWhatsappProvider", [](ServiceContainer& c) {
      auto w = std::make_shared<ShopWhatsapp>(c.read(shopContactRepositoryProvider));
      // The lookup is not waited for: a first reader may still find number() empty and has to
      // follow changed().
      runDetached(w->start());
      return w;
    }};
