// A new user in the running program: a fresh device opens on the welcome page, the language is
// picked there, the shop is made through the sign-up page (no cloud service: the password road)
// and the language step follows.

#include <QtCore/QLocale>

#include <algorithm>

#include "features/auth/application/language_step_page_state.h"
#include "l10n/app_localizations.h"
#include "l10n/qml/l10n.h"
#include "talvorin_qml_modules.h"
#include "tests/flows/app_flow.h"

namespace {

// The program on a fresh device: nobody signed up yet, no language picked.
class AuthFlowTest : public AppFlow {
 protected:
  void SetUp() override {
    startProgram();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor(QStringLiteral("welcomePage")));
  }

  void press(const QString& name) {
    QQuickItem* target = reveal(name);
    ASSERT_TRUE(target) << "nothing named " << name.toStdString() << " at " << router().location().toStdString();
    click(target);
  }
  void fill(const QString& name, const QString& text) {
    ASSERT_TRUE(reveal(name)) << "no field " << name.toStdString();
    typeInto(name, text);
  }

  // The language menu of the welcome page.
  void pickLanguageOnTheWelcomePage(const QString& name) {
    click(QStringLiteral("languageSwitcher"));
    clickText(name);
  }
  // From the welcome page to the sign-up form, filled but for the country.
  void openFilledSignup() {
    click(QStringLiteral("createButton"));
    ASSERT_TRUE(waitFor(QStringLiteral("signupPage")));
    fill(QStringLiteral("shopNameField"), QStringLiteral("Epicerie du Port"));
    fill(QStringLiteral("fullNameField"), QStringLiteral("Amina Benali"));
    fill(QStringLiteral("phoneField"), QStringLiteral("0612345678"));
    press(QStringLiteral("termsBox"));
  }
  // Sends the form: without a cloud service no code can go out, so the page asks for a password
  // and then makes the shop; the language step follows.
  void createTheShop() {
    press(QStringLiteral("primaryButton"));
    ASSERT_TRUE(waitFor(QStringLiteral("passwordField")));
    fill(QStringLiteral("passwordField"), QStringLiteral("Secret-pass-1"));
    fill(QStringLiteral("confirmationField"), QStringLiteral("Secret-pass-1"));
    press(QStringLiteral("primaryButton"));
    ASSERT_TRUE(waitFor(QStringLiteral("languageStepPage"), nullptr, 20000))
        << "at " << router().location().toStdString();
    // The page applies what it applies once it is on screen.
    processEventsUntil([] { return false; }, 300);
  }
  // Whether a popup (a menu) is in the window's overlay, closing ones included.
  bool popupShown() {
    for (QQuickItem* child : top()->childItems())
      if (child->inherits("QQuickOverlay"))
        for (QQuickItem* popup : child->childItems())
          if (popup->inherits("QQuickPopupItem")) return true;
    return false;
  }
  void openCountryMenu() {
    press(QStringLiteral("countryPicker"));
    ASSERT_TRUE(processEventsUntil([&] { return popupShown(); })) << "no country menu";
  }
  // A row of the open country menu; the menu closes. Until its closing transition is over it
  // still takes presses.
  void pickCountry(const QString& row) {
    clickText(row);
    ASSERT_TRUE(processEventsUntil([&] { return !popupShown(); })) << "the country menu stays";
  }
  LanguageStepPageState* languageStep() {
    QQuickItem* page = item(QStringLiteral("languageStepPage"));
    return page ? qobject_cast<LanguageStepPageState*>(page->property("vm").value<QObject*>()) : nullptr;
  }
  // The code of the language tile marked as chosen.
  QString chosenTile() {
    LanguageStepPageState* step = languageStep();
    if (!step) return {};
    for (const QVariant& choice : step->choices())
      if (choice.toMap().value(QStringLiteral("selected")).toBool())
        return choice.toMap().value(QStringLiteral("code")).toString();
    return {};
  }
  bool showsExactly(const QString& text) { return texts().contains(text); }
};

TEST_F(AuthFlowTest, TheLanguagePickedOnTheWelcomePageHoldsThroughTheSignUp) {
  pickLanguageOnTheWelcomePage(QStringLiteral("العربية"));
  ASSERT_EQ(L10n::instance().localeCode(), QStringLiteral("ar"));
  openFilledSignup();
  if (HasFatalFailure()) return;
  // A Moroccan shop, whose suggested language is French.
  createTheShop();
  if (HasFatalFailure()) return;

  const auto arabic = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
  EXPECT_EQ(L10n::instance().localeCode(), QStringLiteral("ar"));
  EXPECT_TRUE(showsText(arabic->languageStepTitle()));
  EXPECT_EQ(chosenTile(), QStringLiteral("ar"));
  // French is offered first, for the shop's country, and not imposed.
  ASSERT_TRUE(languageStep());
  EXPECT_EQ(languageStep()->codes().value(0), QStringLiteral("fr"));

  click(QStringLiteral("continueButton"));
  ASSERT_TRUE(processEventsUntil([&] { return router().location().startsWith(QStringLiteral("/home")); }))
      << router().location().toStdString();
  EXPECT_EQ(L10n::instance().localeCode(), QStringLiteral("ar"));
  EXPECT_EQ(text(QStringLiteral("SELECT value FROM app_settings WHERE key = 'prefs.locale'")), QStringLiteral("ar"));
}

TEST_F(AuthFlowTest, WithoutAPickTheLanguageStepSwitchesToTheCountrysLanguage) {
  openFilledSignup();
  if (HasFatalFailure()) return;
  openCountryMenu();
  pickCountry(QStringLiteral("🇪🇬  Égypte  +20"));
  createTheShop();
  if (HasFatalFailure()) return;
  // The switch may come after the page's first frame on a loaded machine.
  EXPECT_TRUE(processEventsUntil([&] { return L10n::instance().localeCode() == QLatin1String("ar"); }))
      << L10n::instance().localeCode().toStdString();
  EXPECT_TRUE(processEventsUntil([&] { return chosenTile() == QLatin1String("ar"); })) << chosenTile().toStdString();
}

TEST_F(AuthFlowTest, CountriesAreNamedInTheInterfaceLanguage) {
  pickLanguageOnTheWelcomePage(QStringLiteral("العربية"));
  openFilledSignup();
  if (HasFatalFailure()) return;

  // The phone field's country picker.
  openCountryMenu();
  ASSERT_TRUE(showsText(QStringLiteral("🇲🇦  المغرب  +212")));
  EXPECT_TRUE(showsExactly(QStringLiteral("🇪🇸  إسبانيا  +34")));
  EXPECT_FALSE(showsExactly(QStringLiteral("🇲🇦  Maroc  +212")));
  pickCountry(QStringLiteral("🇪🇬  مصر  +20"));

  // The e-mail road names the picked country beside its flag.
  press(QStringLiteral("contactModeButton"));
  EXPECT_TRUE(showsText(QStringLiteral("🇪🇬 مصر")));
  press(QStringLiteral("contactModeButton"));

  // The language step's suggestion.
  createTheShop();
  if (HasFatalFailure()) return;
  const auto arabic = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
  EXPECT_TRUE(showsText(arabic->languageRecommendedFor(QStringLiteral("🇪🇬 مصر"))));
}

}  // namespace
