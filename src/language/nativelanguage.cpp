/*
 * Keeps one translator installed for the module the setting chooses. select() drops the current
 * translator, loads the new module's compiled resource and installs it, and leaves current at
 * English whenever loading or installing fails.
 */
#include "language/nativelanguage.h"

#include "language/languagerule.h"
#include "log/cef_log.h"

#include <QCoreApplication>

static void initTranslationResources()
{
    // Registers the compiled translations so that the files resourcePath() names can be found.
    Q_INIT_RESOURCE(translations);
}

NativeLanguage::NativeLanguage() : current(QStringLiteral("en"))
{
    initTranslationResources();
}

NativeLanguage::~NativeLanguage()
{
    if (installed)
        QCoreApplication::removeTranslator(&translator);
}

QString NativeLanguage::resourcePath(const QString& module)
{
    return QStringLiteral(":/translations/zqa300_%1.qm").arg(module);
}

bool NativeLanguage::select(const QString& setting)
{
    const QString module = LanguageRule::moduleFor(setting);
    if (installed && module == current)
        return true;
    // Taken out before loading: Qt tells the windows only when a translator comes or goes.
    if (installed)
        QCoreApplication::removeTranslator(&translator);
    // Reset first, so that a failed load below leaves no translator in place and module() reports
    // English.
    installed = false;
    current = QStringLiteral("en");
    if (!translator.load(resourcePath(module))) {
        CEF_LOG_INFO(QStringLiteral("native texts: cannot load the %1 translations, English is "
                                    "shown")
                         .arg(module));
        return false;
    }
    installed = QCoreApplication::installTranslator(&translator);
    if (installed)
        current = module;
    return installed;
}
