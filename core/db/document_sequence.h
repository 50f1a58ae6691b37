#pragma once

// The last number issued per store, document kind and year. Numbers are taken inside the
// caller's transaction on the single connection, so one device never issues a number twice.

#include <QtCore/QString>

class Tx;

// Reads the last number (none counts as 0), stores last + 1 with one upsert, answers it.
qint64 takeNextSequenceNumber(Tx& tx, const QString& storeId, const QString& docType, int year);
