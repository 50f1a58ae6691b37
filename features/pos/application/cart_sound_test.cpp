/*
 * Checks the order of calls the process-wide sound player receives and that its failures end in
 * the debug output. The tests share that player and the captured lines, so they clear the lines
 * before a capture and put the default player back with a null one.
 */
#include "features/pos/application/cart_sound.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QtGlobal>

#include "tests/fakes/fake_cart_sound_player.h"

namespace {

QStringList debugLines;

// Stands in for Qt's message handler, which must be a plain function; hence the list at namespace
// level.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) { debugLines << message; }

TEST(CartSoundTest, EachSoundCutsThePreviousOneAndFailuresStayQuiet) {
  QStringList calls;
  auto player = std::make_unique<FakeCartSoundPlayer>(calls);
  // Ownership moves to CartSound on the next line; this pointer stays usable until the player is
  // replaced at the end.
  FakeCartSoundPlayer* fake = player.get();
  CartSound::usePlayer(std::move(player));

  CartSound::play();
  CartSound::play();
  CartSound::error();
  EXPECT_EQ(calls, (QStringList{"stop", "play sounds/click.wav 0.45", "stop", "play sounds/click.wav 0.45", "stop",
                                "play sounds/error.wav 0.6"}));

  fake->failWith = QStringLiteral("no audio device");
  debugLines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  EXPECT_NO_THROW(CartSound::play());
  // The former handler returns before the check, so that later messages do not land in the
  // captured lines.
  qInstallMessageHandler(previous);
  EXPECT_EQ(debugLines, QStringList{"Cart sound unavailable: no audio device"});
  CartSound::usePlayer(nullptr);
}

// The real player: a missing asset is reported, never thrown at the caller.
TEST(CartSoundTest, TheMultimediaPlayerReportsAMissingAsset) {
  CartSound::usePlayer(makeQtCartSoundPlayer(QStringLiteral(":/no-such-bundle/")));
  debugLines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  EXPECT_NO_THROW(CartSound::error());
  qInstallMessageHandler(previous);
  // Stops the test here when nothing was captured, as the next line reads the first entry.
  ASSERT_EQ(debugLines.size(), 1);
  EXPECT_TRUE(debugLines[0].startsWith(QStringLiteral("Cart sound unavailable: "))) << debugLines[0].toStdString();
  CartSound::usePlayer(nullptr);
}

TEST(CartSoundTest, BothSoundsAreInTheBundle) {
  for (const QString& asset : {CartSound::kClick, CartSound::kError})
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/talvorin/") + asset)) << asset.toStdString();
}

}  // namespace
