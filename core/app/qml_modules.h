#pragma once

// The QML modules of the application, linked in statically. Include this once in a
// translation unit of every program that loads TALVORIN's QML (the library, the QML tests).

#include <QtQml/QQmlEngineExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Talvorin_AppPlugin)
