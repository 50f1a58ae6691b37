#include "features/pos/application/payment/payment_sheet_state.h"

#include <gtest/gtest.h>

#include <QtCore/QPromise>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroFuture>

#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/payment/loyalty_pay_box_state.h"
#include "features/pos/application/payment/payment_links.h"
#include "features/pos/application/payment/payment_rules.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/loyalty_providers.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

// Expected amounts go through MoneyFormatter as well, so the tests do not fix the spacing or the
// currency sign of a price.
QString money(qint64 centimes) { return MoneyFormatter(QStringLiteral("fr")).format(centimes); }

// The sales engine as the sheet sees it: what it was given, and the answer or failure it gives.
class FakeRecorder final : public SaleRecorder {
 public:
  // The arguments are taken by value because the coroutine may stay suspended at the gate after
  // its caller has moved on. They are stored before that wait, so a test can see that a checkout
  // has begun while it is still pending.
  QCoro::Task<QString> checkout(AuthUser user, CheckoutInput input) override {
    users.push_back(user);
    inputs.push_back(input);
    // Without a gate the checkout goes straight through. With one it stays pending until the test
    // finishes the promise, which gives time to press again or close the sheet.
    if (gate) {
      QFuture<void> open = gate->future();
      co_await open;
    }
    // The refusal is looked at before the failure: a SaleException carries a code the sheet can
    // translate, while the runtime_error stands for a fault with no code.
    if (refusal) throw SaleException(*refusal);
    if (failure) throw std::runtime_error("disk I/O error");
    co_return QStringLiteral("sale-1");
  }
  // The number is the same for any sale, so the texts that quote TK-2025-000007 do not depend on
  // how many sales a test makes.
  QCoro::Task<QString> saleNumber(AuthUser, QString saleId) override {
    numbersAsked << saleId;
    co_return QStringLiteral("TK-2025-000007");
  }

  std::vector<AuthUser> users;
  std::vector<CheckoutInput> inputs;
  QStringList numbersAsked;
  std::optional<SaleErrorCode> refusal;
  bool failure = false;
  // While set, checkout waits for it to finish.
  std::unique_ptr<QPromise<void>> gate;
};

// The calls go into one list of strings, so a comparison checks their order as well as their
// arguments.
class FakeDisplay final : public CustomerDisplay {
 public:
  void paying() override { calls << QStringLiteral("paying"); }
  // The amount paid comes before the total: 100,00 handed over for a sale of 80,00 is kept as
  // "thanks TK-2025-000007 10000 8000".
  void thanks(QString number, qint64 paid, qint64 total) override {
    calls << QStringLiteral("thanks %1 %2 %3").arg(number).arg(paid).arg(total);
  }
  void cancelPaying() override { calls << QStringLiteral("cancelPaying"); }
  QStringList calls;
};

class FakeKitchen final : public KitchenLink {
 public:
  // Answers true for each order, so finishing the sale goes on as if the kitchen had accepted it.
  QCoro::Task<bool> sendToKitchen(KitchenOrder order) override {
    orders.push_back(order);
    co_return true;
  }
  std::vector<KitchenOrder> orders;
};

class FakePrint final : public SalePrintLink {
 public:
  void printSaleInBackground(QString saleId) override { printed << saleId; }
  QStringList printed;
};

PaymentInput payment(const QString& id, const QString& name, PaymentKind kind, qint64 amount) {
  return PaymentInput{id, name, kind, amount};
}

