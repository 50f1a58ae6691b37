/*
 * Carries out the three entries of the products menu: export to CSV, save a template, and import
 * from a file. An entry goes through run, which takes the busy flag, settles the permission and
 * awaits the work. An import stops halfway: pickAndPlan leaves a plan in pending_ with the menu
 * still busy, and confirmImport or cancelImport ends it. These coroutines can outlive the menu, so
 * they hold a QPointer to it and check it after waiting, before touching members again.
 */
#include "features/stock/application/product_transfer/product_transfer_menu_state.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroSignal>

#include "core/async/detached.h"
#include "core/db/first_value.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/permission_checks.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"

namespace {

const QString kExport = QStringLiteral("export");
const QString kImport = QStringLiteral("import");
const QString kTemplate = QStringLiteral("template");

// Limits on what is listed, not on what is handled: further errors or failures still count in the
// plan and the result.
constexpr size_t kNotedErrors = 20;
constexpr size_t kListedFailures = 10;

QString reasonText(const AppLocalizations& l10n, const QString& code) {
  if (code == QLatin1String("name")) return l10n.importErrorName();
  if (code == QLatin1String("price")) return l10n.importErrorPrice();
  if (code == QLatin1String("unit")) return l10n.importErrorUnit();
  if (code == QLatin1String("date")) return l10n.importErrorDate();
  // A code without a text of its own is shown as it is, so the line still says something.
  return code;
}

// Written whether or not the menu is still there.
void logFailure(const QString& entry, const QString& error) {
  qWarning("%s", qPrintable(QStringLiteral("Products ") + entry + QStringLiteral(" failed: ") + error));
}

}  // namespace

// The user is kept with the plan, so a confirmed import runs for the account it was planned for
// even if the session changes during the preview. While one exists, the menu is waiting for an
// answer to its preview.
struct ProductTransferMenuState::Pending {
  AuthUser user;
  ImportPlan plan;
};

// Notes run from the general to the particular: stock that will be ignored, unknown columns, then
// the lines in error. Only the lines in error are marked as danger.
std::vector<ImportNote> importNotes(const AppLocalizations& l10n, const ImportPlan& plan,
                                    const QStringList& ignoredTitles) {
  std::vector<ImportNote> notes;
  if (const qint64 ignored = plan.stockIgnored(); ignored > 0)
    notes.push_back({QStringLiteral("inventory_2"), l10n.importStockNote(ignored), false});
  if (!ignoredTitles.isEmpty())
    notes.push_back(
        {QStringLiteral("view_column"), l10n.importUnknownCols(ignoredTitles.join(QStringLiteral(", "))), false});
  const std::vector<CsvProduct> errors = plan.errors();
  for (size_t i = 0; i < errors.size() && i < kNotedErrors; ++i)
    notes.push_back({QStringLiteral("close"),
                     l10n.importLine(errors[i].line()) + QStringLiteral(" · ") +
                         reasonText(l10n, errors[i].error().value_or(QString())),
                     true});
  // With 25 errors, 20 are listed and this note reads "+5".
  if (errors.size() > kNotedErrors)
    notes.push_back({QStringLiteral("more_horiz"), QStringLiteral("+%1").arg(errors.size() - kNotedErrors), false});
  return notes;
}

QString importResultText(const AppLocalizations& l10n, const ImportResult& result) {
  QString text = l10n.importResult(result.created, result.updated);
  if (!result.failed.empty()) {
    QStringList lines;
    // Of 14 failed lines, the first 10 numbers are given.
    for (size_t i = 0; i < result.failed.size() && i < kListedFailures; ++i)
      lines << QString::number(result.failed[i].line);
    text += QStringLiteral("\n\n") + l10n.importFailedLines(lines.join(QStringLiteral(", ")));
  }
  return text;
}

QString exportFileName(const QDate& day) {
  // Year first, so that exports sort by day when sorted by name.
  return QStringLiteral("produits_talvorin_") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

ProductTransferMenuState::ProductTransferMenuState(ServiceContainer& container, PermissionQuery permission,
                                                   QObject* parent)
    : QObject(parent), c_(container), permission_(std::move(permission)) {}

// Defined here, where Pending is complete, as the unique_ptr that holds it needs in order to
// delete it.
ProductTransferMenuState::~ProductTransferMenuState() = default;

void ProductTransferMenuState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit onScreenChanged();
  // A menu that left the screen answers no more: the entry waiting for it stops.
  if (!onScreen_ && asking_) answerPermission(false);
}

void ProductTransferMenuState::answerPermission(bool allowed) {
  // Only the first answer counts, and one that comes with no question open is dropped.
  if (!asking_ || answer_) return;
  answer_ = allowed;
  emit permissionAnswered();
}

