// Native file dialogs. The program answers only when the user picked a file; a cancelled
// dialog is never answered. So the page shows that it waits while the dialog is open, stops
// showing it once the window has the focus back, and lets the user dismiss the wait. A choice is
// taken whenever it comes, however long the user took: nothing gives up on the dialog.

import { request, cancelOpenEnded } from '../bridge.js';
import { t } from '../i18n.js';
import { el } from '../ui.js';

// After the focus came back, how long an answer may take before the wait is no longer shown.
const RETURN_GRACE_MS = 400;

export async function askForFile(command) {
  const busy = document.getElementById('busy');
  const dismiss = el('button', { type: 'button', class: 'secondary', id: 'dialog-dismiss', onclick: () => cancelOpenEnded() }, t('common.dismiss'));
  busy.replaceChildren(el('span', {}, t('modes.dialogWait')), dismiss);
  busy.hidden = false;
  let grace = null;
  const lostFocus = () => {
    clearTimeout(grace);
    window.addEventListener('focus', () => { grace = setTimeout(() => { busy.hidden = true; }, RETURN_GRACE_MS); }, { once: true });
  };
  window.addEventListener('blur', lostFocus);
  try {
    return await request(command, {}, { timeoutMs: 0 });
  } catch (error) {
    if (error.kind === 'cancelled') return '';
    throw error;
  } finally {
    window.removeEventListener('blur', lostFocus);
    clearTimeout(grace);
    busy.hidden = true;
  }
}
