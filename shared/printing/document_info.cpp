/*
 * Turns the shop's document details into JSON and back, builds their header lines, and keeps the
 * current details for the run. Creating the provider's controller starts a detached read;
 * loadedDocumentInfo waits for the end of that first read before it takes the value. A save
 * replaces the value at once and then writes it. Loading and saving share the saves_ counter, so a
 * read that a save has overtaken is dropped.
 */
#include "shared/printing/document_info.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/text/text.h"

namespace {

const QString kKey = QStringLiteral("shop.documents");

}  // namespace

// A set change replaces the field even when its text is empty, which is how a field is cleared.
DocumentInfo DocumentInfo::copyWith(const Changes& c) const {
  DocumentInfo copy = *this;
  if (c.address) copy.address = *c.address;
  if (c.phone) copy.phone = *c.phone;
  if (c.email) copy.email = *c.email;
  if (c.ice) copy.ice = *c.ice;
  if (c.rc) copy.rc = *c.rc;
  if (c.taxId) copy.taxId = *c.taxId;
  if (c.footer) copy.footer = *c.footer;
  if (c.paperA5) copy.paperA5 = *c.paperA5;
  return copy;
}

QStringList DocumentInfo::lines(const QString& phoneLabel) const {
  QStringList out;
  const QString a = trimWhiteSpace(address);
  if (!a.isEmpty()) out << a;
  const QString p = trimWhiteSpace(phone);
  if (!p.isEmpty()) out << phoneLabel + QLatin1Char(' ') + p;
  const QString e = trimWhiteSpace(email);
  if (!e.isEmpty()) out << e;
  // Gathered apart so that the separator stands between identifiers that are set: with ice 001, a
  // blank rc and taxId 77 the line is "ICE 001  ·  IF 77".
  QStringList ids;
  const QString i = trimWhiteSpace(ice);
  if (!i.isEmpty()) ids << QStringLiteral("ICE ") + i;
  const QString r = trimWhiteSpace(rc);
  if (!r.isEmpty()) ids << QStringLiteral("RC ") + r;
  const QString t = trimWhiteSpace(taxId);
  if (!t.isEmpty()) ids << QStringLiteral("IF ") + t;
  if (!ids.isEmpty()) out << ids.join(QStringLiteral("  \u00B7  "));
  return out;
}

DocumentInfo DocumentInfo::fromJson(const Json& o) {
  DocumentInfo d;
  d.address = storedText(o, "address", QString(), kKey);
  d.phone = storedText(o, "phone", QString(), kKey);
  d.email = storedText(o, "email", QString(), kKey);
  d.ice = storedText(o, "ice", QString(), kKey);
  d.rc = storedText(o, "rc", QString(), kKey);
  d.taxId = storedText(o, "taxId", QString(), kKey);
  d.footer = storedText(o, "footer", QString(), kKey);
  d.paperA5 = storedBool(o, "paperA5", false, kKey);
  return d;
}

Json DocumentInfo::toJson() const {
  Json o = Json::object();
  o["address"] = address;
  o["phone"] = phone;
  o["email"] = email;
  o["ice"] = ice;
  o["rc"] = rc;
  o["taxId"] = taxId;
  o["footer"] = footer;
  o["paperA5"] = paperA5;
  return o;
}

QString DocumentInfo::toJsonText() const { return writeJson(toJson()); }

QString documentPhoneLabel(bool rightToLeft) {
  return rightToLeft ? QStringLiteral("\u0627\u0644\u0647\u0627\u062A\u0641") : QStringLiteral("T\u00E9l.");
}

DocumentInfoController::DocumentInfoController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : StoredSettingController(std::move(db), kKey, parent) {}

QCoro::Task<void> DocumentInfoController::load() {
  QPointer<DocumentInfoController> self(this);
  const quint64 savesBefore = saves_;
  try {
    auto read = db_->readSetting(kKey);
    // The controller may be destroyed during this wait; self is then null and no member may be
    // touched.
    const std::optional<QString> stored = co_await read;
    if (!self) co_return;
    // A save made during the read, say saves_ going from 0 to 1, is newer than the stored text.
    if (stored && saves_ == savesBefore) {
      value_ = DocumentInfo::fromJson(storedObject(*stored, kKey));
      emit changed();
    }
  } catch (...) {
    // A failed read ends the first load too, so waiting documents go on with the value held.
    if (self) finishFirstLoad();
    throw;
  }
  finishFirstLoad();
}

QCoro::Task<void> DocumentInfoController::save(DocumentInfo info) {
  // Set before the first wait, so callers see it at once; it stays when the write fails and the
  // exception reaches the caller.
  value_ = info;
  ++saves_;
  emit changed();
  auto write = writeStored(info.toJsonText());
  co_await write;
}

const Provider<DocumentInfoController> documentInfoProvider{
    "documentInfoProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<DocumentInfoController>(c.read(appDatabaseProvider));
      runDetached(controller->load());
      return controller;
    }};

QCoro::Task<DocumentInfo> loadedDocumentInfo(std::shared_ptr<DocumentInfoController> controller) {
  auto loading = controller->firstLoad();
  co_await loading;
  co_return controller->value();
}
