/*
 * Checks the look of products and the texts of stock values, mostly with tables of cases that pair
 * an input with its exact result. Each loop passes the input or a label to the failure message
 * where a bare mismatch would not tell which case broke. The tests share no state beyond one
 * constant and can run in any order. Those that need words look up the English localizations, so a
 * change of wording there must be repeated here, while one test goes through the supported
 * languages and checks rules instead of wording.
 */
#include <gtest/gtest.h>

#include <QtCore/QSet>

#include "features/stock/application/stock_views/product_look.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

// Named because a no-break space looks like a plain one in an editor, yet the comparisons tell
// them apart.
const QString kNbsp = QString(QChar(0x00A0));

// "abc" in steps: 97, then 97 × 31 + 98 = 3105, then 3105 × 31 + 99 = 96354, whose last digit
// picks entry 4. The apple is hashed as its two surrogates: 55356 × 31 + 57166 = 1773202. These
// tones must stay stable, or products without a colour of their own would change their look.
TEST(ProductToneOf, HashesTheCodeUnitsIntoTheTenTones) {
  const struct {
    QString key;
    quint32 tone;
  } cases[] = {
      {QString(), 0xFF1359A8},              // h = 0
      {QStringLiteral("a"), 0xFF7448A8},    // h = 97, entry 7
      {QStringLiteral("abc"), 0xFFB0621B},  // h = 96354, entry 4
      {QStringLiteral("é"), 0xFF7A6A12},    // h = 233, entry 3
      {QStringLiteral("🍎"), 0xFF2E7D4F},    // two code units: h = 1773202, entry 2
      // Kept to 31 bits at every step: h = 1817251675, entry 5.
      {QStringLiteral("0190a1b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b"), 0xFFB04A3A},
  };
  for (const auto& c : cases) EXPECT_EQ(productToneOf(c.key), c.tone) << c.key.toStdString();
}

// Words part at a no-break space and a tab as well as at a plain space, and a third word adds
// nothing. Arabic letters have no capitals and come back unchanged, while the dotless ı becomes a
// plain I.
TEST(ProductInitials, TakesTheFirstGraphemeOfTheFirstTwoWords) {
  const struct {
    QString name;
    QString initials;
  } cases[] = {
      {QStringLiteral("café au lait"), QStringLiteral("CA")},
      {QStringLiteral("  pain  "), QStringLiteral("P")},
      {QStringLiteral("   "), QString()},
      {QString(), QString()},
      {QStringLiteral("thé\u00A0vert\tbio"), QStringLiteral("TV")},
      // A letter with its combining accent stays whole.
      {QStringLiteral("e\u0301clair"), QStringLiteral("E\u0301")},
      // An emoji is one character, even made of two code units or joined.
      {QStringLiteral("🍎 pomme"), QStringLiteral("🍎P")},
      {QStringLiteral("👨‍👩‍👧 famille"), QStringLiteral("👨‍👩‍👧F")},
      {QStringLiteral("خبز أبيض كبير"), QStringLiteral("خأ")},
      {QStringLiteral("ıspanak"), QStringLiteral("I")},
  };
  for (const auto& c : cases) EXPECT_EQ(productInitials(c.name), c.initials) << c.name.toStdString();
}

