/*
 * Shows the stored document details to the view and saves each edit through their controller. The
 * page keeps no copy of its own: values and paperA5 read the controller's current value on every
 * call, and the controller's changed signal is forwarded as valuesChanged.
 */
#include "features/home/application/settings/document_settings_page_state.h"

#include "core/async/detached.h"
#include "shared/printing/document_info.h"

DocumentSettingsPageState::DocumentSettingsPageState(QObject* parent) : LocalizedPageState(parent) {}

DocumentSettingsPageState::~DocumentSettingsPageState() = default;

void DocumentSettingsPageState::attached(ServiceContainer& ref) {
  documents_ = ref.read(documentInfoProvider);
  connect(documents_.get(), &StoredSettingController::changed, this, &DocumentSettingsPageState::valuesChanged);
  // rebuild is empty for this page, so the view learns here that the values can now be read.
  emit valuesChanged();
}

QVariantMap DocumentSettingsPageState::values() const {
  if (!documents_) return {};
  const DocumentInfo& d = documents_->value();
  return {{QStringLiteral("address"), d.address}, {QStringLiteral("phone"), d.phone},
          {QStringLiteral("email"), d.email},     {QStringLiteral("ice"), d.ice},
          {QStringLiteral("rc"), d.rc},           {QStringLiteral("taxId"), d.taxId},
          {QStringLiteral("footer"), d.footer}};
}

// False until the services are attached, which the view sees as A4.
bool DocumentSettingsPageState::paperA5() const { return documents_ && documents_->value().paperA5; }

void DocumentSettingsPageState::setField(const QString& key, const QString& text) {
  if (!documents_) return;
  // Only the field named by the key is set, and copyWith combines it with the current value. For
  // example, key "phone" fills c.phone and leaves the six other texts and the paper unset. An
  // unknown key returns before anything is saved.
  DocumentInfo::Changes c;
  if (key == QLatin1String("address"))
    c.address = text;
  else if (key == QLatin1String("phone"))
    c.phone = text;
  else if (key == QLatin1String("email"))
    c.email = text;
  else if (key == QLatin1String("ice"))
    c.ice = text;
  else if (key == QLatin1String("rc"))
    c.rc = text;
  else if (key == QLatin1String("taxId"))
    c.taxId = text;
  else if (key == QLatin1String("footer"))
    c.footer = text;
  else
    return;
  // Not awaited: the value is already shown; a failed write reaches the crash log.
  runDetached(documents_->save(documents_->value().copyWith(c)));
}

void DocumentSettingsPageState::setPaperA5(bool a5) {
  if (!documents_) return;
  // Starts from the controller's current value, as setField does, so a text typed just before is
  // carried along.
  runDetached(documents_->save(documents_->value().copyWith({.paperA5 = a5})));
}
