// Native file dialogs. The program answers only when the user picked a file; a cancelled
// dialog is never answered. So the page shows that it waits while the dialog is open and lets
// the user dismiss the wait. The dialog is modal: while it is open the page gets no input, so
// the first pointer or key event (or the focus coming back) after the dialog had time to open
// means it is closed, and the wait is no longer shown. A choice is taken whenever it comes,
// however long the user took: nothing gives up on the dialog.

import { request, cancelOpenEnded } from '../bridge.js';
import { t } from '../i18n.js';
import { el } from '../ui.js';

// How long the dialog may take to open; input before that still belongs to the click.
const OPEN_DELAY_MS = 800;
const BACK_EVENTS = ['pointermove', 'pointerdown', 'keydown', 'focus'];

// The words of each dialog, in the page's language: its title, buttons, labels and list filter.
const DIALOG_WORDS = {
  saveFileDialog: { title: 'dialog.exportTitle', acceptLabel: 'dialog.save', filterName: 'dialog.profiles' },
  openFileDialog: { title: 'dialog.importTitle', acceptLabel: 'dialog.open', filterName: 'dialog.profiles' },
  openFileDialogExe: { title: 'dialog.programTitle', acceptLabel: 'dialog.open', filterName: 'dialog.programs' },
};
const COMMON_WORDS = { rejectLabel: 'dialog.cancel', lookInLabel: 'dialog.lookIn', fileNameLabel: 'dialog.fileName', fileTypeLabel: 'dialog.fileType' };

export function dialogTexts(command) {
  const keys = { ...COMMON_WORDS, ...DIALOG_WORDS[command] };
  return Object.fromEntries(Object.entries(keys).map(([member, key]) => [member, t(key)]));
}

// `members` go with the request (saveFileDialog takes a suggested "fileName").
export async function askForFile(command, members = {}) {
  const busy = document.getElementById('busy');
  const dismiss = el('button', { type: 'button', class: 'secondary', id: 'dialog-dismiss', onclick: () => cancelOpenEnded() }, t('common.dismiss'));
  busy.replaceChildren(el('span', {}, t('modes.dialogWait')), dismiss);
  busy.hidden = false;
  const back = () => { busy.hidden = true; };
  const armed = setTimeout(() => BACK_EVENTS.forEach((name) => window.addEventListener(name, back, { capture: true, once: true })), OPEN_DELAY_MS);
  try {
    return await request(command, { ...dialogTexts(command), ...members }, { timeoutMs: 0 });
  } catch (error) {
    if (error.kind === 'cancelled') return '';
    throw error;
  } finally {
    clearTimeout(armed);
    BACK_EVENTS.forEach((name) => window.removeEventListener(name, back, { capture: true }));
    busy.hidden = true;
  }
}
