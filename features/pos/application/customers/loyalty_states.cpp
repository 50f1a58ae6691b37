/*
 * Holds the state objects behind the loyalty screens and draws, prints and shares the membership
 * card. Each state gets its service container through setServices or attach, then turns repository
 * values into display text and emits changed so that bound properties are read again. A settings
 * edit builds a complete rule set from the current one and hands it to the rules controller. The
 * customer's card follows live queries, which start once both a container and a customer id are
 * present. Opening the membership card first makes sure of a card code, and the resulting map
 * feeds the sheet that fills the picture. Database, print and share work runs in detached
 * coroutines that check whether their object still exists before reporting back.
 */
#include "features/pos/application/customers/loyalty_states.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <chrono>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/first_value.h"
#include "core/diagnostics/crash_log.h"
#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/customers/customer_texts.h"
#include "features/pos/application/customers/customers_page_state.h"
#include "features/pos/application/receipt/barcode_bars.h"
#include "features/pos/data/customer_repository.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/pos/data/loyalty_repository.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"
#include "shared/printing/capture.h"
#include "shared/printing/print_entry_points.h"

namespace {

// Looks the texts up afresh on each call from customersLanguage, and nothing is cached here. The
// caller owns the result; when it is used as a temporary it lives to the end of the full
// expression, so a text must be taken from it within that statement.
std::unique_ptr<AppLocalizations> localizations(ServiceContainer& ref) {
  return lookupAppLocalizations(QLocale(customersLanguage(ref)));
}

}  // namespace

// ---- Settings card -------------------------------------------------------------------------

LoyaltySettingsState::LoyaltySettingsState(QObject* parent) : QObject(parent) {}

// Only the first container found is attached. A later services object replaces the property value,
// but rules_ and its connection stay with the first container, which must therefore outlive this
// object.
void LoyaltySettingsState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// The controller may have finished loading before this connection exists, so fillOnce also runs
// directly here. Waiting for the signal alone could leave the fields empty and ready_ false.
void LoyaltySettingsState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  rules_ = ref.read(loyaltyRulesProvider);
  connect(rules_.get(), &LoyaltyRulesController::changed, this, [this] {
    fillOnce();
    emit changed();
  });
  fillOnce();
  emit changed();
}

// Fills the two money fields a single time, after loading. Later rule changes return early here,
// so a save caused by typing does not rewrite the text under the cursor.
void LoyaltySettingsState::fillOnce() {
  // Filled from the defaults, a later edit of one field would save the other's default over
  // the stored value.
  if (ready_ || !rules_ || !rules_->loaded()) return;
  ready_ = true;
  const LoyaltyRules& r = rules_->value();
  earnEvery_ = MoneyInput::format(r.earnEvery);
  // The field shows the worth of 100 points, while the rules keep centimes for one point: a
  // pointValue of 5 gives 500 centimes, shown as "5,00".
  value100_ = MoneyInput::format(r.pointValue * 100);
  emit fieldsChanged();
}

// Reads as off until a container is attached, because rules_ is null before that.
bool LoyaltySettingsState::enabled() const { return rules_ && rules_->value().enabled; }

int LoyaltySettingsState::expiryMonths() const { return rules_ ? int(rules_->value().expiryMonths) : 0; }

QString LoyaltySettingsState::symbol() const {
  return ref_ ? MoneyFormatter(customersLanguage(*ref_)).symbol() : QString();
}

// Each row carries the threshold twice: inside "line" as formatted money for reading, and as
// "minSpent" in the typed form that saveTier can parse again. The result is empty before attach.
QVariantList LoyaltySettingsState::tiers() const {
  QVariantList rows;
  if (!ref_ || !rules_) return rows;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref_);
  const MoneyFormatter money(customersLanguage(*ref_));
  for (const LoyaltyTier& t : rules_->value().tiers)
    rows << QVariantMap{
        {QStringLiteral("id"), t.id},
        {QStringLiteral("name"), t.name},
        {QStringLiteral("line"), l->loyaltyTierLine(money.format(t.minSpent), multiplierText(t.multiplierPct))},
        {QStringLiteral("minSpent"), MoneyInput::format(t.minSpent)},
        {QStringLiteral("multiplierPct"), t.multiplierPct}};
  return rows;
}

