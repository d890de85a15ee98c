/*
 * Loads libcurl at run time and resolves the functions CurlLibrary holds, once per process.
 * loaded() builds a function-local static on its first call, which C++ initialises exactly once
 * even when threads call it together; get() and loadError() only read that result. The table is
 * handed out only when every symbol resolved, and the error keeps the message of the first thing
 * that failed.
 */
#include "update/curllibrary.h"

#include <QLibrary>

namespace {

struct Loaded {
    CurlLibrary functions;
    bool complete = false;
    QString error;
};

// Stores the looked-up symbol in function and reports whether it was found; error is filled only
// while still empty, so a later miss never overwrites the first failure's message.
template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& function, QString& error)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function && error.isEmpty())
        error = library.errorString();
    return function != nullptr;
}

const Loaded& loaded()
{
    static const Loaded result = [] {
        Loaded made;
        // The ABI the header describes (soname libcurl.so.4); kept loaded for the process.
        static QLibrary library(QStringLiteral("curl"), 4);
        // On a failed load the table stays all null and complete stays false, so get() returns
        // nullptr for the rest of the process; the load is never retried.
        if (!library.load()) {
            made.error = library.errorString();
            return made;
        }
        CurlLibrary& f = made.functions;
        QString& e = made.error;
        bool ok = resolve(library, "curl_global_init", f.global_init, e);
        // The resolve call comes before && ok, so it runs even after an earlier miss; with ok
        // first, short-circuiting would skip every later lookup.
        ok = resolve(library, "curl_version_info", f.version_info, e) && ok;
        ok = resolve(library, "curl_easy_init", f.easy_init, e) && ok;
        ok = resolve(library, "curl_easy_setopt", f.easy_setopt, e) && ok;
        ok = resolve(library, "curl_easy_getinfo", f.easy_getinfo, e) && ok;
        ok = resolve(library, "curl_easy_strerror", f.easy_strerror, e) && ok;
        ok = resolve(library, "curl_easy_cleanup", f.easy_cleanup, e) && ok;
        ok = resolve(library, "curl_multi_init", f.multi_init, e) && ok;
        ok = resolve(library, "curl_multi_setopt", f.multi_setopt, e) && ok;
        ok = resolve(library, "curl_multi_add_handle", f.multi_add_handle, e) && ok;
        ok = resolve(library, "curl_multi_remove_handle", f.multi_remove_handle, e) && ok;
        ok = resolve(library, "curl_multi_socket_action", f.multi_socket_action, e) && ok;
        ok = resolve(library, "curl_multi_info_read", f.multi_info_read, e) && ok;
        ok = resolve(library, "curl_multi_cleanup", f.multi_cleanup, e) && ok;
        ok = resolve(library, "curl_slist_append", f.slist_append, e) && ok;
        ok = resolve(library, "curl_slist_free_all", f.slist_free_all, e) && ok;
        made.complete = ok;
        return made;
    }();
    return result;
}

} // namespace

const CurlLibrary* CurlLibrary::get()
{
    return loaded().complete ? &loaded().functions : nullptr;
}

QString CurlLibrary::loadError()
{
    return loaded().error;
}
