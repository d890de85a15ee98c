#include "pagedocuments.h"

#include "documents/documentcache.h"
#include "bridge/xml_string_writer.h"
#include "log/cef_log.h"

#include <QDir>
#include <cstring>
#include <exception>
#include <unordered_set>

PageDocuments::PageDocuments(DocumentCache& cache, const QString& applicationDir, int keptIdleMs)
    : cache_(cache), applicationDir_(applicationDir)
{
    release_.setSingleShot(true);
    release_.setInterval(keptIdleMs);
    QObject::connect(&release_, &QTimer::timeout, [this] { kept_.document.reset(); });
}

PageDocuments::Opened PageDocuments::open(const QString& key)
{
    if (!isBelowFolder(key, applicationDir_)) {
        CEF_LOG_INFO(QStringLiteral("document path outside the application directory refused: %1")
                         .arg(key));
        return Opened::Refused;
    }
    return cache_.open(key) ? Opened::Yes : Opened::Unopenable;
}

std::unique_ptr<pugi::xml_document> PageDocuments::parse(const QString& key) const
{
    // What load_string does with the text: UTF-8 whatever the declaration says, up to the
    // first NUL.
    const std::string& text = cache_.utf8(key);
    auto document = std::make_unique<pugi::xml_document>();
    if (!document->load_buffer(text.c_str(), std::strlen(text.c_str()), pugi::parse_default,
                               pugi::encoding_utf8))
        return nullptr;
    return document;
}

bool PageDocuments::keeps(const QString& key) const
{
    return kept_.document && kept_.key == key && kept_.revision == cache_.revision(key);
}

void PageDocuments::keep(const QString& key)
{
    kept_.document.reset(); // before parsing: one document in memory at a time
    kept_.document = parse(key);
    kept_.key = key;
    kept_.revision = cache_.revision(key);
    release_.start();
}

const pugi::xml_document* PageDocuments::parsed(const QString& key)
{
    if (keeps(key))
        release_.start();
    else
        keep(key);
    return kept_.document.get();
}

std::unique_ptr<pugi::xml_document> PageDocuments::editable(const QString& key)
{
    if (keeps(key))
        return std::move(kept_.document);
    kept_.document.reset();
    return parse(key);
}

bool PageDocuments::store(const QString& key, std::unique_ptr<pugi::xml_document> edited)
{
    if (nestedDeeperThan(*edited, kDeepestNesting)) {
        CEF_LOG_INFO(QStringLiteral("%1 not changed: the edit nests it deeper than %2 levels")
                         .arg(key)
                         .arg(kDeepestNesting));
        return false;
    }
    // The new text is usually about as long as the old one: room for it in one piece.
    const std::size_t expected = cache_.utf8(key).size();
    cache_.storeUtf8(key, serialize(*edited, expected + expected / 16));
    return true;
}

bool PageDocuments::nestedDeeperThan(const pugi::xml_document& document, int levels)
{
    // The walker's depth counts from 0 for the document's own children.
    struct DepthCheck : pugi::xml_tree_walker {
        int levels = 0;
        bool deeper = false;
        bool for_each(pugi::xml_node&) override
        {
            deeper = depth() >= levels;
            return !deeper;
        }
    } check;
    check.levels = levels;
    pugi::xml_node root = document;
    root.traverse(check);
    return check.deeper;
}

std::string PageDocuments::serialize(const pugi::xml_document& document, std::size_t expectedSize)
{
    xml_string_writer writer;
    writer.result.reserve(expectedSize);
    document.save(writer);
    return std::move(writer.result);
}

pugi::xpath_node_set PageDocuments::selectNodes(const pugi::xml_node& root, const QString& xpath)
{
    try {
        pugi::xpath_node_set matches = root.select_nodes(xpath.toStdString().c_str());
        matches.sort();
        return matches;
    } catch (const std::exception& error) {
        CEF_LOG_INFO(QStringLiteral("XPath \"%1\" selects nothing: %2")
                         .arg(xpath, QString::fromLocal8Bit(error.what())));
        return pugi::xpath_node_set();
    }
}

pugi::xml_node PageDocuments::selectNode(const pugi::xml_node& root, const QString& xpath)
{
    try {
        return root.select_node(xpath.toStdString().c_str()).node();
    } catch (const std::exception& error) {
        CEF_LOG_INFO(QStringLiteral("XPath \"%1\" selects nothing: %2")
                         .arg(xpath, QString::fromLocal8Bit(error.what())));
        return pugi::xml_node();
    }
}

std::vector<pugi::xml_node> PageDocuments::outermostNodes(const pugi::xpath_node_set& matches)
{
    std::unordered_set<pugi::xml_node_struct*> matched;
    for (const pugi::xpath_node& match : matches) {
        if (match.node())
            matched.insert(match.node().internal_object());
    }
    std::vector<pugi::xml_node> outermost;
    for (const pugi::xpath_node& match : matches) {
        const pugi::xml_node node = match.node();
        if (!node)
            continue;
        bool nested = false;
        for (pugi::xml_node up = node.parent(); up && !nested; up = up.parent())
            nested = matched.count(up.internal_object()) != 0;
        if (!nested)
            outermost.push_back(node);
    }
    return outermost;
}

bool PageDocuments::isBelowFolder(const QString& path, const QString& folder)
{
    QString root = QDir::cleanPath(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(root);
}
