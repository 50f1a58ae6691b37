// The settings pages' fields in the running program, typed into key by key (and pasted into) as
// a user does, with what was stored read back from the database: the receipt printer's network
// address, the label printer's sizes, the receipt's texts at the top and bottom, and a payment
// method's name when it is added and when it is renamed.

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "core/json/json.h"
#include "features/home/application/kiosk_controller.h"
#include "host/api/host_api.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/ticket_layout.h"
#include "talvorin_qml_modules.h"
#include "tests/flows/app_flow.h"

namespace {

class SettingsFlowTest : public AppFlow {
 protected:
  // The stored object of a settings key (empty when nothing is stored).
  Json stored(const QString& key) {
    const QString value = text(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key});
    return parseJson(value).value_or(Json::object());
  }
  PrinterConfig storedPrinter(const QString& key) { return PrinterConfig::fromJson(stored(key)); }
  TicketLayout storedLayout() { return TicketLayout::fromJson(stored(QStringLiteral("ticket.layout"))); }
  // What the field's own input shows.
  QString shown(const QString& name) {
    QQuickItem* input = editable(waitFor(name));
    return input ? input->property("text").toString() : QString();
  }
  // Ctrl+V into the focused field, over what it holds.
  void paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
  }
  // The kind, name and count of the tenant's payment methods of that name.
  QString methodKind(const QString& name) {
    return text(QStringLiteral("SELECT kind FROM payment_methods WHERE tenant_id = ? AND name = ?"),
                {user().tenantId, name});
  }
  qint64 methodsNamed(const QString& name) {
    return integer(QStringLiteral("SELECT count(*) FROM payment_methods WHERE tenant_id = ? AND name = ?"),
                   {user().tenantId, name});
  }
};

// Every key of the address is kept (not only the last one), what the field shows is what was
// stored, a pasted address shows too, and the page opened again shows the stored address.
TEST_F(SettingsFlowTest, TheReceiptPrintersAddressIsTypedAndPasted) {
  const QString setting = QStringLiteral("printer.config");
  router().go(QStringLiteral("/settings/printer"));
  click(QStringLiteral("printerKind_network"));
  ASSERT_TRUE(processEventsUntil([&] { return storedPrinter(setting).kind == PrinterKind::network; }));

  typeInto(QStringLiteral("printerAddress"), QStringLiteral("192.168.1.50:9100"));
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).address == QLatin1String("192.168.1.50:9100"); }))
      << storedPrinter(setting).toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("printerAddress")), QStringLiteral("192.168.1.50:9100"));

  // Blanks around it: stored without them, shown as typed.
  retype(QStringLiteral(" 10.0.0.7 "));
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).address == QLatin1String("10.0.0.7"); }))
      << storedPrinter(setting).toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("printerAddress")), QStringLiteral(" 10.0.0.7 "));

  paste(QStringLiteral("10.0.0.8:9101"));
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).address == QLatin1String("10.0.0.8:9101"); }))
      << storedPrinter(setting).toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("printerAddress")), QStringLiteral("10.0.0.8:9101"));

  // A key typed inside the address lands where the cursor is.
  key(Qt::Key_Home);
  type(QStringLiteral("1"));
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).address == QLatin1String("110.0.0.8:9101"); }))
      << storedPrinter(setting).toJsonText().toStdString();
  key(Qt::Key_Delete);
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).address == QLatin1String("10.0.0.8:9101"); }))
      << storedPrinter(setting).toJsonText().toStdString();

  // The other controls still save beside it, and the field keeps its text.
  click(QStringLiteral("paper_58"));
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).paperMm == 58; }));
  EXPECT_EQ(storedPrinter(setting).address, QStringLiteral("10.0.0.8:9101"));
  EXPECT_EQ(shown(QStringLiteral("printerAddress")), QStringLiteral("10.0.0.8:9101"));

  router().go(QStringLiteral("/settings/ticket"));
  ASSERT_TRUE(waitFor(QStringLiteral("ticketSettingsPage")));
  router().go(QStringLiteral("/settings/printer"));
  EXPECT_TRUE(processEventsUntil([&] {
    return shown(QStringLiteral("printerAddress")) == QLatin1String("10.0.0.8:9101");
  })) << shown(QStringLiteral("printerAddress")).toStdString();
}

