/*
 * Loads a picture over the network when the source changes and paints it once it has been decoded.
 * setSource() ends the running transfer and clears the old picture before it checks the new
 * address, so an unusable address leaves the item empty. reply_ marks the current request, and
 * ready follows image_.
 */
#include "notice_picture.h"

#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

NoticePicture::NoticePicture(QQuickItem* parent) : QQuickPaintedItem(parent) {}

NoticePicture::~NoticePicture() {
  if (reply_) reply_->abort();
}

void NoticePicture::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  emit sourceChanged();
  // abort() emits finished at once; the handler below then stops at the error and leaves the
  // picture alone.
  if (reply_) reply_->abort();
  const bool wasReady = ready();
  image_ = QImage();
  if (wasReady) emit readyChanged();
  update();
  const QUrl url(source, QUrl::StrictMode);
  const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
  if (!url.isValid() || !web || url.host().isEmpty()) return;
  if (!http_) http_ = new QNetworkAccessManager(this);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(20000);
  reply_ = http_->get(request);
  QNetworkReply* reply = reply_;
  // Past the cap the transfer ends: a picture this large is not shown.
  connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
    if (received > kMaxBytes || total > kMaxBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    // A reply that has been replaced must not fill in the picture of a newer source.
    if (reply != reply_) return;
    if (reply->error() != QNetworkReply::NoError) return;
    // One byte over the cap is enough to tell a picture that is too large from one that just fits.
    const QByteArray bytes = reply->read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) return;
    QImage image;
    if (!image.loadFromData(bytes)) return;
    image_ = std::move(image);
    emit readyChanged();
    update();
  });
}

void NoticePicture::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  // Cropped to fill: the picture's middle at the item's proportions.
  const qreal scale = std::max(width() / image_.width(), height() / image_.height());
  const QSizeF shown(width() / scale, height() / scale);
  const QRectF from((image_.width() - shown.width()) / 2, (image_.height() - shown.height()) / 2, shown.width(),
                    shown.height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF(0, 0, width(), height()), image_, from);
}
