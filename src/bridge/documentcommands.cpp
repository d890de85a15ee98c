/*
 * Implements the profile document commands that the page calls through the dispatcher. One shared
 * DocumentCommands object serves every registered command. Each handler turns the page path into a
 * cache key through PageDocuments and opens the document. It then either reads a parsed document
 * by XPath, or takes an editable document, changes it with pugixml and hands it back through
 * storeEdit. Failures are answered with the command's failure text, except that an unopenable file
 * ends the request with no answer at all. savexml writes the cache to disk, while saveXmlAs and
 * modifyReplaceProfileEx write and read single-node export files outside the cache.
 */
#include "documentcommands.h"

#include "bridge/bridgedispatcher.h"
#include "documents/documentcache.h"
#include "bridge/pagedocuments.h"
#include "documents/profileexportfile.h"
#include "bridge/xml_string_writer.h"
#include "log/cef_log.h"

#include <QFileInfo>

#include <cstring>
#include <memory>

namespace {

// Every profile edit puts the system double-click time back to the slowest step of the
// double-click scale.
constexpr int kProfileDoubleClickTime = 970;

// These failure texts are shared. kModifyProfileFailed also answers modifyRemoveProfile,
// modifyAddProfile and queryHexByte. kReplaceFailed answers both replace commands.
const char* const kModifyProfileFailed = "modifyProfile load xml file failed!";
const char* const kReplaceFailed = "modifyReplaceProfile load xml file failed!";
const char* const kSaveFailed = "save xml failed!";

// A member missing from args gives an empty string, because an invalid QVariant converts to an
// empty QString.
QString member(const QVariantMap& args, const char* name)
{
    return args.value(QLatin1String(name)).toString();
}

// Gives the member as UTF-8 bytes for pugixml's char-based calls.
std::string utf8(const QVariantMap& args, const char* name)
{
    return member(args, name).toStdString();
}

// Parses text into document: true when all of it parsed. Text of nothing but white space is an
// empty sub-tree.
bool parsesWhole(pugi::xml_document& document, const std::string& text)
{
    // Examples: for "<a/>" load_string succeeds. For " \n" it fails with
    // status_no_document_element and the white-space check accepts it as empty. For "<!-- c -->"
    // the status may be the same, but the '<' makes the check fail, so the text is refused.
    const pugi::xml_parse_result result = document.load_string(text.c_str());
    if (result)
        return true;
    return result.status == pugi::status_no_document_element
        && text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Holds the handlers for all twelve commands. Every registered lambda shares one instance, so
// documents_ and the double-click request live as long as the dispatcher keeps any of those
// lambdas.
class DocumentCommands {
public:
    DocumentCommands(DocumentCache& cache, const QString& applicationDir,
                     DoubleClickTimeRequest requestDoubleClickTime)
        : documents_(cache, applicationDir),
          requestDoubleClickTime_(std::move(requestDoubleClickTime))
    {
    }

    void queryProfile(const QVariantMap& args, const BridgeCallback& callback);
    void nodeCounterProfile(const QVariantMap& args, const BridgeCallback& callback);
    void modifyProfile(const QVariantMap& args, const BridgeCallback& callback);
    void modifyProfileEx(const QVariantMap& args, const BridgeCallback& callback);
    void modifyRemoveProfile(const QVariantMap& args, const BridgeCallback& callback);
    void modifyAddProfile(const QVariantMap& args, const BridgeCallback& callback);
    void modifyReplaceProfile(const QVariantMap& args, const BridgeCallback& callback);
    void modifyReplaceProfileEx(const QVariantMap& args, const BridgeCallback& callback);
    void resetProfile(const QVariantMap& args, const BridgeCallback& callback);
    void queryHexByte(const QVariantMap& args, const BridgeCallback& callback);
    void savexml(const QVariantMap& args, const BridgeCallback& callback);
    void saveXmlAs(const QVariantMap& args, const BridgeCallback& callback);

private:
    // Opens the document at key. An unopenable file ends the request without an answer; a path
    // outside the application directory ends it with the failure text (none when empty).
    bool open(const QString& key, const BridgeCallback& callback, const char* failure);
    // Opens and parses, for reading or for an edit; unparsable text ends the request with the
    // failure text (null).
    const pugi::xml_document* read(const QString& key, const BridgeCallback& callback,
                                   const char* failure);
    // The caller owns the returned document. Its changes are kept by passing it to storeEdit.
    std::unique_ptr<pugi::xml_document> edit(const QString& key, const BridgeCallback& callback,
                                             const char* failure);
    // A null failure text ends the request with no answer at all. resetProfile relies on this for
    // its source document.
    void fail(const BridgeCallback& callback, const char* failure);
    // Stores the edited document and answers success, or the failure text when it is not stored.
    void storeEdit(const QString& key, std::unique_ptr<pugi::xml_document> edited,
                   const BridgeCallback& callback, const char* failure, const QString& success);

    // Turns page paths into cache keys and gives parsed or editable documents over the shared
    // cache.
    PageDocuments documents_;
    // Called by modifyProfile on every request. The page's answer does not wait for it.
    DoubleClickTimeRequest requestDoubleClickTime_;
};

void DocumentCommands::fail(const BridgeCallback& callback, const char* failure)
{
    if (failure)
        bridge::answerFailure(callback, QString::fromLatin1(failure));
}

void DocumentCommands::storeEdit(const QString& key, std::unique_ptr<pugi::xml_document> edited,
                                 const BridgeCallback& callback, const char* failure,
                                 const QString& success)
{
    if (documents_.store(key, std::move(edited)))
        bridge::answerSuccess(callback, success);
    else
        fail(callback, failure);
}

bool DocumentCommands::open(const QString& key, const BridgeCallback& callback,
                            const char* failure)
{
    switch (documents_.open(key)) {
    case PageDocuments::Opened::Yes:
        return true;
    case PageDocuments::Opened::Refused:
        fail(callback, failure);
        return false;
    case PageDocuments::Opened::Unopenable:
        break;
    }
    // Only Yes lets the command go on. The other outcomes return false, and only Refused is
    // answered.
    return false;
}

const pugi::xml_document* DocumentCommands::read(const QString& key, const BridgeCallback& callback,
                                                  const char* failure)
{
    if (!open(key, callback, failure))
        return nullptr;
    // A successful open only means the text is cached. Parsing can still fail, and that failure is
    // answered with the same text.
    const pugi::xml_document* document = documents_.parsed(key);
    if (!document)
        fail(callback, failure);
    return document;
}

std::unique_ptr<pugi::xml_document> DocumentCommands::edit(const QString& key,
                                                           const BridgeCallback& callback,
                                                           const char* failure)
{
    if (!open(key, callback, failure))
        return nullptr;
    std::unique_ptr<pugi::xml_document> document = documents_.editable(key);
    if (!document)
        fail(callback, failure);
    return document;
}

// Prints every matching node into one text, one after another. If the XPath matches nothing, the
// writer receives nothing and the success answer carries no nodes.
void DocumentCommands::queryProfile(const QVariantMap& args, const BridgeCallback& callback)
{
    const pugi::xml_document* document = read(documents_.key(member(args, "filePath")), callback,
                                              "queryProfile load xml file failed!");
    if (!document)
        return;
    xml_string_writer writer;
    for (const pugi::xpath_node& match :
         PageDocuments::selectNodes(*document, member(args, "xpath"))) {
        // An attribute match has a null node() in pugixml, so attribute matches are skipped and
        // print nothing.
        if (match.node())
            match.node().print(writer);
    }
    bridge::answerSuccess(callback, writer.text());
}

void DocumentCommands::nodeCounterProfile(const QVariantMap& args, const BridgeCallback& callback)
{
    const pugi::xml_document* document = read(documents_.key(member(args, "filePath")), callback,
                                              "nodeCounterProfile load xml file failed!");
    if (!document)
        return;
    // An XPath that matches nothing gives a null node. Its first_child is null too, so the answer
    // is "0".
    const pugi::xml_node node = PageDocuments::selectNode(*document, member(args, "xpath"));
    int children = 0;
    // Counts every child node of any kind, not only elements.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        ++children;
    bridge::answerSuccess(callback, QString::number(children));
}

void DocumentCommands::modifyProfile(const QVariantMap& args, const BridgeCallback& callback)
{
    // Done before the member check: a request that gets no answer still sets it.
    requestDoubleClickTime_(kProfileDoubleClickTime);
    if (!bridge::hasMembers(args, {QStringLiteral("filePath"), QStringLiteral("xpath"),
                                   QStringLiteral("attribute"), QStringLiteral("attributeValue")}))
        return;
    const QString key = documents_.key(member(args, "filePath"));
    std::unique_ptr<pugi::xml_document> document = edit(key, callback, kModifyProfileFailed);
    if (!document)
        return;
    // Empty names are dropped but empty values are kept. For example, attribute "x;y" with
    // attributeValue "1;" gives values ["1", ""], two pairs, and y is set to the empty string.
    const QStringList names = member(args, "attribute").split(';', Qt::SkipEmptyParts);
    const QStringList values = member(args, "attributeValue").split(';');
    // A name without a value is left as it is.
    const int pairs = qMin(names.size(), values.size());
    for (const pugi::xpath_node& match :
         PageDocuments::selectNodes(*document, member(args, "xpath"))) {
        for (int i = 0; i < pairs; ++i) {
            // Only attributes the node already has are changed; none is added. Attribute matches,
            // whose node() is null, change nothing.
            pugi::xml_attribute attribute = match.node().attribute(names.at(i).toStdString().c_str());
            if (attribute)
                attribute.set_value(values.at(i).toStdString().c_str());
        }
    }
    // The document is stored, and success is answered, even when no match or attribute was
    // changed.
    storeEdit(key, std::move(document), callback, kModifyProfileFailed,
              QStringLiteral("modifyProfile success!"));
}

void DocumentCommands::modifyProfileEx(const QVariantMap& args, const BridgeCallback& callback)
{
    const char* const failure = "modifyProfileEx load xml file failed!";
    const std::string text = utf8(args, "subTreeString");
    pugi::xml_document subTree;
    const QString key = documents_.key(member(args, "filePath"));
    // The file is opened before the sub-tree is parsed. A refused or unopenable file therefore
    // ends the request before the sub-tree is looked at.
    if (!open(key, callback, failure))
        return;
    // A sub-tree that does not parse would empty the matches: the document stays as it is.
    if (!parsesWhole(subTree, text)) {
        CEF_LOG_INFO(QStringLiteral("modifyProfileEx: the sub-tree for %1 does not parse; %2 "
                                    "left unchanged")
                         .arg(member(args, "xpath"), key));
        fail(callback, failure);
        return;
    }
    std::unique_ptr<pugi::xml_document> document = edit(key, callback, failure);
    if (!document)
        return;
    const auto matches = PageDocuments::selectNodes(*document, member(args, "xpath"));
    // The sub-tree moves into the first match; later matches are only emptied.
    for (pugi::xml_node node : PageDocuments::outermostNodes(matches)) {
        // The old children are all removed before any new one arrives, so the node ends up holding
        // only what the sub-tree brought.
        while (pugi::xml_node child = node.first_child())
            node.remove_child(child);
        // Each top-level node of the sub-tree is copied in order and then removed from subTree. A
        // blank sub-tree string parses to nothing, so the first match is simply emptied.
        while (pugi::xml_node child = subTree.first_child()) {
            node.append_copy(child);
            subTree.remove_child(child);
        }
    }
    storeEdit(key, std::move(document), callback, failure,
              QStringLiteral("modifyProfileEx success"));
}

void DocumentCommands::modifyRemoveProfile(const QVariantMap& args, const BridgeCallback& callback)
{
    const QString key = documents_.key(member(args, "filePath"));
    std::unique_ptr<pugi::xml_document> document = edit(key, callback, kModifyProfileFailed);
    if (!document)
        return;
    const auto matches = PageDocuments::selectNodes(*document, member(args, "xpath"));
    // Each node is removed from its own parent, which takes all of its descendants with it.
    for (pugi::xml_node node : PageDocuments::outermostNodes(matches))
        node.parent().remove_child(node);
    storeEdit(key, std::move(document), callback, kModifyProfileFailed,
              QStringLiteral("modifyRemoveProfile success"));
}

void DocumentCommands::modifyAddProfile(const QVariantMap& args, const BridgeCallback& callback)
{
    const QString key = documents_.key(member(args, "filePath"));
    std::unique_ptr<pugi::xml_document> document = edit(key, callback, kModifyProfileFailed);
    if (!document)
        return;
    const QStringList names = member(args, "attribute").split(';', Qt::SkipEmptyParts);
    // Unlike modifyProfile, empty values are dropped here too. For example, "a;b" with "1;;2"
    // gives values ["1", "2"], so a=1 and b=2.
    const QStringList values = member(args, "attributeValue").split(';', Qt::SkipEmptyParts);
    const int pairs = qMin(names.size(), values.size()); // a name without a value is not added
    const std::string elementName = utf8(args, "addNodeName");
    for (const pugi::xpath_node& match :
         PageDocuments::selectNodes(*document, member(args, "xpath"))) {
        // Each match gets its own new element, so three matches add three elements. append_child
        // returns a null node when the match cannot hold children, such as an attribute match or a
        // text node, and no attributes are added then.
        pugi::xml_node added = match.node().append_child(elementName.c_str());
        for (int i = 0; added && i < pairs; ++i)
            added.append_attribute(names.at(i).toStdString().c_str())
                .set_value(values.at(i).toStdString().c_str());
    }
    storeEdit(key, std::move(document), callback, kModifyProfileFailed,
              QStringLiteral("modifyAddProfile success"));
}

void DocumentCommands::modifyReplaceProfile(const QVariantMap& args,
                                            const BridgeCallback& callback)
{
    const QString sourceKey = documents_.key(member(args, "srcFilePath"));
    const QString targetKey = documents_.key(member(args, "desFilePath"));
    // The source is opened first. If it fails, the target is never opened, and a refused path
    // answers kReplaceFailed.
    if (!open(sourceKey, callback, kReplaceFailed) || !open(targetKey, callback, kReplaceFailed))
        return;
    // The target first: with one key for both, the source is then a document of its own.
    std::unique_ptr<pugi::xml_document> target = documents_.editable(targetKey);
    // The source is parsed only when an editable target exists. A missing target and an unparsable
    // source therefore share one failure answer.
    const pugi::xml_document* source = target ? documents_.parsed(sourceKey) : nullptr;
    if (!source) {
        fail(callback, kReplaceFailed);
        return;
    }
    const pugi::xml_node copied = PageDocuments::selectNode(*source, member(args, "srcXpath"));
    if (!copied) {
        // Nothing to put in the node's place: it stays rather than just going.
        CEF_LOG_INFO(QStringLiteral("modifyReplaceProfile: \"%1\" matches nothing in %2; %3 "
                                    "left unchanged")
                         .arg(member(args, "srcXpath"), sourceKey, targetKey));
        fail(callback, kReplaceFailed);
        return;
    }
    const pugi::xml_node replaced = PageDocuments::selectNode(*target, member(args, "desXpath"));
    // A node without a parent is the document node itself, for example from the XPath "/". It
    // cannot be removed, so it counts as nothing to replace.
    if (!replaced || !replaced.parent()) {
        // Nothing to replace: the document stays as it is, and is not marked as changed.
        CEF_LOG_INFO(QStringLiteral("modifyReplaceProfile: \"%1\" matches nothing in %2; left "
                                    "unchanged")
                         .arg(member(args, "desXpath"), targetKey));
        fail(callback, kReplaceFailed);
        return;
    }
    pugi::xml_node parent = replaced.parent();
    // The copy takes the replaced node's place.
    if (replaced == parent.first_child()) {
        parent.remove_child(replaced);
        parent.prepend_copy(copied);
    } else {
        const pugi::xml_node before = replaced.previous_sibling();
        parent.remove_child(replaced);
        parent.insert_copy_after(copied, before);
    }
    storeEdit(targetKey, std::move(target), callback, kReplaceFailed,
              QStringLiteral("modifyReplaceProfile success"));
}

void DocumentCommands::modifyReplaceProfileEx(const QVariantMap& args,
                                              const BridgeCallback& callback)
{
    const QString targetKey = documents_.key(member(args, "desFilePath"));
    std::unique_ptr<pugi::xml_document> target = edit(targetKey, callback, kReplaceFailed);
    if (!target)
        return;
    // srcFilePath comes from the page's file dialog: a complete path, taken as it is.
    const std::optional<QByteArray> exported = ProfileExportFile::read(member(args, "srcFilePath"));
    pugi::xml_document imported;
    if (!exported
        || !imported.load_string(QString::fromUtf8(*exported).toStdString().c_str())) {
        fail(callback, kReplaceFailed);
        return;
    }
    // document_element is the first top-level element. An export holding no element gives a null
    // node here and is refused below.
    const pugi::xml_node profile = imported.document_element();
    pugi::xml_node node = PageDocuments::selectNode(*target, member(args, "desXpath"));
    // Only an export of the same kind of node fills it: a file holding anything else (another
    // program's XML, an export of nothing) is refused before it empties the node.
    if (!node || !profile || std::strcmp(profile.name(), node.name()) != 0) {
        CEF_LOG_INFO(QStringLiteral("modifyReplaceProfileEx: %1 holds no exported <%2>; %3 left "
                                    "unchanged")
                         .arg(member(args, "srcFilePath"), QString::fromUtf8(node.name()),
                              targetKey));
        fail(callback, kReplaceFailed);
        return;
    }
    // The target node keeps its own name and attributes. Only its children are replaced by copies
    // of the export root's children.
    while (pugi::xml_node child = node.first_child())
        node.remove_child(child);
    for (pugi::xml_node child = profile.first_child(); child; child = child.next_sibling())
        node.append_copy(child);
    // This command answers with the same success text as modifyReplaceProfile.
    storeEdit(targetKey, std::move(target), callback, kReplaceFailed,
              QStringLiteral("modifyReplaceProfile success"));
}

void DocumentCommands::resetProfile(const QVariantMap& args, const BridgeCallback& callback)
{
    const QString sourceKey = documents_.key(member(args, "srcFilePath"));
    const QString targetKey = documents_.key(member(args, "desFilePath"));
    // A null failure text means a refused or unopenable source ends the request with no answer.
    if (!open(sourceKey, callback, nullptr))
        return;
    DocumentCache& cache = documents_.cache();
    // The target is opened through PageDocuments directly rather than open(), so a refused target
    // also ends the request with no answer.
    switch (documents_.open(targetKey)) {
    case PageDocuments::Opened::Yes:
        cache.copy(sourceKey, targetKey);
        break;
    case PageDocuments::Opened::Refused:
        return;
    case PageDocuments::Opened::Unopenable:
        // A page document that is gone is made again from the default, and written at once, so
        // the page finds it from now on.
        if (!PageDocuments::isBelowFolder(targetKey, documents_.documentFolder())
            || QFileInfo::exists(targetKey))
            return;
        cache.copy(sourceKey, targetKey);
        if (!cache.flushDocument(targetKey)) {
            // This is the only failure that resetProfile answers. Every other failure leaves the
            // page with no reply.
            bridge::answerFailure(callback, QStringLiteral("resetProfile failed!"));
            return;
        }
        CEF_LOG_INFO(QStringLiteral("%1 was missing; made again from %2").arg(targetKey, sourceKey));
        break;
    }
    bridge::answerSuccess(callback, QStringLiteral("resetProfile success"));
}

void DocumentCommands::queryHexByte(const QVariantMap& args, const BridgeCallback& callback)
{
    const pugi::xml_document* document =
        read(documents_.key(member(args, "filePath")), callback, kModifyProfileFailed);
    if (!document)
        return;
    const pugi::xml_node node = PageDocuments::selectNode(*document, member(args, "xpath"));
    // A missing node, or a node without a code attribute, gives an empty code, which is answered
    // as success.
    QString code = QString::fromStdString(node.attribute("code").value());
    if (code.contains(QLatin1Char('%'))) {
        // SkipEmptyParts means "1A,,2B" gives two fillers, not three.
        const QStringList fillers = member(args, "args").split(',', Qt::SkipEmptyParts);
        QStringList items = code.split(',');
        // Only the first four items are placeholders; one without a filler stays "%".
        int next = 0;
        // Example: code "%,%,05,%,%" with args "1A,2B". Items 0 and 1 take 1A and 2B. Item 3 stays
        // "%" because no filler is left, and item 4 is beyond the first four. The answer is
        // "1A,2B,05,%,%". An item such as "%1" is never replaced, because only an exact "%"
        // matches.
        for (int i = 0; i < 4 && i < items.size(); ++i) {
            if (items.at(i) == QLatin1String("%") && next < fillers.size())
                items[i] = fillers.at(next++);
        }
        code = items.join(',');
    }
    bridge::answerSuccess(callback, code);
}

void DocumentCommands::savexml(const QVariantMap&, const BridgeCallback& callback)
{
    DocumentCache& cache = documents_.cache();
    // With nothing cached there is nothing to write, and this answers success without touching the
    // disk.
    if (cache.isEmpty()) {
        bridge::answerSuccess(callback, QStringLiteral("save xml success"));
        return;
    }
    // A write that fails is answered, so the page can tell the user that nothing was saved.
    if (!cache.flushDocuments()) {
        bridge::answerFailure(callback, QString::fromLatin1(kSaveFailed));
        return;
    }
    bridge::answerSuccess(callback, QStringLiteral("save xml success"));
}

void DocumentCommands::saveXmlAs(const QVariantMap& args, const BridgeCallback& callback)
{
    const pugi::xml_document* source = read(documents_.key(member(args, "srcFilePath")), callback,
                                            "saveXmlAs load xml file failed!");
    if (!source)
        return;
    pugi::xml_document exported;
    // A selection that matches nothing leaves exported empty. The export file is then written
    // without a node and answered as success.
    if (const pugi::xml_node node = PageDocuments::selectNode(*source, member(args, "xpath")))
        exported.append_copy(node);
    xml_string_writer writer;
    exported.save(writer);
    // desFilePath comes from the page's save dialog: a complete path, taken as it is.
    const platform::FileOutcome written = ProfileExportFile::write(
        member(args, "desFilePath"), QByteArray::fromStdString(writer.result));
    // The write's outcome is passed to the cache whether or not it succeeded.
    documents_.cache().reportWrite(member(args, "desFilePath"), written);
    if (!written.ok()) {
        CEF_LOG_INFO(QStringLiteral("saveXmlAs cannot write %1").arg(member(args, "desFilePath")));
        bridge::answerFailure(callback, QStringLiteral("saveXmlAs desFilePath is failed!"));
        return;
    }
    bridge::answerSuccess(callback, QStringLiteral("saveXmlAs success"));
}

using CommandMethod = void (DocumentCommands::*)(const QVariantMap&, const BridgeCallback&);

// A command's name, the member names it is registered with, and the handler that serves it. An
// empty list leaves member checks to the handler, as modifyProfile does.
struct CommandEntry {
    const char* name;
    QStringList required;
    CommandMethod method;
};

} // namespace

// Every lambda holds the shared pointer, so the one DocumentCommands object lives as long as any
// registered command.
void registerDocumentCommands(BridgeDispatcher& dispatcher, DocumentCache& cache,
                              const QString& applicationDir,
                              DoubleClickTimeRequest requestDoubleClickTime)
{
    auto commands =
        std::make_shared<DocumentCommands>(cache, applicationDir, std::move(requestDoubleClickTime));
    const CommandEntry entries[] = {
        {"queryProfile", {"filePath", "xpath"}, &DocumentCommands::queryProfile},
        {"nodeCounterProfile", {"filePath", "xpath"}, &DocumentCommands::nodeCounterProfile},
        // Checks its members itself, after the double-click time.
        {"modifyProfile", {}, &DocumentCommands::modifyProfile},
        {"modifyProfileEx", {"filePath", "xpath", "subTreeString"},
         &DocumentCommands::modifyProfileEx},
        {"modifyRemoveProfile", {"filePath", "xpath"}, &DocumentCommands::modifyRemoveProfile},
        {"modifyAddProfile", {"filePath", "xpath", "attribute", "attributeValue"},
         &DocumentCommands::modifyAddProfile},
        {"modifyReplaceProfile", {"srcFilePath", "desFilePath", "srcXpath", "desXpath"},
         &DocumentCommands::modifyReplaceProfile},
        {"modifyReplaceProfileEx", {"srcFilePath", "desFilePath", "srcXpath", "desXpath"},
         &DocumentCommands::modifyReplaceProfileEx},
        {"resetProfile", {"srcFilePath", "desFilePath"}, &DocumentCommands::resetProfile},
        {"queryHexByte", {"filePath", "xpath", "args"}, &DocumentCommands::queryHexByte},
        {"savexml", {}, &DocumentCommands::savexml},
        {"saveXmlAs", {"srcFilePath", "desFilePath", "xpath"}, &DocumentCommands::saveXmlAs},
    };
    for (const CommandEntry& entry : entries) {
        // The method pointer is copied into the lambda, so the lambda never refers to the entries
        // array, which ends with this function.
        const CommandMethod method = entry.method;
        dispatcher.add(QLatin1String(entry.name), entry.required,
                       [commands, method](const QString&, const QVariantMap& args,
                                          BridgeCallback callback) {
                           ((*commands).*method)(args, callback);
                       });
    }
}