// The label printer's width and gap fields: the typed number is stored and stays shown.
TEST_F(SettingsFlowTest, TheLabelSizesAreTyped) {
  const QString setting = QStringLiteral("label.printer.config");
  router().go(QStringLiteral("/settings/label-printer"));
  click(QStringLiteral("printerKind_network"));
  ASSERT_TRUE(processEventsUntil([&] { return storedPrinter(setting).kind == PrinterKind::network; }));
  typeInto(QStringLiteral("label_width"), QStringLiteral("58"));
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).labelWidthMm == 58; }))
      << storedPrinter(setting).toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("label_width")), QStringLiteral("58"));
  typeInto(QStringLiteral("label_gap"), QStringLiteral("3"));
  EXPECT_TRUE(processEventsUntil([&] { return storedPrinter(setting).gapMm == 3; }))
      << storedPrinter(setting).toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("label_gap")), QStringLiteral("3"));
  EXPECT_EQ(storedPrinter(setting).labelWidthMm, 58);
  // A size chip shows in both fields.
  click(QStringLiteral("labelSize_50x25"));
  EXPECT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("label_width")) == QLatin1String("50"); }));
  EXPECT_EQ(shown(QStringLiteral("label_height")), QStringLiteral("25"));
}

// The receipt's texts: each keeps every key typed, the layout takes it trimmed, the field keeps
// the blanks typed.
TEST_F(SettingsFlowTest, TheReceiptsTextsAreTyped) {
  router().go(QStringLiteral("/settings/ticket"));
  typeInto(QStringLiteral("ticketHeader"), QStringLiteral("12 rue des Orangers, Rabat"));
  EXPECT_TRUE(processEventsUntil([&] { return storedLayout().header == QLatin1String("12 rue des Orangers, Rabat"); }))
      << storedLayout().toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("ticketHeader")), QStringLiteral("12 rue des Orangers, Rabat"));

  typeInto(QStringLiteral("ticketFooter"), QStringLiteral("Merci, a bientot "));
  EXPECT_TRUE(processEventsUntil([&] { return storedLayout().footer == QLatin1String("Merci, a bientot"); }))
      << storedLayout().toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("ticketFooter")), QStringLiteral("Merci, a bientot "));
  EXPECT_EQ(storedLayout().header, QStringLiteral("12 rue des Orangers, Rabat"));

  // A key typed inside the text lands where the cursor is.
  typeInto(QStringLiteral("ticketHeader"), QStringLiteral("2 rue Atlas"));
  key(Qt::Key_Home);
  type(QStringLiteral("1"));
  EXPECT_TRUE(processEventsUntil([&] { return storedLayout().header == QLatin1String("12 rue Atlas"); }))
      << storedLayout().toJsonText().toStdString();
  type(QStringLiteral("B"));
  EXPECT_TRUE(processEventsUntil([&] { return storedLayout().header == QLatin1String("1B2 rue Atlas"); }))
      << storedLayout().toJsonText().toStdString();
  EXPECT_EQ(shown(QStringLiteral("ticketHeader")), QStringLiteral("1B2 rue Atlas"));

  // A style saved beside them leaves both texts as they are.
  click(QStringLiteral("ticket-style-table"));
  EXPECT_TRUE(processEventsUntil([&] { return storedLayout().style == TicketStyle::table; }));
  EXPECT_EQ(shown(QStringLiteral("ticketHeader")), QStringLiteral("1B2 rue Atlas"));
  EXPECT_EQ(shown(QStringLiteral("ticketFooter")), QStringLiteral("Merci, a bientot "));
}

