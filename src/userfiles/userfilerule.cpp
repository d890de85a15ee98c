/*
 * Classifies a relative path into one of four kinds. That kind, together with whether the user and
 * the incoming files already have a copy, decides the path an incoming file is written to. kindOf
 * refuses unsafe paths first, so every later rule sees only plain forward-slash paths.
 */
#include "userfiles/userfilerule.h"

#include "userfiles/versionrecord.h"

#include <QStringList>

namespace {

const QString confPath = QStringLiteral("Resources/profiles/conf.xml");
const QString documentsFolder = QStringLiteral("view/xml/");
const QString xmlSuffix = QStringLiteral(".xml");
const QString defaultSuffix = QStringLiteral(".default.xml");

bool isSafeRelative(const QString& relative)
{
    // Rejects an empty path, a leading "/", any backslash and any empty, "." or ".." part, for
    // example "a//b.xml", "a/../b" or a trailing "/".
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')))
        return false;
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

UserFileRule::Kind UserFileRule::kindOf(const QString& relative)
{
    // Never is tested first, so "view/xml/history/x.xml" stays Never even though it would match
    // the document rule below.
    if (!isSafeRelative(relative) || relative == VersionRecord::relativePath()
        || relative.startsWith(QLatin1String("tupdates/"))
        || relative.startsWith(documentsFolder + QStringLiteral("history/")))
        return Kind::Never;
    if (relative == confPath)
        return Kind::Settings;
    if (relative.startsWith(documentsFolder) && relative.size() > documentsFolder.size()
        && relative.endsWith(xmlSuffix, Qt::CaseInsensitive)
        && !relative.endsWith(defaultSuffix, Qt::CaseInsensitive))
        return Kind::User;
    return Kind::Program;
}

QString UserFileRule::targetOf(const QString& relative, bool userHasIt, bool incomingHasDefault)
{
    switch (kindOf(relative)) {
    case Kind::Never:
        return QString();
    case Kind::Settings:
        return userHasIt ? QString() : relative;
    case Kind::User:
        if (!userHasIt)
            return relative;
        return incomingHasDefault ? QString() : defaultNameOf(relative);
    case Kind::Program:
        break;
    }
    return relative;
}

QString UserFileRule::defaultNameOf(const QString& relative)
{
    if (!relative.endsWith(xmlSuffix, Qt::CaseInsensitive))
        return relative + defaultSuffix;
    // The suffix is cut by length, so "view/xml/A.XML" gives "view/xml/A.default.xml". A name
    // without ".xml", such as "notes.txt", gives "notes.txt.default.xml".
    return relative.left(relative.size() - xmlSuffix.size()) + defaultSuffix;
}

QString UserFileRule::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Program:
        return QStringLiteral("program");
    case Kind::User:
        return QStringLiteral("user");
    case Kind::Settings:
        return QStringLiteral("settings");
    case Kind::Never:
        return QStringLiteral("never");
    }
    return QString();
}