// Each case fills a source together with the ones ranked below it, so a wrong order shows up as
// another tone. The own colour 0xFF123456 is not in the palette, which shows that it is returned
// as it is and not hashed.
TEST(AvatarTone, OwnColourThenCategoryThenParentThenKeyThenName) {
  const QString name = QStringLiteral("Pomme");
  const struct {
    const char* what;
    std::optional<ToneSource> product;
    std::optional<QString> toneKey;
    quint32 tone;
  } cases[] = {
      {"own colour, whatever the category", ToneSource{0xFF123456, QStringLiteral("cat"), std::nullopt},
       QStringLiteral("key"), 0xFF123456},
      {"the category's tone", ToneSource{std::nullopt, QStringLiteral("cat"), QStringLiteral("parent")},
       QStringLiteral("key"), productToneOf(QStringLiteral("cat"))},
      {"a variant takes its parent's", ToneSource{std::nullopt, std::nullopt, QStringLiteral("parent")},
       QStringLiteral("key"), productToneOf(QStringLiteral("parent"))},
      {"the tone key", ToneSource{}, QStringLiteral("key"), productToneOf(QStringLiteral("key"))},
      {"a category picture", std::nullopt, QStringLiteral("cat"), productToneOf(QStringLiteral("cat"))},
      {"the name as given", std::nullopt, std::nullopt, productToneOf(name)},
      {"empty keys count as none", ToneSource{std::nullopt, QString(), QString()}, QString(), productToneOf(name)},
  };
  // The expected tones come from productToneOf itself, so this test covers the choice of key and
  // leaves the hash to its own test.
  for (const auto& c : cases) EXPECT_EQ(avatarTone(c.product, c.toneKey, name), c.tone) << c.what;
  // Blank names keep their spaces in the key.
  EXPECT_EQ(avatarTone(std::nullopt, std::nullopt, QStringLiteral("  ")), productToneOf(QStringLiteral("  ")));
}

// The limits show at both ends: 30 × 0.3 = 9 is raised to 13, and 200 × 0.3 = 60 is cut to 34.
// Sides 44 and 88 fall between them and keep 13.2 and 26.4.
TEST(AvatarSizes, LettersAndDecodeWidth) {
  EXPECT_DOUBLE_EQ(avatarLetterSize(30), 13);
  EXPECT_DOUBLE_EQ(avatarLetterSize(44), 13.2);
  EXPECT_DOUBLE_EQ(avatarLetterSize(88), 26.4);
  EXPECT_DOUBLE_EQ(avatarLetterSize(200), 34);
  EXPECT_EQ(avatarDecodeWidth(44, 2), 88);
  EXPECT_EQ(avatarDecodeWidth(44, 1.25), 55);
  EXPECT_EQ(avatarDecodeWidth(30, 1.5), 45);
  // Each channel 55 % of the way to white, alpha kept.
  EXPECT_EQ(darkLetterTone(0xFF000000), 0xFF8C8C8Cu);
  // Black gains 0.55 × 255 = 140.25 per channel, kept as 140 or 0x8C, as the line above expects.
  // White has no distance left to cover and stays white.
  EXPECT_EQ(darkLetterTone(0xFFFFFFFF), 0xFFFFFFFFu);
}

