/*
 * Keeps the receipt layout settings and a live preview of them on a sample sale. Changes to the
 * layout, the printer configuration, the signed-in user or the interface language lead to
 * update(), which fills empty text fields and builds a new preview. Setters do not touch the
 * preview themselves: they save to the container, and the change signal brings the new value back.
 * The header and footer fields are held apart from the stored layout, so typing is not disturbed
 * by saves. Logos are files in the product image folder, with only their name in the layout.
 */
#include "features/pos/application/settings/ticket_settings_page_state.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/settings/preferences.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/product_images.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/ticket_logo.h"

// Builds a fixed sale for the preview. Only the store, the seller, the date and the language of
// the texts vary.
ReceiptData ticketSample(const AppLocalizations& l, const QString& storeName, const QString& sellerName, bool arabic,
                         const QDateTime& now) {
  ReceiptData d;
  d.storeName = storeName;
  d.number = QStringLiteral("TK-2026-000123");
  d.date = now;
  d.customerName = arabic ? QStringLiteral("سلمى") : QStringLiteral("Salma");
  d.sellerName = sellerName;
  // The amounts agree with each other, so the preview adds up. Quantities are in thousandths: 2000
  // at 1500 makes 3000 and 1000 at 1250 makes 1250, together 4250. Paying 5000 then leaves 750 in
  // change.
  d.lines = {{arabic ? QStringLiteral("شاي 500غ") : QStringLiteral("Thé 500 g"), std::nullopt, 2000, 3000, 1500},
             {arabic ? QStringLiteral("سكر 1كغ") : QStringLiteral("Sucre 1 kg"), std::nullopt, 1000, 1250, 1250}};
  d.subtotal = 4250;
  d.discount = 0;
  d.total = 4250;
  d.payments = {{5000, l.payCash()}};
  d.change = 750;
  return d;
}

TicketSettingsPageState::TicketSettingsPageState(QObject* parent) : QObject(parent) {}

void TicketSettingsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached, since a second attach() would double the
  // connections and rebuild the preview twice for each change.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void TicketSettingsPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  auto onChange = [this] { update(); };
  connect(ref.read(ticketLayoutProvider).get(), &StoredSettingController::changed, this, onChange);
  // The end of loading is followed as well as changes, so stored texts can reach the fields when
  // they arrive after the page was attached.
  connect(ref.read(ticketLayoutProvider).get(), &StoredSettingController::loadedChanged, this, onChange);
  connect(ref.read(printerConfigProvider).get(), &StoredSettingController::changed, this, onChange);
  connect(ref.read(authControllerProvider).get(), &AuthController::changed, this, onChange);
  // Builds the first preview at once, without waiting for a change.
  update();
}

void TicketSettingsPageState::setInterfaceLanguage(const QString& locale) {
  // "ar_MA" is Arabic.
  const QString language = locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
  // An unchanged or empty language is ignored, which saves a needless rebuild and keeps the last
  // usable language.
  if (language == interfaceLanguage_ || language.isEmpty()) return;
  interfaceLanguage_ = language;
  update();
}

TicketLayout TicketSettingsPageState::layout() const {
  return ref_ ? ref_->get(ticketLayoutProvider).value() : TicketLayout();
}

bool TicketSettingsPageState::canHaveLogo() const { return ref_ && ref_->read(productImagesProvider) != nullptr; }

int TicketSettingsPageState::paperMm() const { return ref_ ? ref_->get(printerConfigProvider).value().paperMm : 80; }

QString TicketSettingsPageState::language() const {
  const QString code = layout().language;
  // A stored code that is not supported reads as empty, which matches the first row of
  // languages().
  return supportedLocales().contains(code) ? code : QString();
}

QVariantList TicketSettingsPageState::languages() {
  QVariantList out{QVariantMap{{QStringLiteral("code"), QString()}, {QStringLiteral("label"), QString()}}};
  for (const QString& code : supportedLocales())
    out << QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("label"), languageName(code)}};
  return out;
}

