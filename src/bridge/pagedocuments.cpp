#include "pagedocuments.h"

#include "bridge/documentcache.h"
#include "bridge/xml_string_writer.h"
#include "log/cef_log.h"

#include <QDir>
#include <exception>
#include <unordered_set>

PageDocuments::PageDocuments(DocumentCache& cache, const QString& applicationDir)
    : cache_(cache), applicationDir_(applicationDir)
{
}

PageDocuments::Opened PageDocuments::open(const QString& key)
{
    if (!isBelowApplicationDir(key)) {
        CEF_LOG_INFO(QStringLiteral("document path outside the application directory refused: %1")
                         .arg(key));
        return Opened::Refused;
    }
    return cache_.open(key) ? Opened::Yes : Opened::Unopenable;
}

bool PageDocuments::parse(const QString& key, pugi::xml_document& document) const
{
    // What load_string does with toStdString's text, one copy of it fewer: UTF-8 whatever the
    // declaration says, up to the first NUL.
    const QByteArray text = cache_.text(key).toUtf8();
    return document.load_buffer(text.constData(), qstrlen(text.constData()), pugi::parse_default,
                                pugi::encoding_utf8);
}

bool PageDocuments::store(const QString& key, const pugi::xml_document& document)
{
    if (nestedDeeperThan(document, kDeepestNesting)) {
        CEF_LOG_INFO(QStringLiteral("%1 not changed: the edit nests it deeper than %2 levels")
                         .arg(key)
                         .arg(kDeepestNesting));
        return false;
    }
    cache_.store(key, serialize(document));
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

QString PageDocuments::serialize(const pugi::xml_document& document)
{
    xml_string_writer writer;
    document.save(writer);
    return writer.text();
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

bool PageDocuments::isBelowApplicationDir(const QString& key) const
{
    // Lexical: ".." parts count; symbolic links are not resolved, so a page package linked
    // into the directory keeps working.
    QString root = QDir::cleanPath(applicationDir_);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return QDir::cleanPath(key).startsWith(root);
}