// The order of the checks shows where several states could apply. An untracked product stays
// "untracked" even at quantity 0, and 0 with a minimum of 0 is "out", not "low". The minimum
// itself still counts as low: 5000 of 5000 is low and 5001 is normal. With a minimum of 0, any
// quantity above 0 is normal.
TEST(StockBadge, OutThenLowThenNormal) {
  const struct {
    bool track;
    qint64 qty;
    qint64 min;
    const char* state;
  } cases[] = {
      {false, 0, 5, "untracked"}, {true, 0, 0, "out"},       {true, -2000, 5000, "out"},   {true, 5000, 5000, "low"},
      {true, 1, 5000, "low"},     {true, 1000, 0, "normal"}, {true, 5001, 5000, "normal"}, {true, 500, 1, "normal"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stockBadgeState(c.track, c.qty, c.min), QString::fromLatin1(c.state)) << c.qty << " / " << c.min;
}

// Quantities are in thousandths of the unit whatever the unit is, so 330000 is 330 mL and 3000 is
// 3 boxes. Trailing zeros go, a comma marks the decimals, and a no-break space also groups the
// thousands: 1234567 gives 1 234,567.
TEST(ProductUnitFormat, QuantityThenNoBreakSpaceAndSuffix) {
  const struct {
    ProductUnit unit;
    qint64 qty;
    QString text;
  } cases[] = {
      {ProductUnit::kg, 1500, QStringLiteral("1,5") + kNbsp + QStringLiteral("kg")},
      {ProductUnit::piece, 2000, QStringLiteral("2")},
      {ProductUnit::g, -250, QStringLiteral("-0,25") + kNbsp + QStringLiteral("g")},
      {ProductUnit::l, 1234567, QStringLiteral("1") + kNbsp + QStringLiteral("234,567") + kNbsp + QStringLiteral("L")},
      {ProductUnit::ml, 330000, QStringLiteral("330") + kNbsp + QStringLiteral("mL")},
      {ProductUnit::m, 0, QStringLiteral("0") + kNbsp + QStringLiteral("m")},
      {ProductUnit::box, 3000, QStringLiteral("3") + kNbsp + QStringLiteral("ctn")},
      {ProductUnit::pack, 12000, QStringLiteral("12") + kNbsp + QStringLiteral("pqt")},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductUnitL10n::format(c.unit, c.qty), c.text);
}

// The UTC case would show a conversion by its date too: two hours ahead of UTC, 22:15 on 1 July
// would become 00:15 on 2 July.
TEST(FormatDateTime, DayMonthYearHourMinuteFromTheMomentsOwnFields) {
  const struct {
    QDateTime moment;
    const char* text;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 5), QTime(7, 4)), "05/03/2024 07:04"},
      {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "05/03/2024 00:00"},
      {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "31/12/2026 23:59"},
      {QDateTime(QDate(987, 1, 2), QTime(9, 30)), "02/01/987 09:30"},
      // A UTC moment is written as it stands, not turned into local time.
      {QDateTime(QDate(2024, 7, 1), QTime(22, 15), Qt::UTC), "01/07/2024 22:15"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDateTime(c.moment), QString::fromLatin1(c.text));
}

// Samples a few values of each enumeration instead of all of them. The last two checks compare
// keys, so they hold whatever the wording is.
TEST(StockTexts, EnumerationsHaveTheirMessages) {
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  EXPECT_EQ(ProductUnitL10n::label(ProductUnit::piece, *en), QStringLiteral("Piece"));
  EXPECT_EQ(ProductUnitL10n::label(ProductUnit::box, *en), QStringLiteral("Box"));
  EXPECT_EQ(StockDocTypeL10n::title(StockDocType::entry, *en), QStringLiteral("Entry slip"));
  EXPECT_EQ(StockDocTypeL10n::title(StockDocType::transfer, *en), QStringLiteral("Transfer slip"));
  EXPECT_EQ(MovementKindL10n::label(MovementKind::transferIn, *en), QStringLiteral("Transfer received"));
  EXPECT_EQ(MovementKindL10n::label(MovementKind::saleReturn, *en), QStringLiteral("Customer return"));
  EXPECT_EQ(StockReasonL10n::label(StockReason::loss, *en), QStringLiteral("Loss / theft"));
  EXPECT_EQ(StockReasonL10n::label(StockReason::customerReturn, *en), QStringLiteral("Customer return"));
  EXPECT_EQ(StockReasonL10n::label(StockReason::other, *en), QStringLiteral("Other"));
  EXPECT_EQ(StockDocStatusL10n::label(StockDocStatus::validated, *en), QStringLiteral("Validated"));
  EXPECT_EQ(StockDocStatusL10n::labelKey(StockDocStatus::cancelled), l10n::MessageKey("statusCancelled"));
  EXPECT_EQ(StockReasonL10n::labelKey(StockReason::internalUse), l10n::MessageKey("reasonInternalUse"));
}

