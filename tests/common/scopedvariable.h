/*
 * The constructor saves whether the variable was set and its old value before changing it, and the
 * destructor restores that state; copying is deleted so the restore runs once.
 */
#pragma once
// Sets (or, with a null value, removes) an environment variable for one scope.

#include <QByteArray>
#include <QtGlobal>

class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Points at the caller's name string, which must outlive the object.
    const char* name_;
    bool had_;
    QByteArray old_;
};
