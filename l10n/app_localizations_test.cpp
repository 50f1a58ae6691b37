/*
 * Checks the catalogues through their public calls: choice by locale, refusal of other languages,
 * parameters, plural forms, plain texts and lookup by key. Most tests make their own catalogues,
 * but the default locale and the web site address are shared by the whole process. A test that
 * changes one of them puts the old value back before it ends, or later tests would see the change.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "l10n/message_keys.h"
#include "l10n/site_address.h"

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// Each language is asked for with a country at least once, which shows that the country does not
// affect the choice. Both the reported code and the class of the object are compared, so a table
// entry that paired a code with the wrong class would fail here.
TEST(AppLocalizationsTest, LookupTakesTheLanguageOfTheLocale) {
  struct Case {
    const char* locale;
    const char* code;
    const std::type_info& type;
  };
  const Case cases[] = {
      {"fr", "fr", typeid(AppLocalizationsFr)},    {"fr_CA", "fr", typeid(AppLocalizationsFr)},
      {"ar_MA", "ar", typeid(AppLocalizationsAr)}, {"en_US", "en", typeid(AppLocalizationsEn)},
      {"es_ES", "es", typeid(AppLocalizationsEs)}, {"it_IT", "it", typeid(AppLocalizationsIt)},
      {"tr_TR", "tr", typeid(AppLocalizationsTr)},
  };
  for (const Case& c : cases) {
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_TRUE(AppLocalizations::delegate.isSupported(locale)) << c.locale;
    const auto catalogue = AppLocalizations::delegate.load(locale);
    EXPECT_EQ(catalogue->localeCode(), QString::fromLatin1(c.code)) << c.locale;
    // Through the dereferenced pointer typeid gives the class of the object itself, not the base
    // class the pointer is declared with.
    EXPECT_EQ(typeid(*catalogue), c.type) << c.locale;
  }
  // Nothing is cached: every call makes a catalogue of its own.
  EXPECT_NE(lookupAppLocalizations(QLocale("fr")).get(), lookupAppLocalizations(QLocale("fr")).get());
  // The delegate holds no state that could differ, so replacing one by another never asks for a
  // reload.
  EXPECT_FALSE(AppLocalizations::delegate.shouldReload(AppLocalizations::delegate));
}

// The support check answers false quietly, whereas the lookup throws. The message must name the
// whole refused locale, not just its language.
TEST(AppLocalizationsTest, OtherLanguagesAreRefused) {
  EXPECT_FALSE(AppLocalizations::delegate.isSupported(QLocale("de")));
  EXPECT_FALSE(AppLocalizations::delegate.isSupported(QLocale("pt_BR")));
  try {
    lookupAppLocalizations(QLocale("de_DE"));
    // Reached only when nothing was thrown. FAIL leaves the test function at once, so the checks
    // below it do not run in that case.
    FAIL() << "de_DE was accepted";
  } catch (const UnsupportedLocaleError& error) {
    EXPECT_EQ(error.message(),
              u8("AppLocalizations.delegate failed to load unsupported locale \"de_DE\". The fault most likely lies "
                 "with TALVORIN's message catalogue generator: please report it with the steps that reproduce it and "
                 "the catalogue files and build options the catalogue was generated with."));
  }
  // The script shows when it is not the language's usual one.
  try {
    lookupAppLocalizations(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    FAIL() << "sr_Latn_RS was accepted";
  } catch (const UnsupportedLocaleError& error) {
    EXPECT_TRUE(error.message().contains(u"\"sr_Latn_RS\".")) << error.message().toStdString();
  }
}

// Going from each listed locale back to a catalogue code proves that every entry can be loaded,
// besides fixing the order.
TEST(AppLocalizationsTest, OwnLocalesInTheirOrder) {
  QStringList codes;
  for (const QLocale& locale : AppLocalizations::supportedLocales())
    codes << lookupAppLocalizations(locale)->localeCode();
  EXPECT_EQ(codes, QStringList({"ar", "en", "es", "fr", "it", "tr"}));
}

// The same arguments in the same order must land in different places: 12 and 40 give "12 sur 40"
// in French but "40 üründen 12" in Turkish. Callers therefore pass parameters by meaning and leave
// word order to the catalogue.
TEST(AppLocalizationsTest, ParametersGoWhereEachLanguagePutsThem) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  const auto tr = lookupAppLocalizations(QLocale("tr"));
  const auto ar = lookupAppLocalizations(QLocale("ar"));
  EXPECT_EQ(fr->catalogueProductsCount(12, 40), u8("12 sur 40"));
  EXPECT_EQ(tr->catalogueProductsCount(12, 40), u8("40 üründen 12"));
  EXPECT_EQ(fr->loyaltyNextTier(u8("120,00 DH"), u8("Or")), u8("Encore 120,00 DH pour Or"));
  EXPECT_EQ(tr->loyaltyNextTier(u8("120,00 DH"), u8("Altın")), u8("Altın için 120,00 DH daha"));
  EXPECT_EQ(ar->loyaltyNextTier(u8("120,00 DH"), u8("ذهبي")), u8("باقي 120,00 DH للوصول إلى ذهبي"));
  // Text parameters go in unchanged, even when they look like placeholders.
  EXPECT_EQ(fr->loyaltyNextTier(u8("{SITE}"), u8("%1")), u8("Encore {SITE} pour %1"));
}

TEST(AppLocalizationsTest, WholeNumbersStayAsciiWithoutGrouping) {
  // Even with an Arabic default locale, which would write Arabic-Indic digits.
  const QLocale previous;
  // The default locale belongs to the process. The checks below are EXPECTs, which carry on after
  // a failure, so the line that restores it is still reached; an ASSERT here could skip it.
  QLocale::setDefault(QLocale("ar_EG"));
  const auto ar = lookupAppLocalizations(QLocale("ar"));
  EXPECT_EQ(ar->catalogueProductsCount(12345, -12345), u8("12345 من -12345"));
  EXPECT_EQ(ar->itemsCount(12345), u8("12345 منتجًا"));
  QLocale::setDefault(previous);
}

// Covers the exact forms, the count's category and the fallback to the other form, using real
// messages. Which forms a message has differs from one message to the next, so the same count can
// be worded by different rules.
TEST(AppLocalizationsTest, PluralFormsOfEachLanguage) {
  const auto ar = lookupAppLocalizations(QLocale("ar"));
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  const auto tr = lookupAppLocalizations(QLocale("tr"));
  const auto en = lookupAppLocalizations(QLocale("en"));
  struct Case {
    qint64 count;
    const char* text;
  };
  // The last two digits decide from 3 upwards: 103 leaves 3 and reads like 3, 111 leaves 11 and
  // reads like 11. 102 does not read like 2, because the dual is for the count 2 itself.
  const Case arabic[] = {
      {0, "لا منتجات"},    {1, "منتج واحد"},    {2, "منتجان"},      {3, "3 منتجات"},    {10, "10 منتجات"},
      {11, "11 منتجًا"},    {99, "99 منتجًا"},    {100, "100 منتج"},  {101, "101 منتج"},  {102, "102 منتج"},
      {103, "103 منتجات"}, {110, "110 منتجات"}, {111, "111 منتجًا"}, {199, "199 منتجًا"}, {200, "200 منتج"},
  };
  for (const Case& c : arabic) EXPECT_EQ(ar->itemsCount(c.count), u8(c.text)) << c.count;

  EXPECT_EQ(fr->itemsCount(0), u8("Aucun produit"));
  EXPECT_EQ(fr->itemsCount(1), u8("1 produit"));
  EXPECT_EQ(fr->itemsCount(2), u8("2 produits"));
  // A million belongs to the French category many; a message that lacks this form shows its other
  // form.
  EXPECT_EQ(fr->itemsCount(1000000), u8("1000000 produits"));
  // Without a zero form, French 0 takes the other form.
  EXPECT_EQ(fr->bulkEditDone(0), u8("0 produits modifiés"));
  EXPECT_EQ(fr->bulkEditDone(1), u8("1 produit modifié"));
  // Turkish messages have the other form only.
  EXPECT_EQ(tr->bulkEditDone(1), u8("1 ürün değiştirildi"));
  EXPECT_EQ(en->bulkEditDone(0), u8("0 products changed"));
  // Arabic without a zero form, and with neither two nor few.
  EXPECT_EQ(ar->registerEmployeesCount(0), u8("0 موظف"));
  // The count 2 looks for the form two, then few, and ends at other, which writes the number out.
  EXPECT_EQ(ar->productsCount(2), u8("2 منتجات"));
}

// Comparing the character pointers, not just the texts, shows that separate catalogue objects
// share the same static data.
TEST(AppLocalizationsTest, PlainMessagesAreStaticTexts) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  const auto ar = lookupAppLocalizations(QLocale("ar"));
  EXPECT_EQ(fr->customersTitle(), u8("Clients"));
  EXPECT_EQ(ar->customersTitle(), u8("الزبناء"));
  // No copy is made: every read hands out the same static characters.
  EXPECT_EQ(fr->customersTitle().constData(), lookupAppLocalizations(QLocale("fr_CA"))->customersTitle().constData());
  // U+200E is the left-to-right mark. It keeps the plus sign in front of the number inside
  // right-to-left text, and being invisible it is easily lost when the text is edited.
  EXPECT_EQ(ar->errorPhone(), u8("رقم غير صالح (مثال: 06 12 34 56 78 أو \u200E+33 6 12 34 56 78)"));
  EXPECT_EQ(fr->errorPhone(), u8("Numéro invalide (ex. 06 12 34 56 78 ou +33 6 12 34 56 78)"));
}

TEST(AppLocalizationsTest, PlaceholdersAreFilledIn) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  const auto en = lookupAppLocalizations(QLocale("en"));
  EXPECT_EQ(fr->identifierHint(), u8("06 12 34 56 78 ou karim@exemple.ma"));
  EXPECT_EQ(fr->emailHint(), u8("karim@exemple.ma"));
  EXPECT_EQ(fr->parkNameHint(), u8("Ex. Table 4, Karim…"));

  // The address configured for the build, until the application replaces it.
  const QString site = l10n::siteAddress();
  EXPECT_EQ(site, QStringLiteral(TALVORIN_SITE));
  EXPECT_EQ(fr->policyContactBody(),
            u8("Pour toute question ou demande sur vos données : WhatsApp TALVORIN ou ") + site + u8("."));
  // Equal pointers show that the second read returned the kept text and did not assemble it again.
  EXPECT_EQ(fr->policyContactBody().constData(), fr->policyContactBody().constData());
  // A new address drops the kept texts. The French message was already read with the old address,
  // so its next read proves that it is rebuilt.
  l10n::setSiteAddress(u8("exemple.org"));
  EXPECT_EQ(en->policyContactBody(),
            u8("For any question or request about your data: TALVORIN WhatsApp or exemple.org."));
  EXPECT_TRUE(fr->policyContactBody().endsWith(u8(" ou exemple.org.")));
  // The address is shared by the process, so it is set back for the tests that follow; this also
  // drops the texts holding the temporary one.
  l10n::setSiteAddress(site);
  EXPECT_TRUE(fr->policyContactBody().endsWith(u8(" ou ") + site + u8(".")));
}

}  // namespace

// Keys can be checked while compiling and looked up while running, and the two must agree. The
// static_asserts stop the build if the compile-time side is wrong.
TEST(AppLocalizationsTest, PlainMessagesByTheirKeys) {
  static_assert(l10n::detail::isPlainKey("customersTitle"));
  static_assert(!l10n::detail::isPlainKey("customersTitel"));
  // A message with parameters is no plain key: its text needs them.
  static_assert(!l10n::detail::isPlainKey("itemsCount"));
  const auto fr = lookupAppLocalizations(QLocale(QLocale::French));
  const auto ar = lookupAppLocalizations(QLocale(QLocale::Arabic));
  constexpr l10n::MessageKey title("customersTitle");
  EXPECT_EQ(fr->text(title), fr->customersTitle());
  EXPECT_EQ(ar->text(title), ar->customersTitle());
  // A default-made key stands for no message and gives an empty text.
  EXPECT_EQ(fr->text(l10n::MessageKey()), QString());
  EXPECT_EQ(fr->plainByKey(u"customersTitle"), fr->customersTitle());
  // The match is exact, including case. An unknown key gives nullopt, which a caller can tell
  // apart from a message whose text is empty.
  for (const QStringView unknown : {u"customersTitel", u"itemsCount", u"", u"CUSTOMERSTITLE"})
    EXPECT_EQ(fr->plainByKey(unknown), std::nullopt) << unknown.toString().toStdString();
  // Every key the build knows is found at run time, in each language.
  for (const std::string_view key : l10n::detail::kPlainKeys)
    for (const QLocale& locale : AppLocalizations::supportedLocales())
      ASSERT_TRUE(lookupAppLocalizations(locale)->plainByKey(QString::fromLatin1(key.data(), key.size()))) << key;
}
