/*
 * Holds the draft of one category, its name and picture, then writes it on save or archives the
 * category on removal. image_ is the stored picture the draft keeps and picked_ a new one waiting
 * in a temporary folder, which wins when both are set. Picking and clearing change only the draft;
 * runSave copies the new file into the photo folder, writes the category and then deletes the old
 * file. busy_ keeps a save and a removal from overlapping, and open_, cleared by dismiss, silences
 * the signals without stopping a write.
 */
#include "features/stock/application/categories/category_sheet_state.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/product_images.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"

namespace {

// Handed to the file dialog only; a captured picture is not checked against it.
const QStringList kPictureExtensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp"), QStringLiteral("bmp"),  QStringLiteral("gif")};

}  // namespace

// A box the picture is fitted into with its proportions kept: a picture of 1200 by 400 comes out
// as 600 by 200.
PictureLimits categoryPictureLimits() {
  PictureLimits limits;
  limits.maxWidth = 600;
  limits.maxHeight = 600;
  limits.quality = 82;
  return limits;
}

CategorySheetState::CategorySheetState(QObject* parent) : QObject(parent) {}

CategorySheetState::CategorySheetState(ServiceContainer& container, std::optional<ProductCategory> category,
                                       QObject* parent)
    : QObject(parent), category_(std::move(category)) {
  if (category_) {
    name_ = category_->nameFr;
    image_ = category_->imagePath;
  }
  attach(container);
}

CategorySheetState::~CategorySheetState() = default;

void CategorySheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit changed();
}

void CategorySheetState::attach(ServiceContainer& container) { c_ = &container; }

void CategorySheetState::setLanguage(const QString& language) {
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit changed();
}

void CategorySheetState::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  emit changed();
}

// Needs the container first: without one, or with an id not in the list, the sheet comes up as for
// a new category. createdId_ is cleared too, or saving a new category would overwrite the one
// created before.
void CategorySheetState::start(const QString& categoryId) {
  category_.reset();
  createdId_.reset();
  picked_.reset();
  image_.reset();
  name_.clear();
  if (c_ && !categoryId.isEmpty()) {
    for (const ProductCategory& category : c_->get(categoriesProvider).value()) {
      if (category.id != categoryId) continue;
      category_ = category;
      name_ = category.nameFr;
      image_ = category.imagePath;
    }
  }
  emit changed();
}

QUrl CategorySheetState::pictureUrl() const {
  if (picked_) return QUrl::fromLocalFile(*picked_);
  if (!image_ || !c_) return {};
  const std::shared_ptr<ProductImages> images = c_->read(productImagesProvider);
  if (!images) return {};
  // Only a bare name inside the photo folder is ever read.
  const QString path = images->file(*image_);
  return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// Made on first use and kept for the life of the sheet, so picked_ stays a valid path; the folder
// and its pictures are removed with the sheet. Empty when the folder could not be made.
QString CategorySheetState::captureFolder() {
  if (!pictures_) pictures_ = std::make_unique<QTemporaryDir>();
  return pictures_->isValid() ? pictures_->path() : QString();
}

void CategorySheetState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit changed();
}

void CategorySheetState::failed(const QString& what, const QString& error) {
  // The details go to the log while the user gets a general message. Passing the text through %s
  // keeps a percent sign in it from being read as a format.
  qWarning("%s", qPrintable(QStringLiteral("Category ") + what + QStringLiteral(" failed: ") + error));
  if (open_) emit problem(lookupAppLocalizations(QLocale(language_))->errorUnknown());
}

void CategorySheetState::pickFromGallery() { runDetached(pickPicture()); }

void CategorySheetState::useCapturedPicture(const QString& path) { runDetached(takeCapturedPicture(path)); }

