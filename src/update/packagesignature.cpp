/*
 * Holds one Ed25519 public key, parsed from PEM at construction, and checks package signatures
 * against it. A key that fails to parse, or is of another type, leaves the object empty, so hasKey
 * is false and verify refuses every package.
 */
#include "update/packagesignature.h"

#include "update/packagelayout.h"

#include <QCoreApplication>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

EVP_PKEY* readEd25519Key(const QByteArray& pem)
{
    if (pem.isEmpty())
        return nullptr;
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    if (!bio)
        return nullptr;
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return key;
}

} // namespace

void PackageSignature::KeyDeleter::operator()(EVP_PKEY* pkey) const
{
    EVP_PKEY_free(pkey);
}

PackageSignature::PackageSignature(const QByteArray& publicKeyPem)
    : key(readEd25519Key(publicKeyPem))
{
}

PackageSignature::~PackageSignature() = default;

bool PackageSignature::hasKey() const
{
    return key != nullptr;
}

bool PackageSignature::verify(const QByteArray& package) const
{
    using namespace PackageLayout;
    // A package of at least 64 bytes holds the whole signature; one of exactly 64 bytes verifies
    // an empty message. The context is freed on both outcomes.
    if (!key || package.size() < signedOffset)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(package.constData());
    // Ed25519 is one-shot: no digest is named and the whole message is passed at once.
    const bool valid =
        EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context, bytes + signatureOffset, signatureLength,
                            bytes + signedOffset, size_t(package.size() - signedOffset))
               == 1;
    EVP_MD_CTX_free(context);
    return valid;
}

QString PackageSignature::defaultKeyPath()
{
    // The path follows the executable's folder, not the working directory.
    return QCoreApplication::applicationDirPath()
           + QStringLiteral("/Resources/profiles/update_key.pem");
}

QByteArray PackageSignature::readKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
