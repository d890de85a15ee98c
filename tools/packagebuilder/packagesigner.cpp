/*
 * Wraps OpenSSL's Ed25519 support for signing packages. The constructor parses a PEM private key
 * into an owned EVP_PKEY, which is null when the text is empty, does not parse or is not Ed25519.
 * sign produces a 64-byte signature with that key and returns empty when there is none. The static
 * helpers read a key file and generate a new pair as PEM texts.
 */
#include "packagesigner.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// Parses the PEM text through a read-only memory BIO. A key of any type other than Ed25519 is
// freed and reported as null, so a signer never holds an RSA or EC key.
EVP_PKEY* readPrivateKey(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    if (!bio)
        return nullptr;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return key;
}

// Copies what a memory BIO holds into a QByteArray, since the BIO's own buffer goes away when the
// BIO is freed.
QByteArray bioContents(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(length));
}

} // namespace

void PackageSigner::KeyDeleter::operator()(EVP_PKEY* pkey) const
{
    EVP_PKEY_free(pkey);
}

PackageSigner::PackageSigner(const QByteArray& privateKeyPem)
    : key(privateKeyPem.isEmpty() ? nullptr : readPrivateKey(privateKeyPem))
{
}

PackageSigner::~PackageSigner() = default;

QByteArray PackageSigner::readKeyFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PackageSigner::generateKeyPair(QByteArray& privateKeyPem, QByteArray& publicKeyPem)
{
    EVP_PKEY* pair = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!pair)
        return false;
    BIO* privateOut = BIO_new(BIO_s_mem());
    BIO* publicOut = BIO_new(BIO_s_mem());
    // The chain stops at the first failing step. The out-parameters are assigned only when both
    // PEM texts were written, so a caller's arrays stay as they were when the result is false.
    const bool written =
        privateOut && publicOut
        && PEM_write_bio_PrivateKey(privateOut, pair, nullptr, nullptr, 0, nullptr, nullptr) == 1
        && PEM_write_bio_PUBKEY(publicOut, pair) == 1;
    if (written) {
        privateKeyPem = bioContents(privateOut);
        publicKeyPem = bioContents(publicOut);
    }
    BIO_free(privateOut);
    BIO_free(publicOut);
    EVP_PKEY_free(pair);
    return written;
}

bool PackageSigner::hasKey() const
{
    return key != nullptr;
}

QByteArray PackageSigner::sign(const QByteArray& message) const
{
    if (!key)
        return QByteArray();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context)
        return QByteArray();
    // Ed25519 signs the whole message in one EVP_DigestSign call, with no separate digest (the
    // null digest in init). The buffer has the fixed 64-byte size, and length goes in as its
    // capacity and comes back as the number of bytes written.
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    const bool signedOk =
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()))
               == 1;
    EVP_MD_CTX_free(context);
    // Any length other than exactly 64 counts as a failure, like a failed call.
    return signedOk && length == 64 ? signature : QByteArray();
}
