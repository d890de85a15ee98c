#pragma once
// Byte layout of an update package file (offsets from the start of the file).
//
//   0   64  Ed25519 signature of the bytes from 64 to the end of the file
//   64  64  descriptor, covered by the signature: magic, the package kind, the package version
//   128 20  SHA-1 digest of the bytes from 148 to the end of the file
//   148 5   LZMA properties (lc/lp/pb byte, 32-bit little-endian dictionary size)
//   153 4   size of the decompressed payload, 32-bit signed little-endian
//   157 ... raw LZMA stream of the payload
//
// The payload is a QDataStream (version 14): version string, 32-bit file count, then per file
// its name (string), size (32-bit) and content (byte array).
#include <QDataStream>

namespace PackageLayout {

constexpr int signatureOffset = 0;
constexpr int signatureLength = 64;
constexpr int signedOffset = 64;  // the signature covers everything from here on

constexpr int descriptorOffset = 64;
constexpr int descriptorLength = 64;
constexpr char descriptorMagic[] = "ZQA300PK";  // 8 bytes at the descriptor's start
constexpr int descriptorMagicLength = 8;
constexpr int descriptorKindOffset = descriptorOffset + descriptorMagicLength;
constexpr int descriptorKindLength = 16;  // ASCII kind, zero-padded
constexpr int descriptorVersionOffset = descriptorKindOffset + descriptorKindLength;
constexpr int descriptorVersionLength = 32;  // ASCII version, zero-padded

constexpr int hashOffset = 128;
constexpr int hashLength = 20;
constexpr int hashedOffset = 148;  // the digest covers everything from here on

constexpr int propertiesOffset = 148;
constexpr int propertiesLength = 5;
constexpr int payloadSizeOffset = 153;
constexpr int streamOffset = 157;

constexpr int minimumPackageSize = 158;
// Largest decompressed payload accepted; the whole payload is held in memory while unpacking.
constexpr qint32 maximumPayloadSize = 1024 * 1024 * 1024;

constexpr int payloadStreamVersion = QDataStream::Qt_5_1;  // 14

} // namespace PackageLayout
