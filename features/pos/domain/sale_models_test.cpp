/*
 * Checks the sale arithmetic and the checkout rules with tables of cases, each holding its input
 * and the expected result. Small builders make a cart line, a payment and a sold line; refusal
 * turns the exception of a refused checkout into a value the table can compare. Amounts are whole
 * centimes, quantities thousandths, and discount percentages hundredths of a percent. The refund
 * tests carry running sums from step to step, since each call has to be told what went before.
 */
#include "features/pos/domain/sale_models.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/money/money.h"
#include "core/money/qty.h"

namespace {

// A quantity of 1000 is one unit, so line(1500, 1999) is one and a half units at 19,99. With
// percent set, a discount of 1000 is 10 % and 10000 the whole line. The key is fixed, so a cart of
// two such lines holds the same key twice.
CartLine line(qint64 qty, qint64 price, qint64 discount = 0, bool percent = false) {
  CartLine l;
  l.key = QStringLiteral("P1");
  l.productId = QStringLiteral("P1");
  l.name = QStringLiteral("Thé");
  l.qtyMilli = qty;
  l.unitPrice = price;
  l.discountValue = discount;
  l.discountIsPercent = percent;
  return l;
}

// The id depends on the kind alone, so two payments of one kind would share it. Loyalty has an id
// without the "m-" prefix.
PaymentInput pay(PaymentKind kind, qint64 amount) {
  return PaymentInput{
      kind == PaymentKind::loyalty ? QStringLiteral("loyalty") : QStringLiteral("m-") + paymentKindName(kind),
      paymentKindName(kind), kind, amount};
}

// An empty result means the checkout was accepted. Only SaleException is caught, so another
// exception fails the test instead of passing for a refusal.
std::optional<SaleErrorCode> refusal(const CheckoutInput& input) {
  try {
    SaleMath::validateCheckout(input);
  } catch (const SaleException& e) {
    return e.code();
  }
  return std::nullopt;
}

// Some carts break two rules at once, and the expected code shows which is looked at first: points
// without a customer before quantities and negative payments, those before the ticket discount,
// and credit without a customer before the sum paid. Reordering the checks changes these results
// even if each check still works.
TEST(CheckoutValidationTest, TheFirstFailureInOrderIsTold) {
  // tweak runs last, on a cart already filled. The default is an empty function, which would throw
  // if called, hence the test before the call.
  const auto cart = [](std::vector<CartLine> lines, std::vector<PaymentInput> payments,
                       std::function<void(CheckoutInput&)> tweak = {}) {
    CheckoutInput input;
    input.lines = std::move(lines);
    input.payments = std::move(payments);
    if (tweak) tweak(input);
    return input;
  };
  // Credit needs both the id and the name; the cases that set just one of them are refused.
  const auto withCustomer = [](CheckoutInput& i) {
    i.customerId = QStringLiteral("c1");
    i.customerName = QStringLiteral("Samira");
  };
  // Change is what was paid beyond the total, and it must fit in the cash part. A card payment of
  // 10000 for 8000 leaves 2000 of change and no cash to give it from; 5000 in cash and 5000 by
  // card leave the same 2000, which the cash covers. The 64-bit case multiplies about 10^12 by
  // 10^11, far past what a qint64 holds, and must be refused rather than wrap into a plausible
  // amount.
  const struct {
    const char* what;
    CheckoutInput input;
    std::optional<SaleErrorCode> code;
  } cases[] = {
      {"no line, whatever else is wrong", cart({}, {pay(PaymentKind::loyalty, 50)}), SaleErrorCode::emptyCart},
      {"points without a customer id come before a bad line",
       cart({line(0, 100)}, {pay(PaymentKind::loyalty, 50)},
            [](CheckoutInput& i) { i.customerName = QStringLiteral("Samira"); }),
       SaleErrorCode::customerRequired},
      {"a quantity below a thousandth", cart({line(0, 100)}, {pay(PaymentKind::cash, 100)}),
       SaleErrorCode::invalidQuantity},
      {"a negative unit price", cart({line(1000, -1)}, {pay(PaymentKind::cash, 100)}), SaleErrorCode::invalidQuantity},
      // A payment below zero would count toward what was paid while no payment row carries it.
      {"a payment below zero, though the others cover the total and its change",
       cart({line(1000, 8000)}, {pay(PaymentKind::cash, 9000), pay(PaymentKind::card, -1000)}),
       SaleErrorCode::invalidQuantity},
      {"a payment below zero comes after points without a customer",
       cart({line(1000, 8000)}, {pay(PaymentKind::loyalty, 50), pay(PaymentKind::cash, -1)}),
       SaleErrorCode::customerRequired},
      {"a payment below zero comes before a bad discount",
       cart({line(1000, 8000)}, {pay(PaymentKind::cash, -1)}, [](CheckoutInput& i) { i.ticketDiscount = -1; }),
       SaleErrorCode::invalidQuantity},
      {"a line beyond the cart's limit", cart({line(1000, kMaxCartAmount + 1)}, {pay(PaymentKind::cash, 100)}),
       SaleErrorCode::invalidQuantity},
      {"a line beyond 64 bits", cart({line(999'999'999'999, 99'999'999'999)}, {pay(PaymentKind::cash, 100)}),
       SaleErrorCode::invalidQuantity},
      {"lines within the limit that together pass it",
       cart({line(1000, kMaxCartAmount), line(1000, 1)}, {pay(PaymentKind::cash, 100)}),
       SaleErrorCode::invalidQuantity},
      {"a ticket discount one centime above the subtotal",
       cart({line(1000, 8000)}, {pay(PaymentKind::cash, 0)}, [](CheckoutInput& i) { i.ticketDiscount = 8001; }),
       SaleErrorCode::invalidDiscount},
      {"a negative ticket discount",
       cart({line(1000, 8000)}, {pay(PaymentKind::cash, 9000)}, [](CheckoutInput& i) { i.ticketDiscount = -1; }),
       SaleErrorCode::invalidDiscount},
      {"credit without a customer name",
       cart({line(1000, 8000)}, {pay(PaymentKind::credit, 8000)},
            [](CheckoutInput& i) { i.customerId = QStringLiteral("c1"); }),
       SaleErrorCode::customerRequired},
      {"a credit part with a name but no customer account",
       cart({line(1000, 8000)}, {pay(PaymentKind::credit, 8000)},
            [](CheckoutInput& i) { i.customerName = QStringLiteral("Samira"); }),
       SaleErrorCode::customerRequired},
      {"credit before payment", cart({line(1000, 8000)}, {pay(PaymentKind::credit, 10)}),
       SaleErrorCode::customerRequired},
      {"payments below the total", cart({line(1000, 8000)}, {pay(PaymentKind::cash, 7999)}),
       SaleErrorCode::insufficientPayment},
      {"change beyond the cash part", cart({line(1000, 8000)}, {pay(PaymentKind::card, 10000)}),
       SaleErrorCode::changeWithoutCash},
      {"cash and card with change",
       cart({line(1000, 8000)}, {pay(PaymentKind::cash, 5000), pay(PaymentKind::card, 5000)}), std::nullopt},
      {"a whole discount and no payment", cart({line(1000, 8000, 10000, true)}, {}), std::nullopt},
      {"a ticket discount equal to the subtotal",
       cart({line(1000, 8000)}, {}, [](CheckoutInput& i) { i.ticketDiscount = 8000; }), std::nullopt},
      {"credit with a customer account", cart({line(1000, 8000)}, {pay(PaymentKind::credit, 8000)}, withCustomer),
       std::nullopt},
      {"a credit method at 0 with an account but no name",
       cart({line(1000, 8000)}, {pay(PaymentKind::credit, 0), pay(PaymentKind::cash, 8000)},
            [](CheckoutInput& i) { i.customerId = QStringLiteral("c1"); }),
       SaleErrorCode::customerRequired},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.input), c.code) << c.what;
}