// The unit pickers and the pack rows name each unit with its own label, in every language: the
// label whose key is "unit" and the stored name with a capital.
TEST(StockTexts, EveryUnitHasItsOwnLabelInEachLanguage) {
  // Written by hand, so a new unit must be added here to be covered; the expected count below
  // follows the array.
  const ProductUnit units[] = {ProductUnit::piece, ProductUnit::kg, ProductUnit::g,   ProductUnit::l,
                               ProductUnit::ml,    ProductUnit::m,  ProductUnit::box, ProductUnit::pack};
  for (const QLocale& locale : AppLocalizations::supportedLocales()) {
    const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(locale);
    // A set drops duplicates, so two units with the same label in one language leave 7 entries
    // instead of 8.
    QSet<QString> labels;
    for (ProductUnit unit : units) {
      const QString name = productUnitName(unit);
      // Adds the unit and language to any failure inside this pass of the loop, since the checks
      // themselves do not name them.
      SCOPED_TRACE(name.toStdString() + " " + l->localeCode().toStdString());
      // For the stored name "kg" the key must be "unitKg"; renaming a stored name therefore calls
      // for a new key.
      EXPECT_EQ(ProductUnitL10n::labelKey(unit).toString(),
                QStringLiteral("unit") + name.at(0).toUpper() + name.mid(1));
      const QString label = ProductUnitL10n::label(unit, *l);
      EXPECT_FALSE(label.isEmpty());
      labels.insert(label);
    }
    // Checked once per language, after all units are in. The cast gives both sides the same signed
    // type.
    EXPECT_EQ(labels.size(), qsizetype(std::size(units))) << l->localeCode().toStdString();
  }
}

// In the first case the exception carries the id "p1" but the text says "Riz": the name shown is
// the one passed in. The second has neither name nor quantity, hence the two spaces in a row and
// the 0. The third shows a piece, whose quantity has no suffix.
TEST(StockExceptionMessage, EachCodeHasItsMessage) {
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const struct {
    StockException e;
    std::optional<QString> product;
    ProductUnit unit;
    QString text;
  } cases[] = {
      {StockException(StockErrorCode::insufficientStock, QStringLiteral("p1"), 1500), QStringLiteral("Riz"),
       ProductUnit::kg, QStringLiteral("Not enough stock for Riz (available: 1,5") + kNbsp + QStringLiteral("kg).")},
      {StockException(StockErrorCode::insufficientStock), std::nullopt, ProductUnit::kg,
       QStringLiteral("Not enough stock for  (available: 0") + kNbsp + QStringLiteral("kg).")},
      {StockException(StockErrorCode::insufficientStock), QStringLiteral("Pain"), ProductUnit::piece,
       QStringLiteral("Not enough stock for Pain (available: 0).")},
      {StockException(StockErrorCode::emptyDocument), std::nullopt, ProductUnit::piece,
       QStringLiteral("Add at least one item.")},
      {StockException(StockErrorCode::invalidQuantity), std::nullopt, ProductUnit::piece,
       QStringLiteral("Invalid quantity")},
      {StockException(StockErrorCode::sameDepot), std::nullopt, ProductUnit::piece,
       QStringLiteral("Choose two different warehouses.")},
      {StockException(StockErrorCode::depotRequired), std::nullopt, ProductUnit::piece,
       QStringLiteral("Choose a warehouse.")},
      {StockException(StockErrorCode::reasonRequired), std::nullopt, ProductUnit::piece,
       QStringLiteral("Choose a reason.")},
      {StockException(StockErrorCode::duplicateBarcode), std::nullopt, ProductUnit::piece,
       QStringLiteral("This barcode is already used by another product.")},
      {StockException(StockErrorCode::depotNotEmpty), std::nullopt, ProductUnit::piece,
       QStringLiteral("Empty this warehouse (transfer or exit) before deleting it.")},
      {StockException(StockErrorCode::defaultDepot), std::nullopt, ProductUnit::piece,
       QStringLiteral("The default warehouse cannot be deleted.")},
      {StockException(StockErrorCode::notDraft), std::nullopt, ProductUnit::piece,
       QStringLiteral("This slip is no longer a draft.")},
      {StockException(StockErrorCode::notValidated), std::nullopt, ProductUnit::piece,
       QStringLiteral("This slip is no longer a draft.")},
  };
  // A failure prints the exception, which tells the codes apart even where two of them share a
  // text.
  for (const auto& c : cases)
    EXPECT_EQ(StockExceptionL10n::message(c.e, *en, c.product, c.unit), c.text) << c.e.toString().toStdString();
}

}  // namespace
