/*
 * Maps the runtime's value types onto Qt, CefString being QString and a window handle a WId, and
 * defines its enumerations.
 */
#pragma once
// Value types and enumerations of the browser runtime layer.

#include <QString>
#include <QWidget>

using CefString = QString;
using CefWindowHandle = WId;

// One thread id only; CefCurrentlyOn and CefPostTask ignore the value they get.
enum CefThreadId { TID_UI = 0 };
enum CefProcessId { PID_BROWSER = 0, PID_RENDERER = 1 };

// Network error codes reported with failed loads.
enum cef_errorcode_t {
    ERR_NONE = 0,
    ERR_FAILED = -2,
    ERR_ABORTED = -3,
    ERR_FILE_NOT_FOUND = -6,
    ERR_TIMED_OUT = -7,
    ERR_CONNECTION_REFUSED = -102,
    ERR_NAME_NOT_RESOLVED = -105,
    ERR_UNKNOWN_URL_SCHEME = -302,
};

// Each value is a distinct bit, so operations combine with bitwise or into a mask.
enum cef_drag_operations_mask_t {
    DRAG_OPERATION_NONE = 0,
    DRAG_OPERATION_COPY = 1,
    DRAG_OPERATION_LINK = 2,
    DRAG_OPERATION_MOVE = 16,
};

enum cef_state_t { STATE_DEFAULT = 0, STATE_ENABLED, STATE_DISABLED };

enum cef_termination_status_t {
    TS_ABNORMAL_TERMINATION,
    TS_PROCESS_WAS_KILLED,
    TS_PROCESS_CRASHED,
};

enum cef_value_type_t {
    VTYPE_INVALID = 0,
    VTYPE_NULL,
    VTYPE_BOOL,
    VTYPE_INT,
    VTYPE_DOUBLE,
    VTYPE_STRING,
    VTYPE_LIST,
};

// 32-bit ARGB colour.
using cef_color_t = unsigned int;