TEST(CheckoutValidationTest, AmountsOfAnAcceptedCart) {
  CheckoutInput input;
  // The second line is 1,5 × 1999 = 2998,5, rounded to 2999, less 10 % or 299,9, rounded to 300.
  // The subtotal is therefore 8000 + 2699 = 10699.
  input.lines = {line(1000, 8000), line(1500, 1999, 1000, true)};  // 8000 + 2999 − 300
  input.ticketDiscount = 699;
  // The cash alone pays the total of 10000, so the 25 in points come back as change out of the
  // cash. A card payment of 0 is accepted and adds nothing.
  input.payments = {pay(PaymentKind::cash, 10000), pay(PaymentKind::card, 0), pay(PaymentKind::loyalty, 25)};
  // Points need the id only: no name is set here and the sale passes, unlike one with a credit
  // method.
  input.customerId = QStringLiteral("c1");
  EXPECT_EQ(SaleMath::validateCheckout(input),
            (CheckoutTotals{
                .subtotal = 10699, .discount = 699, .total = 10000, .paid = 10025, .change = 25, .loyaltyPart = 25}));
}

// A half goes toward positive infinity: 0,5 gives 1, −0,5 gives 0 and −1,5 gives −1. Plain integer
// division would cut 2 × 1 / 3 down to 0 instead of 1.
TEST(SaleMathTest, SharesRoundHalvesUp) {
  const struct {
    qint64 a, n, d, share;
  } cases[] = {
      {5000, 9000, 10000, 4500},
      {1, 1, 2, 1},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {3000, 10, 10000, 3},
      {7000, 10, 10000, 7},
      {-1, 1, 2, 0},
      {-3, 1, 2, -1},
      {qint64(1) << 62, qint64(1) << 62, qint64(1) << 62, qint64(1) << 62},  // no 128-bit overflow
  };
  // The last row multiplies to 2^124, which needs an intermediate wider than 64 bits although the
  // result fits.
  for (const auto& c : cases) EXPECT_EQ(SaleMath::share(c.a, c.n, c.d), c.share) << c.a << "×" << c.n << "/" << c.d;
}

