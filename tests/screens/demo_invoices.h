#pragma once

// Invoices and quotes of the demo shop, for the pictures of the invoice screens: two invoices
// made from completed sales (one with the customer's ICE and address), a sale still without
// invoice, and three quotes (open with a discount over two tax rates, turned into a sale,
// cancelled).

#include <QtCore/QString>

#include <QCoro/QCoroTask>

class ScreenStage;

struct DemoInvoices {
  QString invoice;      // from a sale, with ICE, address and a discount
  QString openQuote;    // two rates and a discount
  QString saleWithout;  // a completed sale that has no invoice yet
};

// Seeds the signed-in demo shop's catalogue and documents (signUpDemoShop first).
QCoro::Task<DemoInvoices> seedDemoInvoices(ScreenStage& stage);