// Takes the complete rule set, not a difference, so callers start from rules_->value() and change
// only their own field. The write is not awaited.
void LoyaltySettingsState::save(LoyaltyRules rules) {
  if (!rules_) return;
  // Failures of the settings write are not caught here: they reach the crash log.
  runDetached(rules_->save(std::move(rules)));
}

void LoyaltySettingsState::setEnabled(bool enabled) {
  if (rules_) save(rules_->value().copyWith(enabled));
}

// Does nothing before the fields were filled from the stored rules. Until then the text of the
// untouched field is not the stored value, and saving it would overwrite that value.
void LoyaltySettingsState::typed(const QString& earnEvery, const QString& value100) {
  if (!rules_ || !ready_) return;
  // The text is kept exactly as typed and fieldsChanged is not emitted, so "1,50" stays "1,50"
  // even though the value saved from it is rounded.
  earnEvery_ = earnEvery;
  value100_ = value100;
  const LoyaltyRules& r = rules_->value();
  const std::optional<qint64> earn = MoneyInput::parseCentimes(earnEvery);
  // An amount counts from one centime up: "5" becomes 500. An empty, unreadable or zero entry
  // keeps the stored amount, so clearing the field while retyping does no harm.
  const qint64 every = earn && *earn >= 1 ? *earn : r.earnEvery;
  // The typed worth of 100 points is brought down to whole centimes for one point: "1,50" gives 2,
  // and "0,49" still gives 1. Text that yields no value keeps the stored one.
  const qint64 perPoint = pointValueFromTyped(value100).value_or(r.pointValue);
  save(r.copyWith(std::nullopt, every, perPoint));
}

void LoyaltySettingsState::setExpiry(int months) {
  // The arguments of copyWith are positional and a nullopt leaves its field as it is; the expiry
  // is the fifth. Negative months are stored as 0.
  if (rules_) save(rules_->value().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, qMax(0, months)));
}

// Adds or replaces one tier by rebuilding the whole list: the entry with the same id is left out,
// the new one is appended, and the list is sorted by threshold. An edit keeps its id, so a renamed
// tier is still the same tier.
void LoyaltySettingsState::saveTier(const QString& id, const QString& name, const QString& minSpent,
                                    int multiplierPct) {
  if (!rules_) return;
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  LoyaltyTier tier;
  if (id.isEmpty()) {
    // "t" and the time in microseconds; two levels made within one microsecond stay two.
    qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const auto taken = [&](qint64 m) {
      const QString candidate = QStringLiteral("t%1").arg(m);
      return std::any_of(rules_->value().tiers.begin(), rules_->value().tiers.end(),
                         [&](const LoyaltyTier& t) { return t.id == candidate; });
    };
    while (taken(micros)) ++micros;
    tier.id = QStringLiteral("t%1").arg(micros);
  } else {
    tier.id = id;
  }
  tier.name = trimmed;
  // The threshold is kept in centimes, so "1000" becomes 100000. Text that cannot be parsed gives
  // 0.
  tier.minSpent = MoneyInput::parseCentimes(minSpent).value_or(0);
  tier.multiplierPct = multiplierPct;
  std::vector<LoyaltyTier> tiers;
  // For a new tier no id matches and the full list is copied. For an edited one this drops the old
  // entry, which would otherwise remain beside its replacement.
  for (const LoyaltyTier& t : rules_->value().tiers)
    if (t.id != tier.id) tiers.push_back(t);
  tiers.push_back(tier);
  // The sort must be stable so that equal thresholds keep their order. With Argent and then Bronze
  // both at 50000, Argent stays first; a tier saved again goes behind the others at its own
  // threshold.
  std::stable_sort(tiers.begin(), tiers.end(),
                   [](const LoyaltyTier& a, const LoyaltyTier& b) { return a.minSpent < b.minSpent; });
  save(rules_->value().copyWith(std::nullopt, std::nullopt, std::nullopt, tiers));
}

