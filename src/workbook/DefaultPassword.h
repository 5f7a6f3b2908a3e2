#pragma once

#include <QByteArray>
#include <QString>

// Tells whether an encrypted workbook is encrypted with Excel's default password
// ("VelvetSweatshop"), which Excel and LibreOffice try before asking for one: such a file opens
// without a password there. Checks the password verifier the file carries, as the open Office
// cryptography specification describes it, with libgcrypt's hashes and ciphers.
namespace DefaultPassword {

// The data of a BIFF8 FILEPASS record: RC4 or RC4 CryptoAPI.
bool opensBiffFile(const QByteArray& filePass);
// The EncryptionInfo stream of an encrypted .xlsx: standard or agile encryption.
bool opensPackage(const QByteArray& encryptionInfo);

// The message for such a file.
QString message(const QString& fileName);

} // namespace DefaultPassword
