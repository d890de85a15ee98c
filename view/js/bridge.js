// The one way the page talks to native code. Every request returns a promise that settles
// exactly once: with the answer text, or with a BridgeError whose kind says why (the native
// side answered with a failure, no answer came in time, or the page runs outside the program).
// Every error is also handed to the reporter the page installs, so none goes unseen.

export const DEFAULT_TIMEOUT_MS = 5000;

export class BridgeError extends Error {
  constructor(kind, command, text) {
    super(text);
    this.kind = kind; // 'failure' | 'timeout' | 'unavailable'
    this.command = command;
    this.text = text;
  }
}

let reporter = (error) => console.error(error);
const pending = new Set();

export function setErrorReporter(report) {
  reporter = report;
}

export function available() {
  return typeof window.cefQuery === 'function';
}

// Sends `text` as it is. `label` names the request in messages; `timeoutMs` of 0 waits forever
// (only for requests that are answered when the user is done, and the caller shows that).
export function rawRequest(text, label, { timeoutMs = DEFAULT_TIMEOUT_MS, report = true } = {}) {
  return new Promise((resolve, reject) => {
    const fail = (error) => {
      if (report) reporter(error);
      reject(error);
    };
    if (!available()) {
      fail(new BridgeError('unavailable', label, 'cefQuery is not available'));
      return;
    }
    const entry = { label };
    let settled = false;
    const settle = (action) => {
      if (settled) return;
      settled = true;
      clearTimeout(entry.timer);
      pending.delete(entry);
      action();
    };
    entry.id = window.cefQuery({
      request: text,
      persistent: false,
      onSuccess: (answer) => settle(() => resolve(answer)),
      onFailure: (code, answer) =>
        settle(() => fail(new BridgeError('failure', label, String(answer)))),
    });
    entry.cancel = () =>
      settle(() => {
        window.cefQueryCancel(entry.id);
        reject(new BridgeError('cancelled', label, 'cancelled'));
      });
    if (timeoutMs > 0) {
      entry.timer = setTimeout(() => settle(() => {
        window.cefQueryCancel(entry.id);
        fail(new BridgeError('timeout', label, `no answer after ${timeoutMs} ms`));
      }), timeoutMs);
    }
    pending.add(entry);
  });
}

// A bridge request: {"funcname": funcname, ...members}.
export function request(funcname, members = {}, options = {}) {
  return rawRequest(JSON.stringify({ funcname, ...members }), funcname, options);
}

// Requests that native code never answers (window size, page loads): sent, not awaited.
export function send(text) {
  if (available()) window.cefQuery({ request: text, persistent: false });
}

// Ends every request that waits without a time-out (a file dialog the user closed).
export function cancelOpenEnded() {
  [...pending].filter((entry) => !entry.timer).forEach((entry) => entry.cancel());
}

// Native events. The runtime keeps only the first function registered per name, so the page
// registers one dispatcher per name and fans out to its own listeners.
const listeners = {};

export function on(eventName, listener) {
  if (!listeners[eventName]) {
    listeners[eventName] = [];
    if (typeof window.setMessageCallback === 'function') {
      window.setMessageCallback(eventName, (args) => {
        listeners[eventName].forEach((handle) => {
          try {
            handle(...args);
          } catch (error) {
            reporter(error);
          }
        });
        return true;
      });
    }
  }
  listeners[eventName].push(listener);
}
