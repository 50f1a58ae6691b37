#pragma once

// What both order screens show of an order: its time, its status label and its card.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include "features/catalogue/domain/catalogue_model.h"

class AppLocalizations;
class MoneyFormatter;

// The clock time ("09:05") when the time falls on now's date, else the day and short month,
// " · " and the clock time.
QString orderWhen(const QDateTime& time, const QDateTime& now, const QString& language);
QString orderStatusLabel(const AppLocalizations& l, OnlineOrderStatus status);
// One order as its card shows it: {id, route, title, status (the wire name, which picks the
// chip's colours), statusLabel, name, subtitle, total}.
QVariantMap orderCard(const OnlineOrder& order, const AppLocalizations& l, const MoneyFormatter& money,
                      const QDateTime& now, const QString& language);
