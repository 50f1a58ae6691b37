/*
 * Tests the currency card against a real database in a temporary folder. Each fixture resets the
 * process-wide symbol and dialling country, and card() returns a card that has finished loading.
 * The tests act on the card, then check three places: its getters, the stored settings and the
 * process-wide values that format amounts.
 */
#include "features/home/application/currency/currency_settings_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/format/phone_number.h"
#include "core/money/money.h"
#include "tests/support/event_loop.h"

namespace {

// The symbol and the country outlive a test, so they are reset on both sides: before, against what
// ran earlier, and after, for what runs next.
struct Fixture {
  Fixture() {
    setCurrentCurrencySymbol(QString());
    setPickedCountryCode(QStringLiteral("212"));
  }
  ~Fixture() {
    setCurrentCurrencySymbol(QString());
    setPickedCountryCode(QStringLiteral("212"));
  }
  // Tests call this right after a detached write, so they rely on the database finishing queued
  // writes before the read.
  std::optional<QString> setting(const char* key) { return awaitTask(db->readSetting(QString::fromLatin1(key))); }
  // The card, once it has read the stored code.
  std::unique_ptr<CurrencySettingsState> card(const QString& language = QStringLiteral("fr")) {
    auto c = std::make_unique<CurrencySettingsState>();
    c->setInterfaceLanguage(language);
    c->attach(db);
    // load() runs detached, so the code is empty at first. Without this wait a late load could
    // overwrite the currency a test has just picked.
    EXPECT_TRUE(processEventsUntil([&] { return !c->currencyCode().isEmpty(); }));
    return c;
  }

  QTemporaryDir dir;
  // Declared after dir: it opens inside the folder and is released before the folder is removed.
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath("talvorin.sqlite"), {}});
};

TEST(CurrencySettingsTest, WithoutAStoredCodeTheCountrysCurrencyShowsAndNothingIsWritten) {
  Fixture f;
  // Must come before the card is made, because load() reads the country only once.
  setPickedCountryCode("213");
  auto card = f.card();
  EXPECT_EQ(card->currencyCode(), "DZD");
  EXPECT_EQ(card->currencyLine(), "DZD · Dinar algérien");
  EXPECT_EQ(f.setting("currency.code"), std::nullopt);
  EXPECT_EQ(f.setting("currency.symbol"), std::nullopt);
  // An unknown stored code.
  awaitTask(f.db->writeSetting("currency.code", QString("XYZ")));
  // The first card has already loaded, so it takes a new one on the same database to see the
  // changed code.
  auto other = f.card();
  EXPECT_EQ(other->currencyFlag(), "💱");
  EXPECT_EQ(other->currencyLine(), "—");
}

TEST(CurrencySettingsTest, APickedCurrencyBringsItsSymbolInTheInterfaceLanguage) {
  const struct {
    const char* language;
    const char* code;
    QString symbol;
    QString amount;  // 1 234,50 with the symbol amounts then show
  } cases[] = {
      {"fr", "MAD", "", "1\u00a0234,50\u00a0DH"},
      {"ar", "MAD", "", "\u20661\u00a0234,50\u2069\u00a0درهم"},
      {"ar", "EUR", "€", "\u20661\u00a0234,50\u2069\u00a0€"},
      {"fr", "DZD", "DA", "1\u00a0234,50\u00a0DA"},
      {"ar", "DZD", "دج", "\u20661\u00a0234,50\u2069\u00a0دج"},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto card = f.card(c.language);
    card->pickCurrency(c.code);
    EXPECT_EQ(card->currencyCode(), c.code);
    EXPECT_EQ(card->symbolField(), c.symbol) << c.code;
    EXPECT_EQ(f.setting("currency.code"), QString(c.code));
    EXPECT_EQ(f.setting("currency.symbol"), c.symbol) << c.code << " " << c.language;
    EXPECT_EQ(MoneyFormatter(c.language).format(qint64(123450)), c.amount) << c.code << " " << c.language;
  }
}

TEST(CurrencySettingsTest, TheTypedSymbolTakesEffectTrimmedAndAtMostEightCharacters) {
  Fixture f;
  auto card = f.card();
  // Exactly eight characters with the outer spaces, so nothing is cut and only the trim shows.
  card->setSymbol("  F CFA ");
  EXPECT_EQ(f.setting("currency.symbol"), QString("F CFA"));
  EXPECT_EQ(card->symbolHint(), "F CFA");
  EXPECT_EQ(card->example(), "Exemple : 1\u00a0234,50\u00a0F CFA");
  card->setSymbol("");
  EXPECT_EQ(f.setting("currency.symbol"), QString(""));
  EXPECT_EQ(card->symbolHint(), "DH");
  // Nine characters: the last one is dropped from both the field and the stored value.
  card->setSymbol("123456789");
  EXPECT_EQ(card->symbolField(), "12345678");
  EXPECT_EQ(f.setting("currency.symbol"), QString("12345678"));
}

TEST(CurrencySettingsTest, APickedCountryIsStoredAndLeavesTheCurrencyAlone) {
  Fixture f;
  auto card = f.card();
  // Picked first, so that the country change has a stored currency to leave alone.
  card->pickCurrency("EUR");
  card->pickCountry("216");
  EXPECT_EQ(pickedCountryCode(), "216");
  EXPECT_EQ(card->countryCode(), "216");
  EXPECT_EQ(f.setting("phone.country.picked"), QString("216"));
  EXPECT_EQ(card->currencyCode(), "EUR");
  EXPECT_EQ(f.setting("currency.code"), QString("EUR"));
}

TEST(CurrencySettingsTest, TheSearchFindsByCodeFrenchNameAnyCaseOrArabicName) {
  auto codes = [](const QString& search) {
    QStringList out;
    for (const Currency& c : CurrencySettingsState::matching(search)) out << c.code;
    return out;
  };
  // The size of the whole table: adding a currency changes this number.
  EXPECT_EQ(codes("").size(), 22);
  // Comparing the list, not a set, also pins the table order.
  EXPECT_EQ(codes("  DiNaR "), (QStringList{"DZD", "TND", "LYD", "KWD", "BHD", "JOD", "IQD"}));
  EXPECT_EQ(codes("usd"), QStringList{"USD"});
  EXPECT_EQ(codes("دينار").size(), 7);
  EXPECT_TRUE(codes("zzz").isEmpty());
}

}  // namespace