// An id that matches no tier leaves the list as it was, but the rules are still saved.
void LoyaltySettingsState::removeTier(const QString& id) {
  if (!rules_) return;
  std::vector<LoyaltyTier> tiers;
  for (const LoyaltyTier& t : rules_->value().tiers)
    if (t.id != id) tiers.push_back(t);
  save(rules_->value().copyWith(std::nullopt, std::nullopt, std::nullopt, tiers));
}

// ---- Customer's loyalty card ---------------------------------------------------------------

CustomerLoyaltyCardState::CustomerLoyaltyCardState(QObject* parent) : QObject(parent) {}

CustomerLoyaltyCardState::~CustomerLoyaltyCardState() = default;

// As in the settings card, the first container found is kept for good, and a later services object
// only changes the property.
void CustomerLoyaltyCardState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void CustomerLoyaltyCardState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  rules_ = ref.read(loyaltyProvider);
  connect(rules_.get(), &LoyaltyRulesController::changed, this, &CustomerLoyaltyCardState::changed);
  follow();
}

// follow() runs before changed is emitted, so bindings that read the new id do not find the former
// customer's balance next to it.
void CustomerLoyaltyCardState::setCustomerId(const QString& id) {
  if (id == customerId_) return;
  customerId_ = id;
  follow();
  emit changed();
}

void CustomerLoyaltyCardState::setShowMoves(bool show) {
  if (show == showMoves_) return;
  showMoves_ = show;
  emit changed();
}

void CustomerLoyaltyCardState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// Starts the queries for the current customer. It is called both on attach and on a change of id,
// and returns until both are known, so the two can arrive in either order.
void CustomerLoyaltyCardState::follow() {
  if (!ref_ || customerId_.isEmpty()) return;
  // Cleared first because the live queries deliver later; without this the former customer's
  // points, spending and moves would stay visible until the new values came in.
  balance_ = 0;
  spent_ = 0;
  moves_.clear();
  // Assigning the new query destroys the previous one, and its connection goes with it, so an old
  // customer's update cannot reach these fields.
  balanceQuery_ = loyaltyBalanceProvider(*ref_, customerId_);
  connect(balanceQuery_.get(), &LiveQueryBase::updated, this, [this] {
    // An update without a value keeps the last known balance. The moves and the spending below
    // follow the same rule.
    if (balanceQuery_->value()) balance_ = *balanceQuery_->value();
    emit changed();
  });
  movesQuery_ = loyaltyMovesProvider(*ref_, customerId_);
  connect(movesQuery_.get(), &LiveQueryBase::updated, this, [this] {
    if (movesQuery_->value()) moves_ = *movesQuery_->value();
    emit changed();
  });
  spentQuery_ = customerSpentProvider(*ref_, customerId_);
  connect(spentQuery_.get(), &LiveQueryBase::updated, this, [this] {
    if (spentQuery_->value()) spent_ = *spentQuery_->value();
    emit changed();
  });
  // tier_ and expiring_ are shared and may live on elsewhere after being replaced here. Their
  // connections have to be cut by hand, or changes for the former customer would keep triggering
  // this object.
  if (tier_) disconnect(tier_.get(), nullptr, this, nullptr);
  if (expiring_) disconnect(expiring_.get(), nullptr, this, nullptr);
  tier_ = customerTierProvider(*ref_, customerId_);
  connect(tier_.get(), &CustomerTier::changed, this, &CustomerLoyaltyCardState::changed);
  expiring_ = loyaltyExpiringProvider(*ref_, customerId_);
  connect(expiring_.get(), &LoyaltyExpiring::changed, this, &CustomerLoyaltyCardState::changed);
}

bool CustomerLoyaltyCardState::shown() const {
  return (rules_ && rules_->enabled()) || balance_ != 0 || !moves_.empty();
}

QString CustomerLoyaltyCardState::balanceText() const {
  return ref_ ? localizations(*ref_)->loyaltyBalance(balance_) : QString();
}

// Points times the centimes for one point: 250 points at 10 give 2500 centimes. The result follows
// rule changes too, as it is worked out on each read.
QString CustomerLoyaltyCardState::valueText() const {
  if (!ref_ || !rules_) return QString();
  const qint64 value = balance_ * rules_->value().pointValue;
  return QStringLiteral("= ") + MoneyFormatter(customersLanguage(*ref_)).format(value);
}

