/*
 * Builds the hardware shop's item list and its chat messages, and opens the chat. Services come
 * either from a container or directly as functions; without them the messages still work, with an
 * empty shop name and city, and openChat does nothing. A chat opens in a coroutine that picks the
 * number and the chat base, builds the address and hands it to the opener, and any failure to get
 * that far ends in problem().
 */
#include "features/shop/application/shop_page_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/chat_base.h"
#include "features/pos/application/ticket/sale_detail_page_state.h"
#include "features/shop/data/shop_contact.h"
#include "l10n/app_localizations.h"
#include "l10n/message_keys.h"

namespace {

struct Item {
  const char* icon;
  l10n::MessageKey title;
  l10n::MessageKey description;
};

// The place in this table is the index that orderMessage takes, and items() lists the entries in
// the same order.
const Item kItems[] = {
    {"print", l10n::MessageKey("shopPrinters"), l10n::MessageKey("shopPrintersDesc")},
    {"qr_code_scanner", l10n::MessageKey("shopScanners"), l10n::MessageKey("shopScannersDesc")},
    {"label", l10n::MessageKey("shopLabelPrinters"), l10n::MessageKey("shopLabelPrintersDesc")},
    {"sell", l10n::MessageKey("shopLabels"), l10n::MessageKey("shopLabelsDesc")},
    {"receipt_long", l10n::MessageKey("shopPaper"), l10n::MessageKey("shopPaperDesc")},
    {"point_of_sale", l10n::MessageKey("shopDrawers"), l10n::MessageKey("shopDrawersDesc")},
    {"devices_other", l10n::MessageKey("shopAccessories"), l10n::MessageKey("shopAccessoriesDesc")},
};

}  // namespace

ShopPageState::ShopPageState(QObject* parent) : QObject(parent) {}

void ShopPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches only while no services are set, so functions given directly, or an earlier
  // container's, are kept.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !s_) attach(*ref);
  emit changed();
}

// The functions hold the objects rather than their present values, so the user and the number are
// looked up at each call and a later sign-in or a newly learnt number counts.
void ShopPageState::attach(ServiceContainer& ref) {
  auto auth = ref.read(authControllerProvider);
  auto number = ref.read(shopWhatsappProvider);
  auto db = ref.read(appDatabaseProvider);
  auto opener = ref.read(addressOpenerProvider);
  Services s;
  s.user = [auth] { return signedInUser(*auth); };
  s.number = [number] { return number->number(); };
  s.chatBase = [db] { return db->readSetting(QString::fromLatin1(kChatBaseSetting)); };
  s.open = [opener](const QUrl& url) { return (*opener)(url); };
  attach(std::move(s));
}

void ShopPageState::attach(Services services) { s_ = std::move(services); }

void ShopPageState::setInterfaceLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

// Gives message keys instead of translated text, so the list stays the same when the language
// changes.
QVariantList ShopPageState::items() {
  QVariantList out;
  for (const Item& item : kItems)
    out << QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(item.icon)},
                       {QStringLiteral("titleKey"), item.title.toString()},
                       {QStringLiteral("descriptionKey"), item.description.toString()}};
  return out;
}

QString ShopPageState::noEmptyCity(QString text) { return text.remove(QStringLiteral(" ()")); }

QString ShopPageState::orderMessage(int index) const {
  // An index outside the table, such as -1 or 7, gives an empty message.
  if (index < 0 || index >= int(std::size(kItems))) return {};
  const auto l = lookupAppLocalizations(QLocale(language_));
  const std::optional<AuthUser> user = s_ && s_->user ? s_->user() : std::nullopt;
  return noEmptyCity(l->shopWhatsappMessage(l->text(kItems[index].title), user ? user->storeName : QString(),
                                            user ? user->storeCity : QString()));
}

QString ShopPageState::advisorMessage() const {
  const auto l = lookupAppLocalizations(QLocale(language_));
  const std::optional<AuthUser> user = s_ && s_->user ? s_->user() : std::nullopt;
  return noEmptyCity(l->shopAdvisorMessage(user ? user->storeName : QString(), user ? user->storeCity : QString()));
}

// The check matters because opening() uses the services without testing for them.
void ShopPageState::openChat(const QString& message) {
  if (s_) runDetached(opening(message));
}

// Takes the message by value, since the coroutine can outlive the caller's string.
QCoro::Task<void> ShopPageState::opening(QString message) {
  QPointer<ShopPageState> self(this);
  // Looked up before the wait, so the error is in the language the page had when the chat was
  // asked for.
  const QString error = lookupAppLocalizations(QLocale(language_))->whatsappError();
  QString number = s_->number ? s_->number() : QString();
  if (number.isEmpty()) number = defaultSupportNumber();
  auto reading = s_->chatBase();
  const std::optional<QString> stored = co_await reading;
  // The page may be destroyed during the read; from here on its members are used again, so a dead
  // page ends the work.
  if (!self) co_return;
  const QString base = stored && !stored->trimmed().isEmpty() ? *stored : QString::fromLatin1(kChatBaseDefault);
  std::optional<QUrl> url = ShopContactRepository::whatsappUri(number, message, base);
  // A stored base that is not blank can still be refused, for example when it is no https address;
  // the default base then gets a try. A number without digits fails both times and leads to
  // problem().
  if (!url) url = ShopContactRepository::whatsappUri(number, message, QString::fromLatin1(kChatBaseDefault));
  if (!url || !s_->open(*url)) emit problem(error);
}
