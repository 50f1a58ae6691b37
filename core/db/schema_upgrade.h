#pragma once

// The upgrade of a file written by an earlier version of the application (schema version 1
// to 30) to the current schema, keeping its rows.
//
// The steps run in one fixed order, each only when the stored version meets its
// condition; that order is not the order of the versions the steps bring, so a file from an
// early version passes through all of them as listed. A step that creates a table creates it
// with its current definition, every column included; later steps therefore add a column
// only to a table that existed before the upgrade began. The whole upgrade runs inside the
// opening's transaction (app_database.cpp), where foreign keys are off.

#include <QtCore/QDateTime>

#include <functional>
#include <vector>

class Tx;

struct UpgradeStep {
  int number;
  // Runs for a stored version v with from <= v < below.
  int from;
  int below;
  // now: the creation time of the rows the step writes (the default depots).
  std::function<void(Tx& tx, int version, const QDateTime& now)> run;

  bool appliesTo(int version) const { return from <= version && version < below; }
};

// Every step, in the order they run.
const std::vector<UpgradeStep>& upgradeSteps();

// Runs every step that applies to a file at `version`, inside the caller's transaction.
// Throws for a version that no earlier application wrote (below 1, or the current one and
// above).
void upgradeSchema(Tx& tx, int version, const QDateTime& now);
