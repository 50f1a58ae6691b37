/*
 * Shows one notice at a time and carries it from its request to its deletion. The messenger
 * creates a notice in the top slot or, without an overlay, in the bottom one, removing the
 * previous notice first. The view then reports when it appears, which starts the timer; the timer,
 * the action or a caller closes the notice, and removal empties the slot and deletes the object
 * later.
 */
#include "shared/widgets/tv_messenger.h"

#include <QtQml/QJSEngine>
#include <QtQml/QQmlEngine>

NoticeLook noticeLook(std::optional<NoticeTone> tone, const QColor& background, const QColor& danger,
                      const QColor& error, const QColor& success) {
  // A tone decides alone; the colours matter only without one. Danger and error are tested before
  // success, so a colour shared between them counts as a problem.
  if (tone) {
    switch (*tone) {
      case NoticeTone::done:
        return NoticeLook::done;
      case NoticeTone::problem:
        return NoticeLook::problem;
      case NoticeTone::info:
        return NoticeLook::info;
    }
  }
  if (!background.isValid()) return NoticeLook::info;
  if (background == danger || background == error) return NoticeLook::problem;
  if (background == success) return NoticeLook::done;
  return NoticeLook::background;
}

TvNotice::TvNotice(TvMessenger* messenger, NoticeRequest request, std::optional<NoticeTone> tone,
                   std::unique_ptr<TvTimer> timer)
    : QObject(messenger), messenger_(messenger), request_(std::move(request)), tone_(tone), timer_(std::move(timer)) {
  // The messenger is the owner: the QML engine must not collect a notice handed to a script.
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

TvNotice::~TvNotice() = default;

int TvNotice::look(const QColor& danger, const QColor& error, const QColor& success) const {
  return int(noticeLook(tone_, request_.background, danger, error, success));
}

void TvNotice::viewShown() {
  if (viewAttached_ || removed_ || closed_) return;
  viewAttached_ = true;
  // The bottom snack bar keeps a notice with an action until it is dismissed, when asked to.
  const bool keep = messenger_ && messenger_->snackBar() == this && request_.keepWithAction && hasAction();
  // A kept notice gets no timer and stays until something closes or replaces it. The callback may
  // use this because the notice owns the timer and stops it on removal.
  if (!keep) timer_->start(request_.durationMs, [this] { close(); });
}

void TvNotice::viewGone() {
  timer_->stop();
  viewAttached_ = false;
}

void TvNotice::close() {
  if (closed_) return;
  closed_ = true;
  timer_->stop();
  const bool reduced = messenger_ && messenger_->reducedMotion();
  // Without a view nobody would report the end of an animation, so the notice goes at once.
  if (reduced || !viewAttached_) {
    remove();
    return;
  }
  // From here the notice keeps its slot until the view calls closeAnimationFinished or a new
  // notice replaces it.
  closing_ = true;
  emit closingChanged();
}

void TvNotice::closeAnimationFinished() {
  if (closing_) remove();
}

void TvNotice::runAction() {
  if (removed_ || closed_) return;
  // The action may show another notice, which removes this one at once. The object survives
  // because deletion is deferred, and the close below then does nothing.
  if (request_.action) request_.action();
  close();
}

void TvNotice::remove() {
  if (removed_) return;
  // The flags are set before any signal, so a handler that calls back into close or remove finds
  // nothing left to do.
  removed_ = true;
  closed_ = true;
  timer_->stop();
  if (messenger_) messenger_->forget(this);
  emit removedChanged();
  // Deferred because this can run inside the notice's own timer callback or action.
  deleteLater();
}

TvMessenger::TvMessenger(TvTimerFactory timers, QObject* parent) : QObject(parent), timers_(std::move(timers)) {}

TvMessenger::~TvMessenger() = default;

void TvMessenger::showSnackBar(NoticeRequest request, std::optional<NoticeTone> tone) {
  if (!overlay_) {
    // No top layer: the bottom snack bar, which has no tones.
    if (!snackBarHost_) return;
    // The old notice leaves first, so its slot is announced as empty and then again with the new
    // notice.
    if (snackBar_) snackBar_->remove();
    snackBar_ = new TvNotice(this, std::move(request), std::nullopt, timers_());
    emit snackBarChanged();
    return;
  }
  if (current_) current_->remove();
  current_ = new TvNotice(this, std::move(request), tone, timers_());
  emit currentChanged();
}

void TvMessenger::showSnackBar(const QJSValue& request, int tone) {
  NoticeRequest r;
  r.text = request.property(QStringLiteral("text")).toString();
  const QJSValue label = request.property(QStringLiteral("actionLabel"));
  // Tested first because toString would turn a missing label into the word "undefined" and so
  // create an action.
  if (!label.isUndefined() && !label.isNull()) r.actionLabel = label.toString();
  const QJSValue action = request.property(QStringLiteral("onAction"));
  if (action.isCallable()) r.action = [action]() mutable { action.call(); };
  const QJSValue duration = request.property(QStringLiteral("durationMs"));
  // Zero, negative and non-numeric durations keep the default of 4000.
  if (duration.isNumber() && duration.toInt() > 0) r.durationMs = duration.toInt();
  const QJSValue background = request.property(QStringLiteral("background"));
  if (!background.isUndefined() && !background.isNull()) r.background = background.toVariant().value<QColor>();
  r.keepWithAction = request.property(QStringLiteral("keep")).toBool();
  // Relies on info being the last tone: 0 to 2 are accepted, and -1 or 3 mean none.
  showSnackBar(std::move(r),
               tone >= 0 && tone <= int(NoticeTone::info) ? std::optional(NoticeTone(tone)) : std::nullopt);
}

void TvMessenger::problem(const QString& text) {
  NoticeRequest request;
  request.text = text;
  showSnackBar(std::move(request), NoticeTone::problem);
}

void TvMessenger::done(const QString& text) {
  NoticeRequest request;
  request.text = text;
  showSnackBar(std::move(request), NoticeTone::done);
}

void TvMessenger::plain(const QString& text) {
  NoticeRequest request;
  request.text = text;
  showSnackBar(std::move(request));
}

TvNotice* TvMessenger::hideCurrentSnackBar() {
  TvNotice* notice = current_ ? current_.data() : snackBar_.data();
  if (notice) notice->close();
  // Closing may have removed the notice already and emptied the slot, but the local pointer is
  // still valid until the deferred deletion. Null then tells the caller that there is nothing to
  // wait for.
  return notice && !notice->removed() ? notice : nullptr;
}

void TvMessenger::forget(TvNotice* notice) {
  // Compared with each slot, so a notice that holds neither changes nothing.
  if (current_ == notice) {
    current_ = nullptr;
    emit currentChanged();
  }
  if (snackBar_ == notice) {
    snackBar_ = nullptr;
    emit snackBarChanged();
  }
}

void TvMessenger::setOverlay(QObject* overlay) {
  if (overlay_ == overlay) return;
  // Affects where later notices go; one already showing is not moved.
  overlay_ = overlay;
  emit overlayChanged();
}

void TvMessenger::setSnackBarHost(QObject* host) {
  if (snackBarHost_ == host) return;
  snackBarHost_ = host;
  emit snackBarHostChanged();
}

void TvMessenger::setReducedMotion(bool reduced) {
  if (reducedMotion_ == reduced) return;
  // Read when a notice closes, so a change also applies to the one on screen.
  reducedMotion_ = reduced;
  emit reducedMotionChanged();
}