// Empty while no expiring points are known, which covers both a value that has not arrived and a
// customer with nothing about to expire.
QString CustomerLoyaltyCardState::expiringText() const {
  if (!ref_ || !expiring_ || !expiring_->value()) return QString();
  const ExpiringPoints& soon = *expiring_->value();
  const QString language = customersLanguage(*ref_);
  return localizations(*ref_)->loyaltyExpiringSoon(soon.points, TvDates::dayMonthYear(soon.day, language));
}

bool CustomerLoyaltyCardState::hasTiers() const { return rules_ && !rules_->value().tiers.empty(); }

QString CustomerLoyaltyCardState::tierName() const {
  return tier_ && tier_->value() ? tier_->value()->name : QString();
}

QString CustomerLoyaltyCardState::spentText() const {
  if (!ref_) return QString();
  return localizations(*ref_)->loyaltySpentYear(MoneyFormatter(customersLanguage(*ref_)).format(spent_));
}

// Shows the amount still to be spent, not the threshold itself: with 32000 centimes spent and the
// next tier at 50000, the text names 18000. It is empty when nextTier finds none.
QString CustomerLoyaltyCardState::nextTierText() const {
  if (!ref_ || !rules_) return QString();
  const std::optional<LoyaltyTier> next = rules_->value().nextTier(spent_);
  if (!next) return QString();
  const MoneyFormatter money(customersLanguage(*ref_));
  return localizations(*ref_)->loyaltyNextTier(money.format(next->minSpent - spent_), next->name);
}

// Lists at most the first kListed entries in the order the query gives them. Switching showMoves
// off empties this list only; shown() looks at moves_ itself, so the card does not vanish with it.
QVariantList CustomerLoyaltyCardState::moves() const {
  QVariantList rows;
  if (!ref_ || !showMoves_) return rows;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref_);
  const size_t n = std::min<size_t>(moves_.size(), kListed);
  for (size_t i = 0; i < n; ++i) {
    const LoyaltyMove& m = moves_[i];
    rows << QVariantMap{{QStringLiteral("when"), formatDateTime(m.createdAt)},
                        {QStringLiteral("label"), loyaltyMoveLabel(*l, m)},
                        {QStringLiteral("points"), signedPoints(m.points)},
                        {QStringLiteral("gain"), m.points >= 1}};
  }
  return rows;
}

// The direction comes from the add flag alone, so the typed number must be positive: "12" with add
// false writes -12, while "-3", "0" and "1,5" write nothing.
void CustomerLoyaltyCardState::adjust(bool add, const QString& points, const QString& note) {
  bool ok = false;
  const qint64 n = points.trimmed().toLongLong(&ok);
  if (!ok || n <= 0) return;
  runDetached(adjusting(add ? n : -n, note));
}

// The note is taken by value because the coroutine can outlive the caller's string. Without a
// container or a signed-in user it ends without writing.
QCoro::Task<void> CustomerLoyaltyCardState::adjusting(qint64 points, QString note) {
  QPointer<CustomerLoyaltyCardState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref) co_return;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  if (!user) co_return;
  // The message is prepared before the first suspension, so reporting a failure afterwards needs
  // only the guarded self pointer and no further lookup.
  const QString failure = localizations(*ref)->errorUnknown();
  bool failed = false;
  try {
    auto task = ref->get(loyaltyRepositoryProvider).adjust(*user, customerId_, points, note);
    co_await task;
  } catch (...) {
    logUncaught(std::current_exception());
    failed = true;
  }
  // The failure has already been logged by now; only the message on screen depends on the object
  // still existing and being shown.
  if (failed && self && self->onScreen_) emit self->problem(failure);
}

void CustomerLoyaltyCardState::openCard() { runDetached(opening()); }

