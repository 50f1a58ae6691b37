#pragma once

#include <QtCore/QTemporaryDir>

// A home made fresh for one test program and removed when it ends: HOME and the XDG folders
// (configuration, data, cache, state, runtime) point into it, so that whatever a test writes
// through the standard locations (the database in Documents, the photo folder, the crash
// log, Qt's caches) never reaches the home of the person running the tests. Every test
// program makes one first thing in its main, before Qt reads any location; the processes
// a test starts inherit it. It also points the cloud client at a closed port of this machine.
class ThrowAwayHome {
 public:
  ThrowAwayHome();  // exits the program when the folder cannot be made
  ThrowAwayHome(const ThrowAwayHome&) = delete;
  ThrowAwayHome& operator=(const ThrowAwayHome&) = delete;

  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};
