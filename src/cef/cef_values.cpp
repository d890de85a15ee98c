/*
 * Implements CefListValue as a mutex-guarded list of QVariant values, and CefProcessMessage as a
 * name with such a list for its arguments. Setters grow the list with null entries as needed;
 * getters return false, zero or an empty string for an index past the end. GetType maps the stored
 * QVariant back to a cef_value_type_t. ToVariantList turns the list, nested lists included, into a
 * plain QVariantList.
 */
#include "cef_values.h"

#include <QMutexLocker>

// Registers the list pointer type with QVariant so SetList can store it and GetType can recognise
// it by its metatype id.
Q_DECLARE_METATYPE(CefRefPtr<CefListValue>)

CefRefPtr<CefListValue> CefListValue::Create()
{
    return new CefListValue;
}

size_t CefListValue::GetSize() const
{
    QMutexLocker lock(&mutex_);
    return size_t(values_.size());
}

bool CefListValue::SetSize(size_t size)
{
    QMutexLocker lock(&mutex_);
    while (size_t(values_.size()) > size)
        values_.removeLast();
    while (size_t(values_.size()) < size)
        values_.append(QVariant());
    return true;
}

cef_value_type_t CefListValue::GetType(size_t index) const
{
    QMutexLocker lock(&mutex_);
    if (index >= size_t(values_.size()))
        return VTYPE_INVALID;
    const QVariant& value = values_.at(int(index));
    // Checked before the switch because a stored list pointer is a user type, not one of the
    // built-in cases.
    if (value.userType() == qMetaTypeId<CefRefPtr<CefListValue>>())
        return VTYPE_LIST;
    switch (value.type()) {
    case QVariant::Bool: return VTYPE_BOOL;
    case QVariant::Int: return VTYPE_INT;
    case QVariant::Double: return VTYPE_DOUBLE;
    case QVariant::String: return VTYPE_STRING;
    // Anything else, including the empty QVariant from SetNull or padding, reads as VTYPE_NULL.
    default: return VTYPE_NULL;
    }
}

bool CefListValue::set(size_t index, const QVariant& value)
{
    QMutexLocker lock(&mutex_);
    // Example: SetInt(3, 7) on an empty list leaves size 4, with indexes 0 to 2 null.
    while (size_t(values_.size()) <= index)
        values_.append(QVariant());
    values_[int(index)] = value;
    return true;
}

bool CefListValue::SetNull(size_t index) { return set(index, QVariant()); }
bool CefListValue::SetBool(size_t index, bool value) { return set(index, value); }
bool CefListValue::SetInt(size_t index, int value) { return set(index, value); }
bool CefListValue::SetDouble(size_t index, double value) { return set(index, value); }
bool CefListValue::SetString(size_t index, const CefString& value) { return set(index, value); }

bool CefListValue::SetList(size_t index, CefRefPtr<CefListValue> value)
{
    return set(index, QVariant::fromValue(value));
}

bool CefListValue::GetBool(size_t index) const
{
    QMutexLocker lock(&mutex_);
    return index < size_t(values_.size()) && values_.at(int(index)).toBool();
}

int CefListValue::GetInt(size_t index) const
{
    QMutexLocker lock(&mutex_);
    return index < size_t(values_.size()) ? values_.at(int(index)).toInt() : 0;
}

double CefListValue::GetDouble(size_t index) const
{
    QMutexLocker lock(&mutex_);
    return index < size_t(values_.size()) ? values_.at(int(index)).toDouble() : 0.0;
}

CefString CefListValue::GetString(size_t index) const
{
    QMutexLocker lock(&mutex_);
    return index < size_t(values_.size()) ? values_.at(int(index)).toString() : CefString();
}

QVariantList CefListValue::ToVariantList() const
{
    QVariantList result;
    // Each call takes the lock on its own, so if the list shrinks meanwhile, an index past the new
    // end reports VTYPE_INVALID and comes out as null.
    const size_t size = GetSize();
    for (size_t i = 0; i < size; ++i) {
        switch (GetType(i)) {
        case VTYPE_BOOL: result.append(GetBool(i)); break;
        case VTYPE_INT: result.append(GetInt(i)); break;
        case VTYPE_DOUBLE: result.append(GetDouble(i)); break;
        case VTYPE_STRING: result.append(GetString(i)); break;
        case VTYPE_LIST: {
            QMutexLocker lock(&mutex_);
            auto nested = values_.at(int(i)).value<CefRefPtr<CefListValue>>();
            // Unlocked before recursing, so the nested list's conversion runs without this list's
            // mutex held.
            lock.unlock();
            result.append(QVariant(nested ? nested->ToVariantList() : QVariantList()));
            break;
        }
        default: result.append(QVariant::fromValue(nullptr)); break;
        }
    }
    return result;
}

CefProcessMessage::CefProcessMessage(const CefString& name)
    : name_(name), arguments_(CefListValue::Create())
{
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name)
{
    return new CefProcessMessage(name);
}