// Sets up a store with a signed-in user, three payment methods and one customer. The methods open,
// choose and confirm act on the current sheet; the lists below them hold what it emitted.
class PaymentSheetTest : public ::testing::Test {
 protected:
  // The services are replaced before anything is read from the container, so the sheet and the
  // providers it uses work on the test database and the fakes.
  PaymentSheetTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(saleRecorderProvider, std::static_pointer_cast<SaleRecorder>(recorder));
    c.override(customerDisplayProvider, std::static_pointer_cast<CustomerDisplay>(display));
    c.override(kitchenLinkProvider, std::static_pointer_cast<KitchenLink>(kitchen));
    c.override(salePrintLinkProvider, std::static_pointer_cast<SalePrintLink>(print));
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      // The last number is the sort order. The card has the lowest, which makes it the method the
      // sheet falls back on when none is chosen; several tests count on that.
      for (const auto& [id, name, kind, order] : std::vector<std::tuple<QString, QString, QString, qint64>>{
               {QStringLiteral("m-card"), QStringLiteral("Carte bancaire"), QStringLiteral("card"), 0},
               {QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"), 1},
               {QStringLiteral("m-cheque"), QStringLiteral("Chèque"), QStringLiteral("cheque"), 2}}) {
        PaymentMethodsCompanion row = PaymentMethodsCompanion::insert(id, seededAt(), seededAt(), kTenant, name, kind);
        row.sortOrder = order;
        tx.insert<PaymentMethodsTable>(row);
      }
      addCustomer(tx, QStringLiteral("samira"), QStringLiteral("Samira"));
    }));
    // The user signs in once the rows are committed, and the constructor then waits until the
    // methods are read. A sheet opened earlier could find the list still loading.
    auth->setSession(AuthSession{userIn(kStore)});
    loaded();
  }

  // Turns the event loop until the methods have arrived. The expectation makes a wait that runs
  // out show up as a failure here, not later as a missing method.
  void loaded() {
    EXPECT_TRUE(processEventsUntil([&] { return !c.get(paymentMethodsProvider).loading(); }));
  }
  // The setting is written first and the flag loaded from it afterwards, so the value takes the
  // path through storage. Both steps are waited for, and the flag is settled before a sheet opens.
  void setFlag(const Provider<SavedFlag>& flag, const QString& key, bool on) {
    awaitTask(db->writeSetting(key, on ? QStringLiteral("1") : QStringLiteral("0")));
    awaitTask(c.get(flag).load());
  }
  // A cart of one free line at that price, and the sheet opened on it.
  PaymentSheetState& open(qint64 total) {
    // The line goes into the cart before the sheet is built, so the amount field starts at the
    // total. It is added to whatever the cart holds: a test that wants a lone line in a second
    // sheet needs the first sale to have emptied the cart.
    c.get(cartProvider).addFree(QStringLiteral("Article"), total);
    sheet = std::make_unique<PaymentSheetState>(c);
    // The slots have no context object and live as long as the sheet. Each new sheet is connected
    // afresh, while the lists and the close counter keep adding up over the sheets of one test.
    QObject::connect(sheet.get(), &PaymentSheetState::notice, [this](const QVariantMap& n) { notices << n; });
    QObject::connect(sheet.get(), &PaymentSheetState::navigate, [this](const QString& to) { navigations << to; });
    QObject::connect(sheet.get(), &PaymentSheetState::closeRequested, [this] { ++closes; });
    QObject::connect(sheet.get(), &PaymentSheetState::permissionWanted,
                     [this](const QString& name) { permissionsAsked << name; });
    return *sheet;
  }
  // Sets the two customer fields on a copy of the current extras, so a table order already on the
  // ticket is kept. An open sheet sees the change, since it reads the live cart.
  void withCustomer() {
    CartExtrasChanges changes;
    changes.customerId = QStringLiteral("samira");
    changes.customerName = QStringLiteral("Samira");
    c.get(cartExtrasProvider).set(c.get(cartExtrasProvider).value().copyWith(changes));
  }
  PaymentMethod methodNamed(const QString& id) {
    for (const PaymentMethod& m : sheet->methodList())
      if (m.id == id) return m;
    // An unknown id fails the test and an empty method is returned, so the run goes on instead of
    // stopping here.
    ADD_FAILURE() << "no method " << id.toStdString();
    return {};
  }
  // Waits for the choice to end, so it suits choices that need no PIN. When a permission is asked,
  // nothing would answer it during this wait; the test on the credit right therefore calls
  // selectMethod itself.
  void choose(const QString& id) { awaitTask(sheet->selectMethod(methodNamed(id))); }
  // Needs an effective method: with only the credit option on offer and nothing chosen the
  // optional is empty and must not be dereferenced.
  void confirm() { awaitTask(sheet->confirmWith(*sheet->effective())); }
  // Each value is turned into text, so a boolean such as "selected" is compared as "true" or
  // "false".
  QStringList labels(const QVariantList& rows, const char* key) {
    QStringList out;
    for (const QVariant& row : rows) out << row.toMap().value(QString::fromLatin1(key)).toString();
    return out;
  }

  // The order of the members matters, as they are destroyed in reverse: the sheet goes before the
  // container it refers to, and the folder goes after the database member that has its file open.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // A fixed time keeps the results repeatable. Its year is the one in the ticket number the last
  // test expects from the real engine.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 5)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
  std::shared_ptr<FakeDisplay> display = std::make_shared<FakeDisplay>();
  std::shared_ptr<FakeKitchen> kitchen = std::make_shared<FakeKitchen>();
  std::shared_ptr<FakePrint> print = std::make_shared<FakePrint>();
  ServiceContainer c;
  std::unique_ptr<PaymentSheetState> sheet;
  QList<QVariantMap> notices;
  QStringList navigations;
  QStringList permissionsAsked;
  int closes = 0;
};

// --- Pure rules ---

TEST(PaymentRules, QuickAmountsStartWithTheExactAmount) {
  // The amounts above the exact one are rounded up and listed once each. For 15000 the next
  // multiple of 2000 is 16000 and the next of 10000 is 20000; for 8000 the multiples of 5000 and
  // 10000 both give 10000, which appears once. The list for 1234 ends after four entries, so 20000
  // is not offered there.
  const struct {
    qint64 remaining;
    std::vector<qint64> quick;
  } cases[] = {
      {1234, {1234, 2000, 5000, 10000}},
      {2000, {2000, 5000, 10000, 20000}},
      {15000, {15000, 16000, 20000}},
      {8000, {8000, 10000, 20000}},
      {0, {0}},
      {20000, {20000}},  // a multiple of every step: nothing above it
  };
  for (const auto& k : cases) EXPECT_EQ(quickAmounts(k.remaining), k.quick) << k.remaining;
}