QCoro::Task<void> CategorySheetState::pickPicture() {
  if (!c_) co_return;
  QPointer<CategorySheetState> self(this);
  try {
    std::shared_ptr<FileExchange> files = c_->read(fileExchangeProvider);
    auto picking = files->pickFile(kPictureExtensions);
    const std::optional<PickedFile> picked = co_await picking;
    if (!self || !picked) co_return;
    auto using_ = usePicture(picked->bytes);
    co_await using_;
  } catch (const std::exception& e) {
    if (self) failed(QStringLiteral("picture"), QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> CategorySheetState::takeCapturedPicture(QString path) {
  QPointer<CategorySheetState> self(this);
  try {
    // Read in full before the file is removed; if reading throws, the file stays.
    const PickedFile taken = FileExchange::readWhole(path, FileExchange::kDefaultPickLimit);
    // The camera's full-size file is not kept.
    QFile::remove(path);
    auto using_ = usePicture(taken.bytes);
    co_await using_;
  } catch (const std::exception& e) {
    if (self) failed(QStringLiteral("picture"), QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> CategorySheetState::usePicture(QByteArray bytes) {
  QPointer<CategorySheetState> self(this);
  const QString folder = captureFolder();
  // Failures are not caught here: both callers catch them and report them as a picture problem.
  auto shrinking = shrinkPictureOnWorker(bytes, folder, categoryPictureLimits());
  const QString path = co_await shrinking;
  // A picture that arrives after the sheet went away is not taken.
  if (!self || !open_) co_return;
  picked_ = path;
  emit changed();
}

void CategorySheetState::removePicture() {
  // category_ keeps its own imagePath, by which runSave still knows the file to delete.
  picked_.reset();
  image_.reset();
  emit changed();
}

void CategorySheetState::save() { runDetached(runSave()); }

void CategorySheetState::remove() { runDetached(runRemove()); }

void CategorySheetState::dismiss() { open_ = false; }

// Each step copies what it needs into the frame: the sheet may go away while a write runs.
QCoro::Task<void> CategorySheetState::runSave() {
  const QString name = trimWhiteSpace(name_);
  if (name.isEmpty() || busy_ || !c_) co_return;
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  setBusy(true);
  QPointer<CategorySheetState> self(this);
  const std::shared_ptr<CatalogRepository> catalog = c_->read(catalogRepositoryProvider);
  const std::shared_ptr<ProductImages> images = c_->read(productImagesProvider);
  const std::optional<QString> before = category_ ? category_->imagePath : std::nullopt;
  // The category the sheet was opened with, or one that an earlier save created before its picture
  // failed. Only with neither is a new one created.
  const std::optional<QString> existing = category_ ? std::optional<QString>(category_->id) : createdId_;
  const std::optional<QString> picked = picked_;
  std::optional<QString> picture = image_;
  std::optional<QString> copied;
  // Once the category points at the copy, the copy is no longer this save's to remove.
  bool stored = false;
  QString error;
  try {
    if (picked && images) {
      // Copied before the category is written, so the category never points at a file that is not
      // there yet.
      copied = images->save(*picked);
      picture = copied;
    }
    if (!existing) {
      auto creating = catalog->createCategory(user->tenantId, name);
      const QString id = co_await creating;
      // Noted before the picture step, which may fail, so that another try updates this category.
      if (self) self->createdId_ = id;
      if (picture) {
        auto setting = catalog->setCategoryImage(user->tenantId, id, picture);
        co_await setting;
      }
    } else {
      auto updating = catalog->updateCategory(user->tenantId, *existing, picture, name);
      co_await updating;
    }
    // Set before the old file is deleted: if that deletion throws, the new copy must stay, as the
    // category now points at it.
    stored = true;
    // An unchanged picture equals before and is kept; with p_1.jpg before and none or another name
    // now, p_1.jpg goes.
    if (before && before != picture && images) images->delete_(before);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!stored && copied && images) {
    // A try of its own, so a failed cleanup neither hides the first error nor leaves busy set.
    try {
      images->delete_(copied);
    } catch (const std::exception& e) {
      qWarning("%s", qPrintable(QStringLiteral("Category picture cleanup failed: ") + QString::fromUtf8(e.what())));
    }
  }
  // The write and the file work above use only the frame's copies; from here on the sheet itself
  // is needed.
  if (!self) co_return;
  setBusy(false);
  if (!error.isEmpty() && !stored) {
    failed(QStringLiteral("save"), error);
    co_return;
  }
  // The category is saved; an old picture file that would not go is only logged.
  if (!error.isEmpty()) qWarning("%s", qPrintable(QStringLiteral("Category old picture not deleted: ") + error));
  if (open_) emit finished();
}

QCoro::Task<void> CategorySheetState::runRemove() {
  // A sheet opened for a new category has nothing to archive.
  if (!category_ || busy_ || !c_) co_return;
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  setBusy(true);
  QPointer<CategorySheetState> self(this);
  const std::shared_ptr<CatalogRepository> catalog = c_->read(catalogRepositoryProvider);
  const QString id = category_->id;
  QString error;
  try {
    auto archiving = catalog->archiveCategory(user->tenantId, id);
    co_await archiving;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // The archiving is over either way; without the sheet there is no state to reset and no one to
  // tell.
  if (!self) co_return;
  setBusy(false);
  if (!error.isEmpty()) {
    failed(QStringLiteral("delete"), error);
    co_return;
  }
  if (open_) emit finished();
}