int ProductTransferMenuState::previewCreates() const { return pending_ ? int(pending_->plan.creates()) : 0; }
int ProductTransferMenuState::previewUpdates() const { return pending_ ? int(pending_->plan.updates()) : 0; }
// Counts every line in error, including those beyond the ones noted.
int ProductTransferMenuState::previewSkipped() const { return pending_ ? int(pending_->plan.errors().size()) : 0; }

QVariantList ProductTransferMenuState::previewNotes() const {
  QVariantList out;
  for (const ImportNote& note : notes_)
    out << QVariantMap{{QStringLiteral("icon"), note.icon},
                       {QStringLiteral("text"), note.text},
                       {QStringLiteral("danger"), note.danger}};
  return out;
}

void ProductTransferMenuState::choose(const QString& entry) { runDetached(run(entry)); }

void ProductTransferMenuState::confirmImport() { runDetached(applyConfirmed()); }

void ProductTransferMenuState::cancelImport() {
  // Once confirmed, the plan has been moved out of pending_, so a late cancel does nothing and
  // cannot free the menu during the import.
  if (!pending_) return;
  pending_.reset();
  notes_.clear();
  emit previewChanged();
  setBusy(false);
}

QCoro::Task<void> ProductTransferMenuState::run(QString entry) {
  if (entry != kExport && entry != kImport && entry != kTemplate) co_return;
  // Still set while a preview is open, so no other entry starts until that import is confirmed or
  // cancelled.
  if (busy_) co_return;
  const std::optional<AuthUser> user = c_.read(authControllerProvider)->currentUser();
  if (!user) co_return;
  QPointer<ProductTransferMenuState> self(this);
  setBusy(true);
  try {
    auto asking = allowed();
    const bool ok = co_await asking;
    if (!self) co_return;
    // The permission may come after the menu has left the screen, and then the entry is dropped
    // without a notice.
    if (ok && onScreen_) {
      if (entry == kExport) {
        auto task = exportProducts(*user);
        co_await task;
      } else if (entry == kTemplate) {
        auto task = saveTemplate();
        co_await task;
      } else {
        auto task = pickAndPlan(*user);
        co_await task;
      }
    }
  } catch (const std::exception& e) {
    // The log does not need the menu, while the notice does.
    logFailure(entry, QString::fromUtf8(e.what()));
    if (self) failed(entry, QString::fromUtf8(e.what()));
  }
  // An import waits for its preview with the menu kept busy.
  if (self && !pending_) setBusy(false);
}

// A permission query given at construction decides alone. Without one, the answer known for the
// current state is used, and only "ask" puts the question to the screen and waits for
// answerPermission.
QCoro::Task<bool> ProductTransferMenuState::allowed() {
  if (permission_) {
    auto asking = permission_(Permission::products);
    co_return co_await asking;
  }
  switch (permissionAnswer(c_, Permission::products)) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  QPointer<ProductTransferMenuState> self(this);
  asking_ = true;
  // Cleared before the question goes out, so that only an answer to this one is read.
  answer_.reset();
  emit permissionWanted(permissionName(Permission::products));
  // A slot may answer, or delete the menu, while the signal is being sent. Waiting after that
  // would be for a signal that has already passed.
  if (self && !answer_) {
    auto answered = qCoro(this, &ProductTransferMenuState::permissionAnswered);
    co_await answered;
  }
  if (!self) co_return false;
  asking_ = false;
  // No answer counts as a refusal.
  const bool allowed = answer_.value_or(false);
  answer_.reset();
  co_return allowed;
}

QCoro::Task<void> ProductTransferMenuState::exportProducts(AuthUser user) {
  QPointer<ProductTransferMenuState> self(this);
  // All that is needed from the container is taken before the first wait, because c_ is a member
  // and cannot be reached once the menu is gone.
  std::shared_ptr<CatalogRepository> catalog = c_.read(catalogRepositoryProvider);
  std::shared_ptr<FileExchange> files = c_.read(fileExchangeProvider);
  const QDate today = c_.read(clockProvider)->now().date();
  auto readingProducts = firstValue(catalog->watchProducts(user.tenantId));
  auto readingCategories = firstValue(catalog->watchCategories(user.tenantId));
  const std::vector<ProductWithStock> products = co_await readingProducts;
  const std::vector<ProductCategory> categories = co_await readingCategories;
  // Variants are not exported.
  std::vector<ProductWithStock> topLevel;
  for (const ProductWithStock& row : products)
    if (!row.product.parentId) topLevel.push_back(row);
  // Category names by id, for the CSV to show names where products are filed under ids.
  QHash<QString, QString> names;
  for (const ProductCategory& category : categories) names.insert(category.id, category.nameFr);
  const QByteArray bytes = productsToCsv(topLevel, names);
  if (!self) co_return;
  // Saved or not, nothing more is shown.
  auto saving = files->saveFile(exportFileName(today), bytes);
  co_await saving;
}

