/*
 * Runs the page's work as coroutines that the invokable methods start detached. Each one waits on
 * a function or API call from services_, then writes the members and emits the signals the
 * bindings listen to. load() has to find a token first, because pairing, removing, uploading and
 * saving return at once without one. Edits pass through copy() into config_ and stay in memory
 * until save() sends them. busy_ turns away new uploads and saves while one is running, and the
 * two permission members link each ask method to the confirmation that follows it.
 */
#include "features/display/application/display_settings_state.h"

#include "core/async/detached.h"
#include "shared/files/file_exchange.h"

namespace {

const QString kNetwork = QStringLiteral("cloudErrorNetwork");
const QString kTooLarge = QStringLiteral("displayTooLarge");
const QString kDone = QStringLiteral("done");
const QString kProblem = QStringLiteral("problem");

}  // namespace

DisplaySettingsState::DisplaySettingsState(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

DisplaySettingsState::~DisplaySettingsState() { *alive_ = false; }

QVariantList DisplaySettingsState::screensList() const {
  QVariantList out;
  for (const DisplayScreen& s : screens_)
    out.append(QVariantMap{{QStringLiteral("id"), s.id},
                           {QStringLiteral("name"), s.name},
                           {QStringLiteral("mine"), s.mine},
                           {QStringLiteral("till"), s.till && !s.till->isEmpty() ? *s.till : QStringLiteral("—")}});
  return out;
}

void DisplaySettingsState::setMessage(const QString& message) {
  // Text past kMaxMessage is cut before the comparison, so typing a 121st character at the end
  // changes nothing and emits nothing.
  const QString kept = message.left(kMaxMessage);
  if (kept == message_) return;
  message_ = kept;
  emit changed();
}

// An argument left out keeps the current value, so each caller names just what it changes. A video
// can be replaced this way but not cleared.
DisplayConfig DisplaySettingsState::copy(std::optional<QStringList> images, std::optional<QString> mode,
                                         std::optional<QString> video) const {
  DisplayConfig c;
  c.mode = mode.value_or(config_.mode);
  // Only the copy is trimmed; message_ keeps the spaces the user is still typing.
  c.message = message_.trimmed();
  c.images = images.value_or(config_.images);
  c.video = video ? std::optional<QString>(*video) : config_.video;
  if (!logo_.isEmpty()) c.logo = logo_;
  return c;
}

void DisplaySettingsState::reload() { runDetached(load()); }

QCoro::Task<void> DisplaySettingsState::load() {
  // The weak pointer expires when alive_ is destroyed with the page. It is a local of the
  // coroutine, so it can still be asked after a wait, when this may be gone.
  const std::weak_ptr<bool> alive = alive_;
  auto reading = services_.session();
  const std::optional<CloudSession> session = co_await reading;
  if (alive.expired()) co_return;
  // token_ also answers linked(), so a missing session shows the page as not linked and skips the
  // reads below.
  token_ = session ? std::optional<QString>(session->token) : std::nullopt;
  if (token_) {
    const QString token = *token_;
    try {
      auto listing = services_.api->screens(token);
      std::vector<DisplayScreen> screens = co_await listing;
      if (alive.expired()) co_return;
      auto readingConfig = services_.api->readConfig(token);
      DisplayConfig config = co_await readingConfig;
      if (alive.expired()) co_return;
      auto readingLogo = services_.ticketLogo();
      logo_ = co_await readingLogo;
      if (alive.expired()) co_return;
      // Screens and configuration wait in locals until all the reads have succeeded, so a failure
      // on the way leaves the former ones on the page. On success they replace unsaved edits, the
      // message included.
      screens_ = std::move(screens);
      config_ = std::move(config);
      message_ = config_.message.left(kMaxMessage);
      const bool mine = std::any_of(screens_.begin(), screens_.end(), [](const DisplayScreen& s) { return s.mine; });
      services_.setActive(mine);
      // Previews load on their own and do not hold back the page; each one announces itself when
      // it arrives.
      for (const QString& name : config_.images) runDetached(thumb(name));
    } catch (const std::exception&) {
      if (alive.expired()) co_return;
      emit notice(kNetwork, kProblem);
    }
  }
  // Reached when linked, not linked or failed alike, so the loading state ends in each case.
  loading_ = false;
  emit changed();
}

QCoro::Task<void> DisplaySettingsState::thumb(QString name) {
  // fetchFile may be left unset, and a photo whose bytes are already held is not fetched again.
  if (!token_ || !services_.fetchFile || thumbs_.contains(name)) co_return;
  const std::weak_ptr<bool> alive = alive_;
  std::optional<QByteArray> bytes;
  try {
    auto fetching = services_.fetchFile(*token_, name);
    bytes = co_await fetching;
  } catch (const std::exception&) {
    co_return;  // the placeholder stays
  }
  if (alive.expired() || !bytes) co_return;
  thumbs_.insert(name, *bytes);
  // thumbnail() is a plain call without a notify signal, so a binding has to read this number to
  // be evaluated again.
  ++thumbsRevision_;
  emit thumbnailsChanged();
}

void DisplaySettingsState::askPair() { runDetached(askPairTask()); }

QCoro::Task<void> DisplaySettingsState::askPairTask() {
  const std::weak_ptr<bool> alive = alive_;
  auto asking = services_.allowSettings();
  const bool allowed = co_await asking;
  if (alive.expired() || !allowed) co_return;
  pairAllowed_ = true;
  emit pairDialogWanted();
}

// Withdraws both permissions, so a confirmation arriving after the cancel does nothing.
void DisplaySettingsState::cancelDialog() {
  pairAllowed_ = false;
  removeAllowed_.reset();
}

void DisplaySettingsState::confirmPair(const QString& code, const QString& name) { runDetached(pair(code, name)); }

QCoro::Task<void> DisplaySettingsState::pair(QString code, QString name) {
  // Only the answer of a dialog the permission opened, once.
  if (!pairAllowed_ || !token_) co_return;
  // Taken back before the first wait, so a second confirmation finds it false. A refused code
  // therefore needs askPair() again.
  pairAllowed_ = false;
  const std::weak_ptr<bool> alive = alive_;
  try {
    auto pairing = services_.api->pair(*token_, code.trimmed(), name.trimmed());
    co_await pairing;
  } catch (const CloudException& e) {
    if (alive.expired()) co_return;
    // Any code other than these two is reported as a bad pairing code.
    const QString key = e.code() == QLatin1String("network")    ? kNetwork
                        : e.code() == QLatin1String("too_many") ? QStringLiteral("displayTooMany")
                                                                : QStringLiteral("displayBadCode");
    emit notice(key, kProblem);
    co_return;
  }
  if (alive.expired()) co_return;
  services_.setActive(true);
  emit notice(QStringLiteral("displayPaired"), kDone);
  // Reading again brings the new screen into the list, and load() then sets the pushes from what
  // the service lists.
  auto reloading = load();
  co_await reloading;
}

void DisplaySettingsState::askRemove(const QString& id) { runDetached(askRemoveTask(id)); }

QCoro::Task<void> DisplaySettingsState::askRemoveTask(QString id) {
  const auto it = std::find_if(screens_.begin(), screens_.end(), [&](const DisplayScreen& s) { return s.id == id; });
  if (it == screens_.end()) co_return;
  // Copied before the wait, because a load() finishing meanwhile replaces screens_ and would leave
  // the iterator dangling.
  const QString name = it->name;
  const std::weak_ptr<bool> alive = alive_;
  auto asking = services_.allowSettings();
  const bool allowed = co_await asking;
  if (alive.expired() || !allowed) co_return;
  removeAllowed_ = id;
  emit removeDialogWanted(id, name);
}

void DisplaySettingsState::confirmRemove(const QString& id) { runDetached(remove(id)); }

QCoro::Task<void> DisplaySettingsState::remove(QString id) {
  // An empty removeAllowed_ differs from every id, so this one test covers both no permission and
  // permission for another screen.
  if (removeAllowed_ != id || !token_) co_return;
  removeAllowed_.reset();
  const std::weak_ptr<bool> alive = alive_;
  try {
    auto removing = services_.api->remove(*token_, id);
    co_await removing;
  } catch (const std::exception&) {
    if (alive.expired()) co_return;
    emit notice(kNetwork, kProblem);
    co_return;
  }
  if (alive.expired()) co_return;
  // load() also works out the pushes again: once no listed screen is marked mine, it switches them
  // off.
  auto reloading = load();
  co_await reloading;
}

void DisplaySettingsState::setMode(const QString& mode) {
  // Unknown modes are ignored, so config_ never takes one from here.
  if (mode != QLatin1String("logo") && mode != QLatin1String("photos") && mode != QLatin1String("video")) return;
  config_ = copy(std::nullopt, mode);
  emit changed();
}

void DisplaySettingsState::removeImage(const QString& name) {
  QStringList images = config_.images;
  // Only the name leaves the list; the uploaded file and its preview bytes are not touched.
  images.removeAll(name);
  config_ = copy(images);
  emit changed();
}

QString DisplaySettingsState::uploadFailureKey(const CloudException& e) const {
  return e.code() == QLatin1String("too_large") ? kTooLarge : kNetwork;
}

void DisplaySettingsState::startAddPhotos() { runDetached(addPhotos()); }

QCoro::Task<void> DisplaySettingsState::addPhotos() {
  if (busy_ || !token_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  auto picking = services_.pickPaths(
      {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")}, true);
  const QStringList paths = co_await picking;
  if (alive.expired() || paths.isEmpty()) co_return;
  // Set after the picker returns, so a cancelled choice leaves the page as it was.
  busy_ = true;
  emit changed();
  QStringList images = config_.images;
  // With 6 photos kept and 5 picked, room is 2: the first two are uploaded and the rest are passed
  // over without a notice.
  const qsizetype room = std::max<qsizetype>(0, kMaxPhotos - images.size());
  const qint64 ms = services_.clock->nowMs();
  for (qsizetype i = 0; i < std::min(room, paths.size()); ++i) {
    try {
      // Checked against the limit before anything of the file is read.
      const PickedFile file = FileExchange::readWhole(paths[i], kMaxMediaBytes);
      // One clock reading serves the whole batch and the index keeps the names apart:
      // display_1000_0.jpg, then display_1000_1.jpg.
      const QString name = QStringLiteral("display_%1_%2.jpg").arg(ms).arg(i);
      auto uploading = services_.api->upload(*token_, name, file.bytes);
      co_await uploading;
      if (alive.expired()) co_return;
      images.append(name);
      // The picked bytes serve as the preview, so thumb() has nothing to fetch for this name.
      thumbs_.insert(name, file.bytes);
      ++thumbsRevision_;
    } catch (const FileTooLargeError&) {
      if (alive.expired()) co_return;
      emit notice(kTooLarge, kProblem);
      break;
    } catch (const CloudException& e) {
      if (alive.expired()) co_return;
      emit notice(uploadFailureKey(e), kProblem);
      // The first failure ends the batch: if the second of three fails, the third is not tried.
      break;
    } catch (const FileExchangeError&) {
      if (alive.expired()) co_return;
      emit notice(QStringLiteral("errorUnknown"), kProblem);
      break;
    }
  }
  busy_ = false;
  // Photos uploaded before a failure are in images and so are kept.
  config_ = copy(images, QStringLiteral("photos"));
  emit thumbnailsChanged();
  emit changed();
}

void DisplaySettingsState::startPickVideo() { runDetached(pickVideo()); }

QCoro::Task<void> DisplaySettingsState::pickVideo() {
  if (busy_ || !token_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  auto picking = services_.pickPaths({QStringLiteral("mp4")}, false);
  const QStringList paths = co_await picking;
  if (alive.expired() || paths.isEmpty()) co_return;
  PickedFile file;
  try {
    // Checked against the limit before anything of the file is read.
    file = FileExchange::readWhole(paths.front(), kMaxMediaBytes);
  } catch (const FileTooLargeError&) {
    // Reading the file involves no wait, so the page checked above is still there and needs no
    // second check.
    emit notice(kTooLarge, kProblem);
    co_return;
  } catch (const FileExchangeError&) {
    emit notice(QStringLiteral("errorUnknown"), kProblem);
    co_return;
  }
  busy_ = true;
  emit changed();
  const QString name = QStringLiteral("display_%1.mp4").arg(services_.clock->nowMs());
  try {
    auto uploading = services_.api->upload(*token_, name, std::move(file.bytes));
    co_await uploading;
    if (alive.expired()) co_return;
    // The name and the mode change only after the upload succeeded; a failure keeps the former
    // video.
    config_ = copy(std::nullopt, QStringLiteral("video"), name);
  } catch (const CloudException& e) {
    if (alive.expired()) co_return;
    emit notice(uploadFailureKey(e), kProblem);
  }
  busy_ = false;
  emit changed();
}

void DisplaySettingsState::startSave() { runDetached(save()); }

QCoro::Task<void> DisplaySettingsState::save() {
  if (busy_ || !token_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  // Set before the first wait, so a second save started meanwhile returns at once.
  busy_ = true;
  emit changed();
  try {
    auto saving = services_.api->saveConfig(*token_, copy());
    co_await saving;
    if (alive.expired()) co_return;
    emit notice(QStringLiteral("displaySaved"), kDone);
  } catch (const std::exception&) {
    if (alive.expired()) co_return;
    emit notice(kNetwork, kProblem);
  }
  busy_ = false;
  emit changed();
}
