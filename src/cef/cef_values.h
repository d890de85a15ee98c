#pragma once
// Lists of typed values and the process messages that carry them to the page.

#include "cef/cef_base.h"
#include "cef/cef_types.h"

#include <QMutex>
#include <QVariantList>

class CefListValue : public CefBaseRefCounted {
public:
    static CefRefPtr<CefListValue> Create();

    size_t GetSize() const;
    bool SetSize(size_t size);
    cef_value_type_t GetType(size_t index) const;

    bool SetNull(size_t index);
    bool SetBool(size_t index, bool value);
    bool SetInt(size_t index, int value);
    bool SetDouble(size_t index, double value);
    bool SetString(size_t index, const CefString& value);
    bool SetList(size_t index, CefRefPtr<CefListValue> value);

    bool GetBool(size_t index) const;
    int GetInt(size_t index) const;
    double GetDouble(size_t index) const;
    CefString GetString(size_t index) const;

    // The values as script values: bool, int, double, string and nested lists; null otherwise.
    QVariantList ToVariantList() const;

private:
    bool set(size_t index, const QVariant& value);

    mutable QMutex mutex_;
    QVariantList values_;
    IMPLEMENT_REFCOUNTING(CefListValue);
};

class CefProcessMessage : public CefBaseRefCounted {
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString& name);

    CefString GetName() const { return name_; }
    CefRefPtr<CefListValue> GetArgumentList() const { return arguments_; }

private:
    explicit CefProcessMessage(const CefString& name);

    CefString name_;
    CefRefPtr<CefListValue> arguments_;
    IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
