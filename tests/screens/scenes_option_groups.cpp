// The option groups: the page of its own ("/options") with three groups, the stock page's tab
// with none, the editor of a stored group (its links read), a new group refused without an
// option, the option dialog, the linked products picker and the confirmation of a deletion.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/option_groups/option_group_edit_state.h"
#include "features/stock/data/option_repository.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Fills the demo shop with three option groups in the stage's language and drives their pages to
// the state each picture needs. seedGroups stores the groups and answers the first one's id;
// openEditor finds that id in the provider's list and opens the editor on it, or on a new group
// for an empty id. The scenes then act either on the editor's state object or on its page, which
// editorPage looks up. The order matters: the groups are seeded, the router goes to the options
// page, and the editor opens from that page.
struct DemoGroup {
  const char* fr;
  const char* ar;
  bool multiple;
  struct Option {
    const char* fr;
    const char* ar;
    qint64 price;
  } options[4];
};

// A group with fewer than four options is padded with a null entry, which seedGroups skips by
// testing the French name alone. An entry with a French name therefore needs an Arabic one too,
// since that pointer is read when the stage is in Arabic.
const DemoGroup kGroups[] = {
    {"Suppléments",
     "إضافات",
     true,
     {{"Cheddar", "جبن شيدر", 500}, {"Steak haché", "لحم مفروم", 1000}, {"Œuf", "بيض", 300}, {nullptr, nullptr, 0}}},
    {"Sauces",
     "صلصات",
     true,
     {{"Harissa", "هريسة", 0}, {"Mayonnaise", "مايونيز", 0}, {"Ketchup", "كاتشب", 0}, {"Algérienne", "جزائرية", 200}}},
    {"Cuisson",
     "الطهي",
     false,
     {{"Saignant", "نصف مستوي", 0}, {"À point", "مستوي", 0}, {"Bien cuit", "مستوي جيدا", 0}, {nullptr, nullptr, 0}}},
};

// The demo catalogue and its three groups, the first linked to the tea and the milk. Answers
// the first group's id.
QCoro::Task<QString> seedGroups(ScreenStage& stage) {
  // The sign-up comes first because the current user is dereferenced below, and the products come
  // before the groups because the first group is saved with their ids.
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  const DemoProducts demo = co_await seed;
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const std::shared_ptr<OptionRepository> repo = c.read(optionRepositoryProvider);
  const bool ar = stage.language() == QStringLiteral("ar");
  QString first;
  for (const DemoGroup& g : kGroups) {
    std::vector<OptionItem> options;
    for (const DemoGroup::Option& o : g.options)
      if (o.fr) options.push_back({QString::fromUtf8(ar ? o.ar : o.fr), o.price});
    // `first` is still empty only until the first save has answered, so Suppléments gets the tea
    // and the milk and the two later groups get an empty set.
    const QSet<QString> linked = first.isEmpty() ? QSet<QString>{demo.tea, demo.milk} : QSet<QString>{};
    // Each save is awaited before the next, so the groups are stored in table order and `first` is
    // the id of the first entry.
    auto saving =
        repo->save(user.tenantId, std::nullopt, g.multiple, QString::fromUtf8(ar ? g.ar : g.fr), options, linked);
    const QString id = co_await saving;
    if (first.isEmpty()) first = id;
  }
  // Saving is not enough: openEditor looks the group up in this provider's value, so the list has
  // to hold the three groups before a scene goes on.
  processEventsUntil([&] { return c.get(optionGroupsProvider).value().size() == std::size(kGroups); });
  co_return first;
}

// Waits for the page and throws if it does not come, so callers can use the result without a null
// check. A scene may also call it for the wait alone.
QQuickItem* optionGroupsPage(ScreenStage& stage) {
  QQuickItem* page = waitForItem(stage, QStringLiteral("optionGroupsPage"));
  if (!page) throw std::runtime_error("the option groups page did not show");
  return page;
}

// The root of the searches for the editor, which is looked up in the whole window and not under
// the options page. A missing root item and a root without a window end in the same exception.
QObject* windowContent(ScreenStage& stage) {
  QQuickWindow* window = stage.runtime().root() ? stage.runtime().root()->window() : nullptr;
  if (!window) throw std::runtime_error("no window");
  return window->contentItem();
}

