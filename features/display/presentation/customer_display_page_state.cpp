#include "features/display/presentation/customer_display_page_state.h"

#include "core/container/service_scope.h"
#include "core/db/app_database.h"

CustomerDisplayPageState::~CustomerDisplayPageState() {
  if (screen_) screen_->close();
}

void CustomerDisplayPageState::setServices(QObject* services) {
  if (services == services_ || screen_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services)) {
    api_ = ref->read(displayApiProvider);
    screen_ = std::make_unique<CustomerDisplayState>(CustomerDisplayState::Services{
        ref->read(appDatabaseProvider), api_, ref->read(clockProvider), *ref->read(customerDisplayTimersProvider)});
    connect(screen_.get(), &CustomerDisplayState::changed, this, &CustomerDisplayPageState::configChanged);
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

QString CustomerDisplayPageState::message() const {
  if (!screen_ || !screen_->config()) return {};
  return screen_->config()->message;
}

const Provider<TvTimerFactory> customerDisplayTimersProvider{
    "customerDisplayTimersProvider", [](ServiceContainer&) { return std::make_shared<TvTimerFactory>(qtTvTimers()); }};
