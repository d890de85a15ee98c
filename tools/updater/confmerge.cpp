/*
 * Merges a newer configuration into the user's with pugixml. merge parses both documents and
 * requires their root elements to share a name. mergeInto then walks the newer tree and adds the
 * attributes and elements the user's tree lacks, pairing elements through counterpart and keyOf.
 * mergeFile reads both files, and only when the merge changed something writes a timestamped
 * backup of the user's bytes and then the merged document, each through CheckedWrite.
 */
#include "confmerge.h"

#include "documents/checkedwrite.h"

#include <QDateTime>
#include <QFile>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

namespace {

// What tells one element from its siblings of the same name.
const char* keyOf(const pugi::xml_node& node)
{
    // "deviceId" is checked before "name", so an element that has both is paired by deviceId.
    for (const char* attribute : {"deviceId", "name"}) {
        if (node.attribute(attribute))
            return attribute;
    }
    return nullptr;
}

// The element of user that stands for newer's child.
pugi::xml_node counterpart(const pugi::xml_node& user, const pugi::xml_node& child)
{
    const char* key = keyOf(child);
    // place counts the same-name siblings before child in the newer document. A third keyless
    // <item> gets place 2 and pairs with the user's third <item>.
    int place = 0;
    for (pugi::xml_node before = child.previous_sibling(child.name()); before;
         before = before.previous_sibling(child.name()))
        ++place;
    int seen = 0;
    for (pugi::xml_node candidate = user.child(child.name()); candidate;
         candidate = candidate.next_sibling(child.name())) {
        // With a key, pairing goes by equal attribute value whatever the position. A child whose
        // key value no user element has gets no counterpart, so mergeInto appends a copy of it.
        if (key) {
            if (std::strcmp(candidate.attribute(key).value(), child.attribute(key).value()) == 0)
                return candidate;
        } else if (seen++ == place) {
            return candidate;
        }
    }
    return pugi::xml_node();
}

bool mergeInto(pugi::xml_node user, const pugi::xml_node& newer)
{
    bool changed = false;
    // Only attributes the user's element lacks are added; a value the user already has is never
    // overwritten.
    for (const pugi::xml_attribute& attribute : newer.attributes()) {
        if (!user.attribute(attribute.name())) {
            user.append_attribute(attribute.name()).set_value(attribute.value());
            changed = true;
        }
    }
    for (const pugi::xml_node& child : newer.children()) {
        // Comments, text and other non-element nodes of the newer file are not carried over.
        if (child.type() != pugi::node_element)
            continue;
        if (pugi::xml_node mine = counterpart(user, child)) {
            // mergeInto is called before changed is tested, so it still runs once an earlier
            // change has set changed to true.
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

} // namespace

std::optional<QByteArray> ConfMerge::merge(const QByteArray& user, const QByteArray& newer)
{
    pugi::xml_document mine;
    pugi::xml_document theirs;
    if (!mine.load_buffer(user.constData(), size_t(user.size()))
        || !theirs.load_buffer(newer.constData(), size_t(newer.size())))
        return std::nullopt;
    const pugi::xml_node myRoot = mine.document_element();
    const pugi::xml_node theirRoot = theirs.document_element();
    if (!myRoot || !theirRoot || std::strcmp(myRoot.name(), theirRoot.name()) != 0)
        return std::nullopt;
    // When nothing was added, the user's original bytes come back unchanged, so mergeFile sees
    // equal bytes and writes nothing.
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
    // Nothing changed, so no backup is made and the user's file is not written.
    if (*merged == *user)
        return true;
    // The backup name is the user's path, a dot, the local date and time to the second, and
    // ".bak".
    const QString kept = userPath + QLatin1Char('.')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".bak");
    // The checked write: a full disk or an I/O error fails here instead of leaving an empty file.
    const platform::FileOutcome backup = CheckedWrite::replace(kept, *user);
    if (!backup.ok())
        return fail(error, QStringLiteral("cannot keep '%1' as '%2': %3").arg(userPath, kept, backup.error));
    // The backup is written before the user's file, so if it fails the user's file has not been
    // touched.
    const platform::FileOutcome target = CheckedWrite::replace(userPath, *merged);
    if (!target.ok())
        return fail(error, QStringLiteral("cannot write '%1': %2").arg(userPath, target.error));
    return true;
}
