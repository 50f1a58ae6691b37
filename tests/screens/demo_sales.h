#pragma once

// Past sales of the demo shop for the sales history and the day's closing: three days of
// sales (one cancelled, one refunded in part, one on credit for a customer), and a Z closing
// from two days ago.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

class ScreenStage;

struct DemoSales {
  // A sale of today with three lines, paid partly on credit by a named customer.
  QString creditSale;
  QString closing;
};

// Seeds them for the signed-in demo shop.
QCoro::Task<DemoSales> seedDemoSales(ScreenStage& stage);
