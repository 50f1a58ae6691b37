/*
 * Checks the one-line text that PasswordHasher writes and verifies: algorithm name, iteration
 * count, base64 salt and base64 key, joined by "$". stored() builds such a text from chosen parts,
 * so the first test can compare with a published answer. The other tests start from a text made by
 * hash() or by the provider's settings, and build broken ones by cutting a good text at its "$"
 * signs and rebuilding it. hash() and verify() give tasks, which awaitTask turns into plain
 * results. Bad input has two outcomes: a wrong shape or count answers false, while a salt or key
 * that is not base64 throws FormatError.
 */
#include "core/security/password_hasher.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "tests/support/event_loop.h"

namespace {

// PBKDF2-HMAC-SHA256 (P = "passwd", S = "salt", c = 1), the published 64-byte answer.
const QByteArray kVectorKey64 = QByteArray::fromHex(
    "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
    "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");

// Uses padded standard base64, the same form that StoredTextShape expects from hash().
QString stored(int iterations, const QByteArray& salt, const QByteArray& key) {
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(iterations)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool verify(const PasswordHasher& hasher, const QString& password, const QString& text) {
  return awaitTask(hasher.verify(password, text));
}

TEST(PasswordHasherTest, DerivesTheKnownAnswerWithTheStoredCount) {
  // The hasher's own count differs: only the count of the text may be used.
  ASSERT_EQ(kVectorKey64.size(), 64);
  const PasswordHasher hasher(120'000);
  // The first 32 bytes of the 64-byte answer are themselves the 32-byte answer, because PBKDF2
  // derives each 32-byte SHA-256 block on its own.
  const QByteArray key = kVectorKey64.left(32);
  EXPECT_TRUE(verify(hasher, QStringLiteral("passwd"), stored(1, "salt", key)));

  QByteArray flipped = key;
  // One changed bit in the last byte: a comparison that stopped early would still accept this key.
  flipped[31] = static_cast<char>(flipped[31] ^ 0x01);
  EXPECT_FALSE(verify(hasher, QStringLiteral("passwd"), stored(1, "salt", flipped)));
  // The count and the salt both enter the derivation, so a count of 2, or a salt that differs only
  // in the case of one letter, gives another key.
  EXPECT_FALSE(verify(hasher, QStringLiteral("passwd"), stored(2, "salt", key)));
  EXPECT_FALSE(verify(hasher, QStringLiteral("passwd"), stored(1, "salT", key)));
  // A key of another length never matches, even when it starts with the right bytes.
  EXPECT_FALSE(verify(hasher, QStringLiteral("passwd"), stored(1, "salt", kVectorKey64)));
  // The opposite case: 31 right bytes must not pass as a match either.
  EXPECT_FALSE(verify(hasher, QStringLiteral("passwd"), stored(1, "salt", key.left(31))));
}

TEST(PasswordHasherTest, StoredTextShape) {
  const PasswordHasher hasher(1'000);
  const QString text = awaitTask(hasher.hash(QStringLiteral("s3cret pass")));
  // 16 bytes of salt are 5 groups of 3 and one byte over, so 5 * 4 + 2 = 22 characters and "==".
  // 32 bytes of key are 10 groups and two bytes over, so 43 characters and one "=".
  static const QRegularExpression shape(
      QStringLiteral("^pbkdf2-sha256\\$1000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
  EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
  // section() counts from 0: the name is 0, the count 1, the salt 2 and the key 3.
  EXPECT_EQ(QByteArray::fromBase64(text.section(u'$', 2, 2).toLatin1()).size(), 16);
  EXPECT_EQ(QByteArray::fromBase64(text.section(u'$', 3, 3).toLatin1()).size(), 32);
}

TEST(PasswordHasherTest, FreshSaltEachTimeAndBothVerify) {
  const PasswordHasher hasher(1'000);
  // Non-ASCII goes in as UTF-8.
  const QString password = QStringLiteral("كلمة-Sécrète1");
  const QString first = awaitTask(hasher.hash(password));
  const QString second = awaitTask(hasher.hash(password));
  // Password and count are the same in both calls, so the texts can differ only through the salt.
  EXPECT_NE(first, second);
  EXPECT_TRUE(verify(hasher, password, first));
  EXPECT_TRUE(verify(hasher, password, second));
  // Accents count in a password: nothing folds "é" to "e" here, unlike in a search.
  EXPECT_FALSE(verify(hasher, QStringLiteral("كلمة-Secrete1"), first));
  // A null password is answered with false, not with an exception.
  EXPECT_FALSE(verify(hasher, QString(), first));
}

TEST(PasswordHasherTest, VerifiesAcrossIterationCounts) {
  const PasswordHasher pins(10'000);
  const PasswordHasher accounts(120'000);
  const QString pinHash = awaitTask(pins.hash(QStringLiteral("4821")));
  const QString accountHash = awaitTask(accounts.hash(QStringLiteral("abcdefg1")));
  EXPECT_TRUE(accountHash.startsWith(QStringLiteral("pbkdf2-sha256$120000$")));
  // Each hasher checks the text of the other, with the count read from that text. The count of a
  // hasher can therefore change without making the stored passwords unusable.
  EXPECT_TRUE(verify(accounts, QStringLiteral("4821"), pinHash));
  EXPECT_TRUE(verify(pins, QStringLiteral("abcdefg1"), accountHash));
  EXPECT_FALSE(verify(pins, QStringLiteral("4822"), pinHash));
}

TEST(PasswordHasherTest, WrongShapesAnswerFalse) {
  const PasswordHasher hasher(1'000);
  const QString good = awaitTask(hasher.hash(QStringLiteral("abcdefg1")));
  const QString salt = good.section(u'$', 2, 2);
  const QString key = good.section(u'$', 3, 3);
  // Salt and key stay genuine wherever they appear, so the rest of the text has to cause the
  // refusal. This matters most for "+1000" and " 1000": a lenient number parser would read 1000
  // from both, and the password would then match. The count of twenty nines does not fit in 64
  // bits and must not wrap round to a valid one.
  const QString texts[] = {
      QString(),
      good + QStringLiteral("$x"),
      QStringLiteral("pbkdf2-sha256$1000$") + salt,
      QStringLiteral("pbkdf2-sha512$1000$%1$%2").arg(salt, key),
      QStringLiteral("bcrypt$1000$%1$%2").arg(salt, key),
      QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(salt, key),
      QStringLiteral("pbkdf2-sha256$1000001$%1$%2").arg(salt, key),
      QStringLiteral("pbkdf2-sha256$99999999999999999999$%1$%2").arg(salt, key),
      QStringLiteral("pbkdf2-sha256$-5$%1$%2").arg(salt, key),
      QStringLiteral("pbkdf2-sha256$+1000$%1$%2").arg(salt, key),
      QStringLiteral("pbkdf2-sha256$ 1000$%1$%2").arg(salt, key),
      QStringLiteral("pbkdf2-sha256$$%1$%2").arg(salt, key),
  };
  // The unbroken text has to pass first, otherwise each false below could come from a wrong
  // password instead of the wrong shape.
  ASSERT_TRUE(verify(hasher, QStringLiteral("abcdefg1"), good));
  for (const QString& text : texts)
    EXPECT_FALSE(verify(hasher, QStringLiteral("abcdefg1"), text)) << text.toStdString();
}

TEST(PasswordHasherTest, SaltOrKeyThatIsNotBase64FailsTheTask) {
  const PasswordHasher hasher(1'000);
  const QString good = awaitTask(hasher.hash(QStringLiteral("abcdefg1")));
  const QString salt = good.section(u'$', 2, 2);
  const QString key = good.section(u'$', 3, 3);
  // In order: a character outside the alphabet, a character after the padding, a letter that is
  // not ASCII, and "-", which belongs to the URL-safe alphabet and not to the standard one.
  const QString texts[] = {
      QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(QStringLiteral("not*base64=="), key),
      QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(salt, key + QStringLiteral("A")),
      QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(salt, QStringLiteral("é") + key.mid(1)),
      QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(salt, QString(key).replace(u'=', u'-')),
  };
  for (const QString& text : texts)
    EXPECT_THROW(verify(hasher, QStringLiteral("abcdefg1"), text), FormatError) << text.toStdString();
}

TEST(PasswordHasherTest, HashRefusesACountThatVerifyWouldRefuse) {
  for (int iterations : {0, -1, PasswordHasher::maxIterations + 1}) {
    // Built outside EXPECT_THROW: the constructor takes a bad count without complaint, and the
    // error comes from hash() or its task.
    const PasswordHasher hasher(iterations);
    EXPECT_THROW(awaitTask(hasher.hash(QStringLiteral("abcdefg1"))), TracedError) << iterations;
  }
}

TEST(PasswordHasherTest, ProviderHashesAccountPasswordsWith120000Iterations) {
  ServiceContainer container;
  // Stored texts carry their own count, so the verifying tests would still pass if this number
  // changed.
  EXPECT_EQ(container.get(passwordHasherProvider).iterations, 120'000);
}

}  // namespace
