// Whether the page's edits reached the disk. Every save of the profile document goes through
// save(); native code tells why a write failed (documentWriteFailed, sent before the failure
// answer and also for write-outs the page did not ask for, such as the one when the window
// hides) and when a write went through again (documentWriteSucceeded). An edit that could not be
// written stays in native code's cache, so the next save that succeeds writes it.
//
// The state is announced with the state event 'save':
//   { failure: null }                                   everything is on disk
//   { failure: { filePath, reason, error }, retried }   the last write of filePath failed
// reason: 'noSpace' | 'ioError' | 'readOnly' | 'denied' | 'other' | 'timeout'.

import { request, on } from './bridge.js';
import { emit } from './state.js';

export const SETTINGS_FILE = 'Resources/profiles/conf.xml';
const REASONS = ['noSpace', 'ioError', 'readOnly', 'denied', 'other'];

const failures = new Map(); // filePath -> { filePath, reason, error }
let lastReported = null; // the failure native code reported last, until a save answer takes it
let ownWrites = 0; // requests running whose write failures their caller reports itself

// The event's member as native code sends it: a JSON text (or already an object).
export function parseWriteFailure(value) {
  let failure = value;
  if (typeof value === 'string') {
    try {
      failure = JSON.parse(value);
    } catch (error) {
      failure = { error: value };
    }
  }
  failure = failure && typeof failure === 'object' ? failure : {};
  return {
    filePath: typeof failure.filePath === 'string' ? failure.filePath : '',
    reason: REASONS.includes(failure.reason) ? failure.reason : 'other',
    error: failure.error ? String(failure.error) : '',
  };
}

export function currentFailure(filePath) {
  return failures.get(filePath) || null;
}

function announce(filePath) {
  emit('save', { filePath, failure: currentFailure(filePath) });
}

function failed(failure) {
  failures.set(failure.filePath, failure);
  announce(failure.filePath);
}

function succeeded(filePath) {
  if (!failures.has(filePath)) return;
  failures.delete(filePath);
  emit('save', { filePath, failure: null, recovered: true });
}

// The failure of a save answer: what native code reported just before it, else what the
// answer itself says (no answer in time, or a native side that reports no reason).
function failureOf(filePath, error) {
  // An export's reason names the file relative to the program; the writer knows it by its own path.
  const reported = lastReported && (!lastReported.filePath || lastReported.filePath === filePath
    || !isUserDocument(lastReported.filePath)) ? lastReported : null;
  lastReported = null;
  if (reported) return { ...reported, filePath };
  if (error && error.kind === 'timeout') return { filePath, reason: 'timeout', error: '' };
  // The answer's own text names a command ("save xml failed!"), which is no sentence for a user.
  return { filePath, reason: 'other', error: '' };
}

// The reason of a failed write travels beside its answer and may come just after it.
const REASON_GRACE_MS = 250;
const reasonArrived = () => (lastReported ? Promise.resolve() : new Promise((resolve) => setTimeout(resolve, REASON_GRACE_MS)));

// A request that writes `filePath`; resolves when it is on disk, rejects (after announcing the
// failure) when it is not.
export async function write(funcname, members, filePath) {
  lastReported = null;
  try {
    const answer = await request(funcname, members, { report: false });
    lastReported = null;
    succeeded(filePath);
    return answer;
  } catch (error) {
    if (error.kind === 'failure') await reasonArrived();
    failed(failureOf(filePath, error));
    throw error;
  }
}

// Writes the modified documents; `filePath` is the document the caller edited.
export function save(filePath) {
  return write('savexml', {}, filePath);
}

// The page's own documents and settings; other files (exports) are reported by their writer.
export const isUserDocument = (filePath) => filePath.startsWith('view/xml/') || filePath === SETTINGS_FILE;

// A request that writes a document and whose failure its caller reports (a restore): the
// answer, or an error carrying `failure` ({ filePath, reason, error }) when it failed.
export async function writeRequest(funcname, members) {
  lastReported = null;
  ownWrites += 1;
  try {
    return await request(funcname, members, { report: false });
  } catch (error) {
    if (error.kind === 'failure') await reasonArrived();
    error.failure = failureOf(members.filePath, error);
    throw error;
  } finally {
    ownWrites -= 1;
  }
}

export function initSaving() {
  on('documentWriteFailed', (value) => {
    const failure = parseWriteFailure(value);
    lastReported = failure;
    if (isUserDocument(failure.filePath) && !ownWrites) failed(failure);
  });
  on('documentWriteSucceeded', (filePath) => succeeded(String(filePath)));
}