// Fetches the customer map with its card code and hands it over through customerCard. A customer
// that no longer exists leaves the optional empty without a failure, so neither signal is sent.
QCoro::Task<void> CustomerLoyaltyCardState::opening() {
  QPointer<CustomerLoyaltyCardState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref) co_return;
  std::optional<QVariantMap> customer;
  bool failed = false;
  try {
    auto task = customerWithCardCode(*ref, customerId_);
    customer = co_await task;
  } catch (...) {
    logUncaught(std::current_exception());
    failed = true;
  }
  // The state may have been destroyed or left the screen during the wait. This check must come
  // before any use of self, and it also keeps a card from opening over another page.
  if (!self || !self->onScreen_) co_return;
  if (customer) emit self->customerCard(*customer);
  if (failed) emit self->problem(localizations(*ref)->errorUnknown());
}

QCoro::Task<std::optional<QVariantMap>> customerWithCardCode(ServiceContainer& ref, QString customerId) {
  ServiceContainer* container = &ref;
  auto first = firstValue(customerProvider(ref, customerId));
  const std::optional<CustomerWithDebt> row = co_await first;
  if (!row) co_return std::nullopt;
  // Uses the row read just above, which may have no code yet. The code is therefore taken from the
  // answer and put into the map below, since the row in hand is not read again.
  auto ensure = container->get(customerRepositoryProvider).ensureCardCode(row->customer);
  const QString code = co_await ensure;
  QVariantMap map = customerMap(row->customer);
  map.insert(QStringLiteral("cardCode"), code);
  co_return map;
}

// ---- Membership card -----------------------------------------------------------------------

void CustomerCardView::setTexts(QString shop, QString title, QString customer, QString balance, QString code) {
  shop_ = std::move(shop);
  title_ = std::move(title);
  customer_ = std::move(customer);
  balance_ = std::move(balance);
  code_ = std::move(code);
  emit changed();
}

// Draws the card in logical units for the given width, the header from the top and the rest from
// the bottom edge. The painter's state is saved and restored because the pen, brush, font and
// render hint are all changed here.
void CustomerCardView::paint(QPainter& p, qreal width) const {
  const qreal height = heightForWidth(width);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor(0x0B, 0x1F, 0x33));
  gradient.setColorAt(1, QColor(0x0F, 0x3D, 0x5E));
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, width, height), 18, 18);
  p.fillPath(shape, gradient);

  const qreal m = 16;
  const qreal inner = width - 2 * m;
  const QColor white(Qt::white);
  QColor soft = white;
  soft.setAlphaF(0.7);

  QFont bold;
  bold.setPixelSize(16);
  bold.setWeight(QFont::Bold);
  QFont small;
  small.setPixelSize(11);
  QFont large;
  large.setPixelSize(22);
  large.setWeight(QFont::DemiBold);
  QFont body;
  body.setPixelSize(13);
  QFont icon(QStringLiteral("Material Icons"));
  icon.setPixelSize(22);

  qreal y = m;
  p.setFont(icon);
  p.setPen(soft);
  // The word is an icon name: the Material Icons font turns it into a single glyph through a
  // ligature. Without that font the plain word would be drawn.
  p.drawText(QRectF(m + inner - 24, y, 24, 24), Qt::AlignCenter, QStringLiteral("loyalty"));
  p.setFont(bold);
  p.setPen(white);
  const QFontMetricsF boldMetrics(bold);
  // The 32 units kept free on the right are the 24 of the icon and a gap of 8, so a long shop name
  // is shortened before it reaches the icon.
  p.drawText(QRectF(m, y, inner - 32, 24), Qt::AlignLeft | Qt::AlignVCenter,
             boldMetrics.elidedText(shop_, Qt::ElideRight, inner - 32));
  y += 26;
  p.setFont(small);
  p.setPen(soft);
  p.drawText(QRectF(m, y, inner, 16), Qt::AlignLeft | Qt::AlignVCenter, title_);

  // From the bottom up: the code box, the balance, the customer's name.
  const qreal boxHeight = 58;
  // At width 380 the height is about 239.7, which puts the box at 165.7, the balance at 139.7 and
  // the name at 109.7.
  const qreal boxTop = height - m - boxHeight;
  const qreal balanceTop = boxTop - 8 - 18;
  const qreal nameTop = balanceTop - 30;
  p.setFont(large);
  p.setPen(white);
  p.drawText(QRectF(m, nameTop, inner, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(large).elidedText(customer_, Qt::ElideRight, inner));
  p.setFont(body);
  p.setPen(soft);
  p.drawText(QRectF(m, balanceTop, inner, 18), Qt::AlignLeft | Qt::AlignVCenter, balance_);

  QPainterPath box;
  box.addRoundedRect(QRectF(m, boxTop, inner, boxHeight), 8, 8);
  p.fillPath(box, white);
  QFont digits;
  digits.setPointSizeF(11);
  const QFontMetricsF digitMetrics(digits);
  const qreal textHeight = digitMetrics.height();
  // The bars get what the digits leave over. With a text height of 16 they are 58 - 8 - 5 - 16 =
  // 29 high, and 4 + 29 + 5 + 16 + 4 fills the box exactly. The minimum of 8 keeps bars visible
  // with a very tall font.
  const QRectF barsBox(m + 10, boxTop + 4, inner - 20, std::max<qreal>(8, boxHeight - 8 - 5 - textHeight));
  // No outline: a pen would widen each bar and narrow the gaps, and a barcode is read from exactly
  // those widths.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // The bars are computed for a box at the origin, so each is moved to the place of barsBox.
  for (const QRectF& bar : barcodeBars(code_, BarcodeSymbology::ean13, barsBox.size()))
    p.drawRect(bar.translated(barsBox.topLeft()));
  p.setFont(digits);
  p.setPen(Qt::black);
  p.drawText(QRectF(barsBox.left(), barsBox.bottom() + 5, barsBox.width(), textHeight), Qt::AlignCenter, code_);
  p.restore();
}

