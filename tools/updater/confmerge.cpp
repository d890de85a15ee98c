#include "confmerge.h"

#include "documents/checkedwrite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

namespace {

// What tells one element from its siblings of the same name.
const char* keyOf(const pugi::xml_node& node)
{
    for (const char* attribute : {"deviceId", "name"}) {
        if (node.attribute(attribute))
            return attribute;
    }
    return nullptr;
}

int placeAmongEqualNames(const pugi::xml_node& node)
{
    int place = 0;
    for (pugi::xml_node before = node.previous_sibling(node.name()); before;
         before = before.previous_sibling(node.name()))
        ++place;
    return place;
}

bool sameKey(const pugi::xml_node& a, const pugi::xml_node& b, const char* key)
{
    return std::strcmp(a.attribute(key).value(), b.attribute(key).value()) == 0;
}

// True when some element of newer's parent with candidate's name carries candidate's key
// value: candidate is then that element's counterpart, not a renamed one.
bool keyStillShipped(const pugi::xml_node& newerParent, const pugi::xml_node& candidate,
                     const char* key)
{
    for (pugi::xml_node shipped = newerParent.child(candidate.name()); shipped;
         shipped = shipped.next_sibling(candidate.name())) {
        if (sameKey(shipped, candidate, key))
            return true;
    }
    return false;
}

// The element of user that stands for newer's child, paired from the user's side: the user's
// element with the same name and identifying attribute value; else, when the release renamed
// that value, the user's element at the same place among equal names whose value the release
// no longer ships (*renamed is set then; names only); else, for elements without an identifying attribute,
// the one at the same place.
pugi::xml_node counterpart(const pugi::xml_node& user, const pugi::xml_node& child, bool* renamed)
{
    *renamed = false;
    const char* key = keyOf(child);
    const int place = placeAmongEqualNames(child);
    pugi::xml_node atPlace;
    int seen = 0;
    for (pugi::xml_node candidate = user.child(child.name()); candidate;
         candidate = candidate.next_sibling(child.name()), ++seen) {
        if (key && candidate.attribute(key) && sameKey(candidate, child, key))
            return candidate;
        if (seen == place)
            atPlace = candidate;
    }
    if (!atPlace)
        return pugi::xml_node();
    if (!key)
        return atPlace;
    // A device's id names hardware and is never renamed: an element of another id is the
    // user's own device, not a renamed one.
    if (std::strcmp(key, "name") == 0 && atPlace.attribute(key)
        && !keyStillShipped(child.parent(), atPlace, key)) {
        *renamed = true;
        return atPlace;
    }
    return pugi::xml_node();
}

bool mergeInto(pugi::xml_node user, const pugi::xml_node& newer)
{
    bool changed = false;
    for (const pugi::xml_attribute& attribute : newer.attributes()) {
        if (!user.attribute(attribute.name())) {
            user.append_attribute(attribute.name()).set_value(attribute.value());
            changed = true;
        }
    }
    for (const pugi::xml_node& child : newer.children()) {
        if (child.type() != pugi::node_element)
            continue;
        bool renamed = false;
        if (pugi::xml_node mine = counterpart(user, child, &renamed)) {
            if (renamed) {
                // The release renamed the element: readers look for the new value.
                const char* key = keyOf(child);
                mine.attribute(key).set_value(child.attribute(key).value());
                changed = true;
            }
            changed = mergeInto(mine, child) || changed;
        } else {
            user.append_copy(child);
            changed = true;
        }
    }
    return changed;
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// "<name>.<date-time with milliseconds>.bak", with "-2", "-3"... when a backup of that name
// exists already: every merge keeps its own backup, also two in the same moment.
QString backupName(const QString& userPath)
{
    const QString stem = userPath + QLatin1Char('.')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = stem + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bak");
    return name;
}

// The two writes of a merge, the user's old file kept, then the merged one put in its place, go
// through the checked write: a full disk or an I/O error fails there instead of leaving an empty
// file.
platform::FileOutcome writeBackup(const QString& path, const QByteArray& bytes)
{
    return CheckedWrite::replace(path, bytes);
}

platform::FileOutcome writeMerged(const QString& path, const QByteArray& bytes)
{
    return CheckedWrite::replace(path, bytes);
}

} // namespace

std::optional<QByteArray> ConfMerge::merge(const QByteArray& user, const QByteArray& newer)
{
    pugi::xml_document mine;
    pugi::xml_document theirs;
    // The user's comments, declaration and processing instructions stay where they are.
    const unsigned userParsing = pugi::parse_default | pugi::parse_comments
                                 | pugi::parse_declaration | pugi::parse_pi | pugi::parse_doctype;
    if (!mine.load_buffer(user.constData(), size_t(user.size()), userParsing)
        || !theirs.load_buffer(newer.constData(), size_t(newer.size())))
        return std::nullopt;
    const pugi::xml_node myRoot = mine.document_element();
    const pugi::xml_node theirRoot = theirs.document_element();
    if (!myRoot || !theirRoot || std::strcmp(myRoot.name(), theirRoot.name()) != 0)
        return std::nullopt;
    if (!mergeInto(myRoot, theirRoot))
        return user;
    std::ostringstream text;
    mine.save(text);
    return QByteArray::fromStdString(text.str());
}

bool ConfMerge::mergeFile(const QString& newerPath, const QString& userPath, QString* error)
{
    const std::optional<QByteArray> user = readAll(userPath);
    const std::optional<QByteArray> newer = readAll(newerPath);
    if (!user || !newer)
        return fail(error, QStringLiteral("cannot read '%1' or '%2'").arg(userPath, newerPath));
    const std::optional<QByteArray> merged = merge(*user, *newer);
    if (!merged)
        return fail(error, QStringLiteral("'%1' or '%2' is no configuration").arg(userPath, newerPath));
    if (*merged == *user)
        return true;
    const QString kept = backupName(userPath);
    const platform::FileOutcome backup = writeBackup(kept, *user);
    if (!backup.ok())
        return fail(error, QStringLiteral("cannot keep '%1' as '%2': %3").arg(userPath, kept, backup.error));
    const platform::FileOutcome target = writeMerged(userPath, *merged);
    if (!target.ok())
        return fail(error, QStringLiteral("cannot write '%1': %2").arg(userPath, target.error));
    return true;
}
