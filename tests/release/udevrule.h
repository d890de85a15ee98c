#pragma once
// Reads udev rule files the way udev does, for the checks of the device access rule where the
// installed udev has no "udevadm verify": lines of comma-separated KEY[{attribute}]OP"value"
// items, comments, line continuations.

#include <QList>
#include <QString>
#include <QStringList>

namespace udevrule {

struct Item {
    QString key;       // "ATTRS"
    QString attribute; // "idVendor", or empty
    QString op;        // "==", "!=", "=", "+=", "-=", ":="
    QString value;
};

struct Rule {
    int line = 0;
    QList<Item> items;
    // The value of the first item with this key (and attribute) and operator; empty if none.
    QString value(const QString& key, const QString& op, const QString& attribute = {}) const;
};

struct File {
    QList<Rule> rules;
    QStringList problems; // "line 3: ..." for everything udev would reject or ignore
};

File parse(const QString& text);

} // namespace udevrule
