#pragma once
// The steps every document command shares: a page path turned into a cache key below the
// application directory, the document opened into the cache, parsed from the cached text, stored
// back after an edit; XPath selection that survives bad expressions.
//
// The document last read is kept parsed while its cached text stays the same, so that the
// page's queries, and the edit that follows them, need not parse it again. Every command still
// sees the document exactly as parsing the cached text gives it. An edit takes the kept document
// and is not kept itself: the text written from a document need not parse back into the same
// document (pugixml writes what it cannot read back, such as an element name with a space in
// it), so the next request parses the new text. Parsing it at once instead would only move that
// cost into the edit, and waste it when the page turns to another document. A parsed document
// takes about three times the memory of its text, so it is let go once the page has not used it
// for a while.

#include <pugixml.hpp>

#include <QString>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class DocumentCache;

class PageDocuments {
public:
    enum class Opened { Yes, Unopenable, Refused };

    // keptIdleMs: how long a parsed document is kept after its last use.
    PageDocuments(DocumentCache& cache, const QString& applicationDir,
                  int keptIdleMs = kKeptIdleMs);

    // The cache key of a page path: the application directory and the text, as given.
    QString key(const QString& pagePath) const { return applicationDir_ + pagePath; }
    // The folder of the page's own documents (the ones with a history).
    QString documentFolder() const { return applicationDir_ + QStringLiteral("/view/xml"); }

    // Brings the document at key into the cache. Refused when the key leads outside the
    // application directory; Unopenable when the file cannot be read.
    Opened open(const QString& key);
    // The parsed cached text, for reading; null when pugixml does not accept the text. Valid
    // until the next call of parsed or editable or the return to the event loop.
    const pugi::xml_document* parsed(const QString& key);
    // The parsed cached text, the caller's to edit and store; null when pugixml does not
    // accept the text. The kept document when it is current (it is then no longer kept).
    std::unique_ptr<pugi::xml_document> editable(const QString& key);
    // Whether a parsed document of the current text of key is kept.
    bool keeps(const QString& key) const;
    // Serialises the edited document with pugixml's default format into the cache and marks the
    // key. A document nested deeper than kDeepestNesting is not stored (false, with a log
    // line): the default format indents every line by its depth, so the text of a deep chain
    // grows with the square of the depth (a 120 KB import nested 20000 deep became 400 million
    // characters).
    bool store(const QString& key, std::unique_ptr<pugi::xml_document> edited);
    static constexpr int kDeepestNesting = 1000;
    // How long a parsed document is kept after its last use, unless told otherwise.
    static constexpr int kKeptIdleMs = 5000;

    DocumentCache& cache() { return cache_; }

    // All matches, in document order; nothing for an expression pugixml rejects.
    static pugi::xpath_node_set selectNodes(const pugi::xml_node& root, const QString& xpath);
    // The first match's node; null for no match, an attribute match or a rejected expression.
    static pugi::xml_node selectNode(const pugi::xml_node& root, const QString& xpath);
    // The matched nodes that lie inside no other matched node. Removing a node, or the children
    // of one, frees what lies inside it, so nested matches must not be visited afterwards.
    static std::vector<pugi::xml_node> outermostNodes(const pugi::xpath_node_set& matches);
    // The document as pugixml's default format writes it, in UTF-8; expectedSize is room
    // reserved for it.
    static std::string serialize(const pugi::xml_document& document, std::size_t expectedSize = 0);
    // Whether any node lies more than levels below the document.
    static bool nestedDeeperThan(const pugi::xml_document& document, int levels);
    // Whether path lies below folder, lexically: ".." parts count; symbolic links are not
    // resolved, so a page package linked into the folder keeps working.
    static bool isBelowFolder(const QString& path, const QString& folder);

private:
    // A fresh document parsed from the cached text; null when pugixml does not accept it.
    std::unique_ptr<pugi::xml_document> parse(const QString& key) const;

    // Parses the text of key into the kept document (null when pugixml does not accept it).
    void keep(const QString& key);

    // The document parsed from the text of key at the cache's revision.
    struct Kept {
        QString key;
        quint64 revision = 0;
        std::unique_ptr<pugi::xml_document> document;
    };

    DocumentCache& cache_;
    QString applicationDir_;
    Kept kept_;
    QTimer release_;
};