QVariantMap TicketSettingsPageState::shows() const {
  const TicketLayout t = layout();
  return {{QStringLiteral("showStoreName"), t.showStoreName}, {QStringLiteral("showNumber"), t.showNumber},
          {QStringLiteral("showDate"), t.showDate},           {QStringLiteral("showSeller"), t.showSeller},
          {QStringLiteral("showCustomer"), t.showCustomer},   {QStringLiteral("showUnitPrice"), t.showUnitPrice},
          {QStringLiteral("showPayments"), t.showPayments},   {QStringLiteral("showBarcode"), t.showBarcode}};
}

void TicketSettingsPageState::update() {
  const TicketLayout t = layout();
  // The fields are made from the stored texts; later an empty field takes a text that arrives,
  // and a field that holds text is never overwritten.
  bool fields = false;
  if (headerField_.isEmpty() && !t.header.isEmpty()) {
    headerField_ = t.header;
    fields = true;
  }
  if (footerField_.isEmpty() && !t.footer.isEmpty()) {
    footerField_ = t.footer;
    fields = true;
  }
  // Sent only when a field has taken a text, so ordinary saves do not make the text fields reload.
  if (fields) emit fieldsChanged();
  rebuildPreview();
  emit changed();
}

// Makes a new view each time instead of changing the old one. With no user signed in, sample names
// stand in for the store and the seller, so the preview is not left with blanks.
void TicketSettingsPageState::rebuildPreview() {
  const TicketLayout t = layout();
  const QString language = ReceiptView::languageFor(t, interfaceLanguage_);
  const bool arabic = language == QLatin1String("ar");
  const auto l = lookupAppLocalizations(QLocale(language));
  std::optional<AuthUser> user;
  QDateTime now = QDateTime::currentDateTime();
  QString folder;
  if (ref_) {
    user = ref_->get(authControllerProvider).currentUser();
    now = ref_->get(clockProvider).now();
    // Without an image store the folder stays empty and is passed on that way to the logo lookup.
    if (auto images = ref_->read(productImagesProvider)) folder = images->folder();
  }
  const QString store = user ? user->storeName : QStringLiteral("TALVORIN");
  const QString seller = user ? user->fullName : (arabic ? QStringLiteral("ياسين") : QStringLiteral("Yassine"));
  ReceiptView* old = preview_;
  preview_ = new ReceiptView(ticketSample(*l, store, seller, arabic, now), t, paperMm(), ticketLogoFile(folder, t),
                             interfaceLanguage_, this);
  emit previewChanged();
  // The old view goes only after previewChanged, and through the event loop, so whatever still
  // shows it can switch to the new one first.
  if (old) old->deleteLater();
}

void TicketSettingsPageState::save(const TicketLayout::Changes& changes) {
  if (ref_) runDetached(ref_->get(ticketLayoutProvider).save(layout().copyWith(changes)));
}

void TicketSettingsPageState::setStyle(const QString& style) {
  // Any other text matches neither branch, so nothing is saved.
  if (style == QLatin1String("classic"))
    save({.style = TicketStyle::classic});
  else if (style == QLatin1String("table"))
    save({.style = TicketStyle::table});
}

void TicketSettingsPageState::setPaperMm(int mm) {
  // The width belongs to the printer configuration, not the layout, so this also changes what the
  // receipt printer uses. The preview follows through the printer's change signal.
  if (!ref_ || (mm != 58 && mm != 80)) return;
  PrinterConfigController& printer = ref_->get(printerConfigProvider);
  runDetached(printer.save(printer.value().copyWith({.paperMm = mm})));
}

void TicketSettingsPageState::setLanguage(const QString& code) {
  save({.language = supportedLocales().contains(code) ? code : QString()});
}

void TicketSettingsPageState::setHeaderField(const QString& text) {
  // The field keeps the text as typed while the trimmed text is stored. With "Merci " the space
  // stays in the field, so a next word can follow, and "Merci" is saved.
  headerField_ = text;
  emit fieldsChanged();
  save({.header = trimWhiteSpace(text)});
}

void TicketSettingsPageState::setFooterField(const QString& text) {
  footerField_ = text;
  emit fieldsChanged();
  save({.footer = trimWhiteSpace(text)});
}