// Nothing is derived here: the caller gives a lineTotal, already net of the discount, that agrees
// with the other values.
SaleLine saleLine(qint64 qty, qint64 unitPrice, qint64 lineTotal, qint64 discount) {
  SaleLine l;
  l.qtyMilli = qty;
  l.unitPrice = unitPrice;
  l.lineTotal = lineTotal;
  l.discount = discount;
  return l;
}

// Each step is the share of all that was refunded less what the earlier steps took, so a line
// refunded in any steps pays back exactly its total.
TEST(SaleMathTest, SuccessiveRefundsOfALinePayBackExactlyTheLine) {
  // With 2000 paid for 3 units, the sums due after one, two and three units are 667, 1333 and
  // 2000, so the steps pay 667, 666 and 667. For 3 thousandths at 333 the sums are 0, 1 and 1, and
  // the middle step alone pays.
  const struct {
    const char* what;
    SaleLine line;
    std::vector<qint64> steps;
    std::vector<qint64> amounts;
  } cases[] = {
      {"3 units at 10,00, one", saleLine(3000, 1000, 3000, 0), {1000}, {1000}},
      {"a line discount shared, then the rest", saleLine(3000, 1000, 2000, 1000), {1000, 2000}, {667, 1333}},
      {"a line discount shared one unit at a time",
       saleLine(3000, 1000, 2000, 1000),
       {1000, 1000, 1000},
       {667, 666, 667}},
      {"kilograms at a price that rounds", saleLine(3000, 333, 999, 0), {1000, 1000, 1000}, {333, 333, 333}},
      {"thousandths at a price that rounds", saleLine(3, 333, 1, 0), {1, 1, 1}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    qint64 already = 0;
    qint64 paidBack = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // already is the quantity refunded before this step, so it grows only after the call.
      const qint64 amount = SaleMath::refundLineAmount(c.line, already, c.steps[i]);
      EXPECT_EQ(amount, c.amounts[i]) << c.what << ", step " << i;
      already += c.steps[i];
      paidBack += amount;
    }
    // The first case refunds one unit of three and so has no full total to compare.
    if (already == c.line.qtyMilli) {
      EXPECT_EQ(paidBack, c.line.discount != 0 ? c.line.lineTotal : Qty::value(already, c.line.unitPrice)) << c.what;
    }
  }
}

TEST(SaleMathTest, TicketDiscountSharesAddUpToTheSaleTotal) {
  // A sale of subtotal 2000 and total 1900, refunded 667 + 666 + 667 of its gross.
  qint64 earlier = 0;
  qint64 paidBack = 0;
  for (qint64 gross : {667, 666, 667}) {
    // The sums due are 633,65, 1266,35 and 1900, rounded to 634, 1266 and 1900, so the steps pay
    // 634, 632 and 634. Rounding each gross alone would give 634 + 633 + 634 = 1901.
    paidBack += SaleMath::refundTotal(earlier, gross, 1900, 2000);
    earlier += gross;
  }
  EXPECT_EQ(paidBack, 1900);
  EXPECT_EQ(SaleMath::refundTotal(0, 5000, 9000, 10000), 4500);
  EXPECT_EQ(SaleMath::refundTotal(0, 700, 0, 0), 700);  // nothing to share without a subtotal
}

