/*
 * Feeds the notice views from the run's NoticesController, which both classes look up in the
 * container behind the services object they are given. The list turns notices into variant maps
 * and keeps its own unread marks, apart from the controller's seen ids. The popup listener reacts
 * to each change of the controller: it picks the next unseen popup, signals it and marks it seen,
 * which in turn causes the next change.
 */
#include "features/home/application/notice_list_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/format/tv_dates.h"
#include "features/auth/application/url_launcher.h"
#include "features/home/application/notices.h"
#include "features/pos/application/customers/customer_detail_state.h"

namespace {

// Limits rows() alone: shown() marks the notices past the tenth as seen too.
constexpr int kRowsShown = 10;

}  // namespace

QVariantMap noticeToVariant(const Notice& notice, bool unread) {
  const auto image = noticeImage(notice);
  const auto link = noticeLink(notice);
  return {{QStringLiteral("id"), notice.id},
          {QStringLiteral("title"), notice.title},
          {QStringLiteral("body"), notice.body},
          {QStringLiteral("date"), TvDates::short_(notice.createdAt)},
          {QStringLiteral("image"), image ? image->toString() : QString()},
          {QStringLiteral("link"), link ? link->toString() : QString()},
          {QStringLiteral("linkLabel"), notice.linkLabel.value_or(QString())},
          {QStringLiteral("unread"), unread}};
}

NoticeListState::~NoticeListState() = default;

void NoticeListState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found is kept: a later services object changes the property, not the
  // controller in use.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) {
    ref_ = ref;
    notices_ = ref->read(noticesProvider);
    connect(notices_.get(), &NoticesController::changed, this, &NoticeListState::changed);
  }
  emit changed();
}

QVariantList NoticeListState::rows() const {
  QVariantList out;
  if (!notices_) return out;
  for (const Notice& n : notices_->notices()) {
    if (out.size() == kRowsShown) break;
    out.append(noticeToVariant(n, marks_ && marks_->contains(n.id)));
  }
  return out;
}

bool NoticeListState::empty() const { return !notices_ || notices_->notices().empty(); }

void NoticeListState::shown() {
  if (!notices_ || marks_) return;
  // Filled before markAllSeen() adds the ids to the seen set; afterwards no notice would count as
  // unread and no row would get a mark.
  marks_.emplace();
  for (const Notice& n : notices_->notices())
    if (!notices_->seen().contains(n.id)) marks_->insert(n.id);
  runDetached(notices_->markAllSeen());
  emit changed();
}

void NoticeListState::openLink(qint64 id) {
  if (!notices_ || !ref_) return;
  for (const Notice& n : notices_->notices()) {
    if (n.id != id) continue;
    const auto link = noticeLink(n);
    // Without a usable https link the call ends here, so no "opened" event is sent either.
    if (!link) return;
    runDetached(notices_->opened(id));
    ref_->read(chatLauncherProvider)->open(*link);
    return;
  }
}

NoticePopupState::~NoticePopupState() = default;

void NoticePopupState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !notices_) {
    notices_ = ref->read(noticesProvider);
    if (const auto next = notices_->nextPopup()) selected_ = next->id;
    connect(notices_.get(), &NoticesController::changed, this, &NoticePopupState::noticesChanged);
  }
  emit servicesChanged();
}

void NoticePopupState::noticesChanged() {
  const auto next = notices_->nextPopup();
  const std::optional<qint64> id = next ? std::optional<qint64>(next->id) : std::nullopt;
  if (id == selected_) return;
  // Set before the signal and markSeen(), because marking emits changed and enters this method
  // again. With popups 7 and 2 unseen, the outer call signals 7, the nested one signals 2, and the
  // innermost finds none and clears the selection.
  selected_ = id;
  if (!next) return;
  // Asked first, marked at once after: the next unseen popup becomes the selection and gets its
  // own dialog, after this one. The view opens them once the frame is drawn, all marked by then.
  const qint64 shownId = next->id;
  emit popup(noticeToVariant(*next, false));
  runDetached(notices_->markSeen({shownId}));
}