// A method added with its kind chosen before and after its name is typed, then renamed.
TEST_F(SettingsFlowTest, APaymentMethodsNameIsTyped) {
  paymentMethods();
  router().go(QStringLiteral("/settings/payment-methods"));
  click(QStringLiteral("paymentMethodAdd"));
  click(QStringLiteral("paymentKind_cheque"));
  typeInto(QStringLiteral("paymentMethodNameField"), QStringLiteral("Bon cadeau"));
  click(QStringLiteral("paymentKind_card"));
  EXPECT_EQ(shown(QStringLiteral("paymentMethodNameField")), QStringLiteral("Bon cadeau"));
  click(QStringLiteral("paymentMethodSave"));
  EXPECT_TRUE(processEventsUntil([&] { return methodsNamed(QStringLiteral("Bon cadeau")) == 1; }));
  EXPECT_EQ(methodKind(QStringLiteral("Bon cadeau")), QStringLiteral("card"));

  QQuickItem* row = itemShowing(QStringLiteral("paymentMethodName"), QStringLiteral("Bon cadeau"));
  ASSERT_TRUE(row);
  click(row);
  EXPECT_TRUE(processEventsUntil(
      [&] { return shown(QStringLiteral("paymentMethodNameField")) == QLatin1String("Bon cadeau"); }));
  typeInto(QStringLiteral("paymentMethodNameField"), QStringLiteral("Carte cadeau"));
  EXPECT_EQ(shown(QStringLiteral("paymentMethodNameField")), QStringLiteral("Carte cadeau"));
  key(Qt::Key_Return);
  EXPECT_TRUE(processEventsUntil([&] { return methodsNamed(QStringLiteral("Carte cadeau")) == 1; }));
  EXPECT_EQ(methodsNamed(QStringLiteral("Bon cadeau")), 0);
  EXPECT_EQ(methodKind(QStringLiteral("Carte cadeau")), QStringLiteral("card"));
}

// The host's kiosk side, recorded: every call and its argument.
class RecordedKioskChannel : public host_api::MethodChannel {
 public:
  QString name() const override { return QString::fromLatin1(host_api::kKioskChannel); }
  host_api::MethodReply invokeMethod(const QString& method, const QVariant& arguments) override {
    calls << method + QLatin1Char('=') + arguments.toString();
    return host_api::MethodReply::success(true);
  }
  QStringList calls;
};

class SettingsEffectFlowTest : public SettingsFlowTest {
 protected:
  void beforeStart(ServiceContainer& c) override {
    c.override(kioskChannelProvider, std::static_pointer_cast<host_api::MethodChannel>(kiosk));
  }
  std::shared_ptr<RecordedKioskChannel> kiosk = std::make_shared<RecordedKioskChannel>();
};

// A newcomer changes the theme, the tax rates, the currency and the kiosk switch, and each takes
// effect at once: the theme of the program, a rate offered and stored, the amounts of the home
// page, the host asked to lock the session.
TEST_F(SettingsEffectFlowTest, TheThemeTheTaxesTheCurrencyAndTheKioskTakeEffect) {
  PreferencesController& preferences = *c().read(preferencesProvider);
  router().go(QStringLiteral("/settings/appearance"));
  click(QStringLiteral("appearanceTheme_dark"));
  EXPECT_TRUE(processEventsUntil([&] { return preferences.themeModeText() == QLatin1String("dark"); }));
  click(QStringLiteral("appearanceTheme_light"));
  EXPECT_TRUE(processEventsUntil([&] { return preferences.themeModeText() == QLatin1String("light"); }));

  router().go(QStringLiteral("/settings/tax"));
  click(QStringLiteral("taxEnabled"));
  click(QStringLiteral("taxRateAdd"));
  typeInto(QStringLiteral("taxRateField"), QStringLiteral("5,5"));
  click(QStringLiteral("taxRateSave"));
  EXPECT_NE(waitFor(QStringLiteral("taxRate_550")), nullptr);
  EXPECT_TRUE(processEventsUntil([&] {
    return stored(QStringLiteral("settings.tax")).dump().find("550") != std::string::npos;
  })) << stored(QStringLiteral("settings.tax")).dump();

  router().go(QStringLiteral("/settings/shop"));
  reveal(QStringLiteral("currencySymbolField"));
  typeInto(QStringLiteral("currencySymbolField"), QStringLiteral("EUR"));
  EXPECT_TRUE(processEventsUntil([&] {
    return text(QStringLiteral("SELECT value FROM app_settings WHERE key = 'currency.symbol'"), {}) ==
           QLatin1String("EUR");
  }));
  reveal(QStringLiteral("kioskSwitch"));
  click(QStringLiteral("kioskSwitch"));
  EXPECT_TRUE(processEventsUntil([&] { return kiosk->calls.contains(QStringLiteral("set=true")); }))
      << kiosk->calls.join(' ').toStdString();

  router().go(QStringLiteral("/home"));
  EXPECT_TRUE(processEventsUntil([&] {
    QQuickItem* figure = item(QStringLiteral("keyFigure0"));
    QQuickItem* value = figure ? item(QStringLiteral("keyFigureValue"), figure) : nullptr;
    return value && value->property("text").toString().contains(QLatin1String("EUR"));
  }));
}

}  // namespace
