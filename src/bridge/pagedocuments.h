#pragma once
// The steps every document command shares: a page path turned into a cache key below the
// application directory, the document opened into the cache, parsed from the cached text, stored
// back after an edit; XPath selection that survives bad expressions.

#include <pugixml.hpp>

#include <QString>
#include <vector>

class DocumentCache;

class PageDocuments {
public:
    enum class Opened { Yes, Unopenable, Refused };

    PageDocuments(DocumentCache& cache, const QString& applicationDir);

    // The cache key of a page path: the application directory and the text, as given.
    QString key(const QString& pagePath) const { return applicationDir_ + pagePath; }

    // Brings the document at key into the cache. Refused when the key leads outside the
    // application directory; Unopenable when the file cannot be read.
    Opened open(const QString& key);
    // Parses the cached text; false when pugixml does not accept it.
    bool parse(const QString& key, pugi::xml_document& document) const;
    // Serialises the document with pugixml's default format into the cache, marking the key.
    // A document nested deeper than kDeepestNesting is not stored (false, with a log line): the
    // default format indents every line by its depth, so the text of a deep chain grows with
    // the square of the depth (a 120 KB import nested 20000 deep became 400 million characters).
    bool store(const QString& key, const pugi::xml_document& document);
    static constexpr int kDeepestNesting = 1000;

    DocumentCache& cache() { return cache_; }

    // All matches, in document order; nothing for an expression pugixml rejects.
    static pugi::xpath_node_set selectNodes(const pugi::xml_node& root, const QString& xpath);
    // The first match's node; null for no match, an attribute match or a rejected expression.
    static pugi::xml_node selectNode(const pugi::xml_node& root, const QString& xpath);
    // The matched nodes that lie inside no other matched node. Removing a node, or the children
    // of one, frees what lies inside it, so nested matches must not be visited afterwards.
    static std::vector<pugi::xml_node> outermostNodes(const pugi::xpath_node_set& matches);
    // The document as pugixml's default format writes it, as text.
    static QString serialize(const pugi::xml_document& document);
    // Whether any node lies more than levels below the document.
    static bool nestedDeeperThan(const pugi::xml_document& document, int levels);

private:
    bool isBelowApplicationDir(const QString& key) const;

    DocumentCache& cache_;
    QString applicationDir_;
};
