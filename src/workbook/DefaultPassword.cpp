/*
 * Derives the key an encrypted workbook would have under Excel's default password and tests it
 * against the verifier stored in the file; the document's contents are not touched.
 * opensBiffFile() and opensPackage() choose a scheme by its version numbers. The scheme's helper
 * hashes salt and password into a key, decrypts the verifier and its hash, and compares. Data that
 * is too short or names another scheme gives false, not an error. Both entry points call
 * initCrypto() first, because the helpers use libgcrypt without setting it up.
 */
#include "DefaultPassword.h"

#include <QXmlStreamReader>
#include <QtEndian>
#include <gcrypt.h>
#include <optional>

namespace {

const QString defaultPassword = QStringLiteral("VelvetSweatshop");

// The static initializer runs once, even when several threads arrive together. If the program has
// already initialized libgcrypt, its settings are left as they are.
void initCrypto()
{
    static const bool done = [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    Q_UNUSED(done);
}

// UTF-16LE without a terminator, the form all four schemes hash: 15 characters give 30 bytes.
QByteArray passwordBytes()
{
    QByteArray bytes(defaultPassword.size() * 2, '\0');
    qToLittleEndian<quint16>(defaultPassword.utf16(), defaultPassword.size(), bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray hash(int algorithm, const QByteArray& data)
{
    QByteArray digest(int(gcry_md_get_algo_dlen(algorithm)), '\0');
    gcry_md_hash_buffer(algorithm, digest.data(), data.constData(), size_t(data.size()));
    return digest;
}

// Decrypts data in place; false when the cipher refuses the key or the data.
bool decrypt(int algorithm, int mode, const QByteArray& key, const QByteArray& iv, QByteArray& data)
{
    gcry_cipher_hd_t cipher = nullptr;
    if (gcry_cipher_open(&cipher, algorithm, mode, 0))
        return false;
    // Each step runs only if the one before it succeeded, and the handle is closed either way.
    bool done = !gcry_cipher_setkey(cipher, key.constData(), size_t(key.size()));
    // An empty iv stands for a mode that takes none: the RC4 stream and ECB.
    if (done && !iv.isEmpty())
        done = !gcry_cipher_setiv(cipher, iv.constData(), size_t(iv.size()));
    done = done && !gcry_cipher_decrypt(cipher, data.data(), size_t(data.size()), nullptr, 0);
    gcry_cipher_close(cipher);
    return done;
}

// A read past the end gives 0, which cryptoApiVerifier() then refuses as a header size or salt
// size.
quint32 at(const QByteArray& data, qsizetype offset)
{
    return offset + 4 <= data.size() ? qFromLittleEndian<quint32>(data.constData() + offset) : 0;
}

// RC4 with a verifier and its hash: the hash of the decrypted verifier matches.
bool rc4Verifies(const QByteArray& key, const QByteArray& verifier, const QByteArray& verifierHash,
                 int hashAlgorithm)
{
    // Verifier and hash are decrypted in one go because the RC4 key stream runs on from one into
    // the other; a second call would start it afresh and garble the hash.
    QByteArray both = verifier + verifierHash;
    if (!decrypt(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key, {}, both))
        return false;
    return hash(hashAlgorithm, both.left(verifier.size())) ==
           both.mid(verifier.size(), gcry_md_get_algo_dlen(hashAlgorithm));
}

// RC4 of Office 97-2003: MD5 over the password and the salt, block 0's key.
bool rc4Opens(const QByteArray& record)
{
    // Six bytes of type and version come first, then salt, verifier and verifier hash with 16
    // bytes each.
    if (record.size() < 6 + 48)
        return false;
    const QByteArray salt = record.mid(6, 16);
    const QByteArray truncated = hash(GCRY_MD_MD5, passwordBytes()).left(5);
    // Five bytes of password hash and 16 of salt, repeated 16 times, make 336 bytes to hash. Again
    // only five bytes of the result go on into the key.
    const QByteArray intermediate =
        hash(GCRY_MD_MD5, QByteArray(truncated + salt).repeated(16)).left(5);
    const QByteArray key = hash(GCRY_MD_MD5, intermediate + u32(0));
    return rc4Verifies(key, record.mid(22, 16), record.mid(38, 16), GCRY_MD_MD5);
}

// The encryption header and verifier of CryptoAPI and of standard .xlsx encryption, from
// offset (their flags); the header gives the key size.
struct CryptoApiVerifier
{
    // May be 0, which cryptoApiRc4Opens() reads as 40 bits and standardOpens() refuses.
    quint32 keyBits = 0;
    QByteArray salt;
    QByteArray verifier;
    QByteArray verifierHash;
};

// From offset on lie the flags, the header size, the header, then salt size (4 bytes), salt (16),
// verifier (16), hash size (4) and the hash. With offset 6 and a header of 100 bytes the salt size
// is at 114. Nothing is returned when a part is cut off or the salt is not 16 bytes long.
std::optional<CryptoApiVerifier> cryptoApiVerifier(const QByteArray& data, qsizetype offset)
{
    const quint32 headerSize = at(data, offset + 4);
    const qsizetype verifier = offset + 8 + qsizetype(headerSize);
    if (headerSize < 32 || verifier + 40 > data.size())
        return std::nullopt;
    CryptoApiVerifier result;
    result.keyBits = at(data, offset + 8 + 16);
    const quint32 saltSize = at(data, verifier);
    if (saltSize != 16)
        return std::nullopt;
    result.salt = data.mid(verifier + 4, 16);
    result.verifier = data.mid(verifier + 20, 16);
    const quint32 hashSize = at(data, verifier + 36);
    // AES keeps a 20-byte SHA-1 hash in two whole blocks, so at least 32 bytes are asked for.
    // mid() gives fewer where the data ends, as it may with RC4, and only less than hashSize is
    // refused.
    result.verifierHash = data.mid(verifier + 40, std::max<qsizetype>(hashSize, 32));
    if (result.verifierHash.size() < qsizetype(hashSize))
        return std::nullopt;
    return result;
}

bool cryptoApiRc4Opens(const QByteArray& record)
{
    // The flags follow the 16-bit type and the two version words, 6 bytes in.
    const std::optional<CryptoApiVerifier> found = cryptoApiVerifier(record, 6);
    if (!found)
        return false;
    const QByteArray h0 = hash(GCRY_MD_SHA1, found->salt + passwordBytes());
    const quint32 keyBits = found->keyBits == 0 ? 40 : found->keyBits;
    QByteArray key = hash(GCRY_MD_SHA1, h0 + u32(0)).left(int(keyBits / 8));
    if (keyBits == 40)
        key.append(11, '\0'); // a 40-bit key is used as 128 bits, zero-padded
    return rc4Verifies(key, found->verifier, found->verifierHash.left(20), GCRY_MD_SHA1);
}

// Standard encryption of an .xlsx: AES-ECB, SHA-1 applied 50,000 times.
bool standardOpens(const QByteArray& info)
{
    // Here only the two version words come before the flags.
    const std::optional<CryptoApiVerifier> found = cryptoApiVerifier(info, 4);
    if (!found || (found->keyBits != 128 && found->keyBits != 192 && found->keyBits != 256))
        return false;
    QByteArray h = hash(GCRY_MD_SHA1, found->salt + passwordBytes());
    for (quint32 i = 0; i < 50'000; ++i)
        h = hash(GCRY_MD_SHA1, u32(i) + h);
    // The block number goes in after the loop; the verifier uses block 0.
    h = hash(GCRY_MD_SHA1, h + u32(0));
    // h has 20 bytes, so the other 44 of each pad keep their fill value. The two digests joined
    // give 40 bytes, enough for the 32 of a 256-bit key.
    QByteArray inner(64, '\x36');
    QByteArray outer(64, '\x5C');
    for (int i = 0; i < h.size(); ++i) {
        inner[i] = char(inner[i] ^ h[i]);
        outer[i] = char(outer[i] ^ h[i]);
    }
    const QByteArray key = QByteArray(hash(GCRY_MD_SHA1, inner) + hash(GCRY_MD_SHA1, outer))
                               .left(int(found->keyBits / 8));
    const int cipher = found->keyBits == 128   ? GCRY_CIPHER_AES128
                       : found->keyBits == 192 ? GCRY_CIPHER_AES192
                                               : GCRY_CIPHER_AES256;
    QByteArray verifier = found->verifier;
    // ECB needs whole 16-byte blocks, so 32 bytes are decrypted although only the first 20 are
    // compared.
    QByteArray verifierHash = found->verifierHash.left(32);
    if (!decrypt(cipher, GCRY_CIPHER_MODE_ECB, key, {}, verifier) ||
        !decrypt(cipher, GCRY_CIPHER_MODE_ECB, key, {}, verifierHash)) {
        return false;
    }
    return hash(GCRY_MD_SHA1, verifier) == verifierHash.left(20);
}

// Agile encryption of an .xlsx: an XML description; the password's key encryptor holds the
// verifier, AES-CBC with a hash applied spinCount times.
bool agileOpens(const QByteArray& info)
{
    // The XML starts after the two version words and four more bytes.
    QXmlStreamReader xml(info.mid(8));
    while (!xml.atEnd()) {
        // The namespace is checked as well as the name, so that only a key encryptor for passwords
        // is taken.
        if (xml.readNext() != QXmlStreamReader::StartElement ||
            xml.name() != QLatin1String("encryptedKey") ||
            !xml.namespaceUri().endsWith(QLatin1String("keyEncryptor/password"))) {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const auto base64 = [&](const char* name) {
            return QByteArray::fromBase64(a.value(QLatin1String(name)).toLatin1());
        };
        const QString hashName = a.value(QLatin1String("hashAlgorithm")).toString();
        const int algorithm = hashName == QLatin1String("SHA512")   ? GCRY_MD_SHA512
                              : hashName == QLatin1String("SHA384") ? GCRY_MD_SHA384
                              : hashName == QLatin1String("SHA256") ? GCRY_MD_SHA256
                              : hashName == QLatin1String("SHA1")   ? GCRY_MD_SHA1
                                                                    : 0;
        const int keyBits = a.value(QLatin1String("keyBits")).toInt();
        const int cipher = keyBits == 128   ? GCRY_CIPHER_AES128
                           : keyBits == 192 ? GCRY_CIPHER_AES192
                           : keyBits == 256 ? GCRY_CIPHER_AES256
                                            : 0;
        const quint32 spinCount = a.value(QLatin1String("spinCount")).toUInt();
        const QByteArray salt = base64("saltValue");
        // spinCount sets how many hashes are run, so the cap bounds the time one file can take.
        // The salt's first 16 bytes serve as the IV, hence its minimum length.
        if (algorithm == 0 || cipher == 0 || spinCount > 1'000'000 || salt.size() < 16 ||
            a.value(QLatin1String("cipherChaining")) != QLatin1String("ChainingModeCBC")) {
            return false;
        }
        QByteArray h = hash(algorithm, salt + passwordBytes());
        for (quint32 i = 0; i < spinCount; ++i)
            h = hash(algorithm, u32(i) + h);
        // The block constant hashed after h gives each of the two values its own key. A digest
        // shorter than the key is filled up with 0x36: SHA-1's 20 bytes get 12 more for AES-256.
        const auto keyFor = [&](const char* block) {
            QByteArray key = hash(algorithm, h + QByteArray(block, 8)).left(keyBits / 8);
            if (key.size() < keyBits / 8)
                key.append(keyBits / 8 - key.size(), '\x36');
            return key;
        };
        const QByteArray iv = salt.left(16);
        QByteArray input = base64("encryptedVerifierHashInput");
        QByteArray value = base64("encryptedVerifierHashValue");
        if (input.isEmpty() || value.isEmpty() || input.size() % 16 || value.size() % 16 ||
            !decrypt(cipher, GCRY_CIPHER_MODE_CBC, keyFor("\xFE\xA7\xD2\x76\x3B\x4B\x9E\x79"), iv,
                     input) ||
            !decrypt(cipher, GCRY_CIPHER_MODE_CBC, keyFor("\xD7\xAA\x0F\x6D\x30\x61\x34\x4E"), iv,
                     value)) {
            return false;
        }
        // The decrypted input may end in padding, so only as many bytes as the salt has are
        // hashed.
        const QByteArray digest = hash(algorithm, input.left(salt.size()));
        // The stored hash may be padded too: 20 bytes of SHA-1 take up 32. A value shorter than
        // the digest does not match.
        return value.left(digest.size()) == digest;
    }
    // Reached when no password encryptor turned up, also when malformed XML ended the loop.
    return false;
}

} // namespace

namespace DefaultPassword {

// Type 1 with version 1.1 is plain RC4, and versions 2.2, 3.2 and 4.2 are CryptoAPI. The size
// check covers just the three words read here; the helpers check the rest.
bool opensBiffFile(const QByteArray& filePass)
{
    initCrypto();
    if (filePass.size() < 6 || qFromLittleEndian<quint16>(filePass.constData()) != 1)
        return false; // XOR obfuscation, or no RC4 at all
    const quint16 major = qFromLittleEndian<quint16>(filePass.constData() + 2);
    const quint16 minor = qFromLittleEndian<quint16>(filePass.constData() + 4);
    if (major == 1 && minor == 1)
        return rc4Opens(filePass);
    if (major >= 2 && major <= 4 && minor == 2)
        return cryptoApiRc4Opens(filePass);
    return false;
}

// Version 4.4 is agile encryption, 3.2 and 4.2 are standard, so the minor number has to be tested
// along with the major.
bool opensPackage(const QByteArray& encryptionInfo)
{
    initCrypto();
    if (encryptionInfo.size() < 8)
        return false;
    const quint16 major = qFromLittleEndian<quint16>(encryptionInfo.constData());
    const quint16 minor = qFromLittleEndian<quint16>(encryptionInfo.constData() + 2);
    if (major == 4 && minor == 4)
        return agileOpens(encryptionInfo);
    if ((major == 3 || major == 4) && minor == 2)
        return standardOpens(encryptionInfo);
    return false;
}

QString message(const QString& fileName)
{
    return QStringLiteral(
               "El libro \"%1\" está cifrado, aunque Excel y LibreOffice lo abren sin "
               "pedir contraseña (usa la contraseña predeterminada de Excel); ábralo "
               "en uno de ellos, guárdelo de nuevo sin protección y vuelva a intentarlo.")
        .arg(fileName);
}

} // namespace DefaultPassword