// The figures are whether the box shows, the balance, what the points are still worth and how much
// can be used now. The worth is balance times point value less what points already paid, and not
// below zero: 250 × 10 − 1800 = 700. The usable part is the smaller of the worth and the amount
// due, so 2500 against 1800 due gives 1800. The box shows only while the worth is above zero.
TEST(PaymentRules, TheLoyaltyBoxFigures) {
  const struct {
    qint64 balance, pointValue, due, paidWithPoints;
    LoyaltyBoxFigures figures;
  } cases[] = {
      {250, 10, 1800, 0, {true, 250, 2500, 1800}},
      {250, 10, 0, 1800, {true, 250, 700, 0}},  // nothing left to pay: shown, the button off
      {250, 10, 3000, 0, {true, 250, 2500, 2500}},
      {250, 10, 500, 2500, {false, 250, 0, 0}},  // the points' value is used up
      {-40, 10, 1800, 0, {false, -40, 0, 0}},    // after a manual removal
      {0, 10, 1800, 0, {false, 0, 0, 0}},
      {5, 0, 1800, 0, {false, 5, 0, 0}},  // points worth nothing
  };
  for (const auto& k : cases)
    EXPECT_EQ(loyaltyBoxFigures(k.balance, k.pointValue, k.due, k.paidWithPoints), k.figures)
        << k.balance << " " << k.due << " " << k.paidWithPoints;
}

