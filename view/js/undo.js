// Undo for the steps that replace part of a profile at once (recording over a macro, deleting a
// macro, importing a profile, resetting the keys): the profile element's text is read from the
// document before the step, and the toast that reports the step offers to put it back.

import { state, emit } from './state.js';
import { profileText, restoreProfileText } from './profiles.js';
import { applyProfile } from './keyboard.js';
import { t } from './i18n.js';
import { toast, reportError } from './ui.js';

// Call before the step: the document answers requests in order, so the text read here is the
// profile as it was, whatever the step sends next. Returns the function that reports the step.
export function beforeReplacing(mode) {
  const before = profileText(mode);
  before.catch(() => {});
  return (message) => toast(message, 'info', { label: t('common.undo'), run: () => restore(mode, before).catch(reportError) });
}

async function restore(mode, before) {
  const profile = await restoreProfileText(mode, await before);
  const index = state.doc.profiles.findIndex((p) => p.mode === mode);
  if (index >= 0) state.doc.profiles[index] = profile;
  else state.doc.profiles.push(profile);
  emit('document');
  toast(t('undo.done'));
  if (mode === state.activeMode) await applyProfile(profile);
}
