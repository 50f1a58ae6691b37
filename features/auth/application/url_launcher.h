#pragma once

// Opening an address in an external application (the browser, a messaging application). The
// desktop's launcher hands https addresses to the desktop, never through a shell; tests record
// what would have opened.

#include <QtCore/QUrl>

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // False when the address could not be opened (or is refused).
  virtual bool open(const QUrl& url) = 0;
};
