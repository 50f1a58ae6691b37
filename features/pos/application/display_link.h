#pragma once

// The link to the customer display: it follows the cart and pushes it to the paired screens
// through the cloud service. This device has no cloud link yet, so the link is never active
// and its three calls do nothing; the till watches the provider all the same, so that the
// link lives from the first display of the till for the rest of the run.

#include <QtCore/QObject>

#include "core/container/service_container.h"

class DisplayLink : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // True when the display link is on for this device.
  bool active() const { return false; }
  // None of these fails or waits.
  void paying() {}
  void thanks(int /*number*/, qint64 /*paid*/, qint64 /*total*/) {}
  void cancelPaying() {}

 signals:
  void changed();
};

extern const Provider<DisplayLink> displayLinkProvider;