// Opens the editor from the page, for the group of that id (a new group for an empty id), and
// waits until its state is there and, for a stored group, its links have been read.
OptionGroupEditPageState* openEditor(ScreenStage& stage, const QString& groupId) {
  QQuickItem* page = optionGroupsPage(stage);
  // Stays an invalid QVariant when no stored group has the id, which is what the page receives for
  // a new group.
  QVariant group;
  for (const OptionGroup& g : stage.container().get(optionGroupsProvider).value())
    if (g.id == groupId)
      group = QVariantMap{{QStringLiteral("id"), g.id},
                          {QStringLiteral("name"), g.name},
                          {QStringLiteral("multiple"), g.multiple},
                          {QStringLiteral("options"), g.options}};
  // The argument is passed as a QVariant because that is the type of an untyped parameter of a QML
  // function; invokeMethod matches on the declared type.
  QMetaObject::invokeMethod(page, "showEditor", Q_ARG(QVariant, group));
  OptionGroupEditPageState* editor = nullptr;
  // The search is repeated on each pass, because the editor may only come into being while events
  // are processed. A new group has no stored links to read, so for an empty id finding the state
  // is enough.
  processEventsUntil([&] {
    editor = windowContent(stage)->findChild<OptionGroupEditPageState*>();
    return editor && (groupId.isEmpty() || editor->linksLoaded());
  });
  if (!editor) throw std::runtime_error("the option group editor did not show");
  // Once in place: its entrance gives the name field the focus.
  QObject* popup = windowContent(stage)->findChild<QObject*>(QStringLiteral("optionGroupEditPage"));
  processEventsUntil([&] { return popup && popup->property("opened").toBool(); });
  return editor;
}

// Answers the page object, on which the scenes call methods such as askDelete, whereas openEditor
// answers the state object with the name and the save. Call it once openEditor has returned: it
// looks once and does not wait.
QObject* editorPage(ScreenStage& stage) {
  QObject* page = windowContent(stage)->findChild<QObject*>(QStringLiteral("optionGroupEditPage"));
  if (!page) throw std::runtime_error("the option group editor did not show");
  return page;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("option_groups"),
                 .dark = true,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seed = seedGroups(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/options"));
                   // The result is dropped; the call is there for its wait and its exception.
                   optionGroupsPage(stage);
                 }});

// The stock page's tab of a shop that has no group yet.
TV_SCREEN_SCENE({.name = QStringLiteral("option_groups_tab_empty"),
                 .dark = false,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // Only the sign-up runs here. seedGroups would store three groups and the tab
                   // would no longer be empty.
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().goSection(int(HomeSection::stock));
                   QQuickItem* tabs = waitForItem(stage, QStringLiteral("stockTabs"));
                   if (!tabs) throw std::runtime_error("the stock tabs did not show");
                   // The tab is chosen through the property, without a click, and the wait below
                   // then gives the empty state time to appear.
                   tabs->setProperty("currentIndex", 2);
                   waitForItem(stage, QStringLiteral("optionGroupsEmpty"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("option_group_edit"),
                 .dark = true,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seed = seedGroups(stage);
                   const QString first = co_await seed;
                   stage.router().push(QStringLiteral("/options"));
                   // The first group is the one with linked products, so the editor is shown with
                   // links that have been read.
                   openEditor(stage, first);
                 }});

// A new group saved with a name and no option.
TV_SCREEN_SCENE({.name = QStringLiteral("option_group_new_refused"),
                 .dark = false,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seed = seedGroups(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/options"));
                   // The empty id asks openEditor for a new group and spares it the wait for
                   // links.
                   OptionGroupEditPageState* editor = openEditor(stage, QString());
                   editor->setName(QStringLiteral("Boissons"));
                   // The save is run on the state object itself and awaited, so its outcome is
                   // known before the picture is taken. No option is added beforehand, which is
                   // the case to show.
                   auto saving = editor->runSave();
                   co_await saving;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("option_group_option_dialog"),
                 .dark = false,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seed = seedGroups(stage);
                   const QString first = co_await seed;
                   stage.router().push(QStringLiteral("/options"));
                   openEditor(stage, first);
                   // The 0 travels as a QVariant, like the group in openEditor. The wait that
                   // follows is for the price field of the dialog, not for the dialog itself.
                   QMetaObject::invokeMethod(editorPage(stage), "editOption", Q_ARG(QVariant, 0));
                   waitForItem(stage, QStringLiteral("optionPrice"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("option_group_products"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seed = seedGroups(stage);
                   const QString first = co_await seed;
                   stage.router().push(QStringLiteral("/options"));
                   openEditor(stage, first);
                   // The group edited here was saved with the tea and the milk, and openEditor has
                   // waited for those links before the picker opens.
                   QMetaObject::invokeMethod(editorPage(stage), "pickProducts");
                   waitForItem(stage, QStringLiteral("productsPickerList"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("option_group_delete"),
                 .dark = false,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seed = seedGroups(stage);
                   const QString first = co_await seed;
                   stage.router().push(QStringLiteral("/options"));
                   openEditor(stage, first);
                   // The scene stops at the confirmation: nothing here accepts it.
                   QMetaObject::invokeMethod(editorPage(stage), "askDelete");
                   waitForItem(stage, QStringLiteral("optionGroupDeleteConfirm"));
                 }});
