// Changing the active profile: the model first, then the document and the keyboards.

import { activeProfile, emit } from './state.js';
import { saveProfile } from './profiles.js';
import { applySection, applyProfile } from './keyboard.js';
import { reportError } from './ui.js';

// `section` is 'lighting', 'performance' or 'keys' (written as one block), or 'macros'
// (document only; macros reach the keyboard when written from the editor or with the profile).
export function changeProfile(section, mutate) {
  const profile = activeProfile();
  if (!profile) return Promise.resolve();
  mutate(profile);
  emit('profile', section);
  const saved = saveProfile(profile).catch(reportError);
  const written = section === 'macros' ? Promise.resolve()
    : section === 'all' ? applyProfile(profile).catch(reportError)
      : applySection(profile, section).catch(reportError);
  return Promise.all([saved, written]);
}
