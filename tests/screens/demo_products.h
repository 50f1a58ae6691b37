#pragma once

// The demo grocery's catalogue, for the pictures of the product screens: a few categories,
// products with barcodes, references and Arabic names, stock that is plenty, low or out, one
// product that does not track stock, a T-shirt with three variants, a breakfast pack, a
// product with its own colour and one with a photo in the photo folder.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

class ScreenStage;

struct DemoProducts {
  QString depot;   // the default depot
  QString drinks;  // categories
  QString grocery;
  QString dairy;
  QString clothes;
  QString tea;        // "Thé vert Sultan 200 g", plenty in stock, a photo
  QString cola;       // "Coca-Cola 33 cl", low (6 left, minimum 12)
  QString milk;       // "Lait Centrale 1 L", out of stock
  QString bread;      // "Pain complet", does not track stock
  QString rice;       // "Riz Taïba 5 kg", sold by the kilogram, its own colour
  QString shirt;      // "T-shirt Atlas", the parent of three variants
  QString breakfast;  // "Pack petit-déjeuner", a pack of tea, milk and bread
};

// Seeds the catalogue of the signed-in demo shop (signUpDemoShop first) and waits until the
// product lists show it.
QCoro::Task<DemoProducts> seedDemoProducts(ScreenStage& stage);
