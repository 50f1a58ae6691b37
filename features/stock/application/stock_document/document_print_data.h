#pragma once

// The printed sheet of a stock document: documentData turns one document into the finished
// texts that DocumentPdf lays out, in the screen's language. It reads and writes nothing else.

#include <QtCore/QString>

#include "features/stock/data/stock_queries.h"
#include "shared/printing/document_info.h"
#include "shared/printing/document_pdf.h"

class AppLocalizations;

DocData documentData(const DocumentView& view, const AppLocalizations& l10n, const QString& city,
                     const DocumentInfo& info, const QString& shopName);

// The document's number followed by ".pdf", "bon.pdf" while it has none.
QString documentFileName(const DocumentView& view);
