/*
 * Builds provider values on demand, caches them in entries_ and tracks which recipe read which
 * provider. readErased keeps the providers under construction on the building_ stack, which lets a
 * nested read record its reader and detect a cycle. invalidate follows those records to drop
 * everything derived from a value, then tells the listeners. Subscriptions reach the listener
 * registry through a weak pointer, so they do not keep it alive.
 */
#include "core/container/service_container.h"

#include <algorithm>
#include <string>

struct ServiceContainer::Subscription::Registry {
  struct Listener {
    const ProviderBase* provider;
    std::function<void()> callback;
  };
  // Keyed by a rising id that is not reused, so callbacks run in the order they were subscribed.
  std::map<std::uint64_t, Listener> listeners;
  std::uint64_t nextId = 1;
};

ServiceContainer::ServiceContainer() : listeners_(std::make_shared<Subscription::Registry>()) {}

ServiceContainer::~ServiceContainer() {
  // Goes first, so that a value cancelling its subscription while it is destroyed below finds the
  // registry expired.
  listeners_.reset();
  // Later values may hold on to earlier ones: release them newest first.
  std::vector<std::pair<std::uint64_t, const ProviderBase*>> byOrder;
  byOrder.reserve(entries_.size());
  for (const auto& [provider, entry] : entries_) byOrder.emplace_back(entry.order, provider);
  std::sort(byOrder.begin(), byOrder.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [order, provider] : byOrder) {
    auto it = entries_.find(provider);
    std::shared_ptr<void> value = std::move(it->second.value);
    entries_.erase(it);
    value.reset();
  }
  overrides_.clear();
}

std::shared_ptr<void> ServiceContainer::readErased(const ProviderBase& provider,
                                                   const std::function<std::shared_ptr<void>()>& build) {
  // Recorded before the cache is looked at: a recipe that gets a cached value depends on it just
  // the same, and would otherwise keep a stale one after an invalidation. A read from outside any
  // recipe records nothing.
  if (!building_.empty()) {
    // The provider being built depends on this one.
    auto& dependents = entries_[&provider].dependents;
    const ProviderBase* reader = building_.back();
    if (std::find(dependents.begin(), dependents.end(), reader) == dependents.end()) dependents.push_back(reader);
  }
  auto it = entries_.find(&provider);
  if (it != entries_.end() && it->second.value) return it->second.value;

  // When cycleA reads cycleB and that reads cycleA again, building_ holds both, and the message
  // ends in "cycleA -> cycleB -> cycleA".
  if (std::find(building_.begin(), building_.end(), &provider) != building_.end()) {
    std::string chain;
    for (const ProviderBase* p : building_) chain += std::string(p->name()) + " -> ";
    throw ProviderError("provider cycle: " + chain + provider.name());
  }

  building_.push_back(&provider);
  std::shared_ptr<void> value;
  try {
    value = build();
  } catch (...) {
    // Without this, later reads would be recorded as made by the failed provider, and reading it
    // again would look like a cycle.
    building_.pop_back();
    throw;
  }
  building_.pop_back();

  Entry& entry = entries_[&provider];
  entry.value = value;
  // Numbered after the build, so whatever the recipe read has a lower number: database 1, service
  // 2, screen 3, released as 3, 2, 1.
  entry.order = nextOrder_++;
  return value;
}

// Depth first. The check against out also ends the recursion where dependents form a loop, which a
// failed cyclic read leaves behind.
void ServiceContainer::collectDependents(const ProviderBase* provider, std::vector<const ProviderBase*>& out) const {
  auto it = entries_.find(provider);
  if (it == entries_.end()) return;
  for (const ProviderBase* dependent : it->second.dependents) {
    if (std::find(out.begin(), out.end(), dependent) != out.end()) continue;
    out.push_back(dependent);
    collectDependents(dependent, out);
  }
}

void ServiceContainer::invalidate(const ProviderBase& provider) {
  std::vector<const ProviderBase*> dropped{&provider};
  collectDependents(&provider, dropped);
  std::vector<std::shared_ptr<void>> released;
  std::vector<const ProviderBase*> wereBuilt;
  for (const ProviderBase* p : dropped) {
    auto it = entries_.find(p);
    if (it == entries_.end()) continue;
    if (it->second.value) wereBuilt.push_back(p);
    // Held until every entry is emptied, so no destructor runs while the container still offers a
    // value that is about to go.
    released.push_back(std::move(it->second.value));
    it->second.value.reset();
    it->second.dependents.clear();
  }
  released.clear();
  // Listeners may read the container again, which can add or remove listeners.
  std::vector<std::function<void()>> callbacks;
  for (const auto& [id, listener] : listeners_->listeners) {
    if (std::find(wereBuilt.begin(), wereBuilt.end(), listener.provider) != wereBuilt.end())
      callbacks.push_back(listener.callback);
  }
  for (const auto& callback : callbacks) callback();
}

bool ServiceContainer::isBuilt(const ProviderBase& provider) const {
  auto it = entries_.find(&provider);
  return it != entries_.end() && it->second.value != nullptr;
}

ServiceContainer::Subscription ServiceContainer::listen(const ProviderBase& provider,
                                                        std::function<void()> onInvalidated) {
  // Listening does not build the provider, and the callback runs only when an invalidation drops a
  // value that was built.
  std::uint64_t id = listeners_->nextId++;
  listeners_->listeners[id] = Subscription::Registry::Listener{&provider, std::move(onInvalidated)};
  return Subscription(listeners_, id);
}

ServiceContainer::Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_) {
  other.registry_.reset();
}

ServiceContainer::Subscription& ServiceContainer::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // The listener held so far would otherwise stay registered with nobody left to cancel it.
    cancel();
    registry_ = std::move(other.registry_);
    id_ = other.id_;
    other.registry_.reset();
  }
  return *this;
}

ServiceContainer::Subscription::~Subscription() { cancel(); }

void ServiceContainer::Subscription::cancel() {
  if (auto registry = registry_.lock()) registry->listeners.erase(id_);
  registry_.reset();
}
