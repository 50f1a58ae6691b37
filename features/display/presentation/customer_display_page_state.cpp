/*
 * Builds the customer screen from the service container and turns its state into values for QML.
 * Each change of the screen runs updateRows() first and then emits the signals, on which the
 * bindings call the getters again. Most getters compute their answer afresh through display_views;
 * the cart rows and the chip sets are kept between states, because they depend on what was shown
 * before. Services and open() may come in either order, since openWanted_ remembers the request.
 */
#include "features/display/presentation/customer_display_page_state.h"

#include <algorithm>

#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "features/display/application/customer_display_views.h"

namespace dv = display_views;

CustomerDisplayPageState::~CustomerDisplayPageState() {
  // Closed here while all members still exist: cartRows_ and the chip sets, which the changed()
  // handler uses, are declared after screen_ and so are destroyed before it.
  if (screen_) screen_->close();
}

void CustomerDisplayPageState::setServices(QObject* services) {
  // Once a screen exists, later services are ignored. An object without a container makes no
  // screen, so another one can still be set.
  if (services == services_ || screen_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services)) {
    api_ = ref->read(displayApiProvider);
    screen_ = std::make_unique<CustomerDisplayState>(CustomerDisplayState::Services{
        ref->read(appDatabaseProvider), api_, ref->read(clockProvider), *ref->read(customerDisplayTimersProvider)});
    connect(screen_.get(), &CustomerDisplayState::changed, this, [this] {
      // Rows and chips come first, so that a view reacting to the signals already finds the new
      // ones.
      updateRows();
      emit stateChanged();
      emit viewChanged();
    });
    // Catches up on an open() that came before the services.
    if (openWanted_) screen_->open();
  }
  emit servicesChanged();
}

void CustomerDisplayPageState::open() {
  openWanted_ = true;
  if (screen_) screen_->open();
}

void CustomerDisplayPageState::close() {
  openWanted_ = false;
  if (screen_) screen_->close();
}

void CustomerDisplayPageState::setWord(QString& word, const QString& value) {
  if (word == value) return;
  word = value;
  // The cart rows contain the discount label, so they are joined again. The state is the same, so
  // no chip counts as entering afterwards.
  updateRows();
  emit wordsChanged();
  emit viewChanged();
}

const Json& CustomerDisplayPageState::state() const {
  // Static because the method returns a reference; it stands in until the screen is made.
  static const Json idle = Json{{"mode", "idle"}};
  return screen_ ? screen_->state() : idle;
}

DisplayConfig CustomerDisplayPageState::config() const {
  return screen_ && screen_->config() ? *screen_->config() : DisplayConfig{};
}

QString CustomerDisplayPageState::token() const { return screen_ && screen_->token() ? *screen_->token() : QString(); }

void CustomerDisplayPageState::updateRows() {
  QVariantList out;
  for (const dv::CartRow& r : dv::cartRows(state(), discountLabel_))
    out.append(QVariantMap{{QStringLiteral("id"), r.id},
                           {QStringLiteral("qty"), r.qty},
                           {QStringLiteral("name"), r.name},
                           {QStringLiteral("detail"), r.detail},
                           {QStringLiteral("total"), r.total}});
  // The model compares by id, so unchanged rows stay in place.
  cartRows_.setRows(out);

  QSet<QString> chips;
  enteringChips_.clear();
  for (const dv::BoardColumn& c : dv::boardColumns(state()))
    for (const QString& order : c.orders) {
      // The column is part of the id, so an order that moves to another column counts as new
      // there.
      const QString id = c.name + u'/' + order;
      chips.insert(id);
      // With A/1 shown before and A/1 and A/2 now, only A/2 enters.
      if (!shownChips_.contains(id)) enteringChips_.insert(id);
    }
  // Replaced as a whole after the comparison, so an order that leaves and later returns enters
  // again.
  shownChips_ = std::move(chips);
}

bool CustomerDisplayPageState::paying() const { return dv::isPaying(state()); }
QString CustomerDisplayPageState::total() const { return dv::cartTotal(state()); }
int CustomerDisplayPageState::count() const {
  // Brings the 64-bit count into int range before the cast: -3 gives 0 and 5,000,000,000 gives
  // 1,000,000,000.
  return int(std::clamp<qint64>(dv::cartCount(state()), 0, 1'000'000'000));
}
QString CustomerDisplayPageState::footer() const { return dv::cartFooter(state(), itemsText_, discountLabel_); }
QString CustomerDisplayPageState::thanksNumber() const { return dv::thanksNumber(state()).value_or(QString()); }
bool CustomerDisplayPageState::hasNumber() const { return dv::thanksNumber(state()).has_value(); }
QString CustomerDisplayPageState::thanksPaid() const { return dv::thanksPaid(state(), paidWord_); }
QString CustomerDisplayPageState::thanksChange() const { return dv::thanksChange(state()).value_or(QString()); }
bool CustomerDisplayPageState::hasChange() const { return dv::thanksChange(state()).has_value(); }
QString CustomerDisplayPageState::thanksFooter() const {
  // The shop name is passed as none while there is no screen or no configuration yet.
  return dv::thanksFooter(seeYouWord_, screen_ && screen_->config() ? screen_->config()->shopName : std::nullopt);
}

QString CustomerDisplayPageState::idleScreen() const {
  switch (dv::idleScreen(config())) {
    case dv::IdleScreen::photos:
      return QStringLiteral("photos");
    case dv::IdleScreen::video:
      return QStringLiteral("video");
    case dv::IdleScreen::logo:
      // Leaves the switch for the shared return below, which also answers any value not listed.
      break;
  }
  return QStringLiteral("logo");
}

QStringList CustomerDisplayPageState::slides() const { return config().images; }
QString CustomerDisplayPageState::video() const { return config().video.value_or(QString()); }
QString CustomerDisplayPageState::logo() const { return config().logo.value_or(QString()); }
QString CustomerDisplayPageState::message() const { return dv::idleMessage(config(), welcomeWord_); }
QString CustomerDisplayPageState::idleShopName() const { return config().shopName.value_or(QString()); }

QVariantList CustomerDisplayPageState::boardColumns() const {
  QVariantList out;
  for (const dv::BoardColumn& c : dv::boardColumns(state()))
    out.append(QVariantMap{
        {QStringLiteral("name"), c.name}, {QStringLiteral("last"), c.last}, {QStringLiteral("orders"), c.orders}});
  return out;
}

bool CustomerDisplayPageState::boardEmpty() const { return dv::boardEmpty(dv::boardColumns(state())); }
double CustomerDisplayPageState::boardUnit(double height) const { return dv::boardUnit(height); }
int CustomerDisplayPageState::nextSlide(int index, int count) const { return dv::nextSlide(index, count); }
bool CustomerDisplayPageState::sideBySide(double width) const { return dv::cartSideBySide(width); }

// The factory is held by a shared pointer, which is why setServices() dereferences what it reads.
const Provider<TvTimerFactory> customerDisplayTimersProvider{
    "customerDisplayTimersProvider", [](ServiceContainer&) { return std::make_shared<TvTimerFactory>(qtTvTimers()); }};