TEST(SaleMathTest, LoyaltyPoints) {
  EXPECT_EQ(SaleMath::pointsToRedeem(25, 10), 3);
  EXPECT_EQ(SaleMath::pointsToRedeem(30, 10), 3);
  // The second argument divides the first, so a 0 there needs an answer of its own: no points.
  EXPECT_EQ(SaleMath::pointsToRedeem(25, 0), 0);
  EXPECT_EQ(SaleMath::pointsToRedeem(0, 10), 0);

  // The default rules are off; copyWith turns them on and keeps the rest, under which each whole
  // 1000 earns one point at 100 %.
  const LoyaltyRules on = LoyaltyRules{}.copyWith(true);
  // Whole steps are counted before the multiplier applies: 500 at 300 % has none and earns 0,
  // where multiplying first would make 1500 and earn 1.
  const struct {
    LoyaltyRules rules;
    qint64 multiplier, total, points, earned;
  } earning[] = {
      {on, 100, 2000, 0, 2},
      {on, 150, 2000, 0, 3},     // two whole steps at 150 %
      {on, 300, 500, 0, 0},      // no whole step, whatever the multiplier
      {on, 100, 2500, 1000, 1},  // what was paid in points earns nothing
      {on, 100, 2000, 2500, 0},
      {LoyaltyRules{}, 100, 5000, 0, 0},  // the rules are off
      {on.copyWith(std::nullopt, 0), 100, 5000, 0, 0},
  };
  for (const auto& c : earning)
    EXPECT_EQ(SaleMath::pointsEarned(c.rules, c.multiplier, c.total, c.points), c.earned)
        << c.total << " at " << c.multiplier << " %";

  // Arguments: refunded before, this refund, the sale's total, earned, taken back before.
  EXPECT_EQ(SaleMath::pointsTakenBack(0, 3000, 10000, 10, 0), 3);
  EXPECT_EQ(SaleMath::pointsTakenBack(3000, 7000, 10000, 10, 3), 7);
  EXPECT_EQ(SaleMath::pointsTakenBack(3000, 9000, 10000, 10, 3), 7);  // never more than is left
  // The share of 100 in 10000 rounds to 0 while 12 points were already taken; the negative
  // difference must not hand points out.
  EXPECT_EQ(SaleMath::pointsTakenBack(0, 100, 10000, 10, 12), 0);
  EXPECT_EQ(SaleMath::pointsTakenBack(0, 100, 0, 10, 0), 0);
}

// Like the amounts, the points taken back are the share of all that was refunded less what
// earlier refunds took: a sale refunded in any steps gives back exactly what it earned.
TEST(SaleMathTest, SuccessiveRefundsTakeBackExactlyThePointsEarned) {
  // After 3333, 6666 and 10000 of 10000 the points due are 3, 7 and 10, taken as 3, 4 and 3. A
  // refund of 400 is worth 0,4 points and takes none; the next one makes up for it.
  const struct {
    const char* what;
    qint64 saleTotal, earned;
    std::vector<qint64> refunds;
    std::vector<qint64> points;
  } cases[] = {
      {"three thirds of 10 points", 3000, 10, {1000, 1000, 1000}, {3, 4, 3}},
      {"thirds that do not divide", 10000, 10, {3333, 3333, 3334}, {3, 4, 3}},
      {"a small refund that rounds to nothing, then the rest", 10000, 10, {400, 9600}, {0, 10}},
      {"halves of an odd count", 2000, 7, {1000, 1000}, {4, 3}},
  };
  for (const auto& c : cases) {
    qint64 refunded = 0;
    qint64 takenBack = 0;
    for (std::size_t i = 0; i < c.refunds.size(); ++i) {
      // Both running sums leave out this refund; adding it before the call would count it twice.
      const qint64 points = SaleMath::pointsTakenBack(refunded, c.refunds[i], c.saleTotal, c.earned, takenBack);
      EXPECT_EQ(points, c.points[i]) << c.what << ", refund " << i;
      refunded += c.refunds[i];
      takenBack += points;
    }
    EXPECT_EQ(takenBack, c.earned) << c.what;
  }
}

}  // namespace