// The code becomes part of a file name, so nothing but a valid card code gets through:
// 2900000000018 gives carte_2900000000018.png, while a 12-digit code gives none.
std::optional<QString> cardFileName(const QString& code) {
  if (!isCardCode(code)) return std::nullopt;
  return QStringLiteral("carte_") + code + QStringLiteral(".png");
}

// QTemporaryDir replaces the X characters with a unique ending and removes the folder with its
// contents when this object is destroyed, so returned paths are valid only as long as it lives.
ShareFolder::ShareFolder() : dir_(QDir::tempPath() + QStringLiteral("/talvorin-share-XXXXXX")) {}

// Names with either kind of slash, and the two dot names, are refused so that the path stays
// directly inside the folder.
std::optional<QString> ShareFolder::write(const QString& bareName, const QByteArray& bytes) {
  if (!dir_.isValid() || bareName.isEmpty() || bareName.contains(u'/') || bareName.contains(u'\\') ||
      bareName == QStringLiteral(".") || bareName == QStringLiteral(".."))
    return std::nullopt;
  const QString path = dir_.filePath(bareName);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
  // A short write is cancelled, so a partial picture never takes the final name. QSaveFile puts
  // the file in place only on commit, and until then an earlier file of that name stays untouched.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return std::nullopt;
  }
  if (!file.commit()) return std::nullopt;
  return path;
}

namespace {

// The desktop has no share sheet: the file is offered in the save dialog.
class SaveDialogShareSheet final : public ShareSheet {
 public:
  explicit SaveDialogShareSheet(std::shared_ptr<FileExchange> files) : files_(std::move(files)) {}
  // The text is not used, as a save dialog has no place for it. The file is read completely before
  // the dialog opens, and an unreadable file throws to the caller.
  QCoro::Task<void> share(QString path, QString) override {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TracedError(QStringLiteral("The shared file cannot be read"));
    const QByteArray bytes = file.readAll();
    // The coroutine holds its own reference, so the file exchange stays alive while the dialog is
    // open even if this sheet is released.
    std::shared_ptr<FileExchange> files = files_;
    auto save = files->saveFile(QFileInfo(path).fileName(), bytes);
    co_await save;
  }

 private:
  std::shared_ptr<FileExchange> files_;
};

}  // namespace

const Provider<ShareFolder> shareFolderProvider{"shareFolderProvider",
                                                [](ServiceContainer&) { return std::make_shared<ShareFolder>(); }};

// Callers see only the ShareSheet interface, so another implementation can be put in by overriding
// this provider.
const Provider<ShareSheet> shareSheetProvider{
    "shareSheetProvider", [](ServiceContainer& c) -> std::shared_ptr<ShareSheet> {
      return std::make_shared<SaveDialogShareSheet>(c.read(fileExchangeProvider));
    }};

