/*
 * Pins down the text and amount rules of the customer and loyalty screens by calling the functions
 * directly with literal input, so no service or database takes part. The form cases go round one
 * way: customerFormStart fills the values, the case overwrites some as a user would type them, and
 * customerFormResult reads them back against the same customer. Labels are compared with the
 * English AppLocalizations rather than with fixed words, so a reworded message does not break
 * them. Money is in whole centimes and discounts in hundredths of a percent.
 */
#include "features/pos/application/customers/customer_texts.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>

#include "core/money/money.h"
#include "l10n/app_localizations.h"

namespace {

// The customer the edit cases start from. Its values differ from those of a new customer (no
// phone, 0, 0, level 1), so a stored value that is kept cannot be mistaken for a default.
Customer stored() {
  Customer c;
  c.id = QStringLiteral("c1");
  c.name = QStringLiteral("Karim");
  c.phone = QStringLiteral("0600000001");
  c.openingDebt = 5000;
  c.discountBp = 500;
  c.priceLevel = 3;
  return c;
}

// Stored amounts come back in the shape a user types: 5000 centimes as "50,00" and 500 hundredths
// of a percent as "5,00". A new customer gets empty texts there, not "0,00", and only a new
// customer takes the initial name.
TEST(CustomerForm, StartsFromTheCustomerOrTheInitialName) {
  const CustomerFormValues edit = customerFormStart(stored(), QStringLiteral("ignored"), true, true);
  EXPECT_EQ(edit.name, "Karim");
  EXPECT_EQ(edit.phone, "0600000001");
  EXPECT_EQ(edit.openingDebt, "50,00");
  EXPECT_EQ(edit.discount, "5,00");
  EXPECT_EQ(edit.priceLevel, 3);
  const CustomerFormValues fresh = customerFormStart(std::nullopt, QStringLiteral("Sam"), true, true);
  EXPECT_EQ(fresh.name, "Sam");
  EXPECT_EQ(fresh.phone, "");
  EXPECT_EQ(fresh.openingDebt, "");
  EXPECT_EQ(fresh.discount, "");
  EXPECT_EQ(fresh.priceLevel, 1);
}

// What each of the four permission combinations keeps of the typed values, on an update and on
// a create.
TEST(CustomerForm, FourPermissionCombinations) {
  const struct {
    bool canDebt;
    bool canDiscount;
    bool update;
    qint64 openingDebt;
    qint64 discountBp;
    // None means the input leaves the level alone, which is not the same as asking for level 1.
    std::optional<qint64> priceLevel;
  } cases[] = {
      {true, true, true, 12000, 1250, 4},  {true, false, true, 12000, 500, std::nullopt},
      {false, true, true, 5000, 1250, 4},  {false, false, true, 5000, 500, std::nullopt},
      {true, true, false, 12000, 1250, 4}, {true, false, false, 12000, 0, std::nullopt},
      {false, true, false, 0, 1250, 4},    {false, false, false, 0, 0, std::nullopt},
  };
  for (const auto& k : cases) {
    const std::optional<Customer> customer = k.update ? std::optional<Customer>(stored()) : std::nullopt;
    CustomerFormValues v = customerFormStart(customer, QString(), k.canDebt, k.canDiscount);
    // The values are typed whatever the permissions, so the case proves that customerFormResult
    // itself drops those not allowed. "120" gives 12000 with canDebt; without it the result is the
    // stored 5000, or 0 on a create.
    v.name = QStringLiteral("  Karim B  ");
    v.phone = QStringLiteral(" 0611 ");
    v.openingDebt = QStringLiteral("120");
    v.discount = QStringLiteral("12,5");
    v.priceLevel = 4;
    const std::optional<CustomerInput> input = customerFormResult(v, customer, true);
    ASSERT_TRUE(input.has_value());
    SCOPED_TRACE(testing::Message() << k.canDebt << k.canDiscount << k.update);
    EXPECT_EQ(input->name, "Karim B");
    EXPECT_EQ(input->phone, " 0611 ");  // the repository trims it
    EXPECT_EQ(input->openingDebt, k.openingDebt);
    EXPECT_EQ(input->discountBp, k.discountBp);
    EXPECT_EQ(input->priceLevel, k.priceLevel);
  }
}

// Too much and unreadable end differently: "150" would be 15000 and is held to 10000, while
// "1.2.3" or "abc" gives 0. Comma and point both serve as the decimal mark, and "99,99" shows that
// a value just under the cap is not rounded up to it.
TEST(CustomerForm, DiscountParseTable) {
  const struct {
    const char* typed;
    qint64 bp;
  } cases[] = {{"10", 1000}, {"12,5", 1250}, {"12.5", 1250}, {"0,5", 50}, {"150", 10000}, {"100", 10000},
               {"1.2.3", 0}, {"", 0},        {"abc", 0},     {"0", 0},    {"99,99", 9999}};
  for (const auto& k : cases) {
    CustomerFormValues v = customerFormStart(std::nullopt, QStringLiteral("A"), true, true);
    v.discount = QString::fromUtf8(k.typed);
    EXPECT_EQ(customerFormResult(v, std::nullopt, true)->discountBp, k.bp) << k.typed;
  }
}

TEST(CustomerForm, BlankNameOrCancelAnswersNothing) {
  CustomerFormValues v = customerFormStart(std::nullopt, QStringLiteral("  "), true, true);
  EXPECT_FALSE(customerFormResult(v, std::nullopt, true).has_value());
  // From here the name is good, so the two calls differ only in the confirmation.
  v.name = QStringLiteral("Sam");
  EXPECT_FALSE(customerFormResult(v, std::nullopt, false).has_value());
  EXPECT_TRUE(customerFormResult(v, std::nullopt, true).has_value());
}

TEST(CustomerTexts, Subtitle) {
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  EXPECT_EQ(customerSubtitle(*l, stored()), QStringLiteral("0600000001  ·  -5,00 %  ·  ") + l->priceLevelN(3));
  // No phone, no discount and price level 1: level 1 is the ordinary price and adds no part, so no
  // separator is left behind either.
  Customer plain;
  plain.name = QStringLiteral("A");
  plain.priceLevel = 1;
  EXPECT_EQ(customerSubtitle(*l, plain), "");
}

TEST(CustomerTexts, EntryLabelsAndAmounts) {
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const MoneyFormatter money(QStringLiteral("en"));
  const auto entry = [](qint64 debit, qint64 credit, std::optional<QString> ref, std::optional<QString> label,
                        std::optional<QString> method, bool adjust) {
    CustomerEntry e;
    e.debit = debit;
    e.credit = credit;
    e.ref = std::move(ref);
    e.label = std::move(label);
    e.method = std::move(method);
    e.isAdjust = adjust;
    return e;
  };
  // Both adjustments carry a method that is present but empty, and no reference. adjustUp
  // therefore looks much like the opening debt below, a debit without a reference, and isAdjust
  // has to win over the other fields.
  const CustomerEntry adjustUp = entry(100, 0, std::nullopt, std::nullopt, QString(), true);
  const CustomerEntry adjustDown = entry(0, 100, std::nullopt, std::nullopt, QString(), true);
  const CustomerEntry opening = entry(5000, 0, std::nullopt, std::nullopt, std::nullopt, false);
  // A credit with a reference is a refund and is named by its label; the credit without one below
  // is a payment and is named by its method.
  const CustomerEntry refund =
      entry(0, 700, QStringLiteral("s1"), QStringLiteral("RB-1"), QStringLiteral("Cash"), false);
  const CustomerEntry payment = entry(0, 3000, std::nullopt, std::nullopt, QStringLiteral("Cash"), false);
  const CustomerEntry sale = entry(8000, 0, QStringLiteral("s1"), QStringLiteral("T-9"), std::nullopt, false);
  // A credit with nothing else known still reads as a payment, and the separator stays although no
  // method follows it.
  const CustomerEntry bare = entry(0, 1, std::nullopt, std::nullopt, std::nullopt, false);
  EXPECT_EQ(customerEntryLabel(*l, adjustUp), l->debtAdjustAdded());
  EXPECT_EQ(customerEntryLabel(*l, adjustDown), l->debtAdjustReduced());
  EXPECT_EQ(customerEntryLabel(*l, opening), l->openingDebt());
  EXPECT_EQ(customerEntryLabel(*l, refund), l->refundTitle() + " · RB-1");
  EXPECT_EQ(customerEntryLabel(*l, payment), l->historyPayment() + " · Cash");
  EXPECT_EQ(customerEntryLabel(*l, sale), l->historyCredit() + " · T-9");
  EXPECT_EQ(customerEntryLabel(*l, bare), l->historyPayment() + " · ");
  EXPECT_EQ(customerEntryAmount(money, sale), u'+' + money.format(8000));
  EXPECT_EQ(customerEntryAmount(money, payment), u'-' + money.format(3000));
}

// Only ten digits starting with "0" are rewritten: "0612345678" loses the "0" and gains "212".
// Eleven digits with a leading "0", ten without one, nine digits and a number already in
// international form keep their digits as they are.
TEST(CustomerTexts, ReminderDigits) {
  const struct {
    const char* phone;
    const char* digits;
  } cases[] = {{"0612345678", "212612345678"}, {"+212 612-345 678", "212612345678"}, {"612345678", "612345678"},
               {"06123456789", "06123456789"}, {"1612345678", "1612345678"},         {"", ""}};
  for (const auto& k : cases) EXPECT_EQ(reminderDigits(QString::fromUtf8(k.phone)), k.digits) << k.phone;
}

// The text holds "&", "?" and "#" on purpose: left bare, "&" would end the query item and "#"
// would start the fragment, cutting the message short. The comparison uses FullyEncoded because
// the default form of QUrl::toString may show some escapes decoded.
TEST(CustomerTexts, ReminderUrlIsHttpsWithTheTextFullyEncoded) {
  const std::optional<QUrl> url = reminderUrl(QStringLiteral("https://wa.me"), QStringLiteral("212612345678"),
                                              QStringLiteral("Bonjour Karim, il reste 1 200,00 DH & plus ?#"));
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(
      url->toString(QUrl::FullyEncoded),
      "https://wa.me/212612345678?text=Bonjour%20Karim%2C%20il%20reste%201%20200%2C00%20DH%20%26%20plus%20%3F%23");
  // A base that already ends in "/" does not get a second one, and its own path is kept.
  EXPECT_EQ(reminderUrl(QStringLiteral("https://chat.example/send/"), QStringLiteral("1"), QStringLiteral("a"))
                ->toString(QUrl::FullyEncoded),
            "https://chat.example/send/1?text=a");
  for (const char* base : {"http://wa.me", "whatsapp://send", "", "https://", "file:///tmp"})
    EXPECT_FALSE(reminderUrl(QString::fromUtf8(base), QStringLiteral("212"), QStringLiteral("a"))) << base;
  EXPECT_FALSE(reminderUrl(QStringLiteral("https://wa.me"), QString(), QStringLiteral("a")));
}

// A reduction may bring the debt to exactly 0 but not below: 15000 less 150,00 passes, and one
// centime more is refused. An account already at -500 can still be added to, although 100 more
// leaves it at -400. The amount is checked before the debt, so "0,00" gives "errorAmount" even on
// a reduction.
TEST(DebtAdjust, Checks) {
  const struct {
    bool add;
    const char* amount;
    const char* reason;
    qint64 debt;
    std::variant<DebtAdjustment, l10n::MessageKey> result;
  } cases[] = {
      {false, "150,00", "", 15000, DebtAdjustment{-15000, ""}},
      {false, "150,01", "", 15000, l10n::MessageKey("debtAdjustTooMuch")},
      {true, "5", "  oubli  ", 0, DebtAdjustment{500, "oubli"}},
      {false, "0,01", "", 0, l10n::MessageKey("debtAdjustTooMuch")},
      {false, "1", "", -500, l10n::MessageKey("debtAdjustTooMuch")},
      {true, "1", "", -500, DebtAdjustment{100, ""}},
      {true, "", "", 100, l10n::MessageKey("errorAmount")},
      {true, "0", "", 100, l10n::MessageKey("errorAmount")},
      {false, "0,00", "", 100, l10n::MessageKey("errorAmount")},
      {true, "12.5", "   ", 0, DebtAdjustment{1250, ""}},
      {true, "12,5", "", 0, DebtAdjustment{1250, ""}},
      {true, "1.2.3", "", 0, l10n::MessageKey("errorAmount")},
  };
  for (const auto& k : cases)
    EXPECT_EQ(checkDebtAdjust(k.add, QString::fromUtf8(k.amount), QString::fromUtf8(k.reason), k.debt), k.result)
        << k.add << " " << k.amount << " " << k.debt;
}

// The preview is stricter than the check when adding: 200 on -500 is an accepted change, yet its
// result of -300 is not shown. With 500 the result is 0, the lowest one shown.
TEST(DebtAdjust, Preview) {
  EXPECT_EQ(debtAfterPreview(false, QStringLiteral("150,00"), 15000), 0);
  EXPECT_EQ(debtAfterPreview(false, QStringLiteral("150,01"), 15000), std::nullopt);
  EXPECT_EQ(debtAfterPreview(true, QStringLiteral("2"), -500), std::nullopt);
  EXPECT_EQ(debtAfterPreview(true, QStringLiteral("5"), -500), 0);
  EXPECT_EQ(debtAfterPreview(true, QString(), 100), std::nullopt);
}

// The typed money is the worth of 100 points, so its centimes are divided by 100. "1,50" is 150
// centimes, 1.5 a point, rounded to 2; "0,49" rounds to 0 and is raised to 1. "0" gives none
// instead of being raised, as do unreadable texts.
TEST(LoyaltySettings, PointValueOfOneHundredPoints) {
  const struct {
    const char* typed;
    std::optional<qint64> perPoint;
  } cases[] = {
      {"0,49", 1}, {"0,50", 1},         {"1,50", 2},        {"0,40", 1},         {"10,00", 10},           {"5", 5},
      {"0,01", 1}, {"0", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt}, {"999999999", 999999999}};
  for (const auto& k : cases) EXPECT_EQ(pointValueFromTyped(QString::fromUtf8(k.typed)), k.perPoint) << k.typed;
}

// Zeros at the end go, but one inside stays: 150 gives "1,5" while 305 gives "3,05".
TEST(LoyaltySettings, MultiplierText) {
  EXPECT_EQ(multiplierText(100), "1");
  EXPECT_EQ(multiplierText(125), "1,25");
  EXPECT_EQ(multiplierText(150), "1,5");
  EXPECT_EQ(multiplierText(200), "2");
  EXPECT_EQ(multiplierText(305), "3,05");
}

// A note replaces the label of an adjustment only when it has text; one that is present but empty
// falls back to the general label, as no note does.
TEST(LoyaltyTexts, MoveLabelsAndPoints) {
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  LoyaltyMove m;
  const struct {
    const char* kind;
    std::optional<QString> note;
    QString label;
  } cases[] = {{"earn", std::nullopt, l->loyaltyEarned()},     {"redeem", std::nullopt, l->loyaltyUsed()},
               {"refund", std::nullopt, l->loyaltyRefund()},   {"cancel", std::nullopt, l->loyaltyCancel()},
               {"expire", std::nullopt, l->loyaltyExpired()},  {"adjust", std::nullopt, l->loyaltyAdjust()},
               {"adjust", QStringLiteral("Cadeau"), "Cadeau"}, {"adjust", QString(), l->loyaltyAdjust()}};
  // One move serves all cases, so both the kind and the note are set each time, or a note would
  // carry over to the next case.
  for (const auto& k : cases) {
    m.kind = QString::fromUtf8(k.kind);
    m.note = k.note;
    EXPECT_EQ(loyaltyMoveLabel(*l, m), k.label) << k.kind;
  }
  EXPECT_EQ(signedPoints(120), "+120");
  EXPECT_EQ(signedPoints(0), "0");
  EXPECT_EQ(signedPoints(-40), "-40");
}

// The path among the bad codes is itself 13 characters long, so a length check alone would accept
// it. The full-width digits count as digits in Unicode, and QChar::isDigit accepts them, so the
// test has to be on ASCII.
TEST(LoyaltyTexts, CardCodeForAFileName) {
  EXPECT_TRUE(isCardCode(QStringLiteral("2900000000018")));
  for (const char* bad :
       {"290000000001", "29000000000189", "29000000000a8", "../../etc/pwd", "", "２９００００００００01８"})
    EXPECT_FALSE(isCardCode(QString::fromUtf8(bad))) << bad;
}

}  // namespace
