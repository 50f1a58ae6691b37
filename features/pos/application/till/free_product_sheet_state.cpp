/*
 * Takes a picture from a file dialog or from the camera, shrinks it on a worker and saves it in
 * the photo store, keeping only the stored name. Both sources read the whole picture into memory
 * and meet in store(), which sets the name as its last step. A failure before that is logged and
 * leaves the earlier photo in place. The waits can outlast the sheet, so members are used after
 * one only once a QPointer shows it still exists.
 */
#include "features/pos/application/till/free_product_sheet_state.h"

#include <QtCore/QFile>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "features/stock/data/product_images.h"
#include "features/stock/data/product_pictures.h"
#include "shared/files/file_exchange.h"

namespace {

const QStringList kPictureExtensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp"), QStringLiteral("bmp"),  QStringLiteral("gif")};

// At most 1200 wide at quality 80; the height follows the width.
PictureLimits freeLinePicture() {
  PictureLimits limits;
  limits.maxWidth = 1200;
  // 16384 is high enough for the width to be the limit in ordinary pictures: 3000 by 1500 becomes
  // 1200 by 600.
  limits.maxHeight = 1 << 14;
  limits.quality = 80;
  return limits;
}

}  // namespace

FreeProductSheetState::FreeProductSheetState(QObject* parent) : QObject(parent) {}

FreeProductSheetState::FreeProductSheetState(ServiceContainer& ref, QObject* parent) : QObject(parent), ref_(&ref) {}

FreeProductSheetState::~FreeProductSheetState() = default;

void FreeProductSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) ref_ = ref;
  emit changed();
}

// True only with a container whose image store exists. The picture tasks test this first, so they
// can use ref_ without a check of their own.
bool FreeProductSheetState::photoStoreKnown() const { return ref_ && ref_->read(productImagesProvider) != nullptr; }

QUrl FreeProductSheetState::photoUrl() const {
  if (photoName_.isEmpty() || !ref_) return {};
  const std::shared_ptr<ProductImages> images = ref_->read(productImagesProvider);
  const QString path = images ? images->file(photoName_) : QString();
  return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString FreeProductSheetState::captureFolder() {
  // The folder is made on first use and shared by the camera's file and the shrunk copies.
  // QTemporaryDir deletes it with its contents when the sheet is destroyed. An empty string means
  // it could not be created.
  if (!pictures_) pictures_ = std::make_unique<QTemporaryDir>();
  return pictures_->isValid() ? pictures_->path() : QString();
}

void FreeProductSheetState::pickFromGallery() { runDetached(pickPicture()); }

void FreeProductSheetState::useCapturedPicture(const QString& path) { runDetached(takeCapturedPicture(path)); }

void FreeProductSheetState::removePhoto() {
  if (photoName_.isEmpty()) return;
  photoName_.clear();
  emit changed();
}

QCoro::Task<void> FreeProductSheetState::pickPicture() {
  if (!photoStoreKnown()) co_return;
  QPointer<FreeProductSheetState> self(this);
  try {
    std::shared_ptr<FileExchange> files = ref_->read(fileExchangeProvider);
    auto picking = files->pickFile(kPictureExtensions);
    const std::optional<PickedFile> picked = co_await picking;
    // A cancelled dialog ends here and keeps the current photo. The sheet is checked too, because
    // store() is a member call.
    if (!self || !picked) co_return;
    auto storing = store(picked->bytes);
    co_await storing;
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Free line picture failed: ") + QString::fromUtf8(e.what())));
  }
}

QCoro::Task<void> FreeProductSheetState::takeCapturedPicture(QString path) {
  if (!photoStoreKnown()) co_return;
  try {
    const PickedFile taken = FileExchange::readWhole(path, FileExchange::kDefaultPickLimit);
    // The bytes are in memory by now, so the camera's file can go. If reading throws, this line is
    // not reached and the file stays.
    QFile::remove(path);
    auto storing = store(taken.bytes);
    co_await storing;
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Free line picture failed: ") + QString::fromUtf8(e.what())));
  }
}

QCoro::Task<void> FreeProductSheetState::store(QByteArray bytes) {
  QPointer<FreeProductSheetState> self(this);
  const QString folder = captureFolder();
  auto shrinking = shrinkPictureOnWorker(std::move(bytes), folder, freeLinePicture());
  const QString shrunk = co_await shrinking;
  if (!self) co_return;
  const std::shared_ptr<ProductImages> images = ref_->read(productImagesProvider);
  if (!images) co_return;
  // The shrunk file is only an intermediate: it is saved to the store first and deleted after. If
  // saving throws, photoName_ still names the previous photo.
  const QString name = images->save(shrunk);
  QFile::remove(shrunk);
  photoName_ = name;
  emit changed();
}