QCoro::Task<void> ProductTransferMenuState::saveTemplate() {
  std::shared_ptr<FileExchange> files = c_.read(fileExchangeProvider);
  auto saving = files->saveFile(QStringLiteral("modele_produits_talvorin.csv"), csvTemplate());
  co_await saving;
}

QCoro::Task<void> ProductTransferMenuState::pickAndPlan(AuthUser user) {
  QPointer<ProductTransferMenuState> self(this);
  std::shared_ptr<FileExchange> files = c_.read(fileExchangeProvider);
  auto picking = files->pickFile({QStringLiteral("csv"), QStringLiteral("txt")});
  const std::optional<PickedFile> picked = co_await picking;
  // Choosing no file ends the import quietly: pending_ stays empty, so run frees the menu.
  if (!self || !picked || !onScreen_) co_return;
  CsvRead read;
  try {
    read = readProductsCsv(decodeCsvBytes(picked->bytes));
  } catch (const CsvFormatError&) {
    // Only a file that cannot be read as a product list gets this message; other errors go up to
    // run and its general notice.
    emit notice(l10n()->importNoName());
    co_return;
  }
  ProductImporter importer(c_.read(appDatabaseProvider), c_.read(catalogRepositoryProvider));
  auto planning = importer.plan(user.tenantId, read.rows);
  ImportPlan plan = co_await planning;
  // Checked again because planning takes its own time. A plan for a menu that has left the screen
  // is dropped.
  if (!self || !onScreen_) co_return;
  notes_ = importNotes(*l10n(), plan, read.ignoredTitles);
  // In place before the signals, since the preview's counts are read from it.
  pending_ = std::make_unique<Pending>(Pending{user, std::move(plan)});
  previewFileName_ = picked->name;
  emit previewChanged();
  emit previewReady();
}

QCoro::Task<void> ProductTransferMenuState::applyConfirmed() {
  if (!pending_) co_return;
  // Moved out first, so a second confirmation finds nothing to apply. The plan then belongs to
  // this coroutine and outlasts the menu while the importer works on it.
  const std::unique_ptr<Pending> pending = std::move(pending_);
  notes_.clear();
  emit previewChanged();
  QPointer<ProductTransferMenuState> self(this);
  // Leaving the screen during the preview counts as giving up: nothing is imported and the menu is
  // freed.
  if (!onScreen_) {
    setBusy(false);
    co_return;
  }
  try {
    std::shared_ptr<DepotRepository> depots = c_.read(depotRepositoryProvider);
    auto finding = depots->defaultDepot(pending->user.storeId);
    const Depot depot = co_await finding;
    if (!self) co_return;
    // Shows 0 of the valid lines until the importer first reports; lines in error are not part of
    // the total.
    setProgress(true, 0, qint64(pending->plan.valid().size()));
    ProductImporter importer(c_.read(appDatabaseProvider), c_.read(catalogRepositoryProvider));
    // Holds the guarded pointer and not the menu itself, as reports can come after the menu is
    // gone.
    auto applying = importer.apply(pending->user, pending->plan, depot.id, [self](qint64 done, qint64 total) {
      if (self) self->setProgress(true, done, total);
    });
    const ImportResult result = co_await applying;
    if (!self) co_return;
    // Only the importing flag falls; the last counts stay as they were.
    setProgress(false, progressDone_, progressTotal_);
    setBusy(false);
    // The import is done by now; off screen, only its result text is left out.
    if (!onScreen_) co_return;
    resultText_ = importResultText(*l10n(), result);
    resultHasFailures_ = !result.failed.empty();
    emit resultChanged();
    emit resultReady();
  } catch (const std::exception& e) {
    logFailure(kImport, QString::fromUtf8(e.what()));
    if (!self) co_return;
    setProgress(false, progressDone_, progressTotal_);
    setBusy(false);
    failed(kImport, QString::fromUtf8(e.what()));
  }
}

// The user sees one general message, and only on screen; the entry and the error's own text go to
// the log alone.
void ProductTransferMenuState::failed(const QString&, const QString&) {
  if (onScreen_) emit notice(l10n()->errorUnknown());
}

void ProductTransferMenuState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

void ProductTransferMenuState::setProgress(bool importing, qint64 done, qint64 total) {
  // Reports that change nothing are not signalled again.
  if (importing == importing_ && done == progressDone_ && total == progressTotal_) return;
  importing_ = importing;
  progressDone_ = done;
  progressTotal_ = total;
  emit progressChanged();
}

// Looked up at each call, so a text follows the language set at that moment.
std::unique_ptr<AppLocalizations> ProductTransferMenuState::l10n() const {
  return lookupAppLocalizations(QLocale(c_.read(preferencesProvider)->locale()));
}
