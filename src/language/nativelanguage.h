#pragma once
// The one translator of the program's native texts (tray menu, update dialog, tray messages,
// boxes). select() installs the translations of the module the "language" setting chooses
// (LanguageRule); installing makes Qt send QEvent::LanguageChange to every window, and each
// open window sets its texts again, so a changed setting shows at once.
//
// The translations are compiled from translations/*.ts into the resources (":/translations").

#include <QString>
#include <QTranslator>

class NativeLanguage {
public:
    NativeLanguage();
    ~NativeLanguage();
    NativeLanguage(const NativeLanguage&) = delete;
    NativeLanguage& operator=(const NativeLanguage&) = delete;

    // Installs the module of the setting, unless it is the one installed. False when its
    // translations cannot be loaded: the native texts are then English.
    bool select(const QString& setting);
    // The module installed, "en" before the first select().
    QString module() const { return current; }

    // The resource path of a module's compiled translations.
    static QString resourcePath(const QString& module);

private:
    QTranslator translator;
    QString current;
    bool installed = false;
};