// Sets just the one switch named by the key, using the same names as shows(). An unknown key
// returns before the save.
void TicketSettingsPageState::setShow(const QString& key, bool on) {
  TicketLayout::Changes c;
  if (key == QLatin1String("showStoreName"))
    c.showStoreName = on;
  else if (key == QLatin1String("showNumber"))
    c.showNumber = on;
  else if (key == QLatin1String("showDate"))
    c.showDate = on;
  else if (key == QLatin1String("showSeller"))
    c.showSeller = on;
  else if (key == QLatin1String("showCustomer"))
    c.showCustomer = on;
  else if (key == QLatin1String("showUnitPrice"))
    c.showUnitPrice = on;
  else if (key == QLatin1String("showPayments"))
    c.showPayments = on;
  else if (key == QLatin1String("showBarcode"))
    c.showBarcode = on;
  else
    return;
  save(c);
}

void TicketSettingsPageState::pickLogo() { runDetached(pickingLogo()); }

// Goes from the picked file through a scratch copy and a converted PNG to a saved name in the
// layout. The page may close at either long wait, so the coroutine works from local copies and
// checks self before using a member.
QCoro::Task<void> TicketSettingsPageState::pickingLogo() {
  if (!ref_ || busy_) co_return;
  std::shared_ptr<ProductImages> images = ref_->read(productImagesProvider);
  if (!images) co_return;
  QPointer<TicketSettingsPageState> self(this);
  // Copied while the page is known to exist, as reading ref_ after a wait would touch a page that
  // may be gone.
  ServiceContainer* ref = ref_;
  auto picking = ref->get(fileExchangeProvider)
                     .pickFile({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("gif")});
  // No value means that nothing was picked, and the coroutine ends silently. An empty PickedFile
  // means that reading failed, and it goes on so that the conversion reports the error.
  std::optional<PickedFile> picked;
  try {
    picked = co_await picking;
  } catch (...) {
    // A picture that cannot be read is reported like a failed conversion.
    picked = PickedFile{};
  }
  if (!self || !picked) co_return;
  busy_ = true;
  emit changed();
  bool ok = false;
  try {
    // The directory and the copy in it are removed when this block ends, on success and on failure
    // alike.
    QTemporaryDir scratch;
    const QString source = scratch.filePath(QStringLiteral("picked"));
    FileExchange::writeWhole(source, picked->bytes);
    // The logo is made for the current paper: 384 dots wide for 58 mm, otherwise 576.
    const int dots = ref->get(printerConfigProvider).value().paperMm == 58 ? 384 : 576;
    auto converting = makeTicketLogo(source, dots);
    const QByteArray png = co_await converting;
    // A name taken from the clock keeps the new file apart from the earlier logo, which the stored
    // layout still names until the save below is done.
    const QString name = QStringLiteral("logo_%1.png").arg(ProductImages::systemMicros());
    QFile out(QDir(images->folder()).filePath(name));
    // The flush is checked too, because a write can succeed into the buffer and fail only on its
    // way to the disk.
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.flush())
      throw std::runtime_error("the logo could not be written");
    out.close();
    TicketLayoutController& layouts = ref->get(ticketLayoutProvider);
    const QString previous = layouts.value().logo;
    auto saving = layouts.save(layouts.value().copyWith({.logo = name}));
    co_await saving;
    // Only once the new name is saved does the earlier file go.
    if (!previous.isEmpty() && previous != name) images->delete_(previous);
    ok = true;
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("Ticket logo failed: ") + QString::fromUtf8(e.what());
  }
  // If the page closed during the conversion, the logo is still stored. Only the busy flag and the
  // notice are dropped.
  if (!self) co_return;
  busy_ = false;
  emit changed();
  if (!ok) emit notice(lookupAppLocalizations(QLocale(interfaceLanguage_))->errorUnknown());
}

void TicketSettingsPageState::removeLogo() {
  if (!ref_) return;
  // Read before save(), which replaces the stored name with an empty one.
  const QString previous = layout().logo;
  save({.logo = QString()});
  if (auto images = ref_->read(productImagesProvider)) {
    // A failed deletion only goes to the debug output, so the layout still loses its logo.
    try {
      images->delete_(previous);
    } catch (const std::exception& e) {
      qDebug().noquote() << QStringLiteral("Ticket logo removal failed: ") + QString::fromUtf8(e.what());
    }
  }
}
