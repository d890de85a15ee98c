#pragma once
// Signs update packages with an Ed25519 private key (PEM, PKCS#8).
#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

class PackageSigner
{
public:
    explicit PackageSigner(const QByteArray& privateKeyPem);
    ~PackageSigner();
    PackageSigner(const PackageSigner&) = delete;
    PackageSigner& operator=(const PackageSigner&) = delete;

    static QByteArray readKeyFile(const QString& path);
    // A fresh key pair as PEM texts; false when OpenSSL cannot make one.
    static bool generateKeyPair(QByteArray& privateKeyPem, QByteArray& publicKeyPem);

    bool hasKey() const;
    // The 64-byte signature of message; empty on failure.
    QByteArray sign(const QByteArray& message) const;

private:
    struct KeyDeleter {
        void operator()(EVP_PKEY* key) const;
    };
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
};
