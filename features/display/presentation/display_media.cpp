/*
 * Loads pictures and videos for the customer display and exposes them to QML as a painted item and
 * as a local file URL. Each source setter stores the new value and, if it differs, emits
 * sourceChanged and calls reload, which clears the old result and starts a detached fetch when
 * services, token and name are all there. Both classes number their reloads with generation_, and
 * a fetch that comes back under an older number is dropped. Results reach the view through
 * statusChanged, and for pictures also through update and paint.
 */
#include "features/display/presentation/display_media.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/sync/display_api.h"

namespace {

// Takes the new value; false when it is the same.
template <class T, class V>
bool changes(T& field, const V& value) {
  if (field == value) return false;
  // Stored before the setter calls sourceSet, because reload reads the fields and not the setter's
  // argument.
  field = value;
  return true;
}

}  // namespace

std::shared_ptr<DisplayApi> displayApiOf(QObject* services) {
  ServiceContainer* ref = ServiceScope::containerOf(services);
  // No container gives a null client, which both reload methods treat as nothing to fetch.
  return ref ? ref->read(displayApiProvider) : nullptr;
}

DisplayPicture::DisplayPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // The crop property writes crop_ directly without a setter, so its signal is the place to ask
  // for a repaint.
  connect(this, &DisplayPicture::cropChanged, this, [this] { update(); });
}

void DisplayPicture::setServices(QObject* services) {
  if (changes(services_, services)) sourceSet();
}

void DisplayPicture::setToken(const QString& token) {
  if (changes(token_, token)) sourceSet();
}

void DisplayPicture::setName(const QString& name) {
  if (changes(name_, name)) sourceSet();
}

void DisplayPicture::setBytes(const QByteArray& bytes) {
  if (changes(bytes_, bytes)) sourceSet();
}

void DisplayPicture::sourceSet() {
  emit sourceChanged();
  reload();
}

void DisplayPicture::setStatus(const QString& status) {
  if (status == status_) return;
  status_ = status;
  emit statusChanged();
}

void DisplayPicture::reload() {
  // Counted up before any early return, so that a fetch still running is outdated even when this
  // reload starts none. Setting token and then name gives 1 and then 2, and an answer for 1 is
  // ignored.
  const int generation = ++generation_;
  image_ = QImage();
  update();
  // Given bytes win over the name, and they are decoded here without waiting.
  if (!bytes_.isEmpty()) {
    image_ = QImage::fromData(bytes_);
    setStatus(image_.isNull() ? QStringLiteral("error") : QStringLiteral("ready"));
    update();
    return;
  }
  const std::shared_ptr<DisplayApi> api = displayApiOf(services_);
  if (!api || token_.isEmpty() || name_.isEmpty()) {
    setStatus(QStringLiteral("none"));
    return;
  }
  setStatus(QStringLiteral("loading"));
  QPointer<DisplayPicture> self(this);
  // The lambda captures nothing and takes what it needs as parameters. Parameters are kept in the
  // coroutine's frame, while captures would go with the lambda object before the fetch ends.
  runDetached([](QPointer<DisplayPicture> self, std::shared_ptr<DisplayApi> api, QString token, QString name,
                 int generation) -> QCoro::Task<void> {
    QByteArray bytes;
    try {
      auto fetch = api->media(token, name);
      bytes = co_await fetch;
    } catch (const std::exception&) {
      // Empty bytes decode to a null image, so a failed request and an unreadable picture both end
      // as "error".
      bytes.clear();
    }
    // Gone, or asked for another picture meanwhile: this answer is of no use.
    if (!self || self->generation_ != generation) co_return;
    self->image_ = QImage::fromData(bytes);
    self->setStatus(self->image_.isNull() ? QStringLiteral("error") : QStringLiteral("ready"));
    self->update();
  }(self, api, token_, name_, generation));
}

void DisplayPicture::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  const QSizeF box(width(), height());
  // A 400x300 picture in a 200x200 box is drawn 200x150 at (0, 25) when fitted, and about 267x200
  // at (-33, 0) when cropped.
  QSizeF drawn = QSizeF(image_.size()).scaled(box, crop_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  const QRectF target((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(),
                      drawn.height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // A cropped picture is larger than the box, and the clip keeps the overhang off the neighbouring
  // items.
  painter->setClipRect(QRectF(QPointF(0, 0), box));
  painter->drawImage(target, image_);
}

DisplayVideoFile::~DisplayVideoFile() = default;

void DisplayVideoFile::setServices(QObject* services) {
  if (changes(services_, services)) sourceSet();
}

void DisplayVideoFile::setToken(const QString& token) {
  if (changes(token_, token)) sourceSet();
}

void DisplayVideoFile::setName(const QString& name) {
  if (changes(name_, name)) sourceSet();
}

void DisplayVideoFile::sourceSet() {
  emit sourceChanged();
  reload();
}

void DisplayVideoFile::reload() {
  const int generation = ++generation_;
  url_ = QUrl();
  failed_ = false;
  // Destroying the QTemporaryFile removes the previous video from disk.
  file_.reset();
  const std::shared_ptr<DisplayApi> api = displayApiOf(services_);
  if (!api || token_.isEmpty() || name_.isEmpty()) {
    // A name with services but no token counts as failed; a missing name or missing services is
    // just nothing to play yet.
    failed_ = !name_.isEmpty() && services_ && token_.isEmpty();
    emit statusChanged();
    return;
  }
  emit statusChanged();
  QPointer<DisplayVideoFile> self(this);
  runDetached([](QPointer<DisplayVideoFile> self, std::shared_ptr<DisplayApi> api, QString token, QString name,
                 int generation) -> QCoro::Task<void> {
    QByteArray bytes;
    bool ok = true;
    try {
      auto fetch = api->media(token, name);
      bytes = co_await fetch;
    } catch (const std::exception&) {
      ok = false;
    }
    if (!self || self->generation_ != generation) co_return;
    // The player gets a file of our own: the name from the service never becomes a path.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/talvorin_display_XXXXXX.mp4"));
    // The checks run in order and stop at the first failure, so a short write or a failed flush is
    // never offered as a video.
    if (ok && !bytes.isEmpty() && file->open() && file->write(bytes) == bytes.size() && file->flush()) {
      file->close();
      self->url_ = QUrl::fromLocalFile(file->fileName());
      // Moved last, since the name is read from it above. Keeping the object keeps the file, and
      // in the other branch it is removed when this coroutine ends.
      self->file_ = std::move(file);
    } else {
      self->failed_ = true;
    }
    emit self->statusChanged();
  }(self, api, token_, name_, generation));
}
