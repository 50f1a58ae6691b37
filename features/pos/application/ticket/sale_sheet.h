#pragma once

// The sale printed as an A5 sheet on a system printer, in place of the thermal receipt when
// the receipt printer's settings ask for sheets.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include "core/container/service_container.h"
#include "features/pos/domain/sale_models.h"
#include "shared/printing/document_info.h"
#include "shared/printing/document_pdf.h"

// The document of the sheet in the interface language: title, number, date (with the city
// when it has more than blanks), shop, customer, one row per line, the ticket discount, the
// total and the notes (payments, seller, comment, the shop's document footer).
DocData saleDocData(const SaleView& view, const QString& language, const QString& city, const DocumentInfo& info,
                    const QString& shopName);

// Builds the A5 PDF and prints it on the configured sheet printer, else the default printer,
// else through the print dialog. False when nobody is signed in or a step failed ("Sale
// sheet print failed: " and the error in the debug output).
QCoro::Task<bool> printSaleSheet(ServiceContainer& ref, SaleView view, QString language);