// The view is a Qt child created together with the state, so the raw pointer is valid for the
// state's whole life and the view property can be constant.
CardSheetState::CardSheetState(QObject* parent) : QObject(parent), view_(new CustomerCardView(this)) {}

CardSheetState::~CardSheetState() = default;

void CardSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void CardSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  refresh();
}

// The balance query belongs to the previous customer, so it is dropped before refresh() makes one
// for the new id. Without the reset the new name would appear over the old balance.
void CardSheetState::setCustomer(const QVariantMap& customer) {
  customer_ = customer;
  balanceQuery_.reset();
  refresh();
  emit changed();
}

void CardSheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// Rebuilds all the card's texts. It runs on attach, on a new customer and on each balance update,
// and it creates the query only when there is none, so its own signal does not start another.
void CardSheetState::refresh() {
  if (!ref_ || customer_.isEmpty()) return;
  const QString id = customer_.value(QStringLiteral("id")).toString();
  if (!balanceQuery_) {
    // The balance on the picture follows the moves while the sheet is open.
    balanceQuery_ = loyaltyBalanceProvider(*ref_, id);
    connect(balanceQuery_.get(), &LiveQueryBase::updated, this, &CardSheetState::refresh);
  }
  // Shows 0 until the query has delivered; its updated signal then brings execution back here with
  // the real balance.
  const qint64 balance = balanceQuery_->value().value_or(0);
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  const std::unique_ptr<AppLocalizations> l = localizations(*ref_);
  view_->setTexts(user ? user->storeName : QString(), l->loyaltyTitle(),
                  customer_.value(QStringLiteral("name")).toString(), l->loyaltyBalance(balance),
                  customer_.value(QStringLiteral("cardCode")).toString());
}

void CardSheetState::printCard() { runDetached(printing()); }

// The code and the failure text are taken before the wait, since the sheet may be closed while the
// printer works. A failure is then reported only if the sheet still exists and is on screen.
QCoro::Task<void> CardSheetState::printing() {
  QPointer<CardSheetState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref) co_return;
  const QString code = view_->code();
  const QString failure = localizations(*ref)->printError();
  auto task = printReceipt(*ref, boundaryOf(view_), QStringLiteral("Carte ") + code);
  const bool ok = co_await task;
  if (!ok && self && self->onScreen_) emit self->problem(failure);
}

void CardSheetState::shareCard() {
  if (busy_) return;
  runDetached(sharing());
}

QCoro::Task<void> CardSheetState::sharing() {
  QPointer<CardSheetState> self(this);
  ServiceContainer* ref = ref_;
  // busy_ is tested here as well as in shareCard because this coroutine is public and can be
  // started directly.
  if (!ref || busy_) co_return;
  // Set before the first suspension, so a second press while the save dialog is open is refused.
  busy_ = true;
  emit changed();
  const QString code = view_->code();
  const QString name = customer_.value(QStringLiteral("name")).toString();
  // The steps run in a fixed order: check the code, render, encode, write, hand over. Each failure
  // is thrown so that it ends in the one handler below, and nothing is written unless the picture
  // was encoded.
  try {
    const std::optional<QString> fileName = cardFileName(code);
    if (!fileName) throw TracedError(QStringLiteral("The card code is not 13 digits"));
    const QImage picture = renderPrintable(*view_, 3);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded into memory first, so the folder receives finished bytes only. An
    // empty rendering is caught before the encoder is tried.
    if (picture.isNull() || !picture.save(&buffer, "PNG")) throw TracedError(QStringLiteral("The card picture failed"));
    const std::optional<QString> path = ref->get(shareFolderProvider).write(*fileName, png);
    if (!path) throw TracedError(QStringLiteral("The card picture could not be written"));
    std::shared_ptr<ShareSheet> sheet = ref->read(shareSheetProvider);
    auto task = sheet->share(*path, name + QStringLiteral(" · ") + code);
    co_await task;
  } catch (...) {
    // Nothing is shown: the button becomes usable again.
    logUncaught(std::current_exception());
  }
  if (!self || !self->onScreen_) co_return;
  self->busy_ = false;
  emit self->changed();
}
