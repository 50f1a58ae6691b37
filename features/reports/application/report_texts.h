#pragma once

// How a report's columns and cells are written: the headings, the profit lines' labels, and
// the cell texts of the printed ticket and of the screen.

#include <QtCore/QString>

#include "features/reports/domain/report_models.h"

class AppLocalizations;

// The heading of a column (the day's in Arabic is the "today" word; HT, TVA and TTC are the
// same in every language; the profit statement's item column has none).
QString reportColumnLabel(const AppLocalizations& l, const QString& language, RCol column);
QString profitLineLabel(const AppLocalizations& l, ProfitLine line);

// A rate in basis points as a percentage with one decimal and a point: 2534 → "25.3 %".
QString basisPointsPercent(qint64 bp);

// A cell of the printed ticket: nothing → "", a profit line → its label, a text as it is,
// money without the currency symbol, a quantity by Qty::format, a count as digits; with
// `percent` (the margin-rate row) a number as basisPointsPercent.
QString ticketCell(const AppLocalizations& l, const QString& language, const ReportCell& cell, ColType type,
                   bool percent);
// A cell on screen: money with the currency symbol; the day of a daily report as
// day/month/year.
QString screenCell(const AppLocalizations& l, const QString& language, ReportKind kind, const ReportCell& cell,
                   ColType type);
// A year-month-day day as day/month/year; any other text as it is.
QString dayText(const QString& day);
