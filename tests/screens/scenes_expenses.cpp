// The expenses page: a month with its expenses and largest categories, the expense sheet, an
// expense's details, and an empty month.

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/expenses/application/expenses_page_state.h"
#include "features/expenses/data/expense_repository.h"
#include "features/pos/application/sale_providers.h"
#include "l10n/app_localizations.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Records a fixed set of expenses in the demo shop and draws the expenses page from them. Each
// DemoExpense gives a label in two languages, an amount and an age in days; shopWithExpenses turns
// the rows into stored expenses through the app's repository. expensesPage then opens the page,
// waits for a row and hands the page item to the scenes, which shift the month, open the sheet or
// open the details from there.
struct DemoExpense {
  const char* fr;
  const char* ar;
  qint64 amount;
  int daysAgo;
  const char* note;
};

// Two pairs share an age, 2 and 2, then 3 and 3, so from the fourth of a month on the page has
// days with more than one expense.
const DemoExpense kExpenses[] = {
    {"Loyer", "الكراء", 450000, 0, ""},
    {"Électricité", "الكهرباء", 68550, 1, "Facture du mois"},
    {"Salaires", "الأجور", 320000, 2, ""},
    {"Transport", "النقل", 12000, 2, "Livraison du grossiste"},
    {"Internet et téléphone", "الإنترنت والهاتف", 34900, 3, ""},
    {"Eau", "الماء", 15800, 3, ""},
};

// The demo shop with this month's expenses (their days kept within the month).
QCoro::Task<void> shopWithExpenses(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  ServiceContainer& c = stage.container();
  const auto l = lookupAppLocalizations(QLocale(stage.language()));
  auto methods = ensurePaymentMethods(c, *l);
  co_await methods;
  // The methods are written first and the provider catches up later. The wait is what makes
  // front() below valid, as it needs a list that is not empty.
  processEventsUntil([&] { return !c.get(paymentMethodsProvider).value().empty(); });
  const PaymentMethod cash = c.get(paymentMethodsProvider).value().front();
  // currentUser() is dereferenced directly, so the awaited sign-up must have left a user signed
  // in.
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const bool ar = stage.language() == QStringLiteral("ar");
  const QDate today = QDate::currentDate();
  for (const DemoExpense& d : kExpenses) {
    // The age is capped at the days already gone this month. On the 15th, 3 gives min(3, 14) = 3
    // and lands on the 12th; on the 2nd it gives min(3, 1) = 1 and lands on the 1st. Uncapped, it
    // would reach the month before, which expenses_empty needs to be empty.
    const QDate day = today.addDays(-std::min<qint64>(d.daysAgo, today.day() - 1));
    auto add = c.get(expenseRepositoryProvider)
                   .add(user, ExpenseInput{QString::fromUtf8(ar ? d.ar : d.fr), d.amount, day.startOfDay(), cash,
                                           ar ? QString() : QString::fromUtf8(d.note)});
    // Each expense is stored before the next one is started, so they are added in the order of the
    // table.
    co_await add;
  }
}

QCoro::Task<QQuickItem*> expensesPage(ScreenStage& stage) {
  auto shop = shopWithExpenses(stage);
  co_await shop;
  stage.router().push(QStringLiteral("/expenses"));
  QQuickItem* page = waitForItem(stage, QStringLiteral("expensesPage"));
  // The page item can exist before its data is read. A visible row shows that the expenses have
  // arrived, which expense_details relies on when it reads rows().
  waitForItem(stage, QStringLiteral("expenseRow"));
  co_return page;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("expenses_month"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = expensesPage(stage);
                   co_await page;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("expenses_empty"),
                 .dark = false,
                 .settleMs = 1000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = expensesPage(stage);
                   QQuickItem* shown = co_await page;
                   // The month before holds nothing.
                   if (auto* state = shown ? shown->findChild<ExpensesPageState*>() : nullptr) state->shift(-1);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("expense_sheet"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = expensesPage(stage);
                   QQuickItem* shown = co_await page;
                   if (shown) QMetaObject::invokeMethod(shown, "add");
                   waitForItem(stage, QStringLiteral("expenseAmount"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("expense_details"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = expensesPage(stage);
                   QQuickItem* shown = co_await page;
                   auto* state = shown ? shown->findChild<ExpensesPageState*>() : nullptr;
                   // The details are those of the second row, so two are needed. With fewer, the
                   // scene stops here and the plain list is what gets drawn.
                   if (!state || state->rows().size() < 2) co_return;
                   QMetaObject::invokeMethod(shown, "details", Q_ARG(QVariant, state->rows()[1].toMap().value("id")));
                   waitForItem(stage, QStringLiteral("expenseDelete"));
                 }});