// The typed amount, capped at what remains, becomes a cash payment and the rest goes on credit:
// 3000 typed of 8000 gives 3000 in cash and 5000 in credit. A part of zero is left out, and
// payments already entered stay in front. Without a cash method the typed amount is ignored and
// all that remains is credit.
TEST(PaymentRules, CreditPaymentsPutWhatIsPaidNowInCash) {
  PaymentMethod cash = method(QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
  const QString credit = QStringLiteral("Crédit (dette)");
  const PaymentInput card = payment(QStringLiteral("m-card"), QStringLiteral("Carte"), PaymentKind::card, 1000);
  const struct {
    std::vector<PaymentInput> entered;
    qint64 typed, remaining;
    bool withCash;
    std::vector<PaymentInput> recorded;
  } cases[] = {
      {{},
       3000,
       8000,
       true,
       {payment(QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, 3000),
        payment(QStringLiteral("credit"), credit, PaymentKind::credit, 5000)}},
      {{}, 3000, 8000, false, {payment(QStringLiteral("credit"), credit, PaymentKind::credit, 8000)}},
      {{}, 0, 8000, true, {payment(QStringLiteral("credit"), credit, PaymentKind::credit, 8000)}},
      // More than is left is taken as all of it: nothing on credit.
      {{}, 9000, 8000, true, {payment(QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, 8000)}},
      {{card},
       2000,
       7000,
       true,
       {card, payment(QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, 2000),
        payment(QStringLiteral("credit"), credit, PaymentKind::credit, 5000)}},
      {{card}, 0, 0, true, {card}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(creditPayments(k.entered, k.typed, k.remaining, k.withCash ? std::optional(cash) : std::nullopt, credit),
              k.recorded)
        << k.typed << " " << k.remaining;
}

// --- The sheet ---

TEST_F(PaymentSheetTest, ACashSaleOf80WithChangeAndTheNotice) {
  // With this flag on, the sale ends with a notice instead of the ticket page.
  setFlag(skipThanksProvider, QStringLiteral("pos.skipThanks"), true);
  PaymentSheetState& s = open(8000);
  EXPECT_EQ(s.amountText(), "80,00");
  EXPECT_FALSE(s.anyPayment());
  EXPECT_EQ(s.remainingText(), money(8000));
  // The first method that is not credit: the card, by sort order.
  EXPECT_EQ(s.effective()->id, "m-card");
  // The quick amounts are offered for cash; with the card in effect the list is empty.
  EXPECT_TRUE(s.quickRows().isEmpty());
  choose(QStringLiteral("m-cash"));
  EXPECT_EQ(labels(s.methodRows(), "name"), (QStringList{"Carte bancaire", "Espèces", "Chèque", "Crédit (dette)"}));
  EXPECT_EQ(labels(s.methodRows(), "selected"), (QStringList{"false", "true", "false", "false"}));
  // For 8000 the rule gives 8000, 10000 and 20000. The first is labelled in words and the others
  // by their price, while the text written into the field is the plain amount.
  EXPECT_EQ(labels(s.quickRows(), "label"), (QStringList{"Montant exact", money(10000), money(20000)}));
  EXPECT_EQ(labels(s.quickRows(), "text"), (QStringList{"80,00", "100,00", "200,00"}));

  s.setAmountText(QStringLiteral("100"));
  // 10000 received less 8000 due leaves 2000 of change. Since the amount covers the rest, there is
  // nothing left to split and the sale can be confirmed.
  EXPECT_TRUE(s.showChange());
  EXPECT_EQ(s.changeText(), money(2000));
  EXPECT_FALSE(s.canSplit());
  EXPECT_TRUE(s.canConfirm());
  s.shown();
  confirm();

  ASSERT_EQ(recorder->inputs.size(), 1u);
  const CheckoutInput& in = recorder->inputs[0];
  // The payment carries the 10000 received and not the 8000 due, so the change can still be worked
  // out from the recorded sale.
  EXPECT_EQ(in.payments,
            (std::vector<PaymentInput>{payment("m-cash", QStringLiteral("Espèces"), PaymentKind::cash, 10000)}));
  EXPECT_EQ(in.depotId, kDepot);  // the store's default depot, without a register
  EXPECT_EQ(in.registerId, std::nullopt);
  EXPECT_EQ(in.lines.size(), 1u);
  EXPECT_TRUE(in.negativeStockAllowed);
  EXPECT_EQ(recorder->users[0].id, userIn(kStore).id);

  ASSERT_EQ(notices.size(), 1);
  // The number comes from saleNumber after the checkout, and the change is part of the same text
  // because no ticket page opens to show it.
  EXPECT_EQ(notices[0].value("text"),
            QStringLiteral("Vente TK-2025-000007 enregistrée  \u00B7  Monnaie rendue : ") + money(2000));
  EXPECT_EQ(notices[0].value("persist"), true);
  EXPECT_EQ(notices[0].value("actionLocation"), "/sale/sale-1");
  EXPECT_EQ(notices[0].value("actionLabel"), "Voir le ticket");
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(navigations.isEmpty());
  EXPECT_TRUE(c.get(cartProvider).value().empty());
  EXPECT_EQ(display->calls, (QStringList{"paying", "thanks TK-2025-000007 10000 8000"}));
  EXPECT_TRUE(print->printed.isEmpty());  // autoPrint is off
  EXPECT_FALSE(s.busy());

  // Closing after a sale leaves the thanks on the display.
  s.setOnScreen(false);
  EXPECT_EQ(display->calls.size(), 2);
}

// The default ending: the sheet closes and asks for the ticket page, with no notice. No method is
// chosen and nothing is typed, so the sale rests on the prefilled amount and the card as first
// method.
TEST_F(PaymentSheetTest, WithoutSkipThanksTheTicketPageOpens) {
  PaymentSheetState& s = open(8000);
  confirm();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(navigations, QStringList{"/sale/sale-1?done=1"});
  EXPECT_TRUE(notices.isEmpty());
  // Exactly paid: one card payment of the total.
  EXPECT_EQ(recorder->inputs[0].payments,
            (std::vector<PaymentInput>{payment("m-card", QStringLiteral("Carte bancaire"), PaymentKind::card, 8000)}));
  EXPECT_FALSE(s.busy());
}

TEST_F(PaymentSheetTest, SplittingCardThenCash) {
  PaymentSheetState& s = open(8000);
  s.setAmountText(QStringLiteral("30"));
  // 3000 is above zero and below the 8000 due, which allows a split and rules out a confirmation.
  EXPECT_TRUE(s.canSplit());
  EXPECT_FALSE(s.canConfirm());
  s.split();
  EXPECT_TRUE(s.anyPayment());
  EXPECT_EQ(labels(s.paymentRows(), "name"), QStringList{"Carte bancaire"});
  EXPECT_EQ(labels(s.paymentRows(), "amount"), QStringList{money(3000)});
  // The split moved 3000 into the entered payments, and the field was refilled with what is left:
  // 8000 − 3000 = 5000.
  EXPECT_EQ(s.remaining(), 5000);
  EXPECT_EQ(s.amountText(), "50,00");
  choose(QStringLiteral("m-cash"));
  EXPECT_EQ(s.amountText(), "50,00");
  EXPECT_EQ(labels(s.quickRows(), "label").first(), "Montant exact");
  // What is recorded is the entered card payment followed by the amount in the field with the
  // method now chosen, 3000 + 5000 = 8000.
  confirm();
  EXPECT_EQ(recorder->inputs[0].payments,
            (std::vector<PaymentInput>{payment("m-card", QStringLiteral("Carte bancaire"), PaymentKind::card, 3000),
                                       payment("m-cash", QStringLiteral("Espèces"), PaymentKind::cash, 5000)}));
}

// A split needs an amount above zero and below the rest; a confirmation needs the rest covered.
// Credit changes both: it cannot be split, needs a customer, and accepts from nothing up to the
// whole rest as paid now, so 80,01 on 80,00 is refused while cash accepts 500 and gives change.
TEST_F(PaymentSheetTest, TheEnablingRules) {
  PaymentSheetState& s = open(8000);
  const struct {
    const char* method;
    const char* typed;
    bool customer;
    bool canSplit, canConfirm;
  } cases[] = {
      {"m-card", "80", false, false, true},    {"m-card", "79,99", false, true, false},
      {"m-card", "0", false, false, false},    {"m-card", "abc", false, false, false},
      {"m-cash", "500", false, false, true},   {"credit", "0", false, false, false},
      {"credit", "30", true, false, true},     {"credit", "80", true, false, true},
      {"credit", "80,01", true, false, false},
  };
  for (const auto& k : cases) {
    // The customer stays on the ticket for the rows that follow, so the credit row without one has
    // to come before those that have one.
    if (k.customer) withCustomer();
    choose(QString::fromLatin1(k.method));
    // The amount is typed after the method is chosen, because choosing credit rewrites the field
    // to "0,00".
    s.setAmountText(QString::fromLatin1(k.typed));
    EXPECT_EQ(s.canSplit(), k.canSplit) << k.method << " " << k.typed;
    EXPECT_EQ(s.canConfirm(), k.canConfirm) << k.method << " " << k.typed;
  }
}

TEST_F(PaymentSheetTest, CreditNeedsTheRightAndRecordsCashThenCredit) {
  Employee cashier;
  cashier.id = QStringLiteral("e1");
  cashier.tenantId = kTenant;
  cashier.name = QStringLiteral("Yassine");
  cashier.role = QStringLiteral("cashier");
  cashier.isActive = true;
  // A current employee with the cashier role makes credit ask for a permission. The other tests
  // set no employee and choose credit without a PIN.
  c.get(currentEmployeeProvider).set(cashier);
  PaymentSheetState& s = open(8000);
  withCustomer();

  // Refused: the previous method stays.
  auto refused = s.selectMethod(methodNamed(QStringLiteral("credit")));
  // The task starts running when it is called and stops at its first wait, so the request has been
  // emitted before anything is awaited.
  EXPECT_EQ(permissionsAsked, QStringList{"creditSale"});
  // The answer has to come before the await: waiting first would block on an answer that only this
  // thread can give.
  s.answerPermission(false);
  awaitTask(std::move(refused));
  EXPECT_EQ(s.effective()->id, "m-card");
  EXPECT_EQ(s.amountText(), "80,00");

  // The sheet going while the PIN is asked: the choice ends with no.
  {
    // A second sheet on the same cart, not connected to the fixture, so its request is not added
    // to permissionsAsked.
    PaymentSheetState other(c);
    auto pending = other.selectMethod(methodNamed(QStringLiteral("credit")));
    // Leaving the screen answers no to the pending request. Without that the task would never end
    // and the next line would wait for it in vain.
    other.setOnScreen(false);
    awaitTask(std::move(pending));
    EXPECT_EQ(other.effective()->id, "m-card");
  }

  auto lent = s.selectMethod(methodNamed(QStringLiteral("credit")));
  s.answerPermission(true);
  awaitTask(std::move(lent));
  EXPECT_TRUE(s.creditChosen());
  // Under credit the field means what is paid now, so it starts at zero and the whole amount would
  // be owed. Typing 30 leaves 8000 − 3000 = 5000 on credit.
  EXPECT_EQ(s.amountText(), "0,00");
  s.setAmountText(QStringLiteral("30"));
  EXPECT_EQ(s.creditText(), money(5000));
  EXPECT_FALSE(s.canSplit());
  EXPECT_TRUE(s.canConfirm());
  confirm();
  const CheckoutInput& in = recorder->inputs[0];
  EXPECT_EQ(in.payments, (std::vector<PaymentInput>{
                             payment("m-cash", QStringLiteral("Espèces"), PaymentKind::cash, 3000),
                             payment("credit", QStringLiteral("Crédit (dette)"), PaymentKind::credit, 5000)}));
  EXPECT_EQ(in.customerId, "samira");
  EXPECT_EQ(in.sellerName, "Yassine");  // the current employee
}

TEST_F(PaymentSheetTest, CreditWithoutACashMethodOrACustomer) {
  awaitTask(db->transaction<void>(
      [](Tx& tx) { tx.execute(QStringLiteral("UPDATE payment_methods SET is_active = 0 WHERE kind = 'cash'"), {}); }));
  // The list follows the database with a delay. Two methods are left, the card and the cheque; the
  // credit option is added by the sheet and is not counted here.
  EXPECT_TRUE(processEventsUntil([&] { return c.get(paymentMethodsProvider).value().size() == 2; }));
  PaymentSheetState& s = open(8000);
  choose(QStringLiteral("credit"));
  // Without a customer: warned, and the button stays off.
  EXPECT_FALSE(s.hasCustomer());
  EXPECT_TRUE(s.creditNeedsCustomer());
  EXPECT_FALSE(s.canConfirm());
  withCustomer();
  EXPECT_FALSE(s.creditNeedsCustomer());
  s.setAmountText(QStringLiteral("30"));
  EXPECT_TRUE(s.canConfirm());
  // Nothing can be taken in cash: the whole rest is shown on credit, as it is recorded.
  EXPECT_EQ(s.creditText(), money(8000));
  // The 30 typed earlier is still in the field, yet one credit payment of 8000 is recorded, as the
  // sheet showed.
  confirm();
  EXPECT_EQ(
      recorder->inputs[0].payments,
      (std::vector<PaymentInput>{payment("credit", QStringLiteral("Crédit (dette)"), PaymentKind::credit, 8000)}));
}

// A debt is carried by a customer account: a name alone, as a quote turned into a sale leaves
// on the ticket, is warned about and cannot be confirmed on credit, as the sales engine
// refuses it.
TEST_F(PaymentSheetTest, CreditNeedsACustomerAccountNotOnlyAName) {
  PaymentSheetState& s = open(8000);
  CartExtrasChanges named;
  // The name is set and the id stays empty, which is why hasCustomer is true below while the
  // credit warning remains.
  named.customerName = QStringLiteral("Société Atlas");
  c.get(cartExtrasProvider).set(c.get(cartExtrasProvider).value().copyWith(named));
  choose(QStringLiteral("credit"));
  s.setAmountText(QStringLiteral("30"));
  EXPECT_TRUE(s.hasCustomer());
  EXPECT_TRUE(s.creditNeedsCustomer());
  EXPECT_FALSE(s.canConfirm());
  // Calls the confirmation directly, as if the button were not disabled: the method checks the
  // rule itself, and nothing reaches the engine.
  awaitTask(s.confirmWith(*s.effective()));
  EXPECT_TRUE(recorder->inputs.empty());

  // Any other method takes the name as it is.
  choose(QStringLiteral("m-card"));
  EXPECT_FALSE(s.creditNeedsCustomer());
  EXPECT_TRUE(s.canConfirm());

  // Gives the same ticket an account id. That alone lifts the warning for the same typed amount.
  withCustomer();
  choose(QStringLiteral("credit"));
  s.setAmountText(QStringLiteral("30"));
  EXPECT_FALSE(s.creditNeedsCustomer());
  EXPECT_TRUE(s.canConfirm());
}

TEST_F(PaymentSheetTest, ATenantWithoutActiveMethodsSeesOnlyTheCreditChip) {
  awaitTask(db->transaction<void>(
      [](Tx& tx) { tx.execute(QStringLiteral("UPDATE payment_methods SET is_active = 0"), {}); }));
  EXPECT_TRUE(processEventsUntil([&] { return c.get(paymentMethodsProvider).value().empty(); }));
  PaymentSheetState& s = open(8000);
  EXPECT_EQ(labels(s.methodRows(), "id"), QStringList{"credit"});
  EXPECT_EQ(labels(s.methodRows(), "selected"), QStringList{"false"});
  // The fallback passes over the credit option, so credit is used only when someone picks it. With
  // no other method nothing is in effect and nothing can be confirmed.
  EXPECT_FALSE(s.effective().has_value());
  EXPECT_FALSE(s.canConfirm());
  withCustomer();
  // The field goes to "0,00" and the confirmation is still possible, since the customer can owe
  // the whole amount.
  choose(QStringLiteral("credit"));
  EXPECT_TRUE(s.canConfirm());

  // Signed out: not even the credit option.
  auth->setSession(AuthSession{});
  // The methods follow the session with a delay, so the empty list is waited for.
  EXPECT_TRUE(processEventsUntil([&] { return s.methodList().empty(); }));
}

TEST_F(PaymentSheetTest, LoyaltyPointsPayPartOfTheTicket) {
  // Turns loyalty on with one point earned per 1000 centimes and a point worth 10. A ticket of
  // 3000 thus earns 3 points, and a balance of 250 is worth 2500.
  awaitTask(c.get(loyaltyProvider).save(LoyaltyRules{}.copyWith(true, 1000, 10)));
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.insert<LoyaltyMovesTable>(LoyaltyMovesCompanion::insert(QStringLiteral("lm1"), seededAt(), seededAt(), kTenant,
                                                               kStore, QStringLiteral("samira"), 250,
                                                               QStringLiteral("adjust"), QStringLiteral("u-s1")));
  }));
  PaymentSheetState& s = open(3000);
  withCustomer();
  EXPECT_EQ(s.customerId(), "samira");
  EXPECT_TRUE(s.showEarn());
  EXPECT_EQ(s.earnPoints(), 3);

  // The test plays the part of the view between the two objects: it passes the customer and the
  // amount due to the box, and the payment the box emits to the sheet.
  LoyaltyPayBoxState box(c);
  qint64 paid = 0;
  QObject::connect(&box, &LoyaltyPayBoxState::pay, [&](double amount) {
    paid = qint64(amount);
    s.payWithPoints(amount);
  });
  box.setCustomerId(s.customerId());
  box.setAmountDue(s.remaining());
  // The balance is read from the database, so the box appears only after some turns of the event
  // loop.
  EXPECT_TRUE(processEventsUntil([&] { return box.shown(); }));
  EXPECT_EQ(box.balanceText(), "250 points");
  EXPECT_EQ(box.valueText(), money(2500));
  EXPECT_TRUE(box.canUse());
  // The signal is handled within this call, so the sheet already holds the payment on the next
  // line. The 2500 the points are worth is below the 3000 due, so all of them are used and 500 is
  // left.
  box.use();
  EXPECT_EQ(paid, 2500);
  EXPECT_EQ(labels(s.paymentRows(), "name"), QStringList{"Fidélité"});
  EXPECT_EQ(s.remaining(), 500);
  EXPECT_EQ(s.amountText(), "5,00");
  EXPECT_EQ(s.loyaltyPaid(), 2500);
  EXPECT_EQ(s.earnPoints(), 0);  // what points pay earns nothing
  // Both figures have to be handed over again after the payment. The worth is then 2500 − 2500 = 0
  // and the box hides, although 500 is still due.
  box.setAmountDue(s.remaining());
  box.setPaidWithPoints(s.loyaltyPaid());
  EXPECT_FALSE(box.shown());

  confirm();
  EXPECT_EQ(recorder->inputs[0].payments,
            (std::vector<PaymentInput>{payment("loyalty", QStringLiteral("Fidélité"), PaymentKind::loyalty, 2500),
                                       payment("m-card", QStringLiteral("Carte bancaire"), PaymentKind::card, 500)}));
  EXPECT_EQ(recorder->inputs[0].loyaltyRules.pointValue, 10);
}

