#pragma once

// The demo shop's staff and registers, for the pictures of the PIN lock, the employees and the
// registers: the owner with a PIN, two cashiers and a manager, the lock after each sale, and
// three registers on two depots and a depot of their own.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

class QQuickItem;
class ScreenStage;

struct DemoStaff {
  QString owner;
  QString youssef;  // cashier, PIN 2222
  QString salma;    // manager, PIN 3333
  QString karim;    // cashier without a PIN
};

// Gives the signed-in demo shop its employees (owner's PIN 1111) and the lock after each sale.
QCoro::Task<DemoStaff> seedDemoStaff(ScreenStage& stage);
// Switches the multi-register mode on and adds the registers "Caisse 1" (the default depot,
// everyone), "Caisse 2" (a "Réserve" depot, two employees) and "Terrasse" (a depot of its
// own, Youssef only).
QCoro::Task<void> seedDemoRegisters(ScreenStage& stage, DemoStaff staff);
// Youssef, a cashier, works at the till (as after typing his PIN).
void youssefAtTheTill(ScreenStage& stage, const DemoStaff& staff);
// Types a code on the lock screen's pad and waits for its answer.
void typeOnLockScreen(ScreenStage& stage, const QString& code);

// The item of that object name in the window (the overlay's popups included), waiting up to
// five seconds for it to appear; null when it does not.
QQuickItem* waitForItem(ScreenStage& stage, const QString& objectName);
