// Native file dialogs. The program answers only when the user picked a file; a cancelled
// dialog is never answered. So the page shows that it waits, lets the user dismiss the wait,
// and gives up (with a message) when no answer came within two minutes.

import { request, cancelOpenEnded } from '../bridge.js';
import { t } from '../i18n.js';
import { el, toast } from '../ui.js';

const DIALOG_TIMEOUT_MS = 120000;

export async function askForFile(command) {
  const busy = document.getElementById('busy');
  const dismiss = el('button', { type: 'button', class: 'secondary', id: 'dialog-dismiss', onclick: () => cancelOpenEnded() }, t('common.dismiss'));
  busy.replaceChildren(el('span', {}, t('modes.dialogWait')), dismiss);
  busy.hidden = false;
  const waiting = request(command, {}, { timeoutMs: 0 });
  const timer = setTimeout(() => {
    toast(t('error.timeout', { command }), 'error');
    cancelOpenEnded();
  }, DIALOG_TIMEOUT_MS);
  try {
    return await waiting;
  } catch (error) {
    if (error.kind === 'cancelled') return '';
    throw error;
  } finally {
    clearTimeout(timer);
    busy.hidden = true;
  }
}
