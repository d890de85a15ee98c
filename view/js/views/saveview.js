// A write that failed, on screen: one message per file saying in the user's language what failed
// and what happens next, kept up (and updated in place) until a write of that file goes
// through. For the profile document it carries Retry, and the page also tries again on its own
// every half minute, so a disk that has space again gets the change without the user.

import { listen } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, toast } from '../ui.js';
import { save, currentFailure, SETTINGS_FILE } from '../saving.js';

const AUTO_RETRY_MS = 30000;
const shown = new Map(); // filePath -> { node, timer }

// 'document' (the profile document: Retry), 'settings' or 'file' (an export).
function kindOf(filePath) {
  if (filePath === SETTINGS_FILE) return 'settings';
  return filePath.startsWith('view/xml/') ? 'document' : 'file';
}

const IDS = { document: 'save-error', settings: 'settings-save-error', file: 'file-save-error' };

export function failureText(failure) {
  const kind = kindOf(failure.filePath);
  if (kind === 'document') return t(`save.failed.${failure.reason}`, { error: failure.error || t('save.reason.other') });
  const reason = failure.reason === 'other' && failure.error ? failure.error : t(`save.reason.${failure.reason}`);
  return t(kind === 'settings' ? 'save.settingsFailed' : 'save.fileFailed', { reason });
}

function retry(filePath) {
  save(filePath).catch(() => {}); // a failure is announced and shown again
}

function show(failure) {
  const entry = shown.get(failure.filePath);
  if (entry && entry.node.isConnected) {
    entry.node.querySelector('.toast-text').textContent = failureText(failure);
    entry.node.dataset.reason = failure.reason;
    return;
  }
  if (entry) clearInterval(entry.timer); // the user closed the message; it comes back
  const isDocument = kindOf(failure.filePath) === 'document';
  const node = toast(failureText(failure), 'error', null);
  node.id = IDS[kindOf(failure.filePath)];
  node.dataset.reason = failure.reason;
  if (isDocument) {
    // Retry stays with the message (the message goes only when the write went through).
    node.querySelector('.toast-text').after(el('button', {
      type: 'button', class: 'secondary toast-action', id: 'save-retry', onclick: () => retry(failure.filePath),
    }, t('save.retry')));
  }
  const timer = isDocument ? setInterval(() => retry(failure.filePath), AUTO_RETRY_MS) : null;
  shown.set(failure.filePath, { node, timer });
}

function clear(filePath, recovered) {
  const entry = shown.get(filePath);
  if (!entry) return;
  shown.delete(filePath);
  clearInterval(entry.timer);
  const wasUp = entry.node.isConnected;
  entry.node.remove();
  const kind = kindOf(filePath);
  if (recovered && wasUp && kind !== 'file') toast(kind === 'settings' ? t('save.settingsSaved') : t('save.saved'));
}

export function initSaveView() {
  listen('save', ({ filePath, failure, recovered }) => (failure ? show(failure) : clear(filePath, recovered)));
  onLanguageChange(() => {
    shown.forEach((entry, filePath) => {
      const failure = currentFailure(filePath);
      if (failure) show(failure);
      const button = entry.node.querySelector('#save-retry');
      if (button) button.textContent = t('save.retry');
    });
  });
}
