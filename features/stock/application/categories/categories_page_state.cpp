/*
 * Feeds the categories page from two watched sources, the category list and the counts per
 * category, and turns a tap or a drag into a guarded action. When either source changes, changed
 * goes out and rows() is built afresh from their current values. runEdit and runReorder both wait
 * on allowed() first and hold a QPointer across that wait, since the page can be destroyed while
 * the question is open. Until a container is attached, by the constructor or by setServices, the
 * rows are empty and both actions end at once.
 */
#include "features/stock/application/categories/categories_page_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "features/employees/application/permission_checks.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"

#include <QCoro/QCoroFuture>

std::shared_ptr<SignedInWatch<QMap<QString, qint64>>> categoryCountsWatch(ServiceContainer& c) {
  std::shared_ptr<CatalogRepository> catalog = c.read(catalogRepositoryProvider);
  return std::make_shared<SignedInWatch<QMap<QString, qint64>>>(
      c.read(authControllerProvider),
      [catalog](const AuthUser& user) { return catalog->watchCategoryCounts(user.tenantId); });
}

QStringList reorderedIds(QStringList ids, int oldIndex, int newIndex) {
  if (oldIndex < 0 || oldIndex >= ids.size() || newIndex < 0 || newIndex > ids.size()) return ids;
  const QString moved = ids.takeAt(oldIndex);
  // Moving a from 0 to 2 in a, b, c first leaves b, c, so the gap before c is now index 1 and the
  // result is b, a, c. Moving up needs no correction, because the removal happens at or below the
  // target.
  ids.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
  return ids;
}

CategoriesPageState::CategoriesPageState(QObject* parent) : QObject(parent) {}

CategoriesPageState::CategoriesPageState(ServiceContainer& container, PermissionQuery permission, QObject* parent)
    : QObject(parent), permission_(std::move(permission)) {
  attach(container);
}

CategoriesPageState::~CategoriesPageState() {
  // A PIN dialog still open answers no for a page that is gone.
  if (asking_) answerPermission(false);
}

void CategoriesPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The container is taken once: a second attach would add its connections on top of the first
  // ones.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit changed();
}

void CategoriesPageState::setLanguage(const QString& language) {
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit changed();
}

void CategoriesPageState::attach(ServiceContainer& container) {
  c_ = &container;
  connect(c_->read(categoriesProvider).get(), &SignedInQueryBase::changed, this, &CategoriesPageState::changed);
  counts_ = categoryCountsWatch(container);
  connect(counts_.get(), &SignedInWatchBase::changed, this, &CategoriesPageState::changed);
}

QVariantList CategoriesPageState::rows() const {
  QVariantList out;
  if (!c_) return out;
  const auto t = lookupAppLocalizations(QLocale(language_));
  // counts_ is set together with c_ in attach, so the check above covers both. A category missing
  // from the map counts as 0.
  const QMap<QString, qint64>& counts = counts_->value();
  for (const ProductCategory& category : c_->get(categoriesProvider).value())
    out << QVariantMap{{QStringLiteral("id"), category.id},
                       {QStringLiteral("name"), category.nameFr},
                       {QStringLiteral("imagePath"), category.imagePath.value_or(QString())},
                       {QStringLiteral("countText"), t->productsCount(counts.value(category.id, 0))}};
  return out;
}

QStringList CategoriesPageState::shownIds() const {
  QStringList ids;
  if (c_)
    for (const ProductCategory& category : c_->get(categoriesProvider).value()) ids << category.id;
  return ids;
}

void CategoriesPageState::edit(const QString& categoryId) { runDetached(runEdit(categoryId)); }

void CategoriesPageState::reorder(int oldIndex, int newIndex) { runDetached(runReorder(oldIndex, newIndex)); }

void CategoriesPageState::answerPermission(bool allowed) {
  if (!asking_) return;
  // Moved out before the result is given, so asking_ is already empty when the waiting coroutine
  // goes on, and a second answer finds nothing to do.
  const std::unique_ptr<QPromise<bool>> asking = std::move(asking_);
  asking->addResult(allowed);
  asking->finish();
}

QCoro::Task<void> CategoriesPageState::runEdit(QString categoryId) {
  if (!c_) co_return;
  QPointer<CategoriesPageState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  if (!self || !ok) co_return;
  emit sheetWanted(categoryId);
}

QCoro::Task<void> CategoriesPageState::runReorder(int oldIndex, int newIndex) {
  if (!c_) co_return;
  QPointer<CategoriesPageState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  if (!self || !ok) co_return;
  // The user and the shown order are read after the wait, as both may have changed while the
  // question was open.
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  const QStringList shown = shownIds();
  const QStringList ids = reorderedIds(shown, oldIndex, newIndex);
  // A drop in place or an index out of range gives the same list back, and nothing is written.
  if (ids == shown) co_return;
  const std::shared_ptr<CatalogRepository> catalog = c_->read(catalogRepositoryProvider);
  // The frame owns all that the write needs and no member is used after it, so the page may be
  // gone by then.
  auto writing = catalog->reorderCategories(user->tenantId, ids);
  co_await writing;
}

QCoro::Task<bool> CategoriesPageState::allowed() {
  if (permission_) {
    // A query given to the constructor replaces the check of the current employee altogether.
    auto asking = permission_(Permission::products);
    co_return co_await asking;
  }
  switch (permissionAnswer(*c_, Permission::products)) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  // One PIN dialog at a time.
  if (asking_) co_return false;
  QPointer<CategoriesPageState> self(this);
  asking_ = std::make_unique<QPromise<bool>>();
  asking_->start();
  // Taken before the signal goes out: a slot may answer at once, which moves the promise out of
  // asking_.
  QFuture<bool> answer = asking_->future();
  emit permissionWanted(permissionName(Permission::products));
  const bool granted = co_await answer;
  // A page destroyed during the wait counts as a no.
  co_return self&& granted;
}
