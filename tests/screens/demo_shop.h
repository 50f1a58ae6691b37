#pragma once

// The small demo shop that the pictures show: a grocery in Casablanca with its owner. Scenes
// that need more rows (employees, registers, products, sales) seed them over this.

#include <QCoro/QCoroTask>

class ScreenStage;

// Creates the shop and signs its owner in, as the sign-up page would (password road).
QCoro::Task<void> signUpDemoShop(ScreenStage& stage);
