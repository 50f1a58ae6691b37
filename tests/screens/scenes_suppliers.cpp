// The supplier picker of a purchase, over the home screen: the suppliers found, and the
// supplier form opened from it for a name that matches nobody.

#include <QtCore/QMetaObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/suppliers/application/supplier_picker_state.h"
#include "features/suppliers/data/supplier_repository.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

struct DemoSupplier {
  const char* fr;
  const char* ar;
  const char* phone;
  qint64 openingDebt;
};

const DemoSupplier kSuppliers[] = {
    {"Centrale Laitière du Maroc", "المركزية للحليب", "0522 45 67 89", 125000},
    {"Atlas Boissons", "أطلس للمشروبات", "0661 23 45 67", 0},
    {"Moulins du Souss", "مطاحن سوس", "", 48000},
    {"Épices Fès Médina – grossiste en épices, thé et fruits secs", "توابل فاس المدينة – بالجملة", "0535 62 11 04", 0},
    {"Biscuiterie Bimo", "بسكويت بيمو", "0522 30 30 30", 9000},
    {"Cosumar", "كوسومار", "", 0},
};

// The host of the picker: the window's content, as a screen that opens it would be.
const char kPickerHost[] = R"(
import QtQuick
import Talvorin.Suppliers

Item {
    id: host
    SupplierPicker {
        id: picker
    }
    function open() {
        picker.showSupplierPicker(host);
    }
}
)";

QCoro::Task<QQuickItem*> openPicker(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const bool ar = stage.language() == QStringLiteral("ar");
  for (const DemoSupplier& d : kSuppliers) {
    auto create = c.get(supplierRepositoryProvider)
                      .create(user.tenantId, SupplierInput{QString::fromUtf8(ar ? d.ar : d.fr),
                                                           QString::fromUtf8(d.phone), d.openingDebt});
    co_await create;
  }
  QQmlEngine* engine = stage.runtime().engine();
  QQuickWindow* window = stage.runtime().root() ? stage.runtime().root()->window() : nullptr;
  if (!engine || !window) co_return nullptr;
  auto* component = new QQmlComponent(engine, window);
  component->setData(kPickerHost, QUrl(QStringLiteral("qrc:/talvorin/screens/SupplierPickerHost.qml")));
  auto* host = qobject_cast<QQuickItem*>(component->create(engine->rootContext()));
  if (!host) {
    qWarning("%s", qPrintable(component->errorString()));
    co_return nullptr;
  }
  host->setParent(stage.runtime().root());
  component->setParent(host);
  host->setParentItem(window->contentItem());
  host->setSize(window->contentItem()->size());
  QMetaObject::invokeMethod(host, "open");
  QQuickItem* sheet = waitForItem(stage, QStringLiteral("supplierPickerSheet"));
  waitForItem(stage, QStringLiteral("supplierRow"));
  co_return sheet;
}

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_picker"),
                 .dark = true,
                 .settleMs = 1000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openPicker(stage);
                   co_await open;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_picker_new"),
                 .dark = false,
                 .settleMs = 1000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openPicker(stage);
                   QQuickItem* sheet = co_await open;
                   auto* picker = sheet ? sheet->findChild<SupplierPickerState*>() : nullptr;
                   if (!picker) co_return;
                   // A name that matches nobody, then the new-supplier tile.
                   const QString name = stage.language() == QStringLiteral("ar") ? QStringLiteral("مخبزة الأمل")
                                                                                 : QStringLiteral("Boulangerie Amal");
                   if (QQuickItem* search = waitForItem(stage, QStringLiteral("supplierSearch")))
                     search->setProperty("text", name);
                   picker->setQuery(name);
                   processEventsUntil([&] { return !picker->loading() && picker->rows().isEmpty(); });
                   QMetaObject::invokeMethod(sheet, "createSupplier");
                   waitForItem(stage, QStringLiteral("supplierName"));
                 }});

}  // namespace