TEST_F(PaymentSheetTest, EveryRefusalKeepsTheSheetAsItWas) {
  const struct {
    std::optional<SaleErrorCode> code;
    const char* text;
  } cases[] = {
      {SaleErrorCode::changeWithoutCash, "La monnaie ne se rend qu'en espèces."},
      {SaleErrorCode::insufficientPayment, "Le montant payé est inférieur au total."},
      {SaleErrorCode::customerRequired, "Ajoutez un client pour vendre à crédit."},
      {SaleErrorCode::invalidDiscount, "Remise invalide"},
      {SaleErrorCode::outOfStock, "Un produit dépasse le stock disponible."},
      {SaleErrorCode::loyaltyBalance, "Solde de points insuffisant"},
      // A table order paid on another device; a ticket filled before another account signed in.
      {SaleErrorCode::orderNotOpen, "Cette commande a déjà été encaissée ou annulée."},
      {SaleErrorCode::notInAccount, "Cette vente contient un client, un article ou une commande d’un autre compte."},
      {SaleErrorCode::emptyCart, "Une erreur inattendue est survenue. Réessayez."},
      {SaleErrorCode::hasRefunds, "Une erreur inattendue est survenue. Réessayez."},
      {std::nullopt, "Une erreur inattendue est survenue. Réessayez."},  // a database failure
  };
  PaymentSheetState& s = open(8000);
  // One payment is split off first, so each refusal below can show that the entered list keeps its
  // single entry: the amount in the field must not be added to it by a failed attempt.
  s.setAmountText(QStringLiteral("30"));
  s.split();
  for (const auto& k : cases) {
    // Sets exactly one of the two for each row; the row without a code takes the general failure.
    recorder->refusal = k.code;
    recorder->failure = !k.code;
    confirm();
    EXPECT_EQ(s.error(), QString::fromUtf8(k.text));
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(s.entered().size(), 1u);
    EXPECT_EQ(c.get(cartProvider).value().size(), 1u);
    EXPECT_EQ(closes, 0);
  }
  // The display is thanked only for a recorded sale, and none has been recorded yet. This sheet
  // never called shown, so "paying" is missing too.
  EXPECT_TRUE(display->calls.isEmpty());
  // Choosing a method clears the message; a retry that goes through finishes the sale.
  choose(QStringLiteral("m-cash"));
  EXPECT_EQ(s.error(), QString());
  recorder->refusal.reset();
  recorder->failure = false;
  confirm();
  EXPECT_EQ(closes, 1);

  // Nobody signed in: nothing is sent to the engine.
  const std::size_t before = recorder->inputs.size();
  // Signing out empties the method list, so effective cannot supply a method and the last
  // confirmation is given one built by hand.
  auth->setSession(AuthSession{});
  PaymentSheetState& again = open(1000);
  again.setAmountText(QStringLiteral("10"));
  awaitTask(again.confirmWith(method(QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"))));
  EXPECT_EQ(again.error(), "Une erreur inattendue est survenue. Réessayez.");
  EXPECT_EQ(recorder->inputs.size(), before);
}

TEST_F(PaymentSheetTest, ASecondPressWhileBusyDoesNothing) {
  PaymentSheetState& s = open(8000);
  recorder->gate = std::make_unique<QPromise<void>>();
  // The promise is started before its future is waited on, so that finishing it later releases the
  // checkout.
  recorder->gate->start();
  auto first = s.confirmWith(*s.effective());
  EXPECT_TRUE(s.busy());
  // The confirmation may wait on other things before it reaches the engine, so the loop runs until
  // the checkout has arrived and is held at the gate.
  EXPECT_TRUE(processEventsUntil([&] { return recorder->inputs.size() == 1; }));
  // This one returns at once because the sheet is busy; if it began a checkout it would wait at
  // the closed gate. The button's own entry point is tried on the next line.
  awaitTask(s.confirmWith(*s.effective()));
  s.confirm();
  EXPECT_EQ(recorder->inputs.size(), 1u);
  recorder->gate->finish();
  awaitTask(std::move(first));
  EXPECT_EQ(recorder->inputs.size(), 1u);
  EXPECT_EQ(closes, 1);
}

TEST_F(PaymentSheetTest, ASaleIsFinishedEvenWhenTheSheetClosedMeanwhile) {
  PaymentSheetState& s = open(8000);
  s.shown();
  recorder->gate = std::make_unique<QPromise<void>>();
  recorder->gate->start();
  auto pending = s.confirmWith(*s.effective());
  // Destroys the sheet while the checkout is held. The coroutine goes on without it, so what
  // finishes the sale cannot rely on the sheet's members.
  sheet.reset();
  recorder->gate->finish();
  awaitTask(std::move(pending));
  // The cart is emptied and the display thanked; nothing is shown nor opened.
  EXPECT_TRUE(c.get(cartProvider).value().empty());
  // The sheet left before the sale was recorded, so the display first went back to the cart; the
  // thanks came once the gate opened.
  EXPECT_EQ(display->calls, (QStringList{"paying", "cancelPaying", "thanks TK-2025-000007 8000 8000"}));
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(navigations.isEmpty());
}

// Leaving takes effect once: after setOnScreen(false) has given the display back, destroying the
// sheet does not do it again.
TEST_F(PaymentSheetTest, ClosingWithoutPayingTakesTheDisplayBack) {
  PaymentSheetState& s = open(8000);
  s.shown();
  s.setOnScreen(false);
  EXPECT_EQ(display->calls, (QStringList{"paying", "cancelPaying"}));
  sheet.reset();
  EXPECT_EQ(display->calls.size(), 2);
}

TEST_F(PaymentSheetTest, ACafeOrderIsPaidByTheCheckoutAndTheKitchenHearsOfTheRest) {
  setFlag(cafeModeProvider, QStringLiteral("pos.cafeMode"), true);
  PaymentSheetState& s = open(8000);
  // A takeaway sale in café mode: every line goes to the kitchen, titled by the ticket number.
  confirm();
  EXPECT_EQ(recorder->inputs[0].tableOrderId, std::nullopt);
  ASSERT_EQ(kitchen->orders.size(), 1u);
  EXPECT_EQ(kitchen->orders[0].title, "TK-2025-000007");
  EXPECT_EQ(kitchen->orders[0].lines.size(), 1u);
  // Quantities are in thousandths, so 1000 is one article.
  EXPECT_EQ(kitchen->orders[0].lines[0].qtyMilli, 1000);
  EXPECT_EQ(kitchen->orders[0].saleId, "sale-1");
  Q_UNUSED(s);

  // A table order: checkout carries it (and pays it); the kitchen gets only what it was not told.
  CartExtrasChanges table;
  table.orderId = QStringLiteral("o1");
  table.tableId = QStringLiteral("t1");
  table.tableName = QStringLiteral("Table 4");
  c.get(cartExtrasProvider).set(c.get(cartExtrasProvider).value().copyWith(table));
  // The first sale emptied the cart, so this ticket has a single line of 2000. The table set above
  // stays with it because opening a sheet does not touch the extras.
  PaymentSheetState& second = open(2000);
  awaitTask(second.confirmWith(*second.effective()));
  EXPECT_EQ(recorder->inputs[1].tableOrderId, "o1");
  ASSERT_EQ(kitchen->orders.size(), 2u);
  EXPECT_EQ(kitchen->orders[1].title, "Table 4");
  EXPECT_EQ(kitchen->orders[1].orderId, "o1");
  // The finished sale clears the extras. Otherwise the next ticket would still carry this table's
  // order, which is also why the table is set again for the third sheet.
  EXPECT_EQ(c.get(cartExtrasProvider).value().orderId, std::nullopt);

  // Outside café mode the order is still paid by the checkout, and the kitchen is left alone.
  setFlag(cafeModeProvider, QStringLiteral("pos.cafeMode"), false);
  c.get(cartExtrasProvider).set(c.get(cartExtrasProvider).value().copyWith(table));
  PaymentSheetState& third = open(2000);
  awaitTask(third.confirmWith(*third.effective()));
  EXPECT_EQ(recorder->inputs[2].tableOrderId, "o1");
  EXPECT_EQ(kitchen->orders.size(), 2u);
}

TEST_F(PaymentSheetTest, TheSalesEngineRecordsASplitSaleAndPaysItsTableOrder) {
  // Replaces the fixture's fake with the provider's own factory, before a sheet reads the
  // recorder. From here the checkout writes to the test database.
  c.overrideWith(saleRecorderProvider, saleRecorderProvider.factory());
  // The order row has to exist with the id put on the ticket below, since the real checkout looks
  // it up to mark it paid.
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.insert<TableOrdersTable>(TableOrdersCompanion::insert(QStringLiteral("o1"), seededAt(), seededAt(), kTenant,
                                                             kStore, QStringLiteral("Table 4"),
                                                             QStringLiteral("u-s1")));
  }));
  CartExtrasChanges table;
  table.orderId = QStringLiteral("o1");
  table.tableName = QStringLiteral("Table 4");
  c.get(cartExtrasProvider).set(c.get(cartExtrasProvider).value().copyWith(table));
  PaymentSheetState& s = open(8000);
  s.setAmountText(QStringLiteral("40"));
  s.split();
  choose(QStringLiteral("m-cash"));
  confirm();
  ASSERT_EQ(navigations.size(), 1);
  // The location looks like "/sale/abc?done=1". "/sale/" is 6 characters long, so the id runs from
  // position 6 to the question mark, here 9 − 6 = 3 characters.
  const QString saleId = navigations[0].mid(6, navigations[0].indexOf(u'?') - 6);

  // Each query takes the sale id as its one parameter and names its result v. The row is
  // dereferenced without a check, so a query passed here must find one.
  const auto value = [&](const QString& sql) {
    return awaitTask(db->run<QString>([sql, saleId](Db& d) { return d.selectOne(sql, {saleId})->textOr("v"); }));
  };
  EXPECT_EQ(value(QStringLiteral("SELECT number AS v FROM sales WHERE id = ?")), "TK-2025-000001");
  EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(kind || ':' || amount, ' ') AS v FROM sale_payments WHERE "
                                 "sale_id = ? ORDER BY rowid")),
            "card:4000 cash:4000");
  // The order is looked up by the sale's id, so this checks the link to the sale as well as the
  // status.
  EXPECT_EQ(value(QStringLiteral("SELECT status AS v FROM table_orders WHERE sale_id = ?")), "paid");
  EXPECT_TRUE(c.get(cartProvider).value().empty());
}

}  // namespace
