#pragma once

// The service container: one per run, owning the database and every service.
//
// A provider is a named recipe for one value (a service, a state object, a plain value).
// The container builds a provider's value the first time it is read and keeps it for the
// run; a provider's recipe may read other providers, and the container remembers who read
// whom, so that invalidating a provider also drops everything that was built from it.
// Tests and start-up replace a recipe or a value with override().
//
//   // sale_service.h
//   extern const Provider<SaleService> saleServiceProvider;
//   // sale_service.cpp
//   const Provider<SaleService> saleServiceProvider{"saleServiceProvider", [](ServiceContainer& c) {
//     return std::make_shared<SaleService>(c.read(appDatabaseProvider), c.read(clockProvider));
//   }};
//
// The container is used from the interface thread only.

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class ServiceContainer;

class ProviderBase {
 public:
  explicit ProviderBase(const char* name) : name_(name) {}
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;
  const char* name() const { return name_; }

 private:
  const char* name_;
};

template <class T>
class Provider : public ProviderBase {
 public:
  using Factory = std::function<std::shared_ptr<T>(ServiceContainer&)>;

  Provider(const char* name, Factory factory) : ProviderBase(name), factory_(std::move(factory)) {}

  // A provider whose value only start-up or a test can give (the opened database, say).
  static Factory mustBeOverridden(const char* name);

  const Factory& factory() const { return factory_; }

 private:
  Factory factory_;
};

// Thrown for misuse of the container: a cycle between recipes, or a provider that needs an
// override and has none.
class ProviderError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ServiceContainer {
 public:
  class Subscription;
  ServiceContainer();
  ~ServiceContainer();
  ServiceContainer(const ServiceContainer&) = delete;
  ServiceContainer& operator=(const ServiceContainer&) = delete;

  // The provider's value, built on first read.
  template <class T>
  std::shared_ptr<T> read(const Provider<T>& provider) {
    auto value = readErased(provider, [this, &provider]() -> std::shared_ptr<void> {
      const auto& factory = overriddenFactory<T>(provider);
      return factory ? factory(*this) : provider.factory()(*this);
    });
    return std::static_pointer_cast<T>(value);
  }

  // Shorthand for *read(provider).
  template <class T>
  T& get(const Provider<T>& provider) {
    return *read(provider);
  }

  // Replaces the provider's value for this container. Anything already built from the old
  // value is dropped and rebuilt on its next read.
  template <class T>
  void override(const Provider<T>& provider, std::shared_ptr<T> value) {
    overrideWith(provider, [value](ServiceContainer&) { return value; });
  }

  template <class T>
  void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory) {
    invalidate(provider);
    overrides_[&provider] = std::make_shared<typename Provider<T>::Factory>(std::move(factory));
  }

  // Drops the provider's value and every value built from it; the next read builds them
  // again, and listeners of each dropped provider are told.
  void invalidate(const ProviderBase& provider);

  bool isBuilt(const ProviderBase& provider) const;

  // Called after the provider's value has been dropped (so a holder can read it again).
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();
    void cancel();

   private:
    friend class ServiceContainer;
    struct Registry;
    Subscription(std::weak_ptr<Registry> registry, std::uint64_t id) : registry_(std::move(registry)), id_(id) {}
    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
  };
  [[nodiscard]] Subscription listen(const ProviderBase& provider, std::function<void()> onInvalidated);

 private:
  struct Entry {
    std::shared_ptr<void> value;
    std::vector<const ProviderBase*> dependents;  // built by reading this one
    std::uint64_t order = 0;                      // build order, for teardown in reverse
  };

  std::shared_ptr<void> readErased(const ProviderBase& provider, const std::function<std::shared_ptr<void>()>& build);

  template <class T>
  const typename Provider<T>::Factory& overriddenFactory(const Provider<T>& provider) const {
    static const typename Provider<T>::Factory none;
    auto it = overrides_.find(&provider);
    if (it == overrides_.end()) return none;
    return *std::static_pointer_cast<typename Provider<T>::Factory>(it->second);
  }

  void collectDependents(const ProviderBase* provider, std::vector<const ProviderBase*>& out) const;

  std::map<const ProviderBase*, Entry> entries_;
  std::map<const ProviderBase*, std::shared_ptr<void>> overrides_;
  std::vector<const ProviderBase*> building_;
  std::shared_ptr<Subscription::Registry> listeners_;
  std::uint64_t nextOrder_ = 1;
};

template <class T>
typename Provider<T>::Factory Provider<T>::mustBeOverridden(const char* name) {
  return [name](ServiceContainer&) -> std::shared_ptr<T> {
    throw ProviderError(std::string(name) + " must be overridden");
  };
}
