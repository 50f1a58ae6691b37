#include "core/security/password_hasher.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QLibrary>
#include <QtCore/QStringList>

#include <QCoro/QCoroFuture>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <optional>

#include "core/text/text.h"

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// The four calls of libcrypto that hashing needs. The library is opened at the first hash (on
// the worker that derives it), not with the application: binding its thousands of symbols would
// cost every start-up several milliseconds, and nothing is hashed before the first screen is up.
struct Crypto {
  decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&RAND_bytes) randomBytes = nullptr;
  decltype(&CRYPTO_memcmp) equal = nullptr;
};

// Null when the library or one of its calls is missing.
const Crypto* crypto() {
  static const Crypto loaded = [] {
    Crypto calls;
#ifdef Q_OS_WIN
    QLibrary library(QStringLiteral("libcrypto-3-x64"));
#else
    QLibrary library(QStringLiteral("crypto"), 3);
#endif
    // It stays loaded for the rest of the process (QLibrary does not unload on destruction).
    if (!library.load()) return calls;
    calls.pbkdf2 = reinterpret_cast<decltype(calls.pbkdf2)>(library.resolve("PKCS5_PBKDF2_HMAC"));
    calls.sha256 = reinterpret_cast<decltype(calls.sha256)>(library.resolve("EVP_sha256"));
    calls.randomBytes = reinterpret_cast<decltype(calls.randomBytes)>(library.resolve("RAND_bytes"));
    calls.equal = reinterpret_cast<decltype(calls.equal)>(library.resolve("CRYPTO_memcmp"));
    return calls;
  }();
  if (!loaded.pbkdf2 || !loaded.sha256 || !loaded.randomBytes || !loaded.equal) return nullptr;
  return &loaded;
}

// What the worker gives back: the salt it used and the key, or why there is none.
struct Derivation {
  QByteArray salt;
  QByteArray key;
  const char* failure = nullptr;
};

// Runs on the worker: only these values go in and only the salt and the key come back. Without
// a salt, a fresh one is drawn.
Derivation derive(QByteArray password, std::optional<QByteArray> salt, int iterations) {
  Derivation out;
  const Crypto* calls = crypto();
  if (!calls) {
    out.failure = "the crypto library (libcrypto 3) could not be loaded";
    return out;
  }
  if (!salt) {
    QByteArray fresh(kSaltBytes, Qt::Uninitialized);
    if (calls->randomBytes(reinterpret_cast<unsigned char*>(fresh.data()), kSaltBytes) != 1) {
      out.failure = "no random bytes for a salt";
      return out;
    }
    salt = std::move(fresh);
  }
  QByteArray key(kKeyBytes, Qt::Uninitialized);
  if (password.size() > INT_MAX || salt->size() > INT_MAX ||
      calls->pbkdf2(password.constData(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt->constData()), static_cast<int>(salt->size()),
                    iterations, calls->sha256(), kKeyBytes, reinterpret_cast<unsigned char*>(key.data())) != 1) {
    out.failure = "the key derivation failed";
    return out;
  }
  out.salt = std::move(*salt);
  out.key = std::move(key);
  return out;
}

QCoro::Task<Derivation> deriveKey(QByteArray password, std::optional<QByteArray> salt, int iterations) {
  QFuture<Derivation> future = QtConcurrent::run(derive, std::move(password), std::move(salt), iterations);
  // Awaited as a plain future: a cancelled one (the pool shutting down) has no result to read.
  co_await QFuture<void>(future);
  if (future.isCanceled() || future.resultCount() < 1) throw TracedError("the key derivation did not run");
  Derivation derived = future.result();
  if (derived.failure) throw TracedError(derived.failure);
  co_return derived;
}

QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

QByteArray fromBase64(const QString& text, const char* what) {
  auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) throw FormatError(what);
  return std::move(decoded.decoded);
}

bool isAcceptedCount(int iterations) { return iterations >= 1 && iterations <= PasswordHasher::maxIterations; }

}  // namespace

QCoro::Task<QString> PasswordHasher::hash(QString password) const {
  // Read before the first suspension: the hasher need not outlive the task.
  const int count = iterations;
  // A hash that verify would refuse must never be stored.
  if (!isAcceptedCount(count)) throw TracedError("the hasher's iteration count is out of range");

  const Derivation derived = co_await deriveKey(password.toUtf8(), std::nullopt, count);
  co_return kScheme + u'$' + QString::number(count) + u'$' + base64(derived.salt) + u'$' + base64(derived.key);
}

QCoro::Task<bool> PasswordHasher::verify(QString password, QString stored) const {
  const QStringList parts = stored.split(u'$');
  if (parts.size() != 4 || parts[0] != kScheme || !isAsciiDigits(parts[1])) co_return false;
  bool ok = false;
  const int count = parts[1].toInt(&ok);
  if (!ok || !isAcceptedCount(count)) co_return false;

  const QByteArray salt = fromBase64(parts[2], "the stored salt is not Base64");
  const QByteArray expected = fromBase64(parts[3], "the stored key is not Base64");

  const QByteArray derived = (co_await deriveKey(password.toUtf8(), salt, count)).key;
  // The library is open: the derivation needed it.
  co_return derived.size() == expected.size() &&
      crypto()->equal(derived.constData(), expected.constData(), static_cast<size_t>(derived.size())) == 0;
}

const Provider<PasswordHasher> passwordHasherProvider{
    "passwordHasherProvider", [](ServiceContainer&) { return std::make_shared<PasswordHasher>(120'000); }};
