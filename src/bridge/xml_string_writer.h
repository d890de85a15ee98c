#pragma once
// Collects what pugixml serialises (documents, printed nodes) into one UTF-8 string.

#include <pugixml.hpp>

#include <QString>
#include <string>

class xml_string_writer : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override;

    QString text() const { return QString::fromStdString(result); }

    std::string result;
};
