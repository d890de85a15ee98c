#pragma once
// Checks the Ed25519 signature in the first 64 bytes of a package against the configured
// public key. The signature covers the bytes from offset 64 to the end of the file.
#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

class PackageSignature
{
public:
    // publicKeyPem: a PEM "PUBLIC KEY" holding an Ed25519 key.
    explicit PackageSignature(const QByteArray& publicKeyPem);
    ~PackageSignature();
    PackageSignature(const PackageSignature&) = delete;
    PackageSignature& operator=(const PackageSignature&) = delete;

    bool hasKey() const;
    bool verify(const QByteArray& package) const;

    // The program's default key file: appDir + "Resources/profiles/update_key.pem".
    static QString defaultKeyPath();
    // The key file's bytes; empty when it cannot be read.
    static QByteArray readKeyFile(const QString& path = defaultKeyPath());

private:
    struct KeyDeleter {
        void operator()(EVP_PKEY* key) const;
    };
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
};
